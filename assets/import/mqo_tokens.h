#pragma once
// Cuts a line of a Metasequoia document into tokens: blanks separate tokens, a token in double
// quotes runs to the next quote (quotes dropped), and a parenthesis inside a token runs to its match,
// so V(1 2 3) and col(1.000 1.000 1.000 1.000) are single tokens. Tokens end at the line's end.
#include <string_view>
#include <vector>

namespace qv::import {

void tokenizeMqoLine(std::string_view line, std::vector<std::string_view>& tokens);

}  // namespace qv::import
