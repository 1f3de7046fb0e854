/*
 * Settings, creation, reset and release of the display device are driven from one DeviceFramework
 * record kept in the engine state. createWindowAndDevice enumerates the display report, picks
 * windowed and full-screen settings and hands over to createDevice. Later changes of size, screen
 * mode or multisampling edit those settings or the windowed flag first and then call resetDevice,
 * which derives the present parameters from them. Creation and reset both end in
 * afterCreateOrReset, which brings the engine's screen size, cursor and transforms back in line
 * with the back buffer. Failures travel as a Result to showDeviceError, which may close the
 * window.
 */
#include "display/device_framework.h"

#include <algorithm>

#include "base/math/d3dx_math.h"
#include "base/gfx/device.h"
#include "base/window/picture_fit.h"
#include "render/device_objects.h"
#include "world/context.h"
#include "world/engine_state.h"

namespace qv {

using gfx::DeviceStatus;

namespace {

// Starts with a blank line because createDevice appends it to the text of the failure that caused
// the switch.
constexpr const char kReferenceNotice[] =
    "\n\nSwitching to the reference rasterizer,\na software device that implements the entire\n"
    "Direct3D feature set, but runs very slowly.";

// Reads the platform's report anew at each call, so a caller such as rereadDesktopFormat sees the
// desktop as it is reported now, not as it was at creation. The default report stands in when the
// platform supplies none.
gfx::DisplayReport displayReportOf(EngineContext& engine) {
    const gfx::DisplayReport* report = engine.platform().displays;
    return report ? *report : gfx::defaultDisplayReport();
}

// The desktop is taken from the first adapter in the report; without adapters it is a default
// mode.
gfx::DisplayMode desktopOf(const gfx::DisplayReport& report) {
    return report.adapters.empty() ? gfx::DisplayMode{} : report.adapters.front().desktop;
}

// Finds the report entry the settings were chosen from, by adapter ordinal and device kind. The
// pointer leads into the report passed in, so the caller must keep that report alive while using
// it.
const gfx::DeviceReport* deviceReportOf(const gfx::DisplayReport& report, const DeviceSettings& s) {
    for (const gfx::AdapterReport& a : report.adapters) {
        if (a.ordinal != s.adapterOrdinal) continue;
        for (const gfx::DeviceReport& d : a.devices)
            if (d.kind == s.deviceKind) return &d;
    }
    // Null means that no device matches; createDevice then skips the null-reference warning and
    // still tries to create.
    return nullptr;
}

// Only the windowed reference combinations of the enumeration.
DeviceEnumeration referenceOnly(const DeviceEnumeration& e) {
    DeviceEnumeration out;
    for (const EnumeratedAdapter& a : e.adapters) {
        EnumeratedAdapter copy = a;
        // The adapter's modes and formats are kept and only its device list is rebuilt. An adapter
        // left without a device is dropped, so a machine with no reference device gives an empty
        // enumeration.
        copy.devices.clear();
        for (const EnumeratedDevice& d : a.devices)
            if (d.kind == gfx::DeviceKind::Reference) copy.devices.push_back(d);
        if (!copy.devices.empty()) out.adapters.push_back(std::move(copy));
    }
    return out;
}

// Updates the remembered client size from the window, or from the back buffer when the window
// gives no usable size. A minimised window reporting 0 by 0 must not reach the present parameters,
// hence the tests for positive sizes. When neither source applies, the last known size stays.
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

// Derives the present parameters from the settings of the mode in force. fw.windowed and, for a
// window, the client size must be up to date before the call.
void buildPresentParameters(DeviceFramework& fw) {
    const DeviceSettings& s = fw.windowed ? fw.windowedSettings : fw.fullscreenSettings;
    gfx::PresentParameters& p = fw.presentParameters;
    p.windowed = fw.windowed;
    if (fw.windowed) {
        p.width = static_cast<std::uint32_t>(fw.clientWidth);
        p.height = static_cast<std::uint32_t>(fw.clientHeight);
        p.refreshRate = 0;
    } else {
        // The picture keeps its 4:3 shape on a screen of any other: the largest 4:3 back buffer the
        // mode holds, shown with bars beside or above and below it.
        const PictureRect fitted = fitPicture(static_cast<int>(s.displayMode.width), static_cast<int>(s.displayMode.height), 4, 3);
        // A 1920 by 1080 mode gives a 1440 by 1080 back buffer, and 1280 by 1024 gives 1280 by
        // 960. The lower bound of 1 keeps an empty mode from asking for a back buffer without
        // size.
        p.width = static_cast<std::uint32_t>(std::max(1, fitted.width));
        p.height = static_cast<std::uint32_t>(std::max(1, fitted.height));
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
    // The screen size is that of the back buffer, not of the monitor: in full screen on a wide
    // display it is the fitted 4:3 size.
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

// Makes the record on first use, with the defaults of its type: windowed, 640 by 480, not paused.
// The slot holds the base type, so the cast is valid only as long as nothing but a DeviceFramework
// is stored there.
DeviceFramework& deviceFramework(EngineContext& engine) {
    auto& record = engine.state().deviceFramework;
    if (!record) record = std::make_unique<DeviceFramework>();
    return static_cast<DeviceFramework&>(*record);
}

// The switch has no default, so a compiler that checks enum switches can report a status that was
// left out. Statuses without a text of their own break out to the generic message at the end.
std::string deviceErrorMessage(DeviceStatus status) {
    switch (status) {
        case DeviceStatus::Ok: return {};
        case DeviceStatus::MediaNotFound: return "Could not load required media.";
        case DeviceStatus::OutOfMemory: return "Not enough memory.";
        case DeviceStatus::NoDirect3D:
            return "Could not initialize Direct3D. You may\nwant to check that the latest version of\nDirectX is "
                   "correctly installed on your\nsystem.  Also make sure that this program\nwas compiled with header "
                   "files that match\nthe installed DirectX DLLs.";
        case DeviceStatus::NoCompatibleDevices:
            return "ビデオカードが、DirectX 9 に対応していない可能性があります。\n使用できる Direct3D "
                   "デバイスが、見つかりませんでした。";
        case DeviceStatus::NoWindowableDevices:
            return "This sample cannot run in a desktop\nwindow with the current display settings.\nPlease change your "
                   "desktop settings to a\n16- or 32-bit display mode and re-run this\nsample.";
        case DeviceStatus::NoHardwareDevice: return "No hardware-accelerated Direct3D devices\nwere found.";
        case DeviceStatus::HardwareNotCompatible:
            return "This sample requires functionality that is\nnot available on your Direct3D hardware\naccelerator.";
        case DeviceStatus::NoWindowedHardware:
            return "Your Direct3D hardware accelerator cannot\nrender into a window.\nPress F2 while the app is running "
                   "to see a\nlist of available devices and modes.";
        case DeviceStatus::NoDesktopHardware:
            return "Your Direct3D hardware accelerator cannot\nrender into a window with the current\ndesktop display "
                   "settings.\nPress F2 while the app is running to see a\nlist of available devices and modes.";
        case DeviceStatus::NoHardwareInThisMode:
            return "This sample requires functionality that is\nnot available on your Direct3D hardware\naccelerator "
                   "with the current desktop display\nsettings.\nPress F2 while the app is running to see a\nlist of "
                   "available devices and modes.";
        case DeviceStatus::NonZeroRefCount:
            return "A D3D object has a non-zero reference\ncount (meaning things were not properly\ncleaned up).";
        case DeviceStatus::ResetFailed: return "Could not reset the Direct3D device.";
        case DeviceStatus::NullReferenceDevice:
            return "ビデオカードが、DirectX 9 に対応していない可能性があります。\nD3DAPPERR_NULLREFDEVICE";
        case DeviceStatus::OutOfVideoMemory: return "Not enough video memory.";
        case DeviceStatus::DriverInternalError: return "A serious problem occured inside the display driver.";
        case DeviceStatus::Lost:
        case DeviceStatus::NotReset:
        case DeviceStatus::Generic: break;
    }
    return "Generic application error. Enable\ndebug output for detailed information.";
}

// Lost, NotReset and Generic also end in the default branch, so they give NoDevice with the
// generic text.
Result deviceFailure(DeviceStatus status) {
    switch (status) {
        case DeviceStatus::Ok: return Result::success();
        case DeviceStatus::MediaNotFound: return Result::failure(FailureKind::NotFound, deviceErrorMessage(status));
        case DeviceStatus::OutOfMemory:
        case DeviceStatus::OutOfVideoMemory: return Result::failure(FailureKind::TooLarge, deviceErrorMessage(status));
        default: return Result::failure(FailureKind::NoDevice, deviceErrorMessage(status));
    }
}

void showDeviceError(EngineContext& engine, const Result& failure, bool mustExit) {
    DeviceFramework& fw = deviceFramework(engine);
    // A success returns at once, which lets callers pass the result of a reset straight in without
    // testing it.
    if (failure.ok() || fw.fatalErrorShown) return;
    // Set before the message is shown, so a further failure raised while the message is up stays
    // silent. A failure that is not fatal leaves the flag alone, and later ones are still shown.
    if (mustExit) fw.fatalErrorShown = true;
    engine.showMessage(failure.message);
    if (mustExit && engine.platform().window) engine.platform().window->close();
}

void setProjection(EngineContext& engine) {
    gfx::Device* device = engine.device();
    if (!device) return;
    const float w = static_cast<float>(device->BackBufferWidth());
    const float h = static_cast<float>(device->BackBufferHeight());
    // A 640 by 480 back buffer gives 1.333. A height of 0 falls back to the same 4:3 ratio instead
    // of dividing by zero.
    const float aspect = h > 0 ? w / h : 4.0f / 3.0f;
    device->SetTransform(gfx::TransformState::Projection,
                         gfx::MatrixPerspectiveFovLH(3.14159265f / 4.0f, aspect, 1.0f, 65000.0f));
}

Result createWindowAndDevice(EngineContext& engine) {
    DeviceFramework& fw = deviceFramework(engine);
    // Counts as paused until creation has succeeded. The failure returns below leave the count at
    // 1, so the main loop does not treat a half-made device as active.
    fw.pauseCount = 1;
    const gfx::DisplayReport report = displayReportOf(engine);
    if (!report.available || !engine.device()) {
        Result failure = deviceFailure(DeviceStatus::NoDirect3D);
        showDeviceError(engine, failure, true);
        return failure;
    }
    fw.enumeration = enumerateDevices(report);
    if (Window* window = engine.platform().window) window->setCaption(engine.state().productTitle);
    // The size wanted at creation is filled in first, so it remains when readClientSize finds
    // neither a window size nor a back buffer to read.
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
        Result failure = deviceFailure(DeviceStatus::NoCompatibleDevices);
        showDeviceError(engine, failure, true);
        return failure;
    }
    // The desktop's format is not usable in a window: start full screen.
    fw.windowed = windowed.has_value() && !fw.startFullscreen;
    // Covers a full-screen start without full-screen settings: the line above chose full screen,
    // and this one goes back to the window. Windowed settings surely exist here, since having
    // neither kind has already returned.
    if (!fw.windowed && !fullscreen) fw.windowed = true;

    if (Result created = createDevice(engine); !created) {
        showDeviceError(engine, created, true);
        return created;
    }
    if (fw.pauseCount > 0) pause(engine, false);
    return Result::success();
}

// Creates the device for the mode in force, and on a hardware failure calls itself once more with
// a reference device. It shows only warnings itself; a final failure is returned for the caller to
// show.
Result createDevice(EngineContext& engine) {
    DeviceFramework& fw = deviceFramework(engine);
    gfx::Device* device = engine.device();
    if (!device) return deviceFailure(DeviceStatus::NoDirect3D);
    Window* window = engine.platform().window;
    const DeviceSettings& settings = fw.windowed ? fw.windowedSettings : fw.fullscreenSettings;
    // The window changes its mode before the client size is read, because the change can alter the
    // client area and the back buffer must match the result.
    if (window) window->setFullscreen(!fw.windowed, static_cast<int>(settings.displayMode.width),
                                      static_cast<int>(settings.displayMode.height));
    if (fw.windowed) readClientSize(engine, fw);
    buildPresentParameters(fw);

    const gfx::DisplayReport report = displayReportOf(engine);
    const gfx::DeviceReport* chosen = deviceReportOf(report, settings);
    // Only a warning: mustExit is false, so the window stays open and creation goes on.
    if (chosen && chosen->nullReference) showDeviceError(engine, deviceFailure(DeviceStatus::NullReferenceDevice), false);

    const DeviceStatus status = device->CreateFor(fw.presentParameters);
    if (status == DeviceStatus::Ok) {
        fw.deviceCreated = true;
        // With the shader level at 0 and shadows marked as not possible, applyShadowSetting keeps
        // shadows off on this device.
        if (settings.deviceKind == gfx::DeviceKind::Reference) {
            engine.state().shaderLevel = 0;
            engine.state().shadowCapable = false;
        }
        afterCreateOrReset(engine, fw);
        return Result::success();
    }

    // A hardware device that failed for another reason than missing media falls back to a windowed
    // reference device when there is one.
    if (status == DeviceStatus::MediaNotFound || settings.deviceKind != gfx::DeviceKind::Hardware)
        return deviceFailure(status);
    const auto reference = findBestWindowedSettings(referenceOnly(fw.enumeration), desktopOf(report),
                                                    static_cast<std::uint32_t>(fw.clientWidth),
                                                    static_cast<std::uint32_t>(fw.clientHeight));
    // Without a usable reference device the caller gets the first failure, which names the real
    // cause.
    if (!reference) return deviceFailure(status);
    fw.windowed = true;
    fw.windowedSettings = *reference;
    fw.haveWindowedSettings = true;
    if (!fw.fatalErrorShown) engine.showMessage(deviceErrorMessage(status) + kReferenceNotice);
    // The settings are now of the reference kind, so a second failure returns at the test for
    // hardware above and the recursion ends after one step.
    return createDevice(engine);
}

// Does nothing and reports success before a device has been created, so callers can change
// settings early. On failure deviceObjectsReady stays false, and showing the error is left to the
// caller.
Result resetDevice(EngineContext& engine) {
    DeviceFramework& fw = deviceFramework(engine);
    gfx::Device* device = engine.device();
    if (!device || !fw.deviceCreated) return Result::success();
    if (fw.windowed) {
        readClientSize(engine, fw);
        // Keeping the mode at the client size means that a later return from full screen restores
        // the window at its last size, since toggleFullscreen passes these values to the window.
        fw.windowedSettings.displayMode.width = static_cast<std::uint32_t>(fw.clientWidth);
        fw.windowedSettings.displayMode.height = static_cast<std::uint32_t>(fw.clientHeight);
    }
    buildPresentParameters(fw);
    fw.deviceObjectsReady = false;
    // The release has to come before the reset: Direct3D 9 refuses to reset a device while
    // resources in its default pool are still alive.
    releaseRendererDeviceObjects(engine);
    const DeviceStatus status = device->ResetFor(fw.presentParameters);
    if (status != DeviceStatus::Ok)
        return deviceFailure(status == DeviceStatus::OutOfVideoMemory ? status : DeviceStatus::ResetFailed);
    afterCreateOrReset(engine, fw);
    return Result::success();
}

void handleSizeChange(EngineContext& engine) {
    DeviceFramework& fw = deviceFramework(engine);
    // inSizeChange stops a size message that arrives during the reset from starting a second reset
    // inside the first.
    if (!fw.deviceCreated || !fw.windowed || fw.inSizeChange) return;
    const int oldWidth = fw.clientWidth, oldHeight = fw.clientHeight;
    readClientSize(engine, fw);
    // A minimised window also ends here: readClientSize ignores its 0 by 0, the old size stays and
    // no reset is made.
    if (fw.clientWidth == oldWidth && fw.clientHeight == oldHeight) return;
    fw.inSizeChange = true;
    pause(engine, true);
    showDeviceError(engine, resetDevice(engine), true);
    pause(engine, false);
    fw.inSizeChange = false;
}

// The renderer's objects go in either case and before the device that made them. Clearing
// deviceCreated ahead of ReleaseAll makes a second call at window close leave the device alone.
void releaseDevice(EngineContext& engine, bool atWindowClose) {
    DeviceFramework& fw = deviceFramework(engine);
    fw.deviceObjectsReady = false;
    releaseRendererDeviceObjects(engine);
    if (!atWindowClose || !fw.deviceCreated || !engine.device()) return;
    fw.deviceCreated = false;
    // A driver failing inside the release ends the program as one failing inside a present does.
    const DeviceStatus status = engine.device()->ReleaseAll();
    showDeviceError(engine, deviceFailure(status), status == DeviceStatus::DriverInternalError);
}

bool toggleFullscreen(EngineContext& engine) {
    DeviceFramework& fw = deviceFramework(engine);
    if (!fw.deviceCreated) return false;
    const bool toWindow = !fw.windowed;
    // Tested before anything is changed, so a refusal leaves the window, the flag and the pause
    // count as they were.
    if (toWindow ? !fw.haveWindowedSettings : !fw.haveFullscreenSettings) {
        engine.notice("no %s display settings: the display mode stays", toWindow ? "windowed" : "full-screen");
        return false;
    }
    pause(engine, true);
    // The flag and the window must both change before resetDevice, which picks the settings by the
    // flag and reads the new client size from the window.
    fw.windowed = toWindow;
    const DeviceSettings& s = fw.windowed ? fw.windowedSettings : fw.fullscreenSettings;
    if (Window* window = engine.platform().window)
        window->setFullscreen(!fw.windowed, static_cast<int>(s.displayMode.width), static_cast<int>(s.displayMode.height));
    const Result reset = resetDevice(engine);
    showDeviceError(engine, reset, true);
    pause(engine, false);
    // The clock is reset so that the time spent switching does not count as elapsed time in the
    // next frame.
    engine.resetClock();
    return reset.ok();
}

void applyShadowSetting(EngineContext& engine) {
    DeviceFramework& fw = deviceFramework(engine);
    const EngineState& st = engine.state();
    // Shadows need shader support and a window, so full screen turns them off. In full screen, or
    // before creation, only this flag is updated and no reset takes place.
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
    showDeviceError(engine, resetDevice(engine), true);
}

void rereadDesktopFormat(EngineContext& engine) {
    DeviceFramework& fw = deviceFramework(engine);
    const gfx::DisplayMode desktop = desktopOf(displayReportOf(engine));
    if (desktop.format != gfx::D3DFormat::Unknown) fw.windowedSettings.displayMode.format = desktop.format;
}

// A counter instead of a flag lets pauses nest: two pauses need two resumes.
void pause(EngineContext& engine, bool paused) {
    DeviceFramework& fw = deviceFramework(engine);
    fw.pauseCount += paused ? 1 : -1;
    // An unmatched resume must not go below 0. From -1 the next pause would only reach 0, which
    // counts as active.
    if (fw.pauseCount < 0) fw.pauseCount = 0;
}

bool isPaused(EngineContext& engine) {
    // Looks at the slot directly so that asking does not create the record; an engine without one
    // is not paused.
    const auto& record = engine.state().deviceFramework;
    return record && static_cast<const DeviceFramework&>(*record).pauseCount != 0;
}

bool isDeviceLost(EngineContext& engine) {
    const auto& record = engine.state().deviceFramework;
    return record && static_cast<const DeviceFramework&>(*record).deviceLost;
}

}  // namespace qv
