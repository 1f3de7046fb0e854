/*
 * Loads one model or image through a real engine and describes the result as JSON on stdout. Both
 * commands check their arguments first, then build an InspectEngine, load into it and read the
 * result back from its state or its texture. What the engine says along the way ends up in the
 * report's "messages". The image command goes over the file twice: first directly with the
 * readers, to tell which one takes it and why another does not, then through the engine's own
 * loader, to show the texture that comes of it.
 */
#include "tools/commands/inspect_command.h"

#include <cstdio>
#include <cstdlib>

#include "anim/motion_evaluation.h"
#include "assets/image_loader.h"
#include "assets/model_loader.h"
#include "base/image/psd_reader.h"
#include "base/image/zki_reader.h"
#include "core/engine.h"
#include "world/file_ops.h"
#include "base/fs/path_resolver.h"
#include "platform/fs/safe_write.h"
#include "base/text/sjis.h"
#include "base/image/image_room.h"
#include "base/gfx/recording_device.h"
#include "base/text/number_text.h"
#include "base/gfx/resources.h"
#include "base/messages.h"
#include "platform/gfx/png_file.h"
#include "tools/json/model_json.h"
#include "tools/commands/tool_sinks.h"
#include "world/engine_state.h"

namespace qv::tools {

namespace {

using nlohmann::json;

// An engine with an in-memory device, so textures are created and measured but nothing is shown.
// What it says (messages, log lines, notices) is gathered for the JSON and printed on stderr.
struct InspectEngine {
    gfx::RecordingDevice device;
    FixedClock clock{16};
    ToolSinks messages{"inspect"};
    // Stays the last data member: its constructor argument comes from platform(), which takes the
    // addresses of the device, the clock and the sinks, so these must be built before the engine
    // and destroyed after it.
    Engine engine;
    explicit InspectEngine(const ToolServices& services) : engine(platform(services)) { device.setRecording(false); }

private:
    Platform platform(const ToolServices& services) {
        Platform p{&device, nullptr, &clock, nullptr, nullptr};
        messages.attachTo(p);
        services.attachTo(p);
        return p;
    }
};

// FNV-1a over the bytes, as 16 hexadecimal digits: a checksum to compare two runs' texels by.
std::string checksumOf(const std::vector<std::uint8_t>& bytes) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
    // Sixteen digits and the terminating zero. The format pads with leading zeros, so sums have
    // the same length and compare as plain text.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

// Level 0 of a texture as RGBA rows, top first; false when it cannot be locked.
bool texelsOf(gfx::Texture& texture, std::uint32_t& width, std::uint32_t& height, std::vector<std::uint8_t>& rgba) {
    gfx::SurfaceDesc desc;
    gfx::LockedRect rect;
    if (!texture.GetLevelDesc(0, desc) || !texture.LockRect(0, rect) || !rect.bits) return false;
    width = desc.width, height = desc.height;
    rgba.resize(std::size_t(width) * height * 4);
    for (std::uint32_t y = 0; y < height; ++y) {
        // Each row is found through the pitch, not through width * 4, because a locked surface may
        // have padding at the end of its rows. The output has none.
        const std::uint8_t* row = static_cast<const std::uint8_t*>(rect.bits) + std::size_t(y) * rect.pitch;
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* out = &rgba[(std::size_t(y) * width + x) * 4];
            // The texture's bytes are taken as blue, green, red, alpha, so the first and third
            // change places: 10, 20, 30, 255 becomes 30, 20, 10, 255.
            out[0] = row[x * 4 + 2], out[1] = row[x * 4 + 1], out[2] = row[x * 4], out[3] = row[x * 4 + 3];
        }
    }
    texture.UnlockRect(0);
    return true;
}

void print(const json& j) { std::printf("%s\n", j.dump(2, ' ', false, json::error_handler_t::replace).c_str()); }

}  // namespace

// Expects the extension without its dot and ignores case, so "ZKP" matches and "png" does not. The
// same seven names are marked as models in inspectFormats(), so the two lists have to be changed
// together.
bool isModelExtension(const std::string& e) {
    for (const char* known : {"zkp", "mqo", "lwo", "dxf", "rok", "mx", "x"})
        if (equalsIgnoringCase(e, known)) return true;
    return false;
}

