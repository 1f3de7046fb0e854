#pragma once
// ASX playlists: a small XML file whose ENTRY elements name media through REF HREF attributes.
#include <string>
#include <vector>

namespace qv {
// The REF HREF values in file order (tags and attribute names in any letter case).
std::vector<std::string> asxReferences(const std::string& text);
// True when the text is an ASX document: XML whose first 512 bytes hold an ASX tag.
bool looksLikeAsx(const std::string& text);

// One REF of a playlist and what the player makes of it.
struct AsxEntry {
    std::string ref;      // as written
    std::string path;     // the Linux path it names (empty for a remote address)
    std::string skipped;  // why it is not the one played; empty for the one played and those after it
};
// The entries of the playlist at `playlistPath` (a Linux path), with the index of the one the player
// opens: the first that names a file that is there and is not itself a playlist (remote addresses are
// not fetched). -1 when none.
int chooseAsxEntry(const std::string& playlistPath, const std::vector<std::string>& refs, std::vector<AsxEntry>& entries);
}  // namespace qv
