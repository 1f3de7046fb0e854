// Fuzz target for video and media files through FFmpeg: the file opened as the music player opens it,
// its pictures and sound pulled for a few seconds of the clock; nothing may fault, and a picture shown
// has the size it says.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "fuzz/memory_file.h"
#include "platform/media/ffmpeg_video_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::MemoryFile file(data, size);
    if (!file.ok()) return 0;
    qv::FfmpegVideoFiles files;
    std::unique_ptr<qv::VideoFile> media;
    if (!files.open(file.path(), 44100, media)) return 0;
    qv::VideoImage image;
    std::vector<float> mix(735 * 2);
    for (int pass = 1; pass <= 120 && !media->ended(); ++pass) {
        if (media->advancePictures(pass / 30.0, image) &&
            image.bgra.size() != static_cast<std::size_t>(image.width) * image.height * 4)
            std::abort();
        if (media->mixSound(mix.data(), 735 * 2 / 2) > 735) std::abort();
    }
    return 0;
}
