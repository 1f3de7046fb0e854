/*
 * Turns a path into an export target and writes pictures and sound to it, either as one video file
 * or as a folder of PNG pictures with a WAV file. ExportOutput::open chooses the encoders, opens
 * the matching kind of output and wraps it in the pipeline that the caller gets. Both kinds work
 * under a temporary name beside the target: finish closes the encoder and then moves the result
 * into place. If an output is destroyed before that has succeeded, its destructor removes the
 * temporary.
 */
#include "tools/export/export_output.h"

#include <cstdio>

#include "platform/fs/output_commit.h"
#include "tools/export/export_pipeline.h"
#include "tools/media/media_on_demand.h"
#include "world/file_ops.h"

namespace qv::tools {

namespace {

// Leaves out the part whose encoder name is empty. The folder output chooses no video encoder, so
// only its sound is described here.
std::string describe(const EncoderChoice& c, const char* container) {
    std::string text;
    if (!c.video.empty()) text = c.videoFormat + " (" + c.video + ") pictures";
    if (!c.sound.empty()) text += (text.empty() ? "" : " and ") + c.soundFormat + " (" + c.sound + ") sound";
    return text + " in " + container;
}

class FileOutput final : public ExportOutput {
public:
    // The encoder is released first, so that it no longer uses the file when the file is removed.
    // After a successful finish temporary_ is empty and nothing is removed.
    ~FileOutput() override {
        encoder_.reset();
        if (!temporary_.empty()) removeTemporary(temporary_);
    }
    Result open(const ExportTarget& target, const ExportFormat& format, const EncoderChoice& choice, MediaOnDemand& media) {
        target_ = target.path;
        text_ = describe(choice, media.containerMuxerName(target.container));
        MediaOutputSettings s;
        s.container = target.container;
        s.encoders = choice;
        s.width = format.width;
        s.height = format.height;
        s.framesPerSecond = format.framesPerSecond;
        s.sampleRate = format.sampleRate;
        // The name is kept before the encoder opens, so whatever a failed opening leaves behind is
        // still removed by the destructor.
        s.path = temporary_ = temporaryNameBeside(target.path);
        return media.openEncoder(s, encoder_);
    }
    std::string encodersText() const override { return text_; }
    Result addPicture(const std::uint8_t* rgba) override { return encoder_->addPicture(rgba); }
    Result addSound(const float* s, std::size_t frames) override { return encoder_->addSound(s, frames); }
    // Finishing writes out what the encoder still holds, and releasing it comes before the move.
    // temporary_ is cleared last: if the move fails, the destructor still cleans up. No picture or
    // sound may be added afterwards, as encoder_ is then null.
    Result finish() override {
        if (Result r = encoder_->finish(); !r) return r;
        encoder_.reset();
        if (Result r = commitFile(temporary_, target_); !r) return r;
        temporary_.clear();
        return Result::success();
    }

private:
    std::string target_, temporary_, text_;
    std::unique_ptr<MediaEncoder> encoder_;
};

class FolderOutput final : public ExportOutput {
public:
    ~FolderOutput() override {
        sound_.reset();
        if (!temporary_.empty()) removeTemporary(temporary_);
    }
    Result open(const ExportTarget& target, const ExportFormat& format, const EncoderChoice& choice, MediaOnDemand& media) {
        target_ = target.path;
        text_ = "PNG (png) pictures and " + describe(choice, media.containerMuxerName(MediaContainer::Wav));
        if (Result r = media.openPictureEncoder(format.width, format.height, pictures_); !r) return r;
        const std::string temporary = temporaryNameBeside(target.path);
        // temporary_ is set only once the folder has been made, so a failed creation gives the
        // destructor nothing to delete.
        if (Result r = makeTemporaryFolder(temporary); !r) return r;
        temporary_ = temporary;
        MediaOutputSettings s;
        s.container = MediaContainer::Wav;
        s.encoders = choice;
        s.sampleRate = format.sampleRate;
        s.path = temporary_ + "/" + kSoundFileName;
        return media.openEncoder(s, sound_);
    }
    std::string encodersText() const override { return text_; }
    Result addPicture(const std::uint8_t* rgba) override {
        if (Result r = pictures_->encode(rgba, png_); !r) return r;
        // The count goes up before it is used, so the first picture is frame_00001.png.
        return writeNewFile(temporary_ + "/" + pictureFileName(++picturesWritten_), png_);
    }
    Result addSound(const float* s, std::size_t frames) override { return sound_->addSound(s, frames); }
    // Each picture is already a complete file, so only the sound needs finishing before the folder
    // is moved as a whole.
    Result finish() override {
        if (Result r = sound_->finish(); !r) return r;
        sound_.reset();
        if (Result r = commitFolder(temporary_, target_); !r) return r;
        temporary_.clear();
        return Result::success();
    }

private:
    std::string target_, temporary_, text_, png_;
    long picturesWritten_ = 0;
    std::unique_ptr<PngPictureEncoder> pictures_;
    std::unique_ptr<MediaEncoder> sound_;
};

}  // namespace

// Five digits at least, padded with zeros so that names sort in frame order; frame 100000 gets six
// digits and no longer does.
std::string pictureFileName(long frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%05ld.png", frame);
    return name;
}

// Judges by the text of the path alone, without looking at the disk. The slash is tested first, so
// "clip.mp4/" is a folder. For a folder the container keeps its default, and open uses WAV
// instead.
Result exportTargetOf(const std::string& path, ExportTarget& target) {
    target = {};
    target.path = path;
    if (!path.empty() && path.back() == '/') {
        target.folder = true;
        return Result::success();
    }
    const std::string extension = extensionOf(path);
    if (equalsIgnoringCase(extension, "mp4") || equalsIgnoringCase(extension, "m4v")) target.container = MediaContainer::Mp4;
    else if (equalsIgnoringCase(extension, "webm")) target.container = MediaContainer::WebM;
    else if (equalsIgnoringCase(extension, "mkv")) target.container = MediaContainer::Matroska;
    else {
        return Result::failure(FailureKind::Unsupported,
                               path + ": " + (extension.empty() ? std::string("a name without an extension") : "." + extension) +
                                   " is not an output export writes: name a .mp4, .webm or .mkv file, or a folder with a "
                                   "trailing slash (PNG pictures and a WAV file)");
    }
    return Result::success();
}

// The result stays null unless everything has opened. Sound is always wanted, pictures only for a
// file, since the folder's PNG encoder is opened separately.
Result ExportOutput::open(const ExportTarget& target, const ExportFormat& format, MediaOnDemand& media,
                          std::unique_ptr<ExportOutput>& out) {
    out.reset();
    EncoderChoice choice;
    const MediaContainer container = target.folder ? MediaContainer::Wav : target.container;
    if (Result r = media.chooseEncoders(container, !target.folder, true, format.avoidedEncoders, choice); !r) return r;
    // Four bytes a pixel, so 640x480 takes 1228800 bytes.
    const std::size_t pictureBytes = std::size_t(format.width) * std::size_t(format.height) * 4;
    if (target.folder) {
        auto folder = std::make_unique<FolderOutput>();
        if (Result r = folder->open(target, format, choice, media); !r) return r;
        // Ownership passes to the pipeline only after opening has succeeded; on failure the local
        // pointer destroys the output, which clears its temporary.
        out = pipelinedOutput(std::move(folder), pictureBytes);
        return Result::success();
    }
    auto file = std::make_unique<FileOutput>();
    if (Result r = file->open(target, format, choice, media); !r) return r;
    out = pipelinedOutput(std::move(file), pictureBytes);
    return Result::success();
}

}  // namespace qv::tools
