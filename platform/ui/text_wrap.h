#pragma once
// Breaks a UTF-8 text into lines no wider than a width: at its own line breaks, after spaces, between
// Japanese characters (none starts a line with 、。」 and their kind), and anywhere inside a word too
// long for a whole line.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// `measure` gives the drawn width of a piece of text. The lines keep every character of the text but
// the line breaks and the spaces at which a line was broken.
std::vector<std::string> wrapText(std::string_view utf8, float width,
                                  const std::function<float(std::string_view)>& measure);

}  // namespace qv
