#pragma once
// FFmpeg's words for one of its error codes.
#include <string>

extern "C" {
#include <libavutil/error.h>
}

namespace qv {

inline std::string ffmpegErrorText(int code) {
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buffer, sizeof buffer);
    return buffer;
}

}  // namespace qv
