#include "tools/export/export_output.h"

#include <cstdio>

#include "platform/fs/output_commit.h"
#include "tools/export/export_pipeline.h"
#include "world/file_ops.h"

namespace qv::tools {

namespace {

std::string describe(const EncoderChoice& c, const char* container) {
    std::string text;
    if (!c.video.empty()) text = c.videoFormat + " (" + c.video + ") pictures";
    if (!c.sound.empty()) text += (text.empty() ? "" : " and ") + c.soundFormat + " (" + c.sound + ") sound";
    return text + " in " + container;
}

class FileOutput final : public ExportOutput {
public:
    ~FileOutput() override {
        encoder_.reset();
        if (!temporary_.empty()) removeTemporary(temporary_);
    }
    bool open(const ExportTarget& target, const ExportFormat& format, const EncoderChoice& choice, std::string& why) {
        target_ = target.path;
        text_ = describe(choice, containerMuxerName(target.container));
        MediaOutputSettings s;
        s.container = target.container;
        s.encoders = choice;
        s.width = format.width;
        s.height = format.height;
        s.framesPerSecond = format.framesPerSecond;
        s.sampleRate = format.sampleRate;
        s.path = temporary_ = temporaryNameBeside(target.path);
        encoder_ = MediaEncoder::open(s, why);
        return encoder_ != nullptr;
    }
    std::string encodersText() const override { return text_; }
    Result addPicture(const std::uint8_t* rgba) override { return encoder_->addPicture(rgba); }
    Result addSound(const float* s, std::size_t frames) override { return encoder_->addSound(s, frames); }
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
    bool open(const ExportTarget& target, const ExportFormat& format, const EncoderChoice& choice, std::string& why) {
        target_ = target.path;
        text_ = "PNG (png) pictures and " + describe(choice, containerMuxerName(MediaContainer::Wav));
        pictures_ = PngPictureEncoder::open(format.width, format.height, why);
        if (!pictures_) return false;
        const std::string temporary = temporaryNameBeside(target.path);
        if (Result r = makeTemporaryFolder(temporary); !r) return why = r.message, false;
        temporary_ = temporary;
        MediaOutputSettings s;
        s.container = MediaContainer::Wav;
        s.encoders = choice;
        s.sampleRate = format.sampleRate;
        s.path = temporary_ + "/" + kSoundFileName;
        sound_ = MediaEncoder::open(s, why);
        return sound_ != nullptr;
    }
    std::string encodersText() const override { return text_; }
    Result addPicture(const std::uint8_t* rgba) override {
        if (Result r = pictures_->encode(rgba, png_); !r) return r;
        return writeNewFile(temporary_ + "/" + pictureFileName(++picturesWritten_), png_);
    }
    Result addSound(const float* s, std::size_t frames) override { return sound_->addSound(s, frames); }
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

std::string pictureFileName(long frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%05ld.png", frame);
    return name;
}

bool exportTargetOf(const std::string& path, ExportTarget& target, std::string& why) {
    target = {};
    target.path = path;
    if (!path.empty() && path.back() == '/') {
        target.folder = true;
        return true;
    }
    const std::string extension = extensionOf(path);
    if (equalsIgnoringCase(extension, "mp4") || equalsIgnoringCase(extension, "m4v")) target.container = MediaContainer::Mp4;
    else if (equalsIgnoringCase(extension, "webm")) target.container = MediaContainer::WebM;
    else if (equalsIgnoringCase(extension, "mkv")) target.container = MediaContainer::Matroska;
    else {
        why = path + ": " + (extension.empty() ? std::string("a name without an extension") : "." + extension) +
              " is not an output export writes: name a .mp4, .webm or .mkv file, or a folder with a trailing "
              "slash (PNG pictures and a WAV file)";
        return false;
    }
    return true;
}

std::unique_ptr<ExportOutput> ExportOutput::open(const ExportTarget& target, const ExportFormat& format, std::string& why) {
    EncoderChoice choice;
    const MediaContainer container = target.folder ? MediaContainer::Wav : target.container;
    if (!chooseEncoders(container, !target.folder, true, format.avoidedEncoders, choice, why)) return nullptr;
    const std::size_t pictureBytes = std::size_t(format.width) * std::size_t(format.height) * 4;
    if (target.folder) {
        auto out = std::make_unique<FolderOutput>();
        if (!out->open(target, format, choice, why)) return nullptr;
        return pipelinedOutput(std::move(out), pictureBytes);
    }
    auto out = std::make_unique<FileOutput>();
    if (!out->open(target, format, choice, why)) return nullptr;
    return pipelinedOutput(std::move(out), pictureBytes);
}

}  // namespace qv::tools
