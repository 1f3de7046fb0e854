#include "audio/movie_sounds.h"

#include "audio/sound_conversion.h"
#include "audio/sound_device.h"
#include "audio/wav_file.h"
#include "base/text/sjis.h"
#include "world/context.h"

namespace qv {

bool loadMovieSound(EngineContext& engine, int number, const std::string& sjisFileName) {
    if (number < 0 || number >= kMovieSoundCount) return false;
    SoundDevice& d = soundDeviceOf(engine);
    if (!d.ready) return true;
    MovieSoundEntry& entry = d.movieSounds[static_cast<std::size_t>(number)];
    entry = MovieSoundEntry{};
    Sound sound;
    WavReport report;
    Result r = readWavFile(sjisFileName, sound, &report);
    for (const std::string& mend : report.mends())
        if (r) engine.log("sound %d %s: %s", number, sjisToUtf8(sjisFileName).c_str(), mend.c_str());
    if (r) r = convertSound(engine.platform().samples, sound, d.sampleRate);
    if (!r) {
        // The original's failed read left the sound unloaded without a word; the log says why, and a
        // file refused by what it is or by its size is said whatever the verbosity.
        if (r.kind == FailureKind::Unreadable || r.kind == FailureKind::TooLarge)
            engine.notice("sound %d: %s", number, r.message.c_str());
        else
            engine.log("sound %d %s: %s", number, sjisToUtf8(sjisFileName).c_str(), r.message.c_str());
        return true;
    }
    entry.sound = std::move(sound);
    entry.loaded = true;
    return true;
}

bool playMovieSound(EngineContext& engine, int number) {
    if (number < 0 || number >= kMovieSoundCount) return false;
    SoundDevice& d = soundDeviceOf(engine);
    const MovieSoundEntry& entry = d.movieSounds[static_cast<std::size_t>(number)];
    if (!entry.loaded) return false;
    playSound(engine, entry.sound, 0, 0, false);
    return true;
}

void releaseMovieSounds(EngineContext& engine) {
    for (MovieSoundEntry& entry : soundDeviceOf(engine).movieSounds) entry = MovieSoundEntry{};
}

}  // namespace qv