// Returns 2 for unusable arguments or a motion the model lacks, 1 when no model was loaded, and 0
// otherwise. The argument checks all come before the engine is built, so a mistyped option costs
// no load.
int inspectModelCommand(const Args& args, const ToolServices& services, const InspectAs& as) {
    std::string file, pose;
    bool raw = false, loaded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--pose" && i + 1 < args.size()) {
            pose = args[++i];
        } else if (args[i] == "--raw") {
            raw = true;
        } else if (args[i] == "--loaded") {
            loaded = true;
        } else if (file.empty() && args[i].rfind("--", 0) != 0) {
            file = args[i];
        } else {
            std::fprintf(stderr, "usage: quorvane-tool inspect MODEL [--pose MOTION:FRAME] [--raw | --loaded]\n");
            return 2;
        }
    }
    if (file.empty()) return std::fprintf(stderr, "usage: quorvane-tool inspect MODEL [--pose MOTION:FRAME] [--raw | --loaded]\n"), 2;
    std::int64_t motion = 0, frame = 0;
    // An empty text after --pose counts as no pose at all. Otherwise "1:30" gives motion 1 and
    // frame 30, and the upper limit of INT32_MAX is what lets both be cast to 32 bits further down
    // without loss.
    if (!pose.empty()) {
        const std::size_t colon = pose.find(':');
        if (colon == std::string::npos || !parseWholeNumber("--pose motion", pose.substr(0, colon), 0, INT32_MAX, motion) ||
            !parseWholeNumber("--pose frame", pose.substr(colon + 1), 0, INT32_MAX, frame)) {
            std::fprintf(stderr, "inspect: --pose wants MOTION:FRAME with two whole numbers (0 to %d), not '%s'\n",
                         INT32_MAX, pose.c_str());
            return 2;
        }
    }

    if (raw && !pose.empty()) {
        std::fprintf(stderr, "inspect: --raw shows the model before binding; a --pose needs the binding\n");
        return 2;
    }
    if (raw && loaded) {
        std::fprintf(stderr, "inspect: --raw shows the model before binding; --loaded the model as loading leaves it\n");
        return 2;
    }

    InspectEngine ie(services);
    // A format given by the caller wins over the extension, so a model with a misleading file name
    // can still be loaded as what it is.
    const std::string format = as.format.empty() ? extensionOf(file) : as.format;
    const bool read = loadModelAs(ie.engine, 0, commandLinePath(file), format, !raw);  // the log says why not
    json out;
    out["file"] = file;
    if (!as.format.empty()) out["format"] = as.format;
    if (as.guessed) out["guessed"] = true;
    if (raw) out["raw"] = true;
    // The model's form is the record as loading leaves it (computed normals, texture sizes) either way.
    if (loaded) out["loaded"] = true;
    out["read"] = read;
    if (!read) {
        // A file that cannot be read at all says why in the system's words.
        if (Result readable = checkContentFile(commandLinePath(file)); !readable) out["refused"] = readable.message;
    }
    // Both pointers are borrowed from the engine's slot 0, and either may be null. `ie` has to
    // live until the JSON is written at the end, because the streamed arrays are produced from the
    // model only then.
    ModelSlot* model = ie.engine.state().modelSlots[0].get();
    ModelRuntime* runtime = ie.engine.state().modelRuntimes[0].get();
    // A model's pools and faces are written as they are made: a large model's JSON never lies in memory whole.
    std::vector<StreamedArray> arrays;
    out["model"] = model ? modelToJsonStreamed(*model, runtime, arrays) : json(nullptr);
    if (model && runtime && !pose.empty()) {
        // With 3 motions, 0 to 2 are accepted. Unlike the 2D commands, this has no exception for
        // motion 0: a model without motions cannot be posed. Nothing has gone to stdout yet, so
        // the early return leaves no half-written JSON.
        if (motion >= model->motionCount) {
            std::fprintf(stderr, "inspect: the model has %d motions; motion %ld is not one of them\n", model->motionCount,
                         motion);
            return 2;
        }
        // The two calls below receive only the engine and find the motion and frame in its state,
        // so these are stored first. The bind matrices are built before the pose is evaluated, and
        // poseToJson then reads the finished result.
        model->currentMotion = static_cast<std::int32_t>(motion);
        model->currentFrame = static_cast<std::int32_t>(frame);
        buildBindMatrices(ie.engine);
        evaluatePose(ie.engine);
        out["pose"] = poseToJson(*model, *runtime);
    }
    out["messages"] = ie.messages.lines;
    std::fflush(stdout);
    writeJsonWithArrays(stdout, out, arrays);
    // A slot may hold a model although the load reported failure, so both are needed for status 0.
    return model && read ? 0 : 1;
}

