// One-time initialisation and the start-up sequence that decides what is shown first.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include "assets/animation_loader.h"
#include "audio/direct_music.h"
#include "audio/sound_device.h"
#include "assets/model_loader.h"
#include "assets/slot_operations.h"
#include "assets/texture_cache.h"
#include "core/command_line.h"
#include "core/data_folder.h"
#include "core/content_kind.h"
#include "core/engine.h"
#include "core/user_settings.h"
#include "world/content_names.h"
#include "world/file_ops.h"
#include "core/windows_version.h"
#include "display/device_framework.h"
#include "render/curved_triangles.h"
#include "render/text_font.h"
#include "movie/movie_player.h"
#include "base/fs/path_resolver.h"
#include "base/text/sjis.h"
#include "base/math/d3dx_math.h"
#include "base/gfx/device.h"
#include "script/script_program.h"
#include "world/engine_state.h"

namespace qv {

namespace {

int shaderLevelOf(const gfx::Caps& caps, bool& shadowCapable) {
    shadowCapable = false;
    if (caps.maxVertexBlendMatrices == 0) return 0;
    int level = 1;
    if (caps.vertexShaderVersion >= gfx::vertexShaderVersion(1, 0)) {
        level = 3;
        shadowCapable = true;
    }
    if (caps.vertexShaderVersion >= gfx::vertexShaderVersion(2, 0)) level = 5;
    if (caps.vertexShaderVersion >= gfx::vertexShaderVersion(3, 0)) level = 6;
    return level;
}

}  // namespace

bool Engine::renderSwitch(int option, const char* key, bool fallback) {
    if (option >= 0) return option != 0;
    const std::string value = userSetting(key);
    if (value.empty()) return fallback;
    if (const std::optional<bool> on = switchValue(value)) return *on;
    notice("settings: %s = %s is neither on nor off; %s stays %s", key, value.c_str(), key, fallback ? "on" : "off");
    return fallback;
}

Result Engine::initialise(const std::string& programPath) {
    auto& st = state();
    // No device yet, the product title as caption, windowed at 640 x 480.
    if (platform_.window) platform_.window->setCaption(st.productTitle);
    if (!platform_.device) return Result::failure(FailureKind::NoDevice, "no graphics device");
    // The render settings are fixed before anything is made. A settings file refused (a FIFO would
    // block, /dev/zero would never end) is said once and read as empty.
    std::string settings;
    if (Result read = readUserSettings(settings); !read) notice("settings: %s", read.message.c_str());
    st.useStencil = renderSwitch(options_.stencilShadows, "stencil-shadows", false);
    st.useToon = renderSwitch(options_.toon, "toon", false);
    st.useEffects = renderSwitch(options_.effects, "effects", false);
    st.useBloom = st.useEffects && renderSwitch(options_.bloom, "bloom", true);
    if (st.useEffects) log("effect path on, bloom %s", st.useBloom ? "on" : "off");

    // The window and the device from the enumerated settings; the framework has shown why it failed.
    if (Result created = createWindowAndDevice(*this); !created) return created;

    // The data folder, which becomes the working folder.
    followDataFolderMarkers();
    st.programPath = programPath;
    st.dataFolder = dataFolderFor(programPath, options_.dataDir);
    changeFolder(st.dataFolder);
    // Content reads inside the folder that holds the data folder (its System folder beside it) and
    // inside the data folder itself, wherever a link puts it.
    addOpenedFolder(*this, folderOf(st.dataFolder));
    addOpenedFolder(*this, st.dataFolder);

    // The machine and the device's abilities, to the diagnostic log.
    st.windowsVersion = windowsVersionOfThisMachine();
    gfx::Device& device = *platform_.device;
    log("%s", device.AdapterDescription().c_str());
    const gfx::Caps caps = device.GetCaps();
    st.shaderLevel = shaderLevelOf(caps, st.shadowCapable);
    log("ZK.GPU_Info.GeForce %d", st.shaderLevel);
    log("VertexShader %d", static_cast<int>((caps.vertexShaderVersion >> 8) & 0xFF));
    log("PixelShader  %d", static_cast<int>((caps.pixelShaderVersion >> 8) & 0xFF));

    // The state's starting values and the curved-triangle tables.
    st.movieState = MovieIdle;
    st.ambient = {0.125f, 0.125f, 0.125f};
    st.textSettings.scale = 1.0f;
    st.clearColour = {0, 0, 0};
    curvedTriangleTables(*this);

    // The device made again from the settings in force; a failure stops here, before any sound
    // device is opened.
    releaseDevice(*this, false);
    if (Result created = createDevice(*this); !created) {
        showDeviceError(*this, created, true);
        return created;
    }

    // The music synthesiser and the sound-effect device, then the back buffer's size and the
    // projection. No video window can be open yet.
    dmInitialise(*this);
    openSoundDevice(*this);
    st.screenWidth = static_cast<int>(device.BackBufferWidth());
    st.screenHeight = static_cast<int>(device.BackBufferHeight());
    setProjection(*this);

    // Shadows need multisampling in a window; in full screen they stay off.
    if (deviceFramework(*this).windowed) applyShadowSetting(*this);

    // The text font. Toon shading reads its ramp image from the System folder; without it models are
    // drawn unshaded by the ramp, as if the setting were off.
    createTextFont(*this, 1.0f);
    if (st.useToon && !loadToonImage(*this))
        notice("toon shading: System/Toon.JPG could not be loaded; models are drawn without it");

    // The window is black until the first frame.
    device.Clear(gfx::ClearTarget | gfx::ClearZBuffer, gfx::argb(255, 0, 0, 0), 1.0f, 0);
    device.Present();

    // The first step's time starts now.
    st.fadeSpeed = 0.03f;
    resetClock();
    return Result::success();
}

void Engine::beginStartUp() {
    state().fadeSpeed = 0.03f;
    setClearColour(128, 128, 128);
}

bool Engine::showStartModel(const std::string& utf8Path, const std::string& caption, const std::string& format,
                            Result* reason) {
    const std::string path = commandLinePath(utf8Path);
    if (!path.empty() && path[0] == '/') addOpenedFolder(*this, folderOf(path));
    // A ZKP model under another name is read as what its first bytes say; other formats by extension.
    const std::string reader =
        !format.empty() ? format : !namesZkpModel(path) && formatOfFile(path) == "zkp" ? "zkp" : std::string();
    Result read = reader.empty() ? loadModelFile(*this, 0, path) : loadModelFileAs(*this, 0, path, reader);
    const bool ok = read.ok();
    if (reason) *reason = std::move(read);
    if (!ok) {
        startFailed_ = true;
        // The loader's message names the file; the system's reason is added where there is one.
        if (Result readable = checkContentFile(path); !readable) notice("%s", readable.message.c_str());
    }
    ObjectInit(*this, 0);
    if (platform_.window) platform_.window->setCaption(caption);
    return ok;
}

Result Engine::startUpWithModel(const std::string& utf8Path, const std::string& format) {
    beginStartUp();
    // Textures a model names resolve against the working folder: a tool works in the model's own
    // folder, as the file dialog leaves the working folder in the chosen file's folder.
    changeFolder(folderOf(utf8Path));
    addOpenedFolder(*this, folderOf(utf8Path));
    Result read;
    showStartModel(fileNameOf(utf8Path), "\"" + utf8Path + "\"", format, &read);
    resetClock();
    if (options_.inspector) setInspectorOpen(true);
    return read;
}

Result Engine::openMovie(const std::string& utf8Path) {
    // The file dialog leaves the working folder in the chosen file's folder. A relative name is looked up
    // from the data folder, the working folder here.
    const std::string folder = folderOf(utf8Path);
    changeFolder(folder);
    addOpenedFolder(*this, folder);
    return playMovieForViewer(*this, utf8ToSjis(fileNameOf(utf8Path)));
}

void Engine::startMovieAt(long frame) {
    if (state().movieState != MoviePlaying) {
        notice("--start-frame %ld: no movie plays", frame);
        return;
    }
    seekMovie(*this, static_cast<int>(std::min<long>(frame, kMovieMaxFrames)));
    // The frame shows as it does after playing there: faded in, and the first pass earns one step's time
    // (its step sets the light, its models move by a step) as every pass of a movie playing did.
    state().fade = 1;
    state().fadeSpeed = 0;
    setFade(1);
    resetClock();
    // 16.667 ms, not 1000/60: in single precision that earns a hair under one step.
    state().clock.lastTime -= 16.667;
}

bool Engine::playStartFile(OpenKind kind, const std::string& sjisName, bool& taken) {
    auto& st = state();
    taken = false;
    switch (kind) {
        case OpenKind::Movie:
            taken = true;
            return playMovieForViewer(*this, sjisName).ok();
        case OpenKind::Animation:
            // An animation that could not be loaded leaves the run mode as it was.
            if (!loadAnimation(*this, 0, sjisName)) return false;
            setAnimationPosition(*this, 0, 320.0f, 240.0f);
            st.runMode = RunAnimation;
            taken = true;
            return true;
        case OpenKind::Script:
            st.runMode = RunScript;
            taken = true;
            return startScriptProgram(*this, sjisName);
        default: return false;
    }
}

void Engine::showProgramCaption() {
    if (!platform_.window) return;
    // A blank and the program's own name without its extension (the original cut four characters:
    // ".exe"; a Linux program has no extension, so its whole name stays).
    std::string name = fileNameOf(state().programPath);
    if (name.size() > 4 && name[name.size() - 4] == '.') name.resize(name.size() - 4);
    platform_.window->setCaption(" " + name);
}

void Engine::playStartFiles() {
    // A start file that is there but cannot be read is skipped, as the original skipped it, and said.
    // A movie that cannot be read plays the fresh movie, as the original did. The loaders say why; the
    // exit status says it too.
    auto present = [this](const char* name) {
        const Result readable = checkContentFile(name);
        if (readable.kind != FailureKind::NotFound && !readable) {
            notice("%s", readable.message.c_str());
            startFailed_ = true;
        }
        return readable.ok();
    };
    const std::pair<const char*, OpenKind> startFiles[] = {
        {"Movie.ZKV", OpenKind::Movie}, {"Start.ZKA", OpenKind::Animation}, {"Program.ZKS", OpenKind::Script}};
    for (const auto& [name, kind] : startFiles) {
        if (!present(name)) continue;
        bool taken = false;
        if (!playStartFile(kind, name, taken)) startFailed_ = true;
        if (taken) showProgramCaption();
        return;
    }
}

void Engine::startUp(const std::string& commandLine) {
    beginStartUp();

    if (!options_.movie.empty()) {
        if (!commandLine.empty()) {
            const std::string path = modelPathOfCommandLine(commandLine);
            if (takesAsZkpModel(path)) showStartModel(path, commandLine);
        }
        if (!openMovie(options_.movie)) startFailed_ = true;
    } else if (!commandLine.empty()) {
        // The original took its raw line as one quoted path: first and last character dropped.
        const std::string path = modelPathOfCommandLine(commandLine);
        if (takesAsZkpModel(path)) showStartModel(path, commandLine);
    } else if (!options_.startFile.empty()) {
        // A ZKA or ZKS named on the command line plays in its folder as the start files play in theirs.
        const std::string folder = folderOf(options_.startFile);
        changeFolder(folder);
        addOpenedFolder(*this, folder);
        const OpenKind kind = formatOfFile(options_.startFile) == "zka" ? OpenKind::Animation : OpenKind::Script;
        bool taken = false;
        if (!playStartFile(kind, utf8ToSjis(fileNameOf(options_.startFile)), taken)) startFailed_ = true;
        if (taken) showProgramCaption();
    } else {
        playStartFiles();
    }
    resetClock();
    if (options_.startFrame > 0) startMovieAt(options_.startFrame);
    if (options_.inspector) setInspectorOpen(true);
}

}  // namespace qv
