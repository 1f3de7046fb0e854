#include "audio/music_loading.h"

#include "base/fs/path_resolver.h"

namespace qv {

Result readMidiFile(const std::string& sjisFileName, MidiSong& song) {
    std::string bytes;
    if (!readContentFile(sjisFileName, bytes)) return Result::failure(FailureKind::NotFound, "cannot be opened");
    return parseMidiFile(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), song);
}

}  // namespace qv
