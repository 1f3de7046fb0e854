#pragma once
// The display device framework: the choice of settings, creation, reset and release of the device,
// full screen and window, the lost-device cycle, and the pause counter the main loop consults.
#include <string>

#include "display/device_enumeration.h"
#include "base/gfx/device_types.h"
#include "base/gfx/display_report.h"
#include "base/result.h"
#include "world/subsystem_record.h"

namespace qv {

class EngineContext;

struct DeviceFramework : SubsystemRecord {
    DeviceEnumeration enumeration;
    bool deviceCreated = false;
    bool windowed = true;
    bool startFullscreen = false;
    bool haveWindowedSettings = false, haveFullscreenSettings = false;
    DeviceSettings windowedSettings, fullscreenSettings;
    gfx::PresentParameters presentParameters;
    // Active when 0. Device creation starts it at 1 and brings it to 0 at its end; an engine whose
    // device was never created by the framework (a tool, a test) is active.
    int pauseCount = 0;
    bool deviceLost = false;
    bool deviceObjectsReady = false;
    bool showCursorWhenFullscreen = false;
    bool clipCursorWhenFullscreen = true;
    int creationWidth = 640, creationHeight = 480;
    int clientWidth = 640, clientHeight = 480;  // the client size last seen
    bool shadowsEnabled = false;
    bool fatalErrorShown = false;
    bool inSizeChange = false;
    // The inspector's frame panel asks for the time of the render and of the present.
    bool timeFrames = false;
    float lastRenderMs = 0, lastPresentMs = 0;
};

DeviceFramework& deviceFramework(EngineContext& engine);

// The text of a device failure as the user sees it (empty for Ok).
std::string deviceErrorMessage(gfx::DeviceStatus status);
// The failure a device's answer stands for: its text, kind NotFound for missing media, TooLarge for
// memory that ran out, NoDevice otherwise; success for Ok.
Result deviceFailure(gfx::DeviceStatus status);
// Shows the failure (not again once a fatal one was shown); one the program cannot go on after closes
// the window.
void showDeviceError(EngineContext& engine, const Result& failure, bool mustExit);

// Enumerates, chooses the settings and creates the device; a failure means the program cannot go on,
// and it has been shown.
Result createWindowAndDevice(EngineContext& engine);
// Creates the device from the settings in force (falling back to a windowed reference device).
Result createDevice(EngineContext& engine);
// Rebuilds the present parameters and resets the device; the renderer's device objects are released.
// A refused reset is told as ResetFailed unless the device ran out of video memory.
Result resetDevice(EngineContext& engine);
// Resets the device when the client area changed size; a failed reset ends the program.
void handleSizeChange(EngineContext& engine);
// Releases the renderer's objects and, at window close, the device itself.
void releaseDevice(EngineContext& engine, bool atWindowClose);
// Switches between window and full screen with the settings chosen for each; false when refused.
bool toggleFullscreen(EngineContext& engine);
// The windowed multisampling that shadows need (4 samples when offered, else none), with a reset.
void applyShadowSetting(EngineContext& engine);

// The desktop's display format again (a lost device in a window is reset on the desktop as it is now).
void rereadDesktopFormat(EngineContext& engine);

void pause(EngineContext& engine, bool paused);
bool isPaused(EngineContext& engine);
bool isDeviceLost(EngineContext& engine);

// The projection set at every creation and reset: a left-handed perspective of pi/4, the back buffer's
// aspect, planes 1 and 65000.
void setProjection(EngineContext& engine);

}  // namespace qv
