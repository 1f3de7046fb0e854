#pragma once
// Video media through FFmpeg's libraries: frames as BGRA images at their presentation times, and the
// sound as float stereo at the mix's rate. Everything is pulled by the caller, so the engine's clock
// (not real time) decides what is shown and heard.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/media/video_image.h"

namespace qv {

class VideoFile {
public:
    // Null with `why` when FFmpeg cannot open the file or it holds neither pictures nor sound.
    static std::unique_ptr<VideoFile> open(const std::string& path, int outputRate, std::string* why);
    virtual ~VideoFile() = default;

    virtual bool hasPictures() const = 0;
    virtual bool hasSound() const = 0;
    // Brings `image` to the last frame whose time is at or before `seconds`; true when it changed.
    virtual bool advancePictures(double seconds, VideoImage& image) = 0;
    // Adds up to `frames` frames of the sound into `out` (left/right pairs); fewer at the end.
    virtual std::size_t mixSound(float* out, std::size_t frames) = 0;
    // Every stream has been played to its end.
    virtual bool ended() const = 0;
};

// Writes a small video file (MPEG-1 video in an MPEG program stream, or MJPEG in AVI, by extension)
// of `frames` frames at 25 frames per second, each filled with one grey level that rises per frame.
bool writeTestVideo(const std::string& path, int width, int height, int frames, std::string* why);

}  // namespace qv
