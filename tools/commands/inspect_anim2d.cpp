// `quorvane-tool inspect` for 2D animations (ZKA) and flat figures (ZKB): the file as the loader read
// it, and with --frame MOTION:FRAME the evaluated layers or bones at that frame.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "anim/animation_slot_playback.h"
#include "anim/flat_model_playback.h"
#include "assets/animation_loader.h"
#include "assets/flat_model_loader.h"
#include "core/engine.h"
#include "base/fs/path_resolver.h"
#include "base/text/sjis.h"
#include "base/gfx/recording_device.h"
#include "base/messages.h"
#include "base/fs/path_resolver.h"
#include "base/text/number_text.h"
#include "tools/json/anim2d_json.h"
#include "tools/json/anim2d_stored_json.h"
#include "tools/json/loaded_json.h"
#include "tools/commands/inspect_command.h"
#include "world/file_ops.h"
#include "world/engine_state.h"
#include "world/animation_slot.h"
#include "world/flat_model_slot.h"

namespace qv::tools {

namespace {

using nlohmann::json;

// The engine is declared after the device, clock and message sink because platform() hands it
// their addresses. Members are built in the order of declaration and destroyed in reverse, so the
// three exist before the engine's constructor runs and outlive it.
struct Anim2dEngine {
    gfx::RecordingDevice device;
    FixedClock clock{16};
    RecordingMessageSink messages;
    Engine engine;
    explicit Anim2dEngine(const ToolServices& services) : engine(platform(services)) { device.setRecording(false); }

private:
    Platform platform(const ToolServices& services) {
        Platform p{&device, nullptr, &clock, &messages, nullptr};
        services.attachTo(p);
        return p;
    }
};

// `motion` and `frame` mean something only when `framed` is set; their zeros are otherwise just
// defaults, not a request for frame 0.
struct Request {
    std::string file;
    bool raw = false;
    bool loaded = false;
    bool framed = false;
    long motion = 0, frame = 0;
};

// Accepts 0 to `max` and leaves `out` alone on failure. Neither caller passes a `max` above
// 0x7FFFFFFF, so the cast to long loses nothing even where long has 32 bits.
bool parseWhole(const std::string& text, long& out, std::int64_t max) {
    std::int64_t v = 0;
    if (!parseWholeNumber("--frame", text, 0, max, v)) return false;
    out = long(v);
    return true;
}

// 0 when the arguments are good; else the exit status after the usage line.
int parseRequest(const Args& args, const char* what, Request& r) {
    // A --frame that comes last, with no value after it, matches none of the branches that accept
    // an argument and ends in the usage line, as does a second file name.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--frame" && i + 1 < args.size()) {
            const std::string& spec = args[++i];
            // The first colon splits the text: "2:15" gives motion 2 and frame 15. The limit of 99
            // is a first check made before any file is opened; the commands compare the motion
            // with the file's own count after loading.
            const std::size_t colon = spec.find(':');
            if (colon == std::string::npos || !parseWhole(spec.substr(0, colon), r.motion, 99) ||
                !parseWhole(spec.substr(colon + 1), r.frame, 0x7FFFFFFF)) {
                std::fprintf(stderr, "inspect: --frame wants MOTION:FRAME with two whole numbers (motion 0..99), not '%s'\n",
                             spec.c_str());
                return 2;
            }
            r.framed = true;
        } else if (args[i] == "--raw") {
            r.raw = true;
        } else if (args[i] == "--loaded") {
            r.loaded = true;
        } else if (r.file.empty() && args[i].rfind("--", 0) != 0) {
            r.file = args[i];
        } else {
            std::fprintf(stderr, "usage: quorvane-tool inspect %s [--loaded] [--frame MOTION:FRAME | --raw]\n", what);
            return 2;
        }
    }
    // --raw prints the stored record without building an engine, so there is no loaded slot for
    // --loaded to show or for --frame to evaluate.
    if (r.file.empty() || (r.raw && (r.framed || r.loaded)))
        return std::fprintf(stderr, "usage: quorvane-tool inspect %s [--loaded] [--frame MOTION:FRAME | --raw]\n", what), 2;
    return 0;
}

// Images and textures are named relative to the content's folder, which is the file's own.
std::string enterFolderOf(const std::string& file) {
    // The path is made absolute before the folder changes: a relative path would afterwards be
    // looked up from the new folder. Only the bare file name is then passed on for loading.
    const std::string absolute = std::filesystem::absolute(file).string();
    changeFolder(folderOf(absolute));
    return commandLinePath(fileNameOf(absolute));
}

// The `replace` handler matters because strings taken from a file or a path may not be valid
// UTF-8; with the default handler dump() would throw on them, while this puts a replacement
// character in their place.
void print(const json& j) { std::printf("%s\n", j.dump(2, ' ', false, json::error_handler_t::replace).c_str()); }

