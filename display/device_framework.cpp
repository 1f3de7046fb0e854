#include "display/device_framework.h"

#include "base/math/d3dx_math.h"
#include "base/gfx/device.h"
#include "render/device_objects.h"
#include "world/context.h"
#include "world/engine_state.h"

namespace qv {

using gfx::DeviceError;

namespace {

constexpr const char kReferenceNotice[] =
    "\n\nSwitching to the reference rasterizer,\na software device that implements the entire\n"
    "Direct3D feature set, but runs very slowly.";

gfx::DisplayReport displayReportOf(EngineContext& engine) {
    const gfx::DisplayReport* report = engine.platform().displays;
    return report ? *report : gfx::defaultDisplayReport();
}

gfx::DisplayMode desktopOf(const gfx::DisplayReport& report) {
    return report.adapters.empty() ? gfx::DisplayMode{} : report.adapters.front().desktop;
}

const gfx::DeviceReport* deviceReportOf(const gfx::DisplayReport& report, const DeviceSettings& s) {
    for (const gfx::AdapterReport& a : report.adapters) {
        if (a.ordinal != s.adapterOrdinal) continue;
        for (const gfx::DeviceReport& d : a.devices)
            if (d.kind == s.deviceKind) return &d;
    }
    return nullptr;
}

// Only the windowed reference combinations of the enumeration.
DeviceEnumeration referenceOnly(const DeviceEnumeration& e) {
    DeviceEnumeration out;
    for (const EnumeratedAdapter& a : e.adapters) {
        EnumeratedAdapter copy = a;
        copy.devices.clear();
        for (const EnumeratedDevice& d : a.devices)
            if (d.kind == gfx::DeviceKind::Reference) copy.devices.push_back(d);
        if (!copy.devices.empty()) out.adapters.push_back(std::move(copy));
    }
    return out;
}

void readClientSize(EngineContext& engine, DeviceFramework& fw) {
    int w = 0, h = 0;
    if (engine.platform().window && engine.platform().window->clientSize(w, h) && w > 0 && h > 0) {
        fw.clientWidth = w;
        fw.clientHeight = h;
    } else if (gfx::Device* device = engine.device(); device && fw.windowed) {
        // Without a window the device was made at the size wanted (a tool's --size): that is the client.
        fw.clientWidth = static_cast<int>(device->BackBufferWidth());
        fw.clientHeight = static_cast<int>(device->BackBufferHeight());
    }
}

void buildPresentParameters(DeviceFramework& fw) {
    const DeviceSettings& s = fw.windowed ? fw.windowedSettings : fw.fullscreenSettings;
    gfx::PresentParameters& p = fw.presentParameters;
    p.windowed = fw.windowed;
    if (fw.windowed) {
        p.width = static_cast<std::uint32_t>(fw.clientWidth);
        p.height = static_cast<std::uint32_t>(fw.clientHeight);
        p.refreshRate = 0;
    } else {
        p.width = s.displayMode.width;
        p.height = s.displayMode.height;
        p.refreshRate = s.displayMode.refreshRate;
    }
    p.backBufferFormat = s.backBufferFormat;
    p.depthStencilFormat = s.depthStencilFormat;
    p.multisampleType = s.multisampleType;
    p.multisampleQuality = s.multisampleQuality;
    p.presentInterval = s.presentInterval;
    p.deviceKind = s.deviceKind;
}

// What creation and reset share once the device exists: sizes, cursor, projection.
void afterCreateOrReset(EngineContext& engine, DeviceFramework& fw) {
    gfx::Device& device = *engine.device();
    EngineState& st = engine.state();
    st.screenWidth = static_cast<int>(device.BackBufferWidth());
    st.screenHeight = static_cast<int>(device.BackBufferHeight());
    if (Window* window = engine.platform().window) {
        // Full screen hides the cursor unless the framework's show-cursor setting is on.
        window->showCursor(fw.windowed || fw.showCursorWhenFullscreen);
        window->clipCursor(!fw.windowed && fw.clipCursorWhenFullscreen);
    }
    fw.deviceObjectsReady = true;
    setProjection(engine);
    // A reset returns every transform to its default: the camera's view is set again, or a scene
    // whose script placed the camera once would vanish at the first resize.
    engine.setEye(st.eye.x, st.eye.y, st.eye.z);
}

}  // namespace

DeviceFramework& deviceFramework(EngineContext& engine) {
    auto& record = engine.state().deviceFramework;
    if (!record) record = std::make_unique<DeviceFramework>();
    return static_cast<DeviceFramework&>(*record);
}

std::string deviceErrorMessage(DeviceError error) {
    switch (error) {
        case DeviceError::None: return {};
        case DeviceError::MediaNotFound: return "Could not load required media.";
        case DeviceError::OutOfMemory: return "Not enough memory.";
        case DeviceError::NoDirect3D:
            return "Could not initialize Direct3D. You may\nwant to check that the latest version of\nDirectX is "
                   "correctly installed on your\nsystem.  Also make sure that this program\nwas compiled with header "
                   "files that match\nthe installed DirectX DLLs.";
        case DeviceError::NoCompatibleDevices:
            return "ビデオカードが、DirectX 9 に対応していない可能性があります。\n使用できる Direct3D "
                   "デバイスが、見つかりませんでした。";
        case DeviceError::NoWindowableDevices:
            return "This sample cannot run in a desktop\nwindow with the current display settings.\nPlease change your "
                   "desktop settings to a\n16- or 32-bit display mode and re-run this\nsample.";
        case DeviceError::NoHardwareDevice: return "No hardware-accelerated Direct3D devices\nwere found.";
        case DeviceError::HardwareNotCompatible:
            return "This sample requires functionality that is\nnot available on your Direct3D hardware\naccelerator.";
        case DeviceError::NoWindowedHardware:
            return "Your Direct3D hardware accelerator cannot\nrender into a window.\nPress F2 while the app is running "
                   "to see a\nlist of available devices and modes.";
        case DeviceError::NoDesktopHardware:
            return "Your Direct3D hardware accelerator cannot\nrender into a window with the current\ndesktop display "
                   "settings.\nPress F2 while the app is running to see a\nlist of available devices and modes.";
        case DeviceError::NoHardwareInThisMode:
            return "This sample requires functionality that is\nnot available on your Direct3D hardware\naccelerator "
                   "with the current desktop display\nsettings.\nPress F2 while the app is running to see a\nlist of "
                   "available devices and modes.";
        case DeviceError::NonZeroRefCount:
            return "A D3D object has a non-zero reference\ncount (meaning things were not properly\ncleaned up).";
        case DeviceError::ResetFailed: return "Could not reset the Direct3D device.";
        case DeviceError::NullReferenceDevice:
            return "ビデオカードが、DirectX 9 に対応していない可能性があります。\nD3DAPPERR_NULLREFDEVICE";
        case DeviceError::OutOfVideoMemory: return "Not enough video memory.";
        case DeviceError::DriverInternalError: return "A serious problem occured inside the display driver.";
        case DeviceError::Generic: break;
    }
    return "Generic application error. Enable\ndebug output for detailed information.";
}

void showDeviceError(EngineContext& engine, DeviceError error, bool mustExit) {
    DeviceFramework& fw = deviceFramework(engine);
    if (error == DeviceError::None || fw.fatalErrorShown) return;
    if (error == DeviceError::DriverInternalError) mustExit = true;
    if (mustExit) fw.fatalErrorShown = true;
    engine.showMessage(deviceErrorMessage(error));
    if (mustExit && engine.platform().window) engine.platform().window->close();
}

void setProjection(EngineContext& engine) {
    gfx::Device* device = engine.device();
    if (!device) return;
    const float w = static_cast<float>(device->BackBufferWidth());
    const float h = static_cast<float>(device->BackBufferHeight());
    const float aspect = h > 0 ? w / h : 4.0f / 3.0f;
    device->SetTransform(gfx::TransformState::Projection,
                         gfx::MatrixPerspectiveFovLH(3.14159265f / 4.0f, aspect, 1.0f, 65000.0f));
}

bool createWindowAndDevice(EngineContext& engine) {
    DeviceFramework& fw = deviceFramework(engine);
    fw.pauseCount = 1;
    const gfx::DisplayReport report = displayReportOf(engine);
    if (!report.available || !engine.device()) {
        showDeviceError(engine, DeviceError::NoDirect3D, true);
        return false;
    }
    fw.enumeration = enumerateDevices(report);
    if (Window* window = engine.platform().window) window->setCaption(engine.state().productTitle);
    fw.clientWidth = fw.creationWidth;
    fw.clientHeight = fw.creationHeight;
    readClientSize(engine, fw);

    const gfx::DisplayMode desktop = desktopOf(report);
    const auto windowed = findBestWindowedSettings(fw.enumeration, desktop, static_cast<std::uint32_t>(fw.clientWidth),
                                                   static_cast<std::uint32_t>(fw.clientHeight));
    const auto fullscreen = findBestFullscreenSettings(fw.enumeration, desktop);
    fw.haveWindowedSettings = windowed.has_value();
    fw.haveFullscreenSettings = fullscreen.has_value();
    if (windowed) fw.windowedSettings = *windowed;
    if (fullscreen) fw.fullscreenSettings = *fullscreen;
    if (!windowed && !fullscreen) {
        showDeviceError(engine, DeviceError::NoCompatibleDevices, true);
        return false;
    }
    // The desktop's format is not usable in a window: start full screen.
    fw.windowed = windowed.has_value() && !fw.startFullscreen;
    if (!fw.windowed && !fullscreen) fw.windowed = true;

    const DeviceError error = createDevice(engine);
    if (error != DeviceError::None) {
        showDeviceError(engine, error, true);
        return false;
    }
    if (fw.pauseCount > 0) pause(engine, false);
    return true;
}

DeviceError createDevice(EngineContext& engine) {
    DeviceFramework& fw = deviceFramework(engine);
    gfx::Device* device = engine.device();
    if (!device) return DeviceError::NoDirect3D;
    Window* window = engine.platform().window;
    const DeviceSettings& settings = fw.windowed ? fw.windowedSettings : fw.fullscreenSettings;
    if (window) window->setFullscreen(!fw.windowed, static_cast<int>(settings.displayMode.width),
                                      static_cast<int>(settings.displayMode.height));
    if (fw.windowed) readClientSize(engine, fw);
    buildPresentParameters(fw);

    const gfx::DisplayReport report = displayReportOf(engine);
    const gfx::DeviceReport* chosen = deviceReportOf(report, settings);
    if (chosen && chosen->nullReference) showDeviceError(engine, DeviceError::NullReferenceDevice, false);

    const DeviceError error = device->CreateFor(fw.presentParameters);
    if (error == DeviceError::None) {
        fw.deviceCreated = true;
        if (settings.deviceKind == gfx::DeviceKind::Reference) {
            engine.state().shaderLevel = 0;
            engine.state().shadowCapable = false;
        }
        afterCreateOrReset(engine, fw);
        return DeviceError::None;
    }

    // A hardware device that failed for another reason than missing media falls back to a windowed
    // reference device when there is one.
    if (error == DeviceError::MediaNotFound || settings.deviceKind != gfx::DeviceKind::Hardware) return error;
    const auto reference = findBestWindowedSettings(referenceOnly(fw.enumeration), desktopOf(report),
                                                    static_cast<std::uint32_t>(fw.clientWidth),
                                                    static_cast<std::uint32_t>(fw.clientHeight));
    if (!reference) return error;
    fw.windowed = true;
    fw.windowedSettings = *reference;
    fw.haveWindowedSettings = true;
    if (!fw.fatalErrorShown) engine.showMessage(deviceErrorMessage(error) + kReferenceNotice);
    return createDevice(engine);
}

DeviceError resetDevice(EngineContext& engine) {
    DeviceFramework& fw = deviceFramework(engine);
    gfx::Device* device = engine.device();
    if (!device || !fw.deviceCreated) return DeviceError::None;
    if (fw.windowed) {
        readClientSize(engine, fw);
        fw.windowedSettings.displayMode.width = static_cast<std::uint32_t>(fw.clientWidth);
        fw.windowedSettings.displayMode.height = static_cast<std::uint32_t>(fw.clientHeight);
    }
    buildPresentParameters(fw);
    fw.deviceObjectsReady = false;
    releaseRendererDeviceObjects(engine);
    const DeviceError error = device->ResetFor(fw.presentParameters);
    if (error != DeviceError::None) return error;
    afterCreateOrReset(engine, fw);
    return DeviceError::None;
}

void handleSizeChange(EngineContext& engine) {
    DeviceFramework& fw = deviceFramework(engine);
    if (!fw.deviceCreated || !fw.windowed || fw.inSizeChange) return;
    const int oldWidth = fw.clientWidth, oldHeight = fw.clientHeight;
    readClientSize(engine, fw);
    if (fw.clientWidth == oldWidth && fw.clientHeight == oldHeight) return;
    fw.inSizeChange = true;
    pause(engine, true);
    DeviceError error = resetDevice(engine);
    if (error != DeviceError::None) {
        if (error != DeviceError::OutOfVideoMemory) error = DeviceError::ResetFailed;
        showDeviceError(engine, error, true);
    }
    pause(engine, false);
    fw.inSizeChange = false;
}

void releaseDevice(EngineContext& engine, bool atWindowClose) {
    DeviceFramework& fw = deviceFramework(engine);
    fw.deviceObjectsReady = false;
    releaseRendererDeviceObjects(engine);
    if (!atWindowClose || !fw.deviceCreated || !engine.device()) return;
    fw.deviceCreated = false;
    const DeviceError error = engine.device()->ReleaseAll();
    if (error != DeviceError::None) showDeviceError(engine, error, false);
}

bool toggleFullscreen(EngineContext& engine) {
    DeviceFramework& fw = deviceFramework(engine);
    if (!fw.deviceCreated) return false;
    const bool toWindow = !fw.windowed;
    if (toWindow ? !fw.haveWindowedSettings : !fw.haveFullscreenSettings) {
        engine.notice("no %s display settings: the display mode stays", toWindow ? "windowed" : "full-screen");
        return false;
    }
    pause(engine, true);
    fw.windowed = toWindow;
    const DeviceSettings& s = fw.windowed ? fw.windowedSettings : fw.fullscreenSettings;
    if (Window* window = engine.platform().window)
        window->setFullscreen(!fw.windowed, static_cast<int>(s.displayMode.width), static_cast<int>(s.displayMode.height));
    DeviceError error = resetDevice(engine);
    if (error != DeviceError::None) {
        if (error != DeviceError::OutOfVideoMemory) error = DeviceError::ResetFailed;
        showDeviceError(engine, error, true);
    }
    pause(engine, false);
    engine.resetClock();
    return error == DeviceError::None;
}

void applyShadowSetting(EngineContext& engine) {
    DeviceFramework& fw = deviceFramework(engine);
    const EngineState& st = engine.state();
    fw.shadowsEnabled = st.shaderLevel != 0 && st.shadowCapable && fw.windowed;
    if (!fw.windowed || !fw.deviceCreated) return;
    // Four samples when shadows are on and the chosen combination offers them; a device asked for a
    // sample count it does not have would refuse the reset.
    std::uint32_t samples = 0;
    if (fw.shadowsEnabled) {
        for (const MultisampleChoice& m : fw.windowedSettings.multisampleTypes)
            if (m.type == 4) samples = 4;
    }
    fw.windowedSettings.multisampleType = samples;
    fw.windowedSettings.multisampleQuality = 0;
    const DeviceError error = resetDevice(engine);
    if (error != DeviceError::None)
        showDeviceError(engine, error == DeviceError::OutOfVideoMemory ? error : DeviceError::ResetFailed, true);
}

void rereadDesktopFormat(EngineContext& engine) {
    DeviceFramework& fw = deviceFramework(engine);
    const gfx::DisplayMode desktop = desktopOf(displayReportOf(engine));
    if (desktop.format != gfx::D3DFormat::Unknown) fw.windowedSettings.displayMode.format = desktop.format;
}

void pause(EngineContext& engine, bool paused) {
    DeviceFramework& fw = deviceFramework(engine);
    fw.pauseCount += paused ? 1 : -1;
    if (fw.pauseCount < 0) fw.pauseCount = 0;
}

bool isPaused(EngineContext& engine) {
    const auto& record = engine.state().deviceFramework;
    return record && static_cast<const DeviceFramework&>(*record).pauseCount != 0;
}

bool isDeviceLost(EngineContext& engine) {
    const auto& record = engine.state().deviceFramework;
    return record && static_cast<const DeviceFramework&>(*record).deviceLost;
}

}  // namespace qv
