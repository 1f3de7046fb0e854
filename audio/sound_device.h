#pragma once
// The sound-effect device (eight channels over the platform's audio output), the movie's sounds and the
// two music players, mixed together once per main-loop pass.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "audio/music_track.h"
#include "audio/sound.h"
#include "world/subsystem_record.h"
#include "world/table_capacities.h"

namespace qv {

class EngineContext;
class MidiSynth;
class VideoFile;

struct MovieSoundEntry {
    Sound sound;
    bool loaded = false;
};

// The media player's state (the original's MCI window).
struct MciMusic {
    std::string mciFile;  // Shift-JIS, as given to mciPlay
    bool open = false;    // the original's music window exists
    bool playing = false;
    bool loop = false;
    bool endPending = false;  // the window's "stopped" notification, handled by the next message dispatch
    bool played = false;      // since it opened, the file gave a picture, a sound or some of its time
    std::optional<MusicTrack> track;
    std::unique_ptr<VideoFile> media;  // a video (or other media) file instead of MIDI
    double mediaStartMs = 0;          // engine clock at its start
    std::uint64_t mediaSoundFrames = 0;  // its sound frames taken so far
};

struct DirectMusicPlayer {
    bool usable = false;
    std::string currentFile;
    bool standardMidi = false;  // the segment was told it is a standard MIDI file
    std::optional<MusicTrack> track;
};

struct SoundDevice final : SubsystemRecord {
    SoundDevice();
    ~SoundDevice() override;

    bool ready = false;  // an output is open; without one every load and play does nothing
    int sampleRate = 44100;
    Mixer mixer;
    std::array<MovieSoundEntry, kMovieSoundCount> movieSounds;
    MciMusic mci;
    DirectMusicPlayer directMusic;

    std::unique_ptr<MidiSynth> synth;
    bool synthTried = false;
    std::vector<float> mixScratch, musicScratch;
};

// The device record, made on first use.
SoundDevice& soundDeviceOf(EngineContext& engine);

// Opens the sound-effect device over the platform's audio output; with none, the "no device" case.
void openSoundDevice(EngineContext& engine);
// Plays a loaded sound on a channel (0 when looping, else the next of the rotation); the channel, or -1
// when there is no device or the sound holds nothing to play.
int playSound(EngineContext& engine, const Sound& sound, int pan, int volume, bool loop);
// Mixes what the output asks for now and hands it over; once per main-loop pass.
void pumpAudio(EngineContext& engine);
// The synthesiser, started with the SoundFont on first use; null (with one notice) when there is none.
MidiSynth* musicSynth(EngineContext& engine);

}  // namespace qv
