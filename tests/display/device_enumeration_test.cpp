/*
 * Checks the device enumeration and the choice of start settings against hand-built display
 * reports, without any real display. The helpers build a report for a machine with one adapter;
 * enumerateDevices turns it into adapters, devices and combinations of formats, and the two
 * findBest functions pick a windowed or a full-screen setting from that result. The order of the
 * enumerated lists is part of what is checked, because several tests reach a combination by its
 * index. The tests share no state: each builds its own report and changes one or two fields of a
 * working device to see what drops out.
 */
#include <gtest/gtest.h>

#include "display/device_enumeration.h"

namespace qv {
namespace {

using gfx::D3DFormat;
using gfx::DeviceKind;

// A made-up device accepting every back buffer of the framework's list on the adapter formats given.
gfx::DeviceReport deviceOn(DeviceKind kind, std::vector<D3DFormat> adapterFormats, bool fullscreen = true,
                           bool windowed = true) {
    // Fields not set here keep the values a DeviceReport starts with, so a test can take away one
    // ability of an otherwise usable device by changing one field.
    gfx::DeviceReport d;
    d.kind = kind;
    // Listed in another order than the enumeration is expected to give (D24X8 before D24S8), so a
    // result that merely copied the report would fail.
    d.depthFormats = {D3DFormat::D16, D3DFormat::D24S8, D3DFormat::D24X8};
    for (D3DFormat a : adapterFormats) {
        for (D3DFormat bb : {D3DFormat::A8R8G8B8, D3DFormat::X8R8G8B8, D3DFormat::R5G6B5, D3DFormat::X1R5G5B5}) {
            // An accepted entry is adapter format, back buffer format, windowed. One adapter
            // format with both modes on gives 4 x 2 = 8 entries.
            if (fullscreen) d.accepted.push_back({a, bb, false});
            if (windowed) d.accepted.push_back({a, bb, true});
            // Depends on the back buffer alone, so with two adapter formats each target is listed
            // twice; the enumeration has to cope with the repeats.
            d.blendingTargets.push_back(bb);
        }
    }
    return d;
}

gfx::DisplayMode mode(std::uint32_t w, std::uint32_t h, std::uint32_t hz, D3DFormat f) { return {w, h, hz, f}; }

gfx::DisplayReport machine(gfx::DisplayMode desktop, std::vector<gfx::DisplayMode> modes,
                           std::vector<gfx::DeviceReport> devices) {
    // One adapter holds all the devices, which is why the tests look at adapters[0] once they know
    // that the adapter survived.
    gfx::AdapterReport a;
    a.description = "made-up adapter";
    a.desktop = desktop;
    a.modes = std::move(modes);
    a.devices = std::move(devices);
    gfx::DisplayReport r;
    r.adapters.push_back(std::move(a));
    return r;
}

// Seven modes go in and four come out. 320x240 and 640x400 are too small, the second by its height
// alone, and 800x480 is large enough but has a format outside the four. The rest are ordered by
// size, then by format with X8R8G8B8 before R5G6B5, then by refresh rate, so 1024x768 at 75 Hz
// moves from first place to last.
TEST(DeviceEnumeration, ModesBelowTheMinimumOrOutsideTheFourFormatsAreDroppedAndTheRestSorted) {
    const gfx::DisplayMode desktop = mode(1024, 768, 60, D3DFormat::X8R8G8B8);
    const auto report = machine(desktop,
                                {mode(1024, 768, 75, D3DFormat::X8R8G8B8), mode(640, 480, 60, D3DFormat::R5G6B5),
                                 mode(1024, 768, 60, D3DFormat::X8R8G8B8), mode(320, 240, 60, D3DFormat::X8R8G8B8),
                                 mode(800, 480, 60, D3DFormat::A4R4G4B4), mode(640, 400, 60, D3DFormat::X8R8G8B8),
                                 mode(640, 480, 60, D3DFormat::X8R8G8B8)},
                                {deviceOn(DeviceKind::Hardware, {D3DFormat::X8R8G8B8, D3DFormat::R5G6B5})});
    const DeviceEnumeration e = enumerateDevices(report);
    ASSERT_EQ(e.adapters.size(), 1u);
    const std::vector<gfx::DisplayMode> expected = {
        mode(640, 480, 60, D3DFormat::X8R8G8B8), mode(640, 480, 60, D3DFormat::R5G6B5),
        mode(1024, 768, 60, D3DFormat::X8R8G8B8), mode(1024, 768, 75, D3DFormat::X8R8G8B8)};
    EXPECT_EQ(e.adapters[0].modes, expected);
    // Tried in the order X8R8G8B8, X1R5G5B5, R5G6B5, A2R10G10B10.
    EXPECT_EQ(e.adapters[0].adapterFormats, (std::vector<D3DFormat>{D3DFormat::X8R8G8B8, D3DFormat::R5G6B5}));
}

// For one adapter format the back buffers form the outer order and the mode the inner one, full
// screen before windowed. So combinations[0] is A8R8G8B8 full screen and combinations[1] the same
// format in a window; the tests for intervals and multisampling rely on these two positions.
TEST(DeviceEnumeration, BackBuffersInTheFrameworkOrderAndBothModes) {
    const gfx::DisplayMode desktop = mode(800, 600, 60, D3DFormat::X8R8G8B8);
    const auto e = enumerateDevices(machine(desktop, {desktop}, {deviceOn(DeviceKind::Hardware, {D3DFormat::X8R8G8B8})}));
    ASSERT_EQ(e.adapters.size(), 1u);
    ASSERT_EQ(e.adapters[0].devices.size(), 1u);
    std::vector<std::pair<D3DFormat, bool>> seen;
    for (const DeviceCombination& c : e.adapters[0].devices[0].combinations) seen.push_back({c.backBufferFormat, c.windowed});
    const std::vector<std::pair<D3DFormat, bool>> expected = {
        {D3DFormat::A8R8G8B8, false}, {D3DFormat::A8R8G8B8, true}, {D3DFormat::X8R8G8B8, false},
        {D3DFormat::X8R8G8B8, true},  {D3DFormat::R5G6B5, false},  {D3DFormat::R5G6B5, true},
        {D3DFormat::X1R5G5B5, false}, {D3DFormat::X1R5G5B5, true}};
    EXPECT_EQ(seen, expected);
}

// Each case changes one property of the same device and reads the first combination. Depth formats
// and vertex processing are compared as whole vectors, so their order counts as well as their
// content.
TEST(DeviceEnumeration, DepthFormatsVertexProcessingAndIntervals) {
    const gfx::DisplayMode desktop = mode(800, 600, 60, D3DFormat::X8R8G8B8);
    struct Case {
        const char* what;
        gfx::DeviceReport device;
        std::vector<D3DFormat> depth;
        std::vector<VertexProcessing> processing;
    };
    gfx::DeviceReport only16 = deviceOn(DeviceKind::Hardware, {D3DFormat::X8R8G8B8});
    // D16 is used only when nothing deeper is left: the unchanged device also reports D16, yet its
    // expected list holds just the two 24-bit formats.
    only16.depthFormats = {D3DFormat::D16};
    gfx::DeviceReport mismatched = deviceOn(DeviceKind::Hardware, {D3DFormat::X8R8G8B8});
    mismatched.depthFormats = {D3DFormat::D24X8, D3DFormat::D32};
    // The mismatch names a depth format together with a back buffer format. D24X8 is refused
    // beside A8R8G8B8, which leaves D32 for that combination.
    mismatched.depthMismatches = {{D3DFormat::D24X8, D3DFormat::A8R8G8B8}};
    gfx::DeviceReport pure = deviceOn(DeviceKind::Hardware, {D3DFormat::X8R8G8B8});
    // The report claims a pure device, but the expected list is the same as without the claim:
    // hardware, then software.
    pure.pureDevice = true;
    gfx::DeviceReport noTnL = deviceOn(DeviceKind::Hardware, {D3DFormat::X8R8G8B8});
    noTnL.hardwareTransformAndLight = false;
    const Case cases[] = {
        {"24-bit formats in the framework's order", deviceOn(DeviceKind::Hardware, {D3DFormat::X8R8G8B8}),
         {D3DFormat::D24X8, D3DFormat::D24S8}, {VertexProcessing::Hardware, VertexProcessing::Software}},
        {"no 24- or 32-bit format passes: D16 anyway", only16, {D3DFormat::D16},
         {VertexProcessing::Hardware, VertexProcessing::Software}},
        {"a depth format that does not match the back buffer is left out", mismatched, {D3DFormat::D32},
         {VertexProcessing::Hardware, VertexProcessing::Software}},
        {"pure is refused by the confirmation; hardware stays", pure, {D3DFormat::D24X8, D3DFormat::D24S8},
         {VertexProcessing::Hardware, VertexProcessing::Software}},
        {"no hardware transform: software only", noTnL, {D3DFormat::D24X8, D3DFormat::D24S8},
         {VertexProcessing::Software}},
    };
    for (const Case& c : cases) {
        const auto e = enumerateDevices(machine(desktop, {desktop}, {c.device}));
        ASSERT_EQ(e.adapters.size(), 1u) << c.what;
        const DeviceCombination& first = e.adapters[0].devices[0].combinations[0];
        // The mismatch case is written for A8R8G8B8, so the expected depth lists hold only if the
        // first combination has that back buffer.
        ASSERT_EQ(first.backBufferFormat, D3DFormat::A8R8G8B8) << c.what;
        EXPECT_EQ(first.depthStencilFormats, c.depth) << c.what;
        EXPECT_EQ(first.vertexProcessing, c.processing) << c.what;
    }

    gfx::DeviceReport all = deviceOn(DeviceKind::Hardware, {D3DFormat::X8R8G8B8});
    // IntervalDefault is not among these bits but is expected in both lists, right after
    // IntervalImmediate. Interval three is not reported, so it is absent from the full-screen list
    // too.
    all.presentIntervals = gfx::IntervalImmediate | gfx::IntervalOne | gfx::IntervalTwo | gfx::IntervalFour;
    const auto e = enumerateDevices(machine(desktop, {desktop}, {all}));
    const auto& combos = e.adapters[0].devices[0].combinations;
    EXPECT_EQ(combos[0].presentIntervals, (std::vector<std::uint32_t>{gfx::IntervalImmediate, gfx::IntervalDefault,
                                                                      gfx::IntervalOne, gfx::IntervalTwo,
                                                                      gfx::IntervalFour}));
    // In a window two, three and four are never offered.
    EXPECT_EQ(combos[1].presentIntervals,
              (std::vector<std::uint32_t>{gfx::IntervalImmediate, gfx::IntervalDefault, gfx::IntervalOne}));
}

TEST(DeviceEnumeration, WithoutTextureAlphaOrBlendingTargetsNothingIsLeft) {
    const gfx::DisplayMode desktop = mode(800, 600, 60, D3DFormat::X8R8G8B8);
    gfx::DeviceReport noAlpha = deviceOn(DeviceKind::Hardware, {D3DFormat::X8R8G8B8});
    noAlpha.textureAlpha = false;
    gfx::DeviceReport noCaps = deviceOn(DeviceKind::Hardware, {D3DFormat::X8R8G8B8});
    noCaps.capsReadable = false;
    // Either flag alone rules the device out. With its only device gone the adapter is dropped as
    // well, and both searches must then return an empty optional instead of reaching into an empty
    // list.
    for (const auto& d : {noAlpha, noCaps}) {
        const auto e = enumerateDevices(machine(desktop, {desktop}, {d}));
        EXPECT_TRUE(e.adapters.empty());
        EXPECT_FALSE(findBestWindowedSettings(e, desktop, 640, 480));
        EXPECT_FALSE(findBestFullscreenSettings(e, desktop));
    }
}

// Type 0, no multisampling, is expected in each combination although the report does not list it.
// The reported types are filtered by back buffer format and by mode, then sorted: the window gets
// 0, 2, 4 from a report that gives 4 before 2.
TEST(DeviceEnumeration, MultisampleTypesWithQualitiesAndConflicts) {
    const gfx::DisplayMode desktop = mode(800, 600, 60, D3DFormat::X8R8G8B8);
    gfx::DeviceReport d = deviceOn(DeviceKind::Hardware, {D3DFormat::X8R8G8B8});
    // An entry is back buffer format, windowed, sample type, number of qualities. The 8-sample
    // entry is for full screen, so it must not show up in the windowed combination.
    d.multisample = {{D3DFormat::A8R8G8B8, true, 4, 3}, {D3DFormat::A8R8G8B8, true, 2, 1},
                     {D3DFormat::A8R8G8B8, false, 8, 1}};
    // A conflict pairs a depth format with a sample type; here four samples cannot be used with
    // D24S8 or D16.
    d.conflicts = {{D3DFormat::D24S8, 4}, {D3DFormat::D16, 4}};
    const auto e = enumerateDevices(machine(desktop, {desktop}, {d}));
    const auto& combos = e.adapters[0].devices[0].combinations;
    const DeviceCombination& windowedA8 = combos[1];
    // Stops the test if the combination order changes; the counts below hold for the windowed
    // combination alone.
    ASSERT_TRUE(windowedA8.windowed);
    ASSERT_EQ(windowedA8.multisampleTypes.size(), 3u);
    EXPECT_EQ(windowedA8.multisampleTypes[0].type, 0u);
    EXPECT_EQ(windowedA8.multisampleTypes[1].type, 2u);
    EXPECT_EQ(windowedA8.multisampleTypes[2].type, 4u);
    EXPECT_EQ(windowedA8.multisampleTypes[2].qualities, 3u);
    // D16 is not among this combination's depth formats, so only D24S8 conflicts.
    ASSERT_EQ(windowedA8.conflicts.size(), 1u);
    EXPECT_EQ(windowedA8.conflicts[0].depthFormat, D3DFormat::D24S8);
    EXPECT_EQ(combos[0].multisampleTypes.size(), 2u);  // full screen: none and 8
}

// Runs both searches on one list of modes with different desktops and devices. In a window the
// adapter format has to be the desktop's; full screen may use another one, so a desktop in R3G3B2
// has a full-screen choice but no windowed one.
TEST(DeviceEnumeration, ChoiceOfSettings) {
    const gfx::DisplayMode desktop32 = mode(1024, 768, 60, D3DFormat::X8R8G8B8);
    const std::vector<gfx::DisplayMode> modes = {mode(640, 480, 60, D3DFormat::X8R8G8B8),
                                                 mode(1024, 768, 60, D3DFormat::X8R8G8B8),
                                                 mode(640, 480, 60, D3DFormat::R5G6B5)};
    struct Case {
        const char* what;
        gfx::DisplayMode desktop;
        std::vector<gfx::DeviceReport> devices;
        bool windowed;              // a windowed choice exists
        bool fullscreen;            // a full-screen choice exists
        // The three expected values below are read only when the matching flag above is true;
        // otherwise they are fillers such as Unknown or an empty mode.
        DeviceKind windowedKind;
        D3DFormat windowedBackBuffer;
        gfx::DisplayMode fullscreenMode;
    };
    // A8R8G8B8 is enumerated first, so X8R8G8B8 wins on hardware only because it equals the
    // adapter format. With the reference device alone the first back buffer, A8R8G8B8, is
    // expected. In full screen the desktop's size and refresh rate are looked for: at 85 Hz no
    // mode fits, and the choice falls to 640x480 at 60 Hz, the first X8R8G8B8 mode after sorting.
    const Case cases[] = {
        {"hardware on the desktop format: back buffer equal to the adapter format wins", desktop32,
         {deviceOn(DeviceKind::Hardware, {D3DFormat::X8R8G8B8, D3DFormat::R5G6B5})}, true, true, DeviceKind::Hardware,
         D3DFormat::X8R8G8B8, mode(1024, 768, 60, D3DFormat::X8R8G8B8)},
        {"a hardware device beats the reference device listed first", desktop32,
         {deviceOn(DeviceKind::Reference, {D3DFormat::X8R8G8B8}), deviceOn(DeviceKind::Hardware, {D3DFormat::X8R8G8B8})},
         true, true, DeviceKind::Hardware, D3DFormat::X8R8G8B8, mode(1024, 768, 60, D3DFormat::X8R8G8B8)},
        {"only the reference device: it is taken", desktop32, {deviceOn(DeviceKind::Reference, {D3DFormat::X8R8G8B8})},
         true, true, DeviceKind::Reference, D3DFormat::A8R8G8B8, mode(1024, 768, 60, D3DFormat::X8R8G8B8)},
        {"windowed only", desktop32, {deviceOn(DeviceKind::Hardware, {D3DFormat::X8R8G8B8}, false, true)}, true, false,
         DeviceKind::Hardware, D3DFormat::X8R8G8B8, {}},
        {"full screen only", desktop32, {deviceOn(DeviceKind::Hardware, {D3DFormat::X8R8G8B8}, true, false)}, false,
         true, DeviceKind::Hardware, D3DFormat::Unknown, mode(1024, 768, 60, D3DFormat::X8R8G8B8)},
        {"desktop refresh rate not listed: the first mode of the format", mode(1024, 768, 85, D3DFormat::X8R8G8B8),
         {deviceOn(DeviceKind::Hardware, {D3DFormat::X8R8G8B8})}, true, true, DeviceKind::Hardware,
         D3DFormat::X8R8G8B8, mode(640, 480, 60, D3DFormat::X8R8G8B8)},
        {"a desktop outside the four formats starts full screen", mode(1024, 768, 60, D3DFormat::R3G3B2),
         {deviceOn(DeviceKind::Hardware, {D3DFormat::X8R8G8B8, D3DFormat::R5G6B5})}, false, true, DeviceKind::Hardware,
         D3DFormat::Unknown, mode(1024, 768, 60, D3DFormat::X8R8G8B8)},
    };
    for (const Case& c : cases) {
        const auto e = enumerateDevices(machine(c.desktop, modes, c.devices));
        const auto w = findBestWindowedSettings(e, c.desktop, 640, 480);
        const auto f = findBestFullscreenSettings(e, c.desktop);
        // Both optionals are checked before use, and the blocks below are skipped for a case that
        // rightly has no choice.
        ASSERT_EQ(w.has_value(), c.windowed) << c.what;
        ASSERT_EQ(f.has_value(), c.fullscreen) << c.what;
        if (w) {
            EXPECT_EQ(w->deviceKind, c.windowedKind) << c.what;
            EXPECT_EQ(w->backBufferFormat, c.windowedBackBuffer) << c.what;
            EXPECT_TRUE(w->windowed) << c.what;
            // In a window the mode carries the client size passed in, 640x480, with the desktop's
            // format; it is not taken from the list of modes.
            EXPECT_EQ(w->displayMode.width, 640u) << c.what;
            EXPECT_EQ(w->displayMode.height, 480u) << c.what;
            EXPECT_EQ(w->displayMode.format, c.desktop.format) << c.what;
            EXPECT_EQ(w->presentInterval, gfx::IntervalOne) << c.what;
            EXPECT_EQ(w->multisampleType, 0u) << c.what;
            // The first entry of the combination's depth list, where D24X8 stands before D24S8.
            EXPECT_EQ(w->depthStencilFormat, D3DFormat::D24X8) << c.what;
        }
        if (f) {
            EXPECT_EQ(f->displayMode, c.fullscreenMode) << c.what;
            EXPECT_FALSE(f->windowed) << c.what;
            // Differs from the windowed choice, which waits for one interval.
            EXPECT_EQ(f->presentInterval, gfx::IntervalImmediate) << c.what;
        }
    }
}

TEST(DeviceEnumeration, NoDisplaySystemEnumeratesNothing) {
    gfx::DisplayReport none;
    // Without a display system the result is an empty enumeration, not an error.
    none.available = false;
    EXPECT_TRUE(enumerateDevices(none).adapters.empty());
    // The report our GL device gives chooses a windowed 32-bit device.
    const auto report = gfx::defaultDisplayReport();
    const auto w = findBestWindowedSettings(enumerateDevices(report), report.adapters[0].desktop, 640, 480);
    // Needed before the pointer-like access below, since reading an empty optional is undefined.
    ASSERT_TRUE(w);
    EXPECT_EQ(w->deviceKind, DeviceKind::Hardware);
    EXPECT_EQ(w->backBufferFormat, D3DFormat::X8R8G8B8);
}

}  // namespace
}  // namespace qv
