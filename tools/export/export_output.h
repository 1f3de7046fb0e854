#pragma once
// Where an export goes, by the name given: a video file (.mp4, .webm, .mkv) or a folder named with a
// trailing slash (numbered PNG pictures and one WAV file). Everything is written under a temporary name
// beside the target and put in place by finish(); an output destroyed unfinished removes what it wrote
// and leaves the target as it was.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/video_encoder.h"
#include "base/result.h"

namespace qv::tools {

class MediaOnDemand;

struct ExportTarget {
    std::string path;       // as given
    bool folder = false;    // numbered PNG pictures and sound.wav
    MediaContainer container = MediaContainer::Mp4;  // of a file
};

// The target a name asks for; Unsupported for a name whose extension is no container written.
Result exportTargetOf(const std::string& path, ExportTarget& target);

struct ExportFormat {
    int width = 640, height = 480;
    int framesPerSecond = 60;
    int sampleRate = 48000;
    std::vector<std::string> avoidedEncoders;  // treated as missing
};

class ExportOutput {
public:
    // Chooses the encoders of `media` (without writing anything when one is missing), then opens the
    // temporary output; `out` stays null on failure. `media` outlives the output.
    static Result open(const ExportTarget& target, const ExportFormat& format, MediaOnDemand& media,
                       std::unique_ptr<ExportOutput>& out);
    virtual ~ExportOutput() = default;
    // "H.264 (libx264) pictures and AAC (aac) sound in mp4", for the user.
    virtual std::string encodersText() const = 0;
    virtual Result addPicture(const std::uint8_t* rgba) = 0;
    virtual Result addSound(const float* interleaved, std::size_t frames) = 0;
    // Completes the output and puts it in place of the target.
    virtual Result finish() = 0;
};

// The name of picture `frame` (counted from 1) in a folder output, as render names its pictures.
std::string pictureFileName(long frame);
inline constexpr const char* kSoundFileName = "sound.wav";

}  // namespace qv::tools
