#pragma once
// Encoding for export through FFmpeg's libraries: pictures (RGBA rows, top first) and the mix (float
// stereo) into a container file, or pictures one by one into PNG files. The encoders are chosen by the
// container from those the installed libavcodec has; a container none of whose encoders is there is
// refused before anything is written.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/result.h"

namespace qv {

enum class MediaContainer { Mp4, WebM, Matroska, Wav };

// The container's name as FFmpeg's muxers know it ("mp4", "webm", "matroska", "wav").
const char* containerMuxerName(MediaContainer container);

// The encoders a container takes, by FFmpeg's names, best first.
struct EncoderChoice {
    std::string video;        // empty: the container holds no pictures
    std::string videoFormat;  // what a user calls it: "H.264", "MPEG-4 part 2", "VP9", ...
    std::string sound;
    std::string soundFormat;
};

// The encoders this FFmpeg has for the container; `hidden` names encoders treated as missing (a test
// shows what an installation without them says). Unsupported, naming what is missing, when a stream
// would have none.
Result chooseEncoders(MediaContainer container, bool pictures, bool sound, const std::vector<std::string>& hidden,
                      EncoderChoice& choice);

// Whether a name is an encoder's: one the containers choose from (present here or not) or one this
// FFmpeg has.
bool isKnownEncoderName(const std::string& name);

struct MediaOutputSettings {
    std::string path;  // the file written (the caller writes a temporary name and renames it)
    MediaContainer container = MediaContainer::Mp4;
    EncoderChoice encoders;  // from chooseEncoders; an empty name leaves that stream out
    int width = 640, height = 480;
    int framesPerSecond = 60;
    int sampleRate = 48000;  // of the mix handed in; the encoder's own rate is reached by resampling
};

class MediaEncoder {
public:
    // Opens the encoders and the file and writes the container's header: Unsupported for what this
    // FFmpeg lacks or refuses, Unreadable when the file cannot be written, TooLarge when memory runs out.
    static Result open(const MediaOutputSettings& settings, std::unique_ptr<MediaEncoder>& out);
    virtual ~MediaEncoder() = default;
    // The next picture: width x height RGBA rows, top first, as the settings said.
    virtual Result addPicture(const std::uint8_t* rgba) = 0;
    // The mix that goes with the pictures so far: `frames` left/right pairs.
    virtual Result addSound(const float* interleaved, std::size_t frames) = 0;
    // Drains the encoders and closes the container; the file is complete when this succeeds. Without
    // it (a failure, or the encoder destroyed) the file is left unfinished for the caller to remove.
    virtual Result finish() = 0;
};

// PNG files of RGB pictures through FFmpeg's PNG encoder (the alpha of a back buffer means nothing).
class PngPictureEncoder {
public:
    static Result open(int width, int height, std::unique_ptr<PngPictureEncoder>& out);
    virtual ~PngPictureEncoder() = default;
    // The PNG file's bytes of one width x height RGBA picture.
    virtual Result encode(const std::uint8_t* rgba, std::string& png) = 0;
};

}  // namespace qv