int inspectImageCommand(const Args& args, const ToolServices& services, const InspectAs& as) {
    std::string file, texelsPath;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--texels" && i + 1 < args.size()) {
            texelsPath = args[++i];
        } else if (file.empty() && args[i].rfind("--", 0) != 0) {
            file = args[i];
        } else {
            return std::fprintf(stderr, "usage: quorvane-tool inspect IMAGE [--texels OUT.png]\n"), 2;
        }
    }
    if (file.empty()) return std::fprintf(stderr, "usage: quorvane-tool inspect IMAGE [--texels OUT.png]\n"), 2;
    // Checked before anything is decoded, so that a path which cannot be written fails at once and
    // not after the whole report has been worked out.
    if (!texelsPath.empty()) {
        if (Result writable = checkOutputPath(texelsPath); !writable)
            return std::fprintf(stderr, "inspect: %s\n", writable.message.c_str()), 1;
    }
    const std::string sjis = commandLinePath(file);
    json out;
    out["file"] = file;
    if (!as.format.empty()) out["format"] = as.format;
    if (as.guessed) out["guessed"] = true;
    // An extension without a reader of its own leaves this empty. An empty optional equals neither
    // of the values compared below, so such a file goes to the generic reader.
    const std::optional<gfx::ImageReader> reader =
        gfx::readerForExtension(as.format.empty() ? extensionOf(file) : as.format);
    std::string bytes;
    const bool opened = readContentFile(sjis, bytes);
    // "readable" says whether the bytes were read as a picture by the reader that ends up with them;
    // "refused" says why not, and is there exactly when "readable" is false.
    std::string refused = opened ? std::string() : checkContentFile(sjis).message;
    // Tries the image codecs on the bytes already read and drops the picture; only the outcome
    // counts. An empty string means it was decoded, so this must be called only when the file was
    // opened.
    auto generic = [&]() {
        gfx::Image image;
        const Result decoded = gfx::decodeImage(services.imageCodecs, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                bytes.size(), image);
        return decoded ? std::string() : decoded.message;
    };
    if (reader == gfx::ImageReader::Zki) {
        BgraImage image;
        out["reader"] = "zki";
        if (opened)
            if (const Result r = readZki(bytes.data(), bytes.size(), image); !r) refused = r.message;
    } else if (reader == gfx::ImageReader::EnginePsd) {
        PsdImage image;
        // A file that was not opened is given a success here on purpose: it keeps "psdRefused" out
        // of the report, since no reader has seen any bytes, and `refused` already holds the
        // reason from the file check.
        const Result r = opened ? readPsd(bytes.data(), bytes.size(), image) : Result::success();
        const bool ok = opened && r.ok();
        out["reader"] = ok ? "psd" : "generic";
        if (ok) out["channels"] = image.channels;
        if (!r) {
            // Handed to the generic loader, which may read what the engine's reader did not.
            out["psdRefused"] = r.message;
            // If the generic reader succeeds, `refused` stays empty: the report then says
            // "readable" true next to a "psdRefused" that tells why the first reader gave up. Only
            // when both fail are the two reasons joined.
            if (const std::string why = generic(); !why.empty()) refused = r.message + "; the generic reader: " + why;
        }
    } else {
        out["reader"] = "generic";
        if (opened) refused = generic();
    }
    out["readable"] = refused.empty();
    if (!refused.empty()) out["refused"] = refused;

    InspectEngine ie(services);
    gfx::Texture* texture = nullptr;
    float size[2];
    // The failure goes through the engine's log so that it lands in "messages" beside whatever
    // else the load had to say.
    if (const Result loaded = loadImage(ie.engine, texture, sjis, size); !loaded) ie.engine.log("%s", loaded.message.c_str());
    out["width"] = size[0];
    out["height"] = size[1];
    if (texture) {
        gfx::SurfaceDesc desc;
        texture->GetLevelDesc(0, desc);
        out["texture"] = {{"width", desc.width}, {"height", desc.height}, {"levels", texture->GetLevelCount()}};
        if (!texelsPath.empty()) {
            std::uint32_t w = 0, h = 0;
            std::vector<std::uint8_t> rgba;
            // Reading back and writing share one Result, so a texture that cannot be locked and a
            // PNG that cannot be saved take the same way out below.
            const Result written = texelsOf(*texture, w, h, rgba)
                                       ? gfx::writePng(texelsPath, w, h, rgba)
                                       : Result::failure(FailureKind::NoDevice, "the texture cannot be read back");
            if (!written) {
                // This command holds the texture's reference, so each way out has to release it,
                // and must do so while `ie` still exists, because the device behind the texture
                // lives there.
                texture->Release();
                std::fprintf(stderr, "inspect: could not write the texels to %s: %s\n", texelsPath.c_str(),
                             written.message.c_str());
                return 1;
            }
            // The sum covers the RGBA bytes alone, not the size: a 2 x 8 and a 4 x 4 picture with
            // the same bytes have the same checksum, so compare width and height as well.
            const std::string sum = checksumOf(rgba);
            out["texels"] = {{"path", texelsPath}, {"width", w}, {"height", h}, {"checksum", sum}};
            std::fprintf(stderr, "inspect: texels %u x %u in %s, checksum %s\n", w, h, texelsPath.c_str(), sum.c_str());
        }
        texture->Release();
    } else {
        out["texture"] = nullptr;
    }
    out["messages"] = ie.messages.lines;
    print(out);
    // The status follows the texture, not "readable": what counts is whether the engine's loader
    // could make something of the file.
    return texture ? 0 : 1;
}

}  // namespace qv::tools
