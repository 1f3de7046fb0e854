#include "audio/direct_music.h"

#include "audio/music_loading.h"
#include "audio/sound_device.h"
#include "base/audio/midi_synth.h"
#include "base/text/sjis.h"
#include "world/content_names.h"
#include "world/context.h"

namespace qv {

namespace {
constexpr int kDirectMusicChannels = 16;
}

void dmInitialise(EngineContext& engine) {
    // The player renders into the mix: it needs an audio output as the original needed DirectSound.
    soundDeviceOf(engine).directMusic.usable = engine.platform().audio != nullptr;
}

bool dmPlay(EngineContext& engine, const std::string& sjisFileName, bool loop) {
    DirectMusicPlayer& p = soundDeviceOf(engine).directMusic;
    if (!p.usable) return false;
    if (sjisFileName == p.currentFile) return true;  // the same file is not restarted
    p.currentFile = sjisFileName;
    SoundDevice& d = soundDeviceOf(engine);
    MidiSong song;
    const std::string path = findContent(engine, sjisFileName);
    if (Result r = path.empty() ? Result::failure(FailureKind::NotFound, "refused") : readMidiFile(path, song); !r) {
        if (!path.empty()) noticeDroppedContent(engine, sjisFileName, "music that cannot be played: " + r.message);
        return false;
    }
    // The name decides, as the original's case-sensitive test did: "song.MID" is loaded without the flag.
    p.standardMidi = sjisFileName.find(".mid") != std::string::npos || sjisFileName.find(".rmi") != std::string::npos;
    MidiSynth* synth = musicSynth(engine);
    // A standard MIDI file starts from General MIDI's reset state; the new segment replaces the old one.
    if (synth) {
        if (p.standardMidi) synth->resetChannels(kDirectMusicChannels, 16);
        else synth->notesOff(kDirectMusicChannels, 16, true);
    }
    p.track.emplace(std::move(song), d.sampleRate, kDirectMusicChannels, loop);
    return true;
}

void dmStop(EngineContext& engine) {
    DirectMusicPlayer& p = soundDeviceOf(engine).directMusic;
    if (p.currentFile.empty()) return;
    p.currentFile.clear();
    if (p.track) p.track->stopAtNextBeat();
}

}  // namespace qv
