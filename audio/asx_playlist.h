#pragma once
// ASX playlists: a small XML file whose ENTRY elements name media through REF HREF attributes.
#include <string>
#include <vector>

namespace qv {
// The REF HREF values in file order (tags and attribute names in any letter case).
std::vector<std::string> asxReferences(const std::string& text);
// True when the text is an ASX document: XML whose first 512 bytes hold an ASX tag.
bool looksLikeAsx(const std::string& text);
}  // namespace qv
