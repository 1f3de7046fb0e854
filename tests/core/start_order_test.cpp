// What a broken machine shows at initialisation, and in which order: each service that fails is met at
// its own point of the start-up, so the boxes and the log lines come in the order the start-up makes
// things, and a failure that ends the start-up leaves everything after it unmade.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/audio/frame_audio_output.h"
#include "display/device_framework.h"
#include "render/renderer_state.h"
#include "tests/display/framework_fixture.h"
#include "world/engine_state.h"

namespace qv {
namespace {

using gfx::DeviceStatus;

// Message boxes and log lines in one sequence, as the user reading the terminal sees them.
class SequenceSink final : public MessageSink, public LogSink {
public:
    void show(const std::string& text, const std::string&) override { events.push_back("box: " + text); }
    bool ask(const std::string& text, const std::string&) override {
        events.push_back("ask: " + text);
        return true;
    }
    void line(const std::string& text) override { events.push_back("log: " + text); }
    std::vector<std::string> events;
};

std::string box(DeviceStatus status) { return "box: " + deviceErrorMessage(status); }

// Where `wanted` (each the start of an event) appear in `events` in this order; -1 for the first missing.
int firstOutOfOrder(const std::vector<std::string>& events, const std::vector<std::string>& wanted) {
    std::size_t at = 0;
    for (std::size_t w = 0; w < wanted.size(); ++w) {
        while (at < events.size() && events[at].rfind(wanted[w], 0) != 0) ++at;
        if (at == events.size()) return static_cast<int>(w);
        ++at;
    }
    return -1;
}

std::string joined(const std::vector<std::string>& events) {
    std::string all;
    for (const std::string& e : events) all += "\n  " + e;
    return all;
}

TEST(StartOrder, EachFailingServiceIsMetAtItsPlaceAndAnEndingOneLeavesTheRestUnmade) {
    enum Breakage { NoDisplaySystem, NoUsableAdapter, FirstCreationRefused, SecondCreationRefused, NoSoundDevice,
                    ResetRefused, NoSoundAndResetRefused, NoToonImageAndResetRefused };
    const std::string adapter = "log: RecordingDevice", shaderLevel = "log: ZK.GPU_Info.GeForce";
    const std::string sound = "log: sound device: ", noSound = "log: no sound device";
    const std::string noToon = "log: toon shading: System/Toon.JPG could not be loaded";
    const struct Case {
        const char* what;
        Breakage breakage;
        bool starts;
        std::vector<std::string> seen;  // in this order; every box shown is here
    } cases[] = {
        {"no display system", NoDisplaySystem, false, {box(DeviceStatus::NoDirect3D)}},
        {"no usable adapter", NoUsableAdapter, false, {box(DeviceStatus::NoCompatibleDevices)}},
        {"the first creation refused", FirstCreationRefused, false, {box(DeviceStatus::OutOfMemory)}},
        // Made again from the settings in force: the folder and the abilities were taken, no sound yet.
        {"the second creation refused", SecondCreationRefused, false,
         {adapter, shaderLevel, box(DeviceStatus::OutOfVideoMemory)}},
        {"no sound device", NoSoundDevice, true, {adapter, shaderLevel, noSound}},
        // The reset for the shadows' multisampling comes after the sound devices are open.
        {"the shadow reset refused", ResetRefused, true, {adapter, sound, box(DeviceStatus::ResetFailed)}},
        {"no sound and the reset refused", NoSoundAndResetRefused, true, {noSound, box(DeviceStatus::ResetFailed)}},
        // The toon ramp is read with the font, after the reset.
        {"no toon image and the reset refused", NoToonImageAndResetRefused, true,
         {sound, box(DeviceStatus::ResetFailed), noToon}},
    };
    for (const Case& c : cases) {
        test::FrameworkFixture f;
        SequenceSink sink;
        FrameAudioOutput speakers(44100, 60);
        Platform p = f.frameworkPlatform();
        p.messages = &sink;
        p.log = &sink;
        p.notices = &sink;
        p.audio = c.breakage == NoSoundDevice || c.breakage == NoSoundAndResetRefused ? nullptr : &speakers;
        switch (c.breakage) {
            case NoDisplaySystem: f.displays.available = false; break;
            case NoUsableAdapter: f.displays.adapters[0].devices[0].textureAlpha = false; break;
            case FirstCreationRefused: f.device.failCreateWith(DeviceStatus::OutOfMemory); break;
            case SecondCreationRefused: f.device.failCreateWith(DeviceStatus::OutOfVideoMemory, 1, 1); break;
            case ResetRefused:
            case NoSoundAndResetRefused:
            case NoToonImageAndResetRefused: f.device.acceptReset(false); break;
            case NoSoundDevice: break;
        }
        RuntimeOptions options;
        options.toon = c.breakage == NoToonImageAndResetRefused ? 1 : 0;
        options.dataDir = test::makeTempFolder("start-order").string();
        f.build(p, options);
        const bool started = f.engine->initialise(options.dataDir + "/quorvane").ok();

        EXPECT_EQ(started, c.starts) << c.what;
        EXPECT_EQ(firstOutOfOrder(sink.events, c.seen), -1) << c.what << joined(sink.events);
        std::size_t boxesWanted = 0, boxesShown = 0;
        for (const std::string& s : c.seen) boxesWanted += s.rfind("box: ", 0) == 0;
        for (const std::string& e : sink.events) boxesShown += e.rfind("box: ", 0) == 0;
        EXPECT_EQ(boxesShown, boxesWanted) << c.what << joined(sink.events);

        // An ending failure: no sound device opened, no font, the window never shown black.
        const bool soundOpened = firstOutOfOrder(sink.events, {sound}) == -1 || firstOutOfOrder(sink.events, {noSound}) == -1;
        EXPECT_EQ(soundOpened, c.starts) << c.what << joined(sink.events);
        EXPECT_EQ(rendererState(*f.engine).fontCreations, c.starts ? 1 : 0) << c.what;
        // The font is made after the reset that would drop it.
        EXPECT_EQ(rendererState(*f.engine).fontExists, c.starts) << c.what;
        EXPECT_EQ(f.device.presentCount(), c.starts ? 1u : 0u) << c.what;
        // An ending failure closes the window; a refused reset does too, once the start-up is through.
        const bool closes = c.breakage != NoSoundDevice;
        EXPECT_EQ(f.window.closes, closes ? 1 : 0) << c.what;
    }
}

}  // namespace
}  // namespace qv
