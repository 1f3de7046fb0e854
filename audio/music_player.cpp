#include "audio/music_player.h"

#include "audio/music_loading.h"
#include "audio/sound_device.h"
#include "platform/audio/midi_synth.h"
#include "platform/fs/sjis.h"
#include "world/context.h"
#include "world/file_ops.h"

namespace qv {

namespace {

constexpr int kMciChannels = 0;  // the media player's 16 synthesiser channels; DirectMusic has the next 16

bool isVideoExtension(const std::string& extension) {
    return extension == "ASX" || extension == "AVI" || extension == "MPG" || extension == "WMV";
}

void closeWindow(EngineContext& engine) {
    SoundDevice& d = soundDeviceOf(engine);
    if (d.mci.track && d.synth) d.synth->notesOff(kMciChannels, 16, true);
    d.mci.track.reset();
    d.mci.open = false;
    d.mci.playing = false;
    d.mci.endPending = false;
    engine.state().isVideo = false;
}

}  // namespace

bool mciPlay(EngineContext& engine, const std::string& sjisFileName, bool loop) {
    SoundDevice& d = soundDeviceOf(engine);
    if (d.mci.open) {
        closeWindow(engine);
        engine.resetClock();
    }
    d.mci.open = true;
    d.mci.mciFile = sjisFileName;
    const std::string utf8Name = sjisToUtf8(sjisFileName);

    if (isVideoExtension(extensionOf(sjisFileName))) {
        engine.notice("video media are not built yet: %s is not played", utf8Name.c_str());
        closeWindow(engine);
        engine.resetClock();
        return false;
    }
    MidiSong song;
    if (Result r = readMidiFile(sjisFileName, song); !r) {
        // The window was made without error dialogs: the user sees nothing, the log says why.
        engine.log("music %s cannot be played: %s", utf8Name.c_str(), r.message.c_str());
        closeWindow(engine);
        engine.resetClock();
        return false;
    }
    if (d.ready) {
        MidiSynth* synth = musicSynth(engine);
        if (synth) synth->resetChannels(kMciChannels, 16);
        d.mci.track.emplace(std::move(song), d.sampleRate, kMciChannels, false);
    }
    engine.state().isVideo = false;
    d.mci.loop = loop;
    d.mci.playing = true;
    engine.resetClock();
    return true;
}

void mciStop(EngineContext& engine) {
    closeWindow(engine);
    engine.resetClock();
}

void dispatchMusicEnd(EngineContext& engine) {
    SoundDevice& d = soundDeviceOf(engine);
    if (!d.mci.endPending) return;
    d.mci.endPending = false;
    if (d.mci.loop) mciPlay(engine, d.mci.mciFile, true);
    else mciStop(engine);
}

}  // namespace qv
