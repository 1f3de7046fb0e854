/*
 * Mixes sound effects, music and a media file's sound into one stereo buffer per block and hands
 * it to the audio output. pumpAudio drives this: it asks how many frames are wanted and, for each
 * block, mixes the effects, the music and the media sound in turn, then submits. Afterwards it
 * moves the media's pictures on to the clock and notices its end. All of it works on the
 * SoundDevice record kept in the engine state. openSoundDevice has to run before the first
 * musicSynth call, because the synthesiser is created once, with the sample rate known at that
 * moment.
 */
#include "audio/sound_device.h"

#include <algorithm>
#include <cstring>

#include "audio/sound_conversion.h"
#include "base/audio/audio_output.h"
#include "base/audio/midi_synth.h"
#include "base/media/video_file.h"
#include "base/text/sjis.h"
#include "world/context.h"
#include "world/engine_state.h"

namespace qv {

namespace {
constexpr std::size_t kMixBlockFrames = 1024;

// Renders the synthesiser and adds it into `out`, stopping at every frame where a track has an event due.
void renderMusicInto(SoundDevice& d, float* out, std::size_t frames) {
    std::optional<MusicTrack>* tracks[] = {&d.mci.track, &d.directMusic.track};
    MidiSynth* synth = d.synth.get();
    std::size_t done = 0;
    while (done < frames) {
        std::uint64_t step = frames - done;
        // Each track sends its due events before it is asked for the distance to its next one, so
        // the step ends at the nearest event of either song. In a block of 1024 with one event at
        // frame 300, 300 frames are rendered, then 724.
        for (auto* t : tracks) {
            if (!*t || (*t)->ended()) continue;
            (*t)->dispatchDue(synth);
            step = std::min(step, (*t)->framesUntilDue());
        }
        // The media player's end is only flagged here, for dispatchMusicEnd to act on; the other
        // player's track is dropped with no flag.
        if (d.mci.track && d.mci.track->ended()) {
            d.mci.track.reset();
            d.mci.playing = false;
            d.mci.endPending = true;
        }
        if (d.directMusic.track && d.directMusic.track->ended()) d.directMusic.track.reset();
        if (step == 0) continue;
        // Notes may ring on after their track has ended, so rendering continues while the
        // synthesiser still sounds.
        if (synth && (d.mci.track || d.directMusic.track || synth->sounding())) {
            d.musicScratch.resize(step * 2);
            synth->render(d.musicScratch.data(), step);
            float* o = out + done * 2;
            for (std::size_t i = 0; i < step * 2; ++i) o[i] += d.musicScratch[i];
        }
        // Runs with or without a synthesiser, so a silent song still reaches its end on time.
        for (auto* t : tracks)
            if (*t) (*t)->advance(step);
        if (d.mci.track) d.mci.played = true;
        done += step;
    }
}

}  // namespace

// Defined here, where MidiSynth and VideoFile are complete types, which their unique_ptr members
// need for destruction.
SoundDevice::SoundDevice() = default;
SoundDevice::~SoundDevice() = default;

SoundDevice& soundDeviceOf(EngineContext& engine) {
    auto& slot = engine.state().audio;
    if (!slot) slot = std::make_unique<SoundDevice>();
    // The cast is unchecked, so this slot may hold nothing but a SoundDevice.
    return static_cast<SoundDevice&>(*slot);
}

void openSoundDevice(EngineContext& engine) {
    SoundDevice& d = soundDeviceOf(engine);
    AudioOutput* out = engine.platform().audio;
    d.ready = out != nullptr;
    if (!out) {
        engine.log("no sound device: sound effects and music are silent");
        return;
    }
    d.sampleRate = out->sampleRate();
    engine.log("sound device: %s", out->description().c_str());
}

int playSound(EngineContext& engine, const Sound& sound, int pan, int volume, bool loop) {
    SoundDevice& d = soundDeviceOf(engine);
    if (!d.ready || !sound.converted) return -1;
    // Values past the limits are pulled in: a volume of 500 plays as 0.
    return d.mixer.play(sound.converted, std::clamp(pan, -10000, 10000), std::clamp(volume, -10000, 0), loop);
}

MidiSynth* musicSynth(EngineContext& engine) {
    SoundDevice& d = soundDeviceOf(engine);
    if (!d.synthTried) {
        // Set before the attempt, so a failure is reported once and later calls do not try again.
        d.synthTried = true;
        MidiSynths* synths = engine.platform().midi;
        const std::string font = synths ? synths->findGeneralMidiSoundFont() : std::string();
        Result created;
        if (!synths) {
            engine.notice("music is silent: %s", kNoMidiSynth);
        } else if (font.empty()) {
            engine.notice("no General MIDI SoundFont found in /usr/share/sounds/sf2 (Debian package fluid-soundfont-gm): music is silent");
        } else if (!(created = synths->create(d.sampleRate, font, d.synth))) {
            engine.notice("music is silent: %s", created.message.c_str());
        } else {
            engine.log("music: FluidSynth with %s", font.c_str());
        }
    }
    return d.synth.get();
}

namespace {

// The media file's pictures follow the engine's clock; its end is the media player's "stopped".
void advanceMedia(EngineContext& engine, SoundDevice& d, double now) {
    VideoFile* media = d.mci.media.get();
    if (!media) return;
    const double seconds = (now - d.mci.mediaStartMs) / 1000.0;
    if (media->advancePictures(seconds, engine.state().videoImage)) d.mci.played = true;
    if (!d.ready && media->hasSound()) {
        // Nobody hears it, but its sound still decides when the file ends.
        const auto due = static_cast<std::uint64_t>(seconds > 0 ? seconds * d.sampleRate : 0);
        // Draws sound up to the clock's time and discards it. At 2.0 seconds and 44100 frames per
        // second 88200 are due, so with 88000 already taken 200 more follow.
        while (d.mci.mediaSoundFrames < due) {
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(due - d.mci.mediaSoundFrames, kMixBlockFrames));
            d.mixScratch.assign(n * 2, 0.0f);
            const std::size_t got = media->mixSound(d.mixScratch.data(), n);
            d.mci.mediaSoundFrames += n;
            if (got > 0) d.mci.played = true;
            if (got < n) break;
        }
    }
    if (media->ended()) {
        // A damaged stream ends the media with one line saying why.
        if (const std::string problem = media->problem(); !problem.empty())
            engine.notice("%s: %s", sjisToUtf8(d.mci.mciFile).c_str(), problem.c_str());
        // Has to follow the reading of the problem text, since `media` dangles from here on.
        d.mci.media.reset();
        d.mci.playing = false;
        d.mci.endPending = true;
    }
}

}  // namespace

