#pragma once
// Reads a whole media file back through FFmpeg's decoders: every picture as RGBA and the sound as float
// stereo at its own rate, with what the streams say of themselves. Tests and checks of exported files use
// it; it is not made for long files (everything is held in memory).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"

namespace qv {

struct DecodedMedia {
    std::string container;  // the demuxer's name ("mov,mp4,m4a,3gp,3g2,mj2", "matroska,webm", "png_pipe", ...)
    std::string videoCodec, soundCodec;  // decoder names; empty when the stream is absent
    int width = 0, height = 0;
    double framesPerSecond = 0;
    std::vector<std::vector<std::uint8_t>> pictures;  // RGBA rows, top first, in presentation order
    int sampleRate = 0;
    std::vector<float> sound;  // left/right pairs
};

// A failure when the file cannot be opened (NotFound, BadFormat, Unreadable) or holds neither pictures
// nor sound FFmpeg decodes (Unsupported). At most `maxPictures` pictures are kept (the rest are still
// decoded, so the sound is whole).
Result decodeMediaFile(const std::string& path, DecodedMedia& media, std::size_t maxPictures = 100000);

}  // namespace qv