// --raw: the stored form alone, as the reader reads the file (no images loaded); 1 when refused.
template <typename Record, typename Kept, typename ReadFn, typename JsonFn>
int printStored(const std::string& file, ReadFn read, JsonFn toJson) {
    // The reason is asked for only after the read has failed. Should that second check succeed
    // after all, there is no message to show, so the plain "cannot read" text is used instead.
    // Either way stdout stays empty and the status is 1.
    const std::string path = commandLinePath(file);
    std::string bytes;
    if (!readContentFile(path, bytes)) {
        const Result why = checkContentFile(path);
        return std::fprintf(stderr, "inspect: %s\n", why ? ("cannot read " + file).c_str() : why.message.c_str()), 1;
    }
    auto record = std::make_unique<Record>();
    Kept kept;
    const Result result = read(bytes.data(), bytes.size(), *record, &kept);
    if (!result) return std::fprintf(stderr, "inspect: %s is refused: %s\n", file.c_str(), result.message.c_str()), 1;
    print(toJson(*record, kept));
    return 0;
}

// What every 2D inspect prints first: the file, whether it was read, and the boxes its load showed
// (also on stderr).
json loadReport(const Request& r, bool read, const std::vector<std::string>& shown) {
    json out;
    out["file"] = r.file;
    out["read"] = read;
    out["messages"] = shown;
    for (const std::string& m : shown) std::fprintf(stderr, "inspect: %s\n", m.c_str());
    if (r.loaded) out["loaded"] = true;
    return out;
}

}  // namespace

// Returns 2 for bad arguments or a motion the file lacks, 1 when the file is not read, and 0
// otherwise. A failed load still prints its report, with "read" false and the messages the load
// gave, so a script can parse the reason.
int inspectAnimationCommand(const Args& args, const ToolServices& services) {
    Request r;
    if (const int bad = parseRequest(args, "FILE.zka", r)) return bad;
    if (r.raw) return printStored<AnimationSlot, ZkaStoredExtras>(r.file, readZka, zkaToStoredJson);
    Anim2dEngine ie(services);
    const bool read = loadAnimation(ie.engine, 0, enterFolderOf(r.file));
    json out = loadReport(r, read, ie.messages.shown);
    AnimationSlot* a = ie.engine.state().animationSlots[0].get();
    // The loaded form shows the default key lists the file leaves in place as well.
    out["animation"] = !a ? json(nullptr)
                       : r.loaded ? loadedAnimationToJson(*a, ie.engine.state().animationLoaded[0] == 1)
                                  : animationToJson(*a);
    if (a && read && r.framed) {
        // With 3 motions, 0 to 2 pass and 3 is turned down. Motion 0 passes even when the count is
        // 0, so a file without motions can still be evaluated. Returning here leaves stdout empty,
        // since the report is printed only at the end.
        if (r.motion >= a->motionCount && r.motion > 0) {
            std::fprintf(stderr, "inspect: the animation has %d motions; motion %ld is not one of them\n", a->motionCount,
                         r.motion);
            return 2;
        }
        // The three calls below receive nothing but the slot, so the motion and frame have to be
        // stored in it first. Their order counts too: keys are searched, then the layers are
        // evaluated, then the matrices are composed, and the JSON is made last.
        a->currentMotion = static_cast<std::int32_t>(r.motion);
        a->currentFrame = static_cast<std::int32_t>(r.frame);
        searchLayerKeys(*a);
        evaluateLayers(*a);
        composeLayerMatrices(*a);
        out["frame"] = {{"motion", r.motion}, {"frame", r.frame}, {"layers", layerStatesToJson(*a)}};
    }
    print(out);
    return read ? 0 : 1;
}

// Follows the same path as inspectAnimationCommand, with the same exit statuses, but on the figure
// slot. Here --loaded only adds its flag to the report, and a single call evaluates the pose once
// the motion and frame are stored.
int inspectFlatModelCommand(const Args& args, const ToolServices& services) {
    Request r;
    if (const int bad = parseRequest(args, "FILE.zkb", r)) return bad;
    if (r.raw) return printStored<FlatModelSlot, ZkbStoredExtras>(r.file, readZkb, zkbToStoredJson);
    Anim2dEngine ie(services);
    const bool read = loadFlatModel(ie.engine, 0, enterFolderOf(r.file));
    // The figure's form is already the record as loaded (it holds no defaults a file leaves out).
    json out = loadReport(r, read, ie.messages.shown);
    FlatModelSlot* f = ie.engine.state().zkbSlots[0].get();
    out["figure"] = f ? flatModelToJson(*f) : json(nullptr);
    if (f && read && r.framed) {
        if (r.motion >= f->motionCount && r.motion > 0) {
            std::fprintf(stderr, "inspect: the figure has %d motions; motion %ld is not one of them\n", f->motionCount,
                         r.motion);
            return 2;
        }
        f->currentMotion = static_cast<std::int32_t>(r.motion);
        f->currentFrame = static_cast<std::int32_t>(r.frame);
        evaluateFlatModel(*f);
        out["frame"] = {{"motion", r.motion}, {"frame", r.frame}, {"pose", flatPoseToJson(*f)}};
    }
    print(out);
    return read ? 0 : 1;
}

}  // namespace qv::tools
