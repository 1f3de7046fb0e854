#pragma once
// The movie's records: its items with their keys, and the header values and playback position that the
// movie player keeps in the engine state. Items hold their 16 keys in place; only a model or flat-figure
// item's motion-frame table grows, to the length of the movie that uses it.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "world/fixed_text.h"

namespace qv {

constexpr int kMovieKeysPerItem = 16;
constexpr int kMovieTextEntries = 16;  // sounds and subtitles, entry 0 empty
constexpr int kMovieMaxFrames = 18000;

enum MovieItemKind : std::int32_t {
    MoviePicture = 0,
    MovieAnimation = 1,
    MovieFlatModel = 2,
    MovieModel = 4,
    MovieCamera = 5,
    MovieColour = 6,
    MovieSound = 8,
    MovieSubtitle = 9,
};

struct MovieKey {
    std::int32_t startFrame = 0;
    std::uint8_t visible = 0;
    std::int32_t value = 0;  // motion, sound or subtitle number
    float position[3] = {};
    float rotation[3] = {};  // degrees
    float quaternion[4] = {};
    float scale[3] = {};
    float colour[4] = {};  // 0..255
    float target[3] = {};
};

// An item's values at the current frame, interpolated between its keys.
struct MovieValues {
    float position[3] = {};
    float target[3] = {};
    float rotation[3] = {};
    float quaternion[4] = {};
    float scale[3] = {};
    float colour[4] = {};
};

struct MovieItem {
    Text256 name;
    std::int32_t keyCount = 0;
    std::int32_t kind = 0;
    std::int32_t reserved[3] = {};
    std::array<MovieKey, kMovieKeysPerItem> keys{};
    Text256 folder;
    Text256 fileName;
    Text256 extraText;
    std::int32_t style = 0;
    std::int32_t currentKey = 0, nextKey = 0;
    float fraction = 0;
    // Per movie frame, the motion frame a model or flat figure shows; frames past the table show 0.
    std::vector<std::int32_t> localFrames;
    MovieValues current;

    std::int32_t localFrameAt(std::int32_t frame) const {
        return frame >= 0 && static_cast<std::size_t>(frame) < localFrames.size() ? localFrames[frame] : 0;
    }
};

// The header values of the loaded movie and where playback stands.
struct MovieHeader {
    std::int32_t version = 0;
    std::int32_t frameCount = 0;
    std::int32_t itemCount = 0;
    std::int32_t musicFlag = 0;
    Text256 musicName, musicFile;
    std::int32_t soundCount = 0;
    std::array<Text256, kMovieTextEntries> soundNames{}, soundFiles{};
    std::int32_t subtitleCount = 0;
    std::array<Text256, kMovieTextEntries> subtitles{};
    std::int32_t reservedHeader = 0;
    Text256 nextMovie;

    bool movieLoaded = false;
    std::string movieFolder;  // Linux path of the working folder at load time
    std::string movieName;    // Shift-JIS content name of the loaded file
    std::int32_t currentFrame = 0;
    std::int32_t endFrame = 0;
    // Per item, its current key before the frame advanced (sound triggers).
    std::array<std::int32_t, 256> lastKeys{};
    // The viewer paused playback (a window key); the frame stands and is shown again each pass.
    bool paused = false;
    // Frames the viewer asked to step while paused.
    std::int32_t framesToStep = 0;
    // Frames earned and not yet played at a playback rate other than 1.
    float frameBank = 0;
};

// Fills the item's current values from its keys around key k at position t (0..1): every component
// on its own Catmull-Rom curve through the keys k-1..k+2 (clamped to the keys in use), the quaternion
// normalised afterwards. An item without keys, or a key outside them, leaves the values as they were.
void interpolate(MovieItem& item, int key, float t);

}  // namespace qv
