#include "audio/music_player.h"

#include "audio/asx_playlist.h"
#include "audio/music_loading.h"
#include "audio/sound_device.h"
#include "base/audio/midi_synth.h"
#include "base/fs/path_resolver.h"
#include "base/text/sjis.h"
#include "base/media/video_file.h"
#include "world/content_names.h"
#include "world/context.h"
#include "world/engine_state.h"
#include "world/file_ops.h"

namespace qv {

namespace {

constexpr int kMciChannels = 0;  // the media player's 16 synthesiser channels; DirectMusic has the next 16

bool isVideoExtension(const std::string& extension) {
    return extension == "ASX" || extension == "AVI" || extension == "MPG" || extension == "WMV";
}

// The size test guards the second comparison, since compare throws when its start lies past the
// end of the string.
bool isMidi(const std::string& bytes) {
    return bytes.compare(0, 4, "MThd") == 0 || (bytes.size() >= 12 && bytes.compare(0, 4, "RIFF") == 0 && bytes.compare(8, 4, "RMID") == 0);
}

// The Linux path of the media to open: the file itself, or the first entry of an ASX playlist that names
// a file that is there (remote addresses are not fetched). Empty when none. The bytes decide, not the
// name: a file named .asx may be the stream itself (an ASF file renamed), which FFmpeg plays.
std::string mediaPathOf(const std::string& sjisFileName, const std::string& bytes) {
    const std::string path = resolveContentPath(sjisFileName);
    if (!looksLikeAsx(bytes)) return path;
    std::vector<AsxEntry> entries;
    const int chosen = chooseAsxEntry(path, asxReferences(bytes), entries);
    return chosen >= 0 ? entries[static_cast<std::size_t>(chosen)].path : std::string();
}

// Leaves mciFile as it is: dispatchMusicEnd passes that very string by reference to mciPlay, which
// closes the window before it reads the name.
void closeWindow(EngineContext& engine) {
    SoundDevice& d = soundDeviceOf(engine);
    if (d.mci.track && d.synth) d.synth->notesOff(kMciChannels, 16, true);
    d.mci.track.reset();
    d.mci.media.reset();
    engine.state().videoImage = VideoImage{};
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
    d.mci.played = false;
    d.mci.mciFile = sjisFileName;
    const std::string utf8Name = sjisToUtf8(sjisFileName);

    // The first bytes tell a MIDI file or a playlist (read whole, within their bound) from a video,
    // which FFmpeg reads itself, whatever its size.
    std::string bytes;
    const std::string found = findContent(engine, sjisFileName);
    Result read = found.empty() ? Result::failure(FailureKind::NotFound, "refused")
                                : readInputHead(resolveContentPath(found), utf8Name, 4096, bytes);
    if (read && (isMidi(bytes) || equalsIgnoringCase(extensionOf(sjisFileName), "asx") || looksLikeAsx(bytes)))
        read = readInputFile(resolveContentPath(found), utf8Name, input_limits::kMidi, bytes);
    const bool readable = read.ok();
    if (readable && !isMidi(bytes)) {
        // Video and other media: FFmpeg decodes them.
        const std::string path = mediaPathOf(found, bytes);
        Result opened = Result::failure(FailureKind::NotFound, "no entry of the playlist names a file that is there");
        if (!path.empty()) {
            VideoFiles* video = engine.platform().video;
            if (video) {
                opened = video->open(path, d.sampleRate, d.mci.media);
            } else {
                d.mci.media.reset();
                opened = Result::failure(FailureKind::Unsupported, kNoVideoDecoder);
            }
        }
        if (!d.mci.media) {
            engine.log("media %s cannot be played: %s", utf8Name.c_str(), opened.message.c_str());
            closeWindow(engine);
            engine.resetClock();
            return false;
        }
        d.mci.mediaStartMs = engine.platform().clock ? engine.platform().clock->nowMs() : 0.0;
        d.mci.mediaSoundFrames = 0;
        engine.state().videoImage = VideoImage{};
        engine.state().isVideo = isVideoExtension(extensionOf(sjisFileName));
        d.mci.loop = loop;
        d.mci.playing = true;
        engine.resetClock();
        return true;
    }
    MidiSong song;
    Result r = readable ? parseMidiFile(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), song) : read;
    if (!r) {
        // The window was made without error dialogs: the user would see nothing, so the file is named
        // once with why (what it is, its size past the bound, or the damage).
        if (!found.empty()) noticeDroppedContent(engine, sjisFileName, "music that cannot be played: " + r.message);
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
    if (d.mci.loop && !d.mci.played) {
        // Started again it would end again at once, on every pass: the loop ends here instead.
        engine.notice("music %s plays nothing (no picture, no sound, no time): it is not repeated",
                      sjisToUtf8(d.mci.mciFile).c_str());
        mciStop(engine);
    } else if (d.mci.loop) {
        mciPlay(engine, d.mci.mciFile, true);
    } else {
        mciStop(engine);
    }
}

}  // namespace qv