void pumpAudio(EngineContext& engine) {
    SoundDevice& d = soundDeviceOf(engine);
    AudioOutput* out = engine.platform().audio;
    const double now = engine.platform().clock ? engine.platform().clock->nowMs() : 0.0;
    if (!d.ready || !out) {
        advanceMedia(engine, d, now);
        return;
    }
    std::size_t wanted = out->framesWanted(now);
    d.mixScratch.resize(kMixBlockFrames * 2);
    // A request for 2500 frames goes out as blocks of 1024, 1024 and 452.
    while (wanted > 0) {
        const std::size_t n = std::min(wanted, kMixBlockFrames);
        // The music is added to what the buffer holds, so each block must start from silence.
        std::fill(d.mixScratch.begin(), d.mixScratch.begin() + static_cast<std::ptrdiff_t>(n * 2), 0.0f);
        d.mixer.mixInto(d.mixScratch.data(), n);
        renderMusicInto(d, d.mixScratch.data(), n);
        if (d.mci.media) {
            const std::size_t got = d.mci.media->mixSound(d.mixScratch.data(), n);
            d.mci.mediaSoundFrames += got;
            if (got > 0) d.mci.played = true;
        }
        out->submit(d.mixScratch.data(), n);
        wanted -= n;
    }
    // Comes after the mixing, so an end reached by the sound just taken is noticed in this same
    // pass.
    advanceMedia(engine, d, now);
}

}  // namespace qv
