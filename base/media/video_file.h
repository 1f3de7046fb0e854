#pragma once
// Video media: frames as BGRA images at their presentation times, and the
// sound as float stereo at the mix's rate. Everything is pulled by the caller, so the engine's clock
// (not real time) decides what is shown and heard.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/media/video_image.h"
#include "base/result.h"

namespace qv {

class VideoFile {
public:
    virtual ~VideoFile() = default;

    virtual bool hasPictures() const = 0;
    virtual bool hasSound() const = 0;
    // Brings `image` to the last frame whose time is at or before `seconds`; true when it changed.
    virtual bool advancePictures(double seconds, VideoImage& image) = 0;
    // Adds up to `frames` frames of the sound into `out` (left/right pairs); fewer at the end.
    virtual std::size_t mixSound(float* out, std::size_t frames) = 0;
    // Every stream has been played to its end.
    virtual bool ended() const = 0;
    // Why a stream was ended before its end (a frame that could not be decoded or converted); empty
    // while nothing went wrong.
    virtual std::string problem() const { return {}; }
};

// What a media file holds, as its demuxer reads it, for inspect.
struct MediaStreamInfo {
    std::string type;    // "video", "audio", "subtitle", "data" or "attachment"
    std::string codec;   // the codec's short name ("mpeg1video"), "unknown" without one
    bool decodable = false;  // a decoder for it is present
    int width = 0, height = 0;           // pictures
    double framesPerSecond = 0;          // pictures: the average rate, 0 unknown
    int sampleRate = 0, channels = 0;    // sound
    double seconds = -1;                 // the stream's own duration, -1 unknown
};
struct MediaInfo {
    std::string container;   // the demuxer's name ("avi", "mpeg", "asf")
    double seconds = -1;     // the file's duration, -1 unknown
    std::vector<MediaStreamInfo> streams;
};

// Opens video files: the media decoder of the platform.
class VideoFiles {
public:
    virtual ~VideoFiles() = default;
    // Fails, saying why, when the file cannot be opened or holds neither pictures nor sound.
    virtual Result open(const std::string& path, int outputRate, std::unique_ptr<VideoFile>& out) = 0;
    // Reads what the file holds without decoding it; fails, saying why, when it cannot be opened.
    virtual Result describe(const std::string& path, MediaInfo& out) {
        (void)path;
        out = MediaInfo{};
        return Result::failure(FailureKind::Unsupported, "this program cannot describe media files");
    }
};

// What a caller without a video decoder says.
inline constexpr const char* kNoVideoDecoder = "this program has no video decoder";

}  // namespace qv
