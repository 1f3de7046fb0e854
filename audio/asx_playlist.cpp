/*
 * Picks the media file an ASX playlist should play, by plain text search instead of an XML parser.
 * looksLikeAsx tells a playlist from a media stream, asxReferences pulls the addresses out of its
 * text, and chooseAsxEntry turns them into paths and picks one. No state is kept between calls,
 * and only chooseAsxEntry looks for files on disk.
 */
#include "audio/asx_playlist.h"

#include <cctype>

#include "base/fs/path_resolver.h"
#include "world/file_ops.h"

namespace qv {

namespace {

// Changes letters byte for byte, so the result has the same length and an offset found in it also
// fits the original text.
std::string lower(const std::string& s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

bool looksLikeAsx(const std::string& text) {
    // XML text: after a byte order mark and white space comes a tag (the playlist's own, a declaration
    // or a comment before it). A media stream's bytes do not begin so.
    std::size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    if (at >= text.size() || text[at] != '<') return false;
    const std::string head = lower(text.substr(at, 512));
    return head.find("<asx") != std::string::npos;
}

std::vector<std::string> asxReferences(const std::string& text) {
    std::vector<std::string> refs;
    const std::string low = lower(text);
    std::size_t at = 0;
    while ((at = low.find("<ref", at)) != std::string::npos) {
        const std::size_t end = low.find('>', at);
        if (end == std::string::npos) break;
        const std::size_t href = low.find("href", at);
        // Moving on to the tag's end before the checks below lets each continue go on to the next
        // tag instead of finding this one again.
        at = end;
        if (href == std::string::npos || href > end) continue;
        std::size_t q = low.find_first_of("\"'", href);
        if (q == std::string::npos || q > end) continue;
        const char quote = low[q];
        const std::size_t close = low.find(quote, q + 1);
        if (close == std::string::npos || close > end) continue;
        refs.push_back(text.substr(q + 1, close - q - 1));
    }
    return refs;
}

int chooseAsxEntry(const std::string& playlistPath, const std::vector<std::string>& refs, std::vector<AsxEntry>& entries) {
    entries.clear();
    const std::string folder = folderOf(playlistPath);
    int chosen = -1;
    for (const std::string& ref : refs) {
        AsxEntry e{ref, {}, {}};
        if (ref.empty()) {
            e.skipped = "an empty address";
        } else if (ref.find("://") != std::string::npos) {
            e.skipped = "a remote address, which is not fetched";
        } else {
            e.path = resolveContentPath(ref[0] == '/' ? ref : folder + "/" + ref);
            if (chosen >= 0) {
                // after the one played: never looked at
            } else if (!fileExists(e.path)) {
                e.skipped = "no such file";
            } else if (equalsIgnoringCase(extensionOf(e.path), "asx")) {
                e.skipped = "a playlist, which is not followed";
            } else {
                chosen = static_cast<int>(entries.size());
            }
        }
        // Entries after the chosen one carry no reason, even empty or remote ones: with a remote
        // address, a.avi and an empty address, where a.avi exists, the result is 1 and only entry
        // 0 keeps its reason.
        if (chosen >= 0 && static_cast<int>(entries.size()) > chosen) e.skipped.clear();
        entries.push_back(std::move(e));
    }
    return chosen;
}

}  // namespace qv
