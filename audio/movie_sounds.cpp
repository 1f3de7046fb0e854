/*
 * Keeps converted sound effects in the sound device's table, indexed by number. Loading reads and
 * converts a file into an entry marked loaded, and playing hands that entry to playSound without
 * reading the file again. A load may come back true with the entry still empty, so its result does
 * not tell whether there is a sound to play.
 */
#include "audio/movie_sounds.h"

#include "audio/sound_conversion.h"
#include "audio/sound_device.h"
#include "audio/wav_file.h"
#include "base/text/sjis.h"
#include "world/content_names.h"
#include "world/context.h"

namespace qv {

bool loadMovieSound(EngineContext& engine, int number, const std::string& sjisFileName) {
    if (number < 0 || number >= kMovieSoundCount) return false;
    SoundDevice& d = soundDeviceOf(engine);
    if (!d.ready) return true;
    MovieSoundEntry& entry = d.movieSounds[static_cast<std::size_t>(number)];
    // Emptied before the read, so after a failed load the number is silent instead of keeping its
    // former sound.
    entry = MovieSoundEntry{};
    Sound sound;
    const std::string path = findContent(engine, sjisFileName);
    WavReport report;
    Result r = path.empty() ? Result::failure(FailureKind::NotFound, "refused") : readWavFile(path, sound, &report);
    for (const std::string& mend : report.mends())
        if (r) engine.log("sound %d %s: %s", number, sjisToUtf8(sjisFileName).c_str(), mend.c_str());
    if (r) r = convertSound(engine.platform().samples, sound, d.sampleRate);
    if (!r) {
        // The original's failed read left the sound unloaded without a word; we say why, once.
        if (!path.empty()) noticeDroppedContent(engine, sjisFileName, "sound " + std::to_string(number) + ": " + r.message);
        return true;
    }
    // Reached only after both reading and conversion succeeded, so a half-read sound does not get
    // into the table.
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
