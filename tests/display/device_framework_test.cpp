/*
 * Drives the device framework through a whole engine whose window, device, displays and message
 * box are test doubles. A test arranges displays, capabilities or a creation failure first and
 * then calls start, which enumerates, chooses settings and creates the device. After that it runs
 * passes, or calls the size and full-screen functions directly, and looks at the recorded device
 * calls, the window state and the messages shown. Failures are injected into the recording device
 * and take effect at the next creation, present or reset. Each fixture is separate, so the loops
 * build a new one for each case.
 */
#include <gtest/gtest.h>

#include "display/device_framework.h"
#include "display/frame_presenter.h"
#include "render/renderer_state.h"
#include "tests/display/framework_fixture.h"
#include "world/engine_state.h"

namespace qv {
namespace {

using gfx::DeviceStatus;
using test::FrameworkFixture;

// The vertical scale divided by the horizontal one gives width over height, because the projection
// divides only the horizontal scale by the aspect. For 640x480 this is 2.4142 / 1.8107 = 1.3333.
float projectionAspect(const gfx::RecordingDevice& device) {
    const Matrix p = device.GetTransform(gfx::TransformState::Projection);
    return p.m[5] / p.m[0];
}

TEST(DeviceFramework, CreationMakesTheApplicationActiveWithTheProjectionOfTheBackBuffer) {
    FrameworkFixture f;
    ASSERT_TRUE(f.start());
    DeviceFramework& fw = deviceFramework(*f.engine);
    // A count above zero would mean that a pause made during creation was not undone. The later
    // tests check the same after resets and toggles.
    EXPECT_EQ(fw.pauseCount, 0);
    EXPECT_TRUE(fw.windowed);
    EXPECT_TRUE(fw.deviceObjectsReady);
    EXPECT_FALSE(f.window.fullscreen);
    EXPECT_FALSE(f.window.clipped);
    EXPECT_EQ(f.device.lastPresentParameters().width, 640u);
    EXPECT_EQ(f.device.lastPresentParameters().height, 480u);
    EXPECT_EQ(f.device.lastPresentParameters().presentInterval, gfx::IntervalOne);
    EXPECT_FLOAT_EQ(projectionAspect(f.device), 640.0f / 480.0f);
    const Matrix p = f.device.GetTransform(gfx::TransformState::Projection);
    // cot(pi/8) on the diagonal, 65000 / 64999 and its negative as the depth terms.
    EXPECT_NEAR(p.m[5], 2.4142137f, 1e-5f);
    // These terms belong to a near plane at 1 and a far plane at 65000: a depth of 1 maps to
    // 1.0000154 - 1.0000154 = 0, and 65000 maps to 1 after the division by w.
    EXPECT_NEAR(p.m[10], 1.0000154f, 1e-6f);
    // Copies the view depth into w, as a left-handed projection for row vectors does.
    EXPECT_FLOAT_EQ(p.m[11], 1.0f);
    EXPECT_NEAR(p.m[14], -1.0000154f, 1e-6f);
    EXPECT_EQ(f.messages.shown.size(), 0u);
}

TEST(DeviceFramework, ADesktopOutsideTheFourFormatsStartsFullScreenWithTheCursorClipped) {
    FrameworkFixture f;
    // No windowed combination can use this desktop format, so the framework has to begin with the
    // full-screen settings. The single 800x600 mode then decides the size of the back buffer.
    f.displays.adapters[0].desktop.format = gfx::D3DFormat::R3G3B2;
    f.displays.adapters[0].modes = {{800, 600, 60, gfx::D3DFormat::X8R8G8B8}};
    ASSERT_TRUE(f.start());
    EXPECT_FALSE(deviceFramework(*f.engine).windowed);
    EXPECT_TRUE(f.window.fullscreen);
    EXPECT_TRUE(f.window.clipped);
    EXPECT_EQ(f.device.lastPresentParameters().width, 800u);
    EXPECT_EQ(f.device.lastPresentParameters().refreshRate, 60u);
    EXPECT_EQ(f.engine->state().screenWidth, 800);
    EXPECT_FLOAT_EQ(projectionAspect(f.device), 800.0f / 600.0f);
}

// Covers three outcomes: an error that ends initialisation and asks the window to close, an error
// after which the reference device takes over, and a report with nothing to create. Only the
// second lets start succeed.
TEST(DeviceFramework, EveryCreationErrorShowsItsMessage) {
    struct Case {
        const char* what;
        DeviceStatus error;     // the creation failure arranged (Ok: a report that fails)
        bool noDisplay, noAdapters, withReference, nullReference;
        std::string message;
        bool starts;
    };
    // Appended to the text of the error that caused the switch, so both arrive in one message.
    const std::string referenceNotice =
        "\n\nSwitching to the reference rasterizer,\na software device that implements the entire\n"
        "Direct3D feature set, but runs very slowly.";
    std::vector<Case> cases = {
        {"no display system", DeviceStatus::Ok, true, false, false, false, deviceErrorMessage(DeviceStatus::NoDirect3D), false},
        {"no usable adapter", DeviceStatus::Ok, false, true, false, false,
         "ビデオカードが、DirectX 9 に対応していない可能性があります。\n使用できる Direct3D デバイスが、見つかりませんでした。", false},
        {"missing media never falls back", DeviceStatus::MediaNotFound, false, false, true, false,
         "Could not load required media.", false},
        {"a failure falls back to the reference device", DeviceStatus::OutOfVideoMemory, false, false, true, false,
         "Not enough video memory." + referenceNotice, true},
        {"a null reference device is warned about", DeviceStatus::OutOfMemory, false, false, true, true,
         "Not enough memory." + referenceNotice, true},
    };
    // Without a reference device every error ends initialisation with its own text.
    for (DeviceStatus e : {DeviceStatus::OutOfMemory, DeviceStatus::NoHardwareDevice, DeviceStatus::HardwareNotCompatible,
                          DeviceStatus::NoWindowedHardware, DeviceStatus::NoDesktopHardware,
                          DeviceStatus::NoHardwareInThisMode, DeviceStatus::NoWindowableDevices,
                          DeviceStatus::OutOfVideoMemory, DeviceStatus::DriverInternalError, DeviceStatus::Generic})
        cases.push_back({"no reference device", e, false, false, false, false, deviceErrorMessage(e), false});
    for (const Case& c : cases) {
        FrameworkFixture f;
        if (c.noDisplay) f.displays.available = false;
        // Without texture alpha the device is not enumerated, and the adapter goes with it.
        if (c.noAdapters) f.displays.adapters[0].devices[0].textureAlpha = false;
        if (c.withReference) {
            // A copy of the hardware device that differs in kind and in the null flag. It does not
            // replace the first choice, since hardware is preferred; it is only there to be
            // switched to when that creation fails.
            gfx::DeviceReport reference = f.displays.adapters[0].devices[0];
            reference.kind = gfx::DeviceKind::Reference;
            reference.nullReference = c.nullReference;
            f.displays.adapters[0].devices.push_back(reference);
        }
        if (c.error != DeviceStatus::Ok) f.device.failCreateWith(c.error);
        EXPECT_EQ(f.start(), c.starts) << c.what;
        // front and back below are undefined on an empty vector, so the case must stop here if
        // nothing was shown.
        ASSERT_FALSE(f.messages.shown.empty()) << c.what;
        if (c.nullReference) {
            // The warning about a null device comes after the notice of the switch, so it is the
            // last message while the creation error stays the first.
            EXPECT_EQ(f.messages.shown.back(), deviceErrorMessage(DeviceStatus::NullReferenceDevice)) << c.what;
        }
        EXPECT_EQ(f.messages.shown.front(), c.message) << c.what;
        EXPECT_EQ(f.window.closes, c.starts ? 0 : 1) << c.what;
        if (c.starts) {
            // The switch is written back into the stored settings, so they name the device really
            // in use.
            EXPECT_EQ(deviceFramework(*f.engine).windowedSettings.deviceKind, gfx::DeviceKind::Reference) << c.what;
            EXPECT_EQ(f.engine->state().shaderLevel, 0) << c.what;
        }
    }
}

TEST(DeviceFramework, ALostDeviceIsSkippedUntilItCanBeResetThenTheFontIsMadeAgain) {
    FrameworkFixture f;
    ASSERT_TRUE(f.start());
    f.engine->state().textQueue.count = 0;
    const long fontsBefore = rendererState(*f.engine).fontCreations;
    f.passes(1);
    ASSERT_TRUE(rendererState(*f.engine).fontExists);
    // Two polls answer that the device is still lost and the third that it can be reset. With the
    // present that loses it, the passes run: lose, skip, skip, reset, draw.
    f.device.setLostPolls(2);
    f.device.loseOnNextPresent();
    f.passes(1);  // this present loses the device
    EXPECT_TRUE(isDeviceLost(*f.engine));
    EXPECT_FALSE(rendererState(*f.engine).fontExists);  // released with the device
    // Forgets the present that lost the device, so the counts below cover only the passes after
    // it.
    f.device.clearCalls();
    f.passes(2);  // still lost: skipped, not reset
    EXPECT_EQ(f.device.count("Reset"), 0u);
    EXPECT_EQ(f.device.count("Present"), 0u);
    EXPECT_EQ(f.device.count("Clear"), 0u);
    f.passes(1);  // ready to be reset: reset, and this frame still skipped
    EXPECT_EQ(f.device.count("Reset"), 1u);
    // The pass that resets does not draw. Drawing starts again with the next pass, which is also
    // where the font is seen to exist again.
    EXPECT_EQ(f.device.count("Present"), 0u);
    f.passes(1);
    EXPECT_FALSE(isDeviceLost(*f.engine));
    EXPECT_EQ(f.device.count("Present"), 1u);
    EXPECT_TRUE(rendererState(*f.engine).fontExists);
    EXPECT_GT(rendererState(*f.engine).fontCreations, fontsBefore);
    EXPECT_FLOAT_EQ(projectionAspect(f.device), 640.0f / 480.0f);
    EXPECT_TRUE(f.messages.shown.empty());
}

TEST(DeviceFramework, ARefusedResetShowsItsMessageAndCloses) {
    // Running out of video memory keeps its own text; the other two refusals share the general
    // reset message.
    for (DeviceStatus refusal : {DeviceStatus::ResetFailed, DeviceStatus::OutOfVideoMemory, DeviceStatus::Generic}) {
        FrameworkFixture f;
        ASSERT_TRUE(f.start());
        f.device.acceptReset(false);
        f.device.refuseResetWith(refusal);
        f.device.loseOnNextPresent();
        // The first pass loses the device on its present, the second tries the reset and is
        // refused.
        f.passes(2);
        ASSERT_EQ(f.messages.shown.size(), 1u);
        EXPECT_EQ(f.messages.shown[0], refusal == DeviceStatus::OutOfVideoMemory ? "Not enough video memory."
                                                                                 : "Could not reset the Direct3D device.");
        // The close is only requested at this point; the engine quits when the window delivers it
        // in a later pass.
        EXPECT_EQ(f.window.closes, 1);
        f.passes(3);  // the close arrives; later errors are not shown again
        EXPECT_TRUE(f.engine->quitting());
        EXPECT_EQ(f.messages.shown.size(), 1u);
    }
}

TEST(DeviceFramework, ADriverFailureOnPresentEndsTheProgram) {
    FrameworkFixture f;
    ASSERT_TRUE(f.start());
    // Unlike a lost device, this failure is not waited out: the message is shown once and the
    // engine is quitting within two passes.
    f.device.failNextPresentInDriver();
    f.passes(2);
    ASSERT_EQ(f.messages.shown.size(), 1u);
    EXPECT_EQ(f.messages.shown[0], "A serious problem occured inside the display driver.");
    EXPECT_TRUE(f.engine->quitting());
}

TEST(DeviceFramework, AFailureCarriesTheTextTheUserSeesAndWhatKindItIs) {
    const struct {
        DeviceStatus status;
        FailureKind kind;
    } cases[] = {
        {DeviceStatus::Ok, FailureKind::None},
        {DeviceStatus::MediaNotFound, FailureKind::NotFound},
        {DeviceStatus::OutOfMemory, FailureKind::TooLarge},
        {DeviceStatus::OutOfVideoMemory, FailureKind::TooLarge},
        {DeviceStatus::NoHardwareDevice, FailureKind::NoDevice},
        {DeviceStatus::DriverInternalError, FailureKind::NoDevice},
        {DeviceStatus::Generic, FailureKind::NoDevice},
    };
    for (const auto& c : cases) {
        const Result failure = deviceFailure(c.status);
        EXPECT_EQ(failure.kind, c.kind) << int(c.status);
        EXPECT_EQ(failure.message, deviceErrorMessage(c.status)) << int(c.status);
        // Ok is the one status here with an empty message, so an empty text and the kind None go
        // together.
        EXPECT_EQ(failure.message.empty(), c.status == DeviceStatus::Ok) << int(c.status);
    }
}

TEST(DeviceFramework, ObjectsStillHeldAtCloseAreReported) {
    FrameworkFixture f;
    ASSERT_TRUE(f.start());
    f.device.holdObjectsAtRelease(true);
    // Sent straight to the engine without a pass, so the release and its message must happen while
    // the message is handled.
    f.engine->dispatchMessage(WindowEvent{WindowEvent::Kind::Close});
    EXPECT_EQ(f.device.count("ReleaseAll"), 1u);
    ASSERT_EQ(f.messages.shown.size(), 1u);
    EXPECT_EQ(f.messages.shown[0], deviceErrorMessage(DeviceStatus::NonZeroRefCount));
    // After the close a pass reports that there is nothing more to run.
    EXPECT_FALSE(f.engine->runPass());
}

TEST(DeviceFramework, ASizeChangeResetsToTheNewClientSize) {
    FrameworkFixture f;
    ASSERT_TRUE(f.start());
    // Moves the camera away from its start so that the view differs from the default a reset
    // leaves behind; the comparison below would otherwise prove little.
    f.engine->setEye(0, 3, -11);
    // Kept as a value, because the reset changes the device's own transforms.
    const Matrix view = f.device.GetTransform(gfx::TransformState::View);
    f.window.clientWidth = 800;
    f.window.clientHeight = 600;
    f.device.clearCalls();
    handleSizeChange(*f.engine);
    EXPECT_EQ(f.device.count("Reset"), 1u);
    // The reset returned every transform to its default; the camera's view is set again.
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(f.device.GetTransform(gfx::TransformState::View).m[i], view.m[i]);
    EXPECT_FLOAT_EQ(projectionAspect(f.device), 800.0f / 600.0f);
    EXPECT_EQ(f.engine->state().screenWidth, 800);
    EXPECT_EQ(f.engine->state().screenHeight, 600);
    EXPECT_EQ(deviceFramework(*f.engine).pauseCount, 0);
    // The client size still equals the back buffer, so the count stays at 1 from the first call.
    handleSizeChange(*f.engine);  // no change: no reset
    EXPECT_EQ(f.device.count("Reset"), 1u);
    f.window.clientWidth = 1024;
    f.window.clientHeight = 768;
    // From here a reset fails. The size must change as well, or no reset would be tried and no
    // message shown.
    f.device.acceptReset(false);
    handleSizeChange(*f.engine);
    ASSERT_EQ(f.messages.shown.size(), 1u);
    EXPECT_EQ(f.messages.shown[0], "Could not reset the Direct3D device.");
    EXPECT_EQ(f.window.closes, 1);
}

TEST(DeviceFramework, FullScreenToggleUsesTheChosenSettingsOfEachMode) {
    FrameworkFixture f;
    f.displays.adapters[0].desktop = {1024, 768, 60, gfx::D3DFormat::X8R8G8B8};
    // Both modes have the desktop's format, and the desktop's own size is listed second, so the
    // 1024 below shows that the match was used and not simply the first mode.
    f.displays.adapters[0].modes = {{640, 480, 60, gfx::D3DFormat::X8R8G8B8}, {1024, 768, 60, gfx::D3DFormat::X8R8G8B8}};
    ASSERT_TRUE(f.start());
    ASSERT_TRUE(toggleFullscreen(*f.engine));
    EXPECT_TRUE(f.window.fullscreen);
    EXPECT_EQ(f.window.fullscreenWidth, 1024);
    EXPECT_EQ(f.engine->state().screenWidth, 1024);
    EXPECT_TRUE(f.window.clipped);
    ASSERT_TRUE(toggleFullscreen(*f.engine));
    EXPECT_FALSE(f.window.fullscreen);
    // The windowed size comes back from the settings kept for that mode; the full-screen size does
    // not replace it.
    EXPECT_EQ(f.engine->state().screenWidth, 640);
    EXPECT_FALSE(f.window.clipped);
    EXPECT_EQ(deviceFramework(*f.engine).pauseCount, 0);
}

TEST(DeviceFramework, FullScreenKeepsFourByThreeOnAScreenOfAnotherShape) {
    struct Case {
        std::uint32_t modeWidth, modeHeight, width, height;
    };
    // The picture takes the full height if height x 4 / 3 fits the width, otherwise the full
    // width. For 1280x720 that is 720 x 4 / 3 = 960, leaving 320 columns for bars; for 1024x1024
    // it would be 1365, so the width stays and the height becomes 1024 x 3 / 4 = 768.
    const Case cases[] = {
        {1024, 768, 1024, 768},   // a 4:3 mode is the back buffer itself
        {1280, 720, 960, 720},    // wide: bars beside it
        {1024, 1024, 1024, 768},  // square: bars above and below
        {1920, 1200, 1600, 1200},
    };
    for (const Case& c : cases) {
        FrameworkFixture f;
        f.displays.adapters[0].desktop = {c.modeWidth, c.modeHeight, 60, gfx::D3DFormat::X8R8G8B8};
        f.displays.adapters[0].modes = {{640, 480, 60, gfx::D3DFormat::X8R8G8B8},
                                        {c.modeWidth, c.modeHeight, 60, gfx::D3DFormat::X8R8G8B8}};
        ASSERT_TRUE(f.start());
        ASSERT_TRUE(toggleFullscreen(*f.engine));
        // The screen keeps its mode; the picture is the largest 4:3 it holds, and the projection its shape.
        EXPECT_EQ(f.window.fullscreenWidth, int(c.modeWidth)) << c.modeWidth << "x" << c.modeHeight;
        EXPECT_EQ(f.device.lastPresentParameters().width, c.width) << c.modeWidth << "x" << c.modeHeight;
        EXPECT_EQ(f.device.lastPresentParameters().height, c.height) << c.modeWidth << "x" << c.modeHeight;
        // The engine works with the picture's size, not the screen's, so code that places things
        // by screenWidth stays inside the bars.
        EXPECT_EQ(f.engine->state().screenWidth, int(c.width));
        EXPECT_FLOAT_EQ(projectionAspect(f.device), 4.0f / 3.0f);
        ASSERT_TRUE(toggleFullscreen(*f.engine));
        EXPECT_EQ(f.engine->state().screenWidth, 640);
    }
}

TEST(DeviceFramework, ShadowsAskForFourSamplesInAWindowWhenOffered) {
    FrameworkFixture f;
    // Set before start, because the framework decides about shadows and samples while it creates
    // the device.
    f.device.setCaps(gfx::Caps{4, gfx::vertexShaderVersion(2, 0), gfx::pixelShaderVersion(2, 0)});
    ASSERT_TRUE(f.start());
    EXPECT_TRUE(deviceFramework(*f.engine).shadowsEnabled);
    EXPECT_EQ(f.device.lastPresentParameters().multisampleType, 4u);

    FrameworkFixture noSamples;
    noSamples.device.setCaps(gfx::Caps{4, gfx::vertexShaderVersion(2, 0), gfx::pixelShaderVersion(2, 0)});
    // Shadows ask for four samples but do not depend on them: with none offered the device is
    // still created, with type 0.
    noSamples.displays.adapters[0].devices[0].multisample.clear();
    ASSERT_TRUE(noSamples.start());
    EXPECT_EQ(noSamples.device.lastPresentParameters().multisampleType, 0u);

    // The fixture's displays offer four samples, as the first case shows, yet without version 2.0
    // shaders there are no shadows and none are asked for.
    FrameworkFixture noShaders;
    ASSERT_TRUE(noShaders.start());
    EXPECT_FALSE(deviceFramework(*noShaders.engine).shadowsEnabled);
    EXPECT_EQ(noShaders.device.lastPresentParameters().multisampleType, 0u);
}

}  // namespace
}  // namespace qv
