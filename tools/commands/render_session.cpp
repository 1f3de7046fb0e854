#include "tools/commands/render_session.h"

#include <cstdio>

#include "assets/animation_loader.h"
#include "assets/flat_model_loader.h"
#include "core/engine.h"
#include "display/frame_presenter.h"
#include "base/clock/clock.h"
#include "base/fs/path_resolver.h"
#include "base/text/sjis.h"
#include "base/math/d3dx_math.h"
#include "base/gfx/device.h"
#include "base/window/headless_window.h"
#include "tools/commands/inspect_formats.h"
#include "tools/commands/model_framing.h"
#include "tools/commands/picture_start.h"
#include "tools/commands/tool_sinks.h"
#include "tools/media/codecs_on_demand.h"
#include "tools/media/render_on_demand.h"
#include "world/content_names.h"
#include "world/file_ops.h"
#include "world/model_slot.h"
#include "world/engine_state.h"

namespace qv::tools {

struct RenderSession::Parts {
    ToolSinks messages{"render"};  // before the device, which writes its diagnostics here
    RenderOnDemand ownRender;      // when the program hands none
    RenderOnDemand* render = &ownRender;
    std::unique_ptr<gfx::Device> device;
    HeadlessWindow window;
    std::unique_ptr<FixedClock> clock;
    std::unique_ptr<FontService> font;
    CodecModuleOnDemand codecModule;  // when the program hands no image codecs
    ModuleImageCodecs ownImageCodecs{codecModule};
    std::unique_ptr<inspector::InspectorSurface> inspector;  // after the device: its GL objects go first
    std::unique_ptr<Engine> engine;
    bool modelRead = true;
    std::string modelRefusal;
    bool framed = false;
    Framing framing;
};

namespace {

float aspectOf(Engine& engine) {
    const EngineState& st = engine.state();
    return st.screenHeight > 0 ? static_cast<float>(st.screenWidth) / st.screenHeight : 4.0f / 3.0f;
}

// The format a file's first bytes show, for a file named without an extension; empty when none or the
// format is none that render plays.
std::string formatShownByBytes(const std::string& path) {
    std::string head(64, '\0');
    std::FILE* f = openContentFile(commandLinePath(path));
    if (!f) return {};
    head.resize(std::fread(head.data(), 1, head.size(), f));
    std::fclose(f);
    const std::string guess = guessFormatFromBytes(head);
    const InspectFormat* format = guess.empty() ? nullptr : inspectFormatNamed(guess);
    if (!format) return {};
    const bool plays = format->kind == InspectKind::Model || format->kind == InspectKind::Animation ||
                       format->kind == InspectKind::FlatModel || format->kind == InspectKind::Image;
    return plays ? guess : std::string();
}

// The content is there from the first frame: the start-up fade is for a data folder's start.
void skipFade(Engine& engine) {
    engine.state().fade = 1;
    engine.state().fadeSpeed = 0;
    engine.setFade(1);
}

// Puts the framing's camera and light in place of those the step set; the projection follows its planes.
void applyFraming(Engine& engine, const Framing& f) {
    engine.state().up = f.up;
    engine.setTarget(f.target.x, f.target.y, f.target.z);
    engine.setEye(f.eye.x, f.eye.y, f.eye.z);
    engine.setLightPosition(f.light.x, f.light.y, f.light.z);
    if (gfx::Device* device = engine.device())
        device->SetTransform(gfx::TransformState::Projection,
                             gfx::MatrixPerspectiveFovLH(f.fovY, aspectOf(engine), f.nearPlane, f.farPlane));
}

}  // namespace

RenderSession::RenderSession() = default;
RenderSession::~RenderSession() {
    if (parts_ && parts_->device && parts_->inspector) parts_->render->detachInspector(*parts_->device);
}

Result RenderSession::open(const RenderSessionOptions& options) {
    parts_ = std::make_unique<Parts>();
    if (options.services.render) parts_->render = options.services.render;
    if (Result made = parts_->render->createHeadlessDevice(options.width, options.height, parts_->device, &parts_->messages);
        !made)
        return made;
    parts_->clock = std::make_unique<FixedClock>(options.stepMs > 0 ? options.stepMs : 1000.0 / 60);
    Platform platform;
    options.services.attachTo(platform);
    platform.device = parts_->device.get();
    platform.window = &parts_->window;
    platform.clock = parts_->clock.get();
    parts_->messages.attachTo(platform);
    // The device's textures are named by the module that made it.
    platform.textureNames = parts_->render;
    parts_->font = parts_->render->createFont();
    platform.font = parts_->font.get();
    if (!platform.imageCodecs) platform.imageCodecs = &parts_->ownImageCodecs;
    if (options.inspector) {
        parts_->inspector = parts_->render->createInspector(*parts_->device);
        platform.inspector = parts_->inspector.get();
    }
    RuntimeOptions runtime;
    runtime.dataDir = options.dataDir;
    runtime.headless = true;
    runtime.fixedStepMs = options.stepMs;
    runtime.movie = options.movie;
    runtime.startFrame = options.startFrame;
    runtime.inspector = options.inspector;
    runtime.effects = options.effects ? 1 : 0;
    runtime.bloom = options.bloom ? 1 : 0;
    runtime.stencilShadows = options.stencilShadows ? 1 : 0;
    runtime.toon = options.toon ? 1 : 0;
    parts_->engine = std::make_unique<Engine>(platform, runtime);
    if (Result initialised = parts_->engine->initialise(options.programPath); !initialised)
        return Result::failure(initialised.kind, "the engine could not be initialised");
    for (int key : options.heldKeys)
        if (key >= 0 && key < kKeyCount) parts_->engine->state().keyDown[key] = 1;
    if (options.model.empty()) {
        parts_->engine->startUp(std::string());
        return Result::success();
    }
    // A file without an extension is read as what its first bytes show, as inspect reads it.
    std::string extension = extensionOf(options.model);
    std::string format;
    if (extension.empty()) {
        format = formatShownByBytes(options.model);
        if (!format.empty())
            parts_->messages.line(options.model + " has no extension; its first bytes show a '" + format +
                                  "' file: read as " + format);
        else
            parts_->messages.line(options.model + " has no extension and its first bytes show no format render plays");
        if (!format.empty()) extension = format;
    } else if (const std::string shown = formatShownByBytes(options.model); !shown.empty()) {
        // Named as another kind of file (a model named .zkb): the first bytes decide, as the runtime
        // and inspect take a file.
        const InspectFormat* named = inspectFormatNamed(extension);
        const InspectFormat* bytes = inspectFormatNamed(shown);
        if (named && bytes && named->kind != bytes->kind) {
            parts_->messages.line(options.model + " is named ." + extension + " but its first bytes show a '" + shown +
                                  "' file: read as " + shown);
            format = shown;
            extension = shown;
        }
    }
    if (const InspectFormat* known = inspectFormatNamed(extension); known && known->kind == InspectKind::Image) {
        // A picture on its own, centred, from its own folder.
        Engine& engine = *parts_->engine;
        engine.startUp("\"" + options.model + "\"");
        changeFolder(folderOf(options.model));
        addOpenedFolder(engine, folderOf(options.model));  // the user named it: content may read there
        const Result shown = showPicture(engine, commandLinePath(fileNameOf(options.model)));
        parts_->modelRead = shown.ok();
        parts_->modelRefusal = shown.message;
        if (!options.fade) skipFade(engine);
        engine.resetClock();
        return Result::success();
    }
    if (equalsIgnoringCase(extension, "zka") || equalsIgnoringCase(extension, "zkb")) {
        // A 2D animation or a flat figure on its own, centred. Its images are named from the data folder
        // when one is given, else from the file's own folder. A quoted command line that names no ZKP
        // starts the engine with nothing loaded.
        Engine& engine = *parts_->engine;
        engine.startUp("\"" + options.model + "\"");
        std::string name = commandLinePath(options.model);
        addOpenedFolder(engine, folderOf(options.model));  // the user named it: content may read there
        if (options.dataDir.empty()) {
            changeFolder(folderOf(options.model));
            name = commandLinePath(fileNameOf(options.model));
        }
        if (equalsIgnoringCase(extension, "zka")) {
            parts_->modelRead = loadAnimation(engine, 0, name);
            if (parts_->modelRead) setAnimationPosition(engine, 0, 320.0f, 240.0f);
        } else {
            parts_->modelRead = loadFlatModel(engine, 0, name);
            if (parts_->modelRead) setFlatModelPlacement(engine, 0, 320.0f, 240.0f, 0.0f, 1.0f, 1.0f);
        }
        if (!options.fade) skipFade(engine);
        engine.resetClock();
        return Result::success();
    }
    const Result read = parts_->engine->startUpWithModel(options.model, extensionOf(options.model).empty() ? format : "");
    parts_->modelRead = read.ok();
    parts_->modelRefusal = read.message;
    if (!options.fade) skipFade(*parts_->engine);
    const ModelSlot* model = parts_->engine->state().modelSlots[0].get();
    if (options.frameModel && model && frameModel(*model, options.view, aspectOf(*parts_->engine), parts_->framing)) {
        parts_->framed = true;
        Parts* parts = parts_.get();
        parts_->engine->setAfterSteps([parts](Engine& engine) { applyFraming(engine, parts->framing); });
        applyFraming(*parts_->engine, parts_->framing);
    }
    return Result::success();
}

bool RenderSession::modelRead() const { return parts_ && parts_->modelRead; }

std::string RenderSession::modelRefusal() const { return parts_ ? parts_->modelRefusal : std::string(); }

bool RenderSession::renderView(const std::string& view) {
    if (!parts_ || !parts_->engine || !parts_->framed) return false;
    Engine& engine = *parts_->engine;
    const ModelSlot* model = engine.state().modelSlots[0].get();
    if (!model || !frameModel(*model, view, aspectOf(engine), parts_->framing)) return false;
    applyFraming(engine, parts_->framing);
    return renderAndPresent(engine);
}

bool RenderSession::nextFrame() {
    if (!parts_ || !parts_->engine) return false;
    const long before = parts_->engine->framesRendered();
    // A pass renders unless a window message was handled; a device that cannot draw ends the run.
    for (int pass = 0; pass < 1000; ++pass) {
        if (!parts_->engine->runPass()) return false;
        if (parts_->engine->framesRendered() > before) return true;
    }
    return false;
}

bool RenderSession::readFrame(std::uint32_t& width, std::uint32_t& height, std::vector<std::uint8_t>& rgba) {
    return parts_ && parts_->device && parts_->device->ReadBackBuffer(width, height, rgba);
}

long RenderSession::framesRendered() const { return parts_ && parts_->engine ? parts_->engine->framesRendered() : 0; }

Engine& RenderSession::engine() { return *parts_->engine; }

}  // namespace qv::tools
