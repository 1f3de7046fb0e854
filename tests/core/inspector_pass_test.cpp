// The inspector's hold on the main loop: the playback rate, seeking from the timeline, movie-frame
// breakpoints with continue and single engine steps, and an inspector that was opened and closed
// leaving every later frame as it would have been.
#include <gtest/gtest.h>

#include <sstream>

#include "core/inspector_session.h"
#include "assets/texture_cache.h"
#include "base/gfx/texture_names.h"
#include "tools/writers/image_writers.h"
#include "tests/movie/movie_fixture.h"

namespace qv::test {
namespace {

// A camera moving between three keys, and a picture item that the renderer places from its keys.
ZkvFile cameraMovie(int frames) {
    return movieOf(2006060, frames,
                   {item(5, {keyAt(0, 0, 0, -100), keyAt(100, 40, 10, -60), keyAt(250, -30, 20, -140)}),
                    item(6, {key(0)})});
}

// Names every texture it is asked about by its place in the asking.
class CountingTextureNames final : public gfx::TextureNames {
public:
    std::uint32_t nameOf(const gfx::Texture* texture) override { return texture ? ++asked : 0; }
    std::uint32_t asked = 0;
};

struct InspectedViewer : MovieFixture {
    gfx::TextureNames* textureNames = nullptr;
    std::unique_ptr<Engine> viewer;
    void open(const ZkvFile& movie) {
        write("Movie.ZKV", movie);
        Platform p = engine->platform();
        p.window = &headless;
        p.textureNames = textureNames;
        RuntimeOptions options;
        options.dataDir = folder.string();
        viewer = std::make_unique<Engine>(p, options);
        ASSERT_TRUE(viewer->initialise("/nowhere/quorvane"));
        viewer->startUp(std::string());
    }
    void passes(int n) {
        for (int i = 0; i < n; ++i) viewer->runPass();
    }
    int frame() const { return viewer->state().movie.currentFrame; }
    void ask(inspector::InspectorRequests r) { viewer->applyInspectorRequests(r); }
};

TEST_F(InspectedViewer, TheRateHalvesAndDoublesMovieTimeAndTheSteps) {
    open(cameraMovie(2000));
    viewer->setInspectorOpen(true);
    passes(10);
    const struct {
        float rate;
        int frames;  // movie frames per 120 passes
    } cases[] = {{1.0f, 120}, {0.5f, 60}, {2.0f, 240}, {0.25f, 30}, {4.0f, 480}, {8.0f, 480}};
    for (const auto& c : cases) {
        inspector::InspectorRequests r;
        r.rate = c.rate;
        ask(r);
        const int before = frame();
        const long steps = viewer->stepsRun();
        passes(120);
        EXPECT_EQ(frame() - before, c.frames) << c.rate;  // 8 is held at the fastest rate, 4
        // The clock the steps are earned from is scaled the same (one step per 16 ms pass at rate 1).
        EXPECT_NEAR(double(viewer->stepsRun() - steps), 120 * 0.96 * c.frames / 120.0, 2.0) << c.rate;
    }
    // Closing gives the clock back its own rate.
    viewer->setInspectorOpen(false);
    EXPECT_EQ(viewer->state().clock.rate, 1.0f);
}

TEST_F(InspectedViewer, TexturesShowTheNamesTheBundleGivesAndNoneWithoutIt) {
    writeBytes("dot.zki", tools::writeZki(1, 1, {0, 0, 255, 255}));
    CountingTextureNames names;
    for (gfx::TextureNames* given : {static_cast<gfx::TextureNames*>(nullptr), static_cast<gfx::TextureNames*>(&names)}) {
        textureNames = given;
        names.asked = 0;
        open(cameraMovie(100));
        TextureHandle dot, missing;
        ASSERT_GE(loadIntoCache(*viewer, dot, "dot.zki"), 0);
        ASSERT_EQ(loadIntoCache(*viewer, missing, "missing.zki"), -1);  // an entry without a texture
        inspector::SlotsView slots;
        buildSlotsView(*viewer, slots);
        std::uint32_t dotName = 99, missingName = 99;
        for (const inspector::TextureView& t : slots.textures) {
            if (t.file == "dot.zki") dotName = t.glName;
            if (t.file == "missing.zki") missingName = t.glName;
        }
        EXPECT_EQ(dotName, given ? names.asked : 0u);
        EXPECT_NE(dotName, given ? 0u : 99u);
        EXPECT_EQ(missingName, 0u);
    }
}

TEST_F(InspectedViewer, SeekingFromTheTimelineShowsWhatPlayingThereShows) {
    for (int target : {37, 100, 180, 0}) {
        open(cameraMovie(300));
        passes(target + 1);  // the first pass shows frame 1
        ASSERT_EQ(frame(), target == 0 ? 1 : target + 1);
        // The played run's frame `target + 1`; the seeking run goes there from wherever it stands.
        const int shownFrame = frame();
        const Vec3 eye = viewer->state().eye, lookAt = viewer->state().target;
        const MovieValues values = viewer->state().movieItems[0]->current;

        open(cameraMovie(300));
        viewer->setInspectorOpen(true);
        passes(250);
        inspector::InspectorRequests r;
        r.seekFrame = shownFrame;
        ask(r);
        passes(1);
        ASSERT_EQ(frame(), shownFrame);
        EXPECT_EQ(viewer->state().eye.x, eye.x) << target;
        EXPECT_EQ(viewer->state().eye.y, eye.y) << target;
        EXPECT_EQ(viewer->state().eye.z, eye.z) << target;
        EXPECT_EQ(viewer->state().target.x, lookAt.x) << target;
        const MovieValues& now = viewer->state().movieItems[0]->current;
        for (int k = 0; k < 3; ++k) EXPECT_EQ(now.position[k], values.position[k]) << target;
    }
}

TEST_F(InspectedViewer, AMovieFrameBreakpointHoldsTheWorldUntilContinued) {
    open(cameraMovie(300));
    viewer->setInspectorOpen(true);
    inspector::InspectorRequests r;
    r.toggleFrameBreakpoint = 40;
    ask(r);
    passes(60);
    InspectorSession& s = *viewer->inspectorIfAny();
    ASSERT_TRUE(s.halted());
    EXPECT_EQ(s.haltReason(), "movie frame 40");
    EXPECT_EQ(frame(), 40);
    const long steps = viewer->stepsRun(), shown = viewer->framesRendered();
    passes(10);
    EXPECT_EQ(frame(), 40);
    EXPECT_EQ(viewer->stepsRun(), steps);             // no steps
    EXPECT_EQ(viewer->framesRendered(), shown + 10);  // frames still drawn
    // One engine step: one step, one frame on, and it stands again.
    r = {};
    r.stepEngine = true;
    ask(r);
    passes(3);
    EXPECT_EQ(frame(), 41);
    EXPECT_EQ(viewer->stepsRun(), steps + 1);
    EXPECT_TRUE(s.halted());
    r = {};
    r.resume = true;
    ask(r);
    passes(5);
    EXPECT_FALSE(s.halted());
    EXPECT_EQ(frame(), 46);
}

std::string callsText(const gfx::RecordingDevice& device) {
    std::ostringstream out;
    for (const gfx::CallRecord& c : device.calls()) {
        out << c.name;
        for (double a : c.args) out << ' ' << a;
        out << '\n';
    }
    return out.str();
}

TEST(InspectorClosed, AnInspectorOpenedAndClosedLeavesEveryFrameAsItWas) {
    // Two engines on the same movie; one has its inspector opened (with a breakpoint set and removed) and
    // closed again: the device calls of every frame are the same.
    const auto dir = makeTempFolder("inspector-closed");
    writeFile(dir / "Movie.ZKV", tools::writeZkv(cameraMovie(300)));
    WorkingFolderGuard guard;
    auto run = [&](bool inspect) {
        EngineFixture f(16.667);
        RuntimeOptions options;
        options.dataDir = dir.string();
        Engine& engine = f.build(f.platform({.window = true}), options);
        EXPECT_TRUE(engine.initialise("/nowhere/quorvane"));
        engine.startUp(std::string());
        std::string calls;
        for (int pass = 0; pass < 120; ++pass) {
            if (inspect && pass == 20) {
                engine.setInspectorOpen(true);
                inspector::InspectorRequests r;
                r.toggleFrameBreakpoint = 200;
                engine.applyInspectorRequests(r);
                engine.applyInspectorRequests(r);
            }
            if (inspect && pass == 40) engine.setInspectorOpen(false);
            f.device.clearCalls();
            engine.runPass();
            calls += callsText(f.device);
        }
        return calls;
    };
    const std::string plain = run(false), inspected = run(true);
    ASSERT_GT(plain.size(), 1000u);
    EXPECT_TRUE(plain == inspected);
}

}  // namespace
}  // namespace qv::test
