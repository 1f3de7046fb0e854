/*
 * Loads one model or image into a throwaway engine and prints what came of it as JSON on stdout,
 * with usage errors and a model's messages on stderr. Both commands load through the engine's own
 * loaders, so the result shows what the engine would hold. They return 0 when the content was
 * loaded, 1 when it was not and 2 for arguments that cannot be used.
 */
#include "tools/inspect_command.h"

#include <cstdio>
#include <cstdlib>

#include "anim/motion_evaluation.h"
#include "assets/image_loader.h"
#include "assets/model_loader.h"
#include "assets/psd_reader.h"
#include "assets/zki_reader.h"
#include "core/engine.h"
#include "world/file_ops.h"
#include "platform/fs/path_resolver.h"
#include "platform/fs/sjis.h"
#include "platform/gfx/image_file.h"
#include "platform/gfx/recording_device.h"
#include "platform/text/number_text.h"
#include "platform/gfx/resources.h"
#include "platform/messages.h"
#include "tools/model_json.h"

namespace qv::tool {

namespace {

using nlohmann::json;

// An engine with an in-memory device, so textures are created and measured but nothing is shown.
struct InspectEngine {
    // The engine is given pointers to the three members above it, so it stays last: made after
    // them and destroyed before them.
    gfx::RecordingDevice device;
    FixedClock clock{16};
    RecordingMessageSink messages;
    Engine engine{Platform{&device, nullptr, &clock, &messages, nullptr}};
    InspectEngine() { device.setRecording(false); }
};


// Bytes that are not valid UTF-8 are replaced, because the JSON library otherwise throws on them
// while writing.
void print(const json& j) { std::printf("%s\n", j.dump(2, ' ', false, json::error_handler_t::replace).c_str()); }

}  // namespace

// Takes the extension without its dot, in upper or lower case: "MQO" matches, ".mqo" does not.
bool isModelExtension(const std::string& e) {
    for (const char* known : {"zkp", "mqo", "lwo", "dxf", "rok", "mx", "x"})
        if (equalsIgnoringCase(e, known)) return true;
    return false;
}

int inspectModelCommand(const Args& args) {
    std::string file, pose;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // A --pose with nothing after it fails this test and, starting with two dashes, is no file
        // name either, so it ends in the usage text, as a second file name does.
        if (args[i] == "--pose" && i + 1 < args.size()) {
            pose = args[++i];
        } else if (file.empty() && args[i].rfind("--", 0) != 0) {
            file = args[i];
        } else {
            std::fprintf(stderr, "usage: quorvane-tool inspect MODEL [--pose MOTION:FRAME]\n");
            return 2;
        }
    }
    if (file.empty()) return std::fprintf(stderr, "usage: quorvane-tool inspect MODEL [--pose MOTION:FRAME]\n"), 2;
    std::int64_t motion = 0, frame = 0;
    if (!pose.empty()) {
        const std::size_t colon = pose.find(':');
        std::string error;
        // "2:15" gives motion 2 and frame 15; without a colon the text is refused before either
        // number is parsed.
        if (colon == std::string::npos || !parseWholeNumber("--pose motion", pose.substr(0, colon), 0, INT32_MAX, motion, error) ||
            !parseWholeNumber("--pose frame", pose.substr(colon + 1), 0, INT32_MAX, frame, error)) {
            std::fprintf(stderr, "inspect: --pose wants MOTION:FRAME with two whole numbers (0 to %d), not '%s'\n",
                         INT32_MAX, pose.c_str());
            return 2;
        }
    }

    InspectEngine ie;
    const bool read = loadModelByExtension(ie.engine, 0, commandLinePath(file));
    json out;
    out["file"] = file;
    out["read"] = read;
    out["messages"] = ie.messages.shown;
    // Both pointers are borrowed from slot 0 of the engine, the slot loaded above, and hold only
    // while ie lives. Either may be null.
    ModelSlot* model = ie.engine.state().modelSlots[0].get();
    ModelRuntime* runtime = ie.engine.state().modelRuntimes[0].get();
    // A model's pools and faces are written as they are made: a large model's JSON never lies in memory whole.
    std::vector<tool::StreamedArray> arrays;
    out["model"] = model ? modelToJsonStreamed(*model, runtime, arrays) : json(nullptr);
    for (const std::string& m : ie.messages.shown) std::fprintf(stderr, "inspect: %s\n", m.c_str());
    if (model && runtime && !pose.empty()) {
        // The number of motions is known only after loading, so this check cannot be made with the
        // others. No JSON has been written yet, so a refusal leaves none half done.
        if (motion >= model->motionCount) {
            std::fprintf(stderr, "inspect: the model has %d motions; motion %ld is not one of them\n", model->motionCount,
                         motion);
            return 2;
        }
        // evaluatePose() is handed just the engine, so the motion and frame wanted have to be set
        // in the model first.
        model->currentMotion = static_cast<std::int32_t>(motion);
        model->currentFrame = static_cast<std::int32_t>(frame);
        buildBindMatrices(ie.engine);
        evaluatePose(ie.engine);
        out["pose"] = poseToJson(*model, *runtime);
    }
    std::fflush(stdout);
    tool::writeJsonWithArrays(stdout, out, arrays);
    return model && read ? 0 : 1;
}

// Reads the file twice over: first with the decoder its extension asks for, to name the reader and
// the reason for a refusal, then through loadImage() to get the size and texture the engine ends
// up with.
int inspectImageCommand(const Args& args) {
    if (args.size() != 1) return std::fprintf(stderr, "usage: quorvane-tool inspect IMAGE\n"), 2;
    const std::string& file = args[0];
    const std::string sjis = commandLinePath(file);
    json out;
    out["file"] = file;
    const std::string extension = extensionOf(file);
    std::string bytes;
    const bool readable = readContentFile(sjis, bytes);
    out["readable"] = readable;
    std::string why;
    if (equalsIgnoringCase(extension, "zki")) {
        BgraImage image;
        const bool ok = readable && readZki(bytes.data(), bytes.size(), image, &why);
        out["reader"] = "zki";
        // A reason is given only for a file that could be read; otherwise "readable" being false
        // says enough.
        if (!ok && readable) out["refused"] = why;
    } else if (equalsIgnoringCase(extension, "psd")) {
        PsdImage image;
        const bool ok = readable && readPsd(bytes.data(), bytes.size(), image, &why);
        out["reader"] = ok ? "psd" : "generic";
        if (ok) out["channels"] = image.channels;
        if (!ok && readable) out["refused"] = why;  // handed to the generic loader
    } else {
        out["reader"] = "generic";
        gfx::Image image;
        // An unreadable file counts as success here only to keep "refused" out of the output.
        const Result decoded = readable ? gfx::decodeImage(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                           bytes.size(), image)
                                        : Result::success();
        if (!decoded) out["refused"] = decoded.message;
    }

    InspectEngine ie;
    gfx::Texture* texture = nullptr;
    float size[2];
    loadImage(ie.engine, texture, sjis, size);
    out["width"] = size[0];
    out["height"] = size[1];
    if (texture) {
        gfx::SurfaceDesc desc;
        texture->GetLevelDesc(0, desc);
        out["texture"] = {{"width", desc.width}, {"height", desc.height}, {"levels", texture->GetLevelCount()}};
        // Released while ie, and with it the device, still exists.
        texture->Release();
    } else {
        out["texture"] = nullptr;
    }
    print(out);
    return texture ? 0 : 1;
}

}  // namespace qv::tool
