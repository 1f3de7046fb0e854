/*
 * Reads a MIDI file whole, within a size bound, and hands its bytes to parseMidiFile.
 */
#include "audio/music_loading.h"

#include "base/fs/path_resolver.h"

namespace qv {

Result readMidiFile(const std::string& sjisFileName, MidiSong& song) {
    std::string bytes;
    if (!readContentFile(sjisFileName, bytes, input_limits::kMidi)) {
        // The check only supplies the reason; if it passes, the read still counts as failed.
        Result why = checkContentFile(sjisFileName, input_limits::kMidi);
        return why ? Result::failure(FailureKind::NotFound, "cannot be opened") : why;
    }
    return parseMidiFile(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), song);
}

}  // namespace qv
