/*
 * Builds a headless engine for one export and steps it frame by frame. open() makes the device,
 * clock, font and sinks, lends them to the engine through Platform, then starts the content in the
 * way its extension asks for. nextFrame() runs passes until the engine's count of rendered frames
 * rises, and readFrame() then fetches the picture from the device.
 */
#include "tools/export/export_session.h"

#include "assets/animation_loader.h"
#include "assets/flat_model_loader.h"
#include "core/engine.h"
#include "core/input_record.h"
#include "base/clock/clock.h"
#include "base/fs/path_resolver.h"
#include "base/text/sjis.h"
#include "base/gfx/device.h"
#include "base/window/headless_window.h"
#include "script/script_program.h"
#include "tools/commands/tool_sinks.h"
#include "tools/media/codecs_on_demand.h"
#include "tools/media/render_on_demand.h"
#include "world/file_ops.h"
#include "world/engine_state.h"

namespace qv::tools {

// Members are destroyed in reverse order, so the engine goes first, while the device, windows,
// clock and font it was given pointers to still exist. Anything new that the engine uses belongs
// above it.
struct ExportSession::Parts {
    ToolSinks messages{"export"};  // before the device, which writes its diagnostics here
    RenderOnDemand ownRender;      // when the program hands none
    RenderOnDemand* render = &ownRender;
    std::unique_ptr<gfx::Device> device;
    HeadlessWindow headless;
    std::unique_ptr<ReplayWindow> replay;
    std::unique_ptr<FixedClock> clock;
    std::unique_ptr<FontService> font;
    CodecModuleOnDemand codecModule;  // when the program hands no image codecs
    ModuleImageCodecs ownImageCodecs{codecModule};
    std::unique_ptr<Engine> engine;
};

ExportSession::ExportSession() = default;
ExportSession::~ExportSession() = default;

Result ExportSession::open(const ExportSessionOptions& options) {
    parts_ = std::make_unique<Parts>();
    Parts& p = *parts_;
    if (options.services.render) p.render = options.services.render;
    if (Result made = p.render->createHeadlessDevice(options.width, options.height, p.device,
                                                     options.verbose ? &p.messages : nullptr);
        !made)
        return made;
    p.clock = std::make_unique<FixedClock>(options.stepMs);
    Platform platform;
    options.services.attachTo(platform);
    platform.device = p.device.get();
    platform.window = &p.headless;
    platform.clock = p.clock.get();
    p.messages.attachTo(platform);
    // Has to follow attachTo(), so that a log set there does not stay in a quiet run.
    if (!options.verbose) platform.log = nullptr;
    // The device's textures are named by the module that made it.
    platform.textureNames = p.render;
    p.font = p.render->createFont();
    platform.font = p.font.get();
    if (!platform.imageCodecs) platform.imageCodecs = &p.ownImageCodecs;
    platform.audio = options.audio;
    if (!options.replayInput.empty()) {
        std::deque<RecordedEvent> events;
        Result read = readInputRecording(options.replayInput, events);
        // A recording that fails part way is still played as far as it was read, with a message; a
        // failed read that gave no events stops the export.
        if (events.empty() && !read) return read;
        if (!read) p.messages.line(read.message);
        Parts* parts = parts_.get();
        // The window is made before the engine, so the callback looks the engine up at each call
        // and answers pass 0 until there is one. It holds the address of Parts, which stays put on
        // the heap.
        p.replay = std::make_unique<ReplayWindow>(p.headless, std::move(events), [parts] {
            return parts->engine ? parts->engine->passes() : 0L;
        });
        platform.window = p.replay.get();
    }
    RuntimeOptions runtime;
    runtime.dataDir = options.dataDir;
    runtime.headless = true;
    // The same step as the FixedClock above; the two have to agree.
    runtime.fixedStepMs = options.stepMs;
    runtime.startFrame = options.startFrame;
    const std::string extension = extensionOf(options.startFile);
    // The movie is passed in the engine's options, so it has to be known before the engine is
    // made; startUp() then gets an empty string, as it does without a start file.
    if (equalsIgnoringCase(extension, "zkv")) runtime.movie = options.startFile;
    p.engine = std::make_unique<Engine>(platform, runtime);
    Engine& engine = *p.engine;
    if (Result initialised = engine.initialise(options.programPath); !initialised)
        return Result::failure(initialised.kind, "the engine could not be initialised");
    auto unread = [&options](const std::string& how) {
        return Result::failure(FailureKind::BadFormat, options.startFile + how);
    };

    if (options.startFile.empty() || !runtime.movie.empty()) {
        engine.startUp(std::string());
    } else if (equalsIgnoringCase(extension, "zks")) {
        // A script program played as the start file is, from its own folder.
        engine.startUp("\"" + options.startFile + "\"");
        // The script is opened by its bare name below, so the folder must be changed first.
        changeFolder(folderOf(options.startFile));
        engine.state().runMode = RunScript;
        if (!startScriptProgram(engine, utf8ToSjis(fileNameOf(options.startFile))))
            return unread(" was not read as a script program (the reason is above)");
        engine.resetClock();
    } else if (equalsIgnoringCase(extension, "zka") || equalsIgnoringCase(extension, "zkb")) {
        // A 2D animation or a flat figure on its own at the centre, its images named from its folder.
        engine.startUp("\"" + options.startFile + "\"");
        changeFolder(folderOf(options.startFile));
        const std::string name = commandLinePath(fileNameOf(options.startFile));
        // Both loaders fill slot 0, the slot that is placed below.
        const bool read = equalsIgnoringCase(extension, "zka") ? loadAnimation(engine, 0, name)
                                                               : loadFlatModel(engine, 0, name);
        if (!read) return unread(" was not read (the reason is above)");
        if (equalsIgnoringCase(extension, "zka")) setAnimationPosition(engine, 0, 320.0f, 240.0f);
        else setFlatModelPlacement(engine, 0, 320.0f, 240.0f, 0.0f, 1.0f, 1.0f);
        engine.resetClock();
    } else if (Result read = engine.startUpWithModel(options.startFile); !read) {
        return unread(" was not read as a model: " + read.message);
    }
    return Result::success();
}

// Compares the count of rendered frames before and after each pass. The limit of 1000 passes makes
// an engine that keeps running without drawing end the export instead of looping forever.
bool ExportSession::nextFrame() {
    if (!parts_ || !parts_->engine) return false;
    Engine& engine = *parts_->engine;
    const long before = engine.framesRendered();
    // A pass renders unless a window message was handled; a device that cannot draw ends the run.
    for (int pass = 0; pass < 1000; ++pass) {
        if (!engine.runPass()) return false;
        if (engine.framesRendered() > before) return true;
    }
    return false;
}

// Also false before open() has made a device.
bool ExportSession::readFrame(std::uint32_t& width, std::uint32_t& height, std::vector<std::uint8_t>& rgba) {
    return parts_ && parts_->device && parts_->device->ReadBackBuffer(width, height, rgba);
}

// Not checked for null: valid only once open() has got as far as making the engine.
Engine& ExportSession::engine() { return *parts_->engine; }

}  // namespace qv::tools
