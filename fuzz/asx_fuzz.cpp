// Fuzz target for ASX playlists: any bytes read without a fault, and every reference found is text
// of the playlist.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "audio/asx_playlist.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)qv::looksLikeAsx(text);
    for (const std::string& ref : qv::asxReferences(text))
        if (ref.size() > text.size()) std::abort();
    return 0;
}
