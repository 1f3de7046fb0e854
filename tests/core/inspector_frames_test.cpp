// The inspector on a GL device: while it is open its panels are in the frames; once it is closed the
// frames are those of a run that never had it, to the bit.
#include <gtest/gtest.h>

#include <vector>

#include "core/engine.h"
#include "tools/commands/render_session.h"
#include "platform/system_services.h"

namespace qv {
namespace {

std::vector<std::vector<std::uint8_t>> demoFrames(bool inspector, int frames, int closeAt) {
    SystemServices services;
    tools::RenderSessionOptions options;
    services.attachTo(options.services.backends);
    options.dataDir = std::string(QV_BIN_DIR) + "/Data";
    options.inspector = inspector;
    tools::RenderSession session;
    const Result opened = session.open(options);
    EXPECT_TRUE(opened) << "no headless OpenGL: " << opened.message;
    std::vector<std::vector<std::uint8_t>> out;
    for (int f = 0; f < frames; ++f) {
        if (inspector && f == closeAt) session.engine().setInspectorOpen(false);
        if (!session.nextFrame()) break;
        std::uint32_t w = 0, h = 0;
        out.emplace_back();
        EXPECT_TRUE(session.readFrame(w, h, out.back()));
    }
    return out;
}

TEST(InspectorFrames, ClosedTheFramesAreThoseOfARunWithoutIt) {
    constexpr int kFrames = 40, kCloseAt = 15;
    const auto plain = demoFrames(false, kFrames, kCloseAt);
    const auto inspected = demoFrames(true, kFrames, kCloseAt);
    ASSERT_EQ(plain.size(), std::size_t(kFrames));
    ASSERT_EQ(inspected.size(), plain.size());
    for (int f = 0; f < kFrames; ++f) {
        if (f < kCloseAt) EXPECT_NE(plain[f], inspected[f]) << "frame " << f << ": the panels are drawn while open";
        else EXPECT_TRUE(plain[f] == inspected[f]) << "frame " << f;
    }
}

}  // namespace
}  // namespace qv
