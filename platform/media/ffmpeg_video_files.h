#pragma once
// Video files through FFmpeg's libraries.
#include <string>

#include "base/media/video_file.h"

namespace qv {

class FfmpegVideoFiles final : public VideoFiles {
public:
    Result open(const std::string& path, int outputRate, std::unique_ptr<VideoFile>& out) override;
    Result describe(const std::string& path, MediaInfo& out) override;
};

// Writes a small video file (MPEG-1 video in an MPEG program stream, or MJPEG in AVI, by extension)
// of `frames` frames at 25 frames per second, each filled with one grey level that rises per frame.
Result writeTestVideo(const std::string& path, int width, int height, int frames);

}  // namespace qv
