// The pipelined output hands the pictures and the sound to the output in the order they came, on its
// thread or, when the system starts none, as they are handed over; after a failure it drops the rest.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/without_threads.h"
#include "tools/export/export_pipeline.h"

namespace qv::tools {
namespace {

constexpr std::size_t kPictureBytes = 4 * 3 * 2;

// What the output underneath was given: "p<first byte>" for a picture, "s<frames>" for sound.
struct Calls {
    std::vector<std::string> seen;
    bool finished = false;
};

class RecordingOutput final : public ExportOutput {
public:
    RecordingOutput(Calls& calls, std::size_t failAt) : calls_(calls), failAt_(failAt) {}
    std::string encodersText() const override { return "recording"; }
    Result addPicture(const std::uint8_t* rgba) override {
        return take("p" + std::to_string(rgba[0]) + (rgba[kPictureBytes - 1] == rgba[0] ? "" : "!"));
    }
    Result addSound(const float* interleaved, std::size_t frames) override {
        return take("s" + std::to_string(frames) + (interleaved[2 * frames - 1] == static_cast<float>(frames) ? "" : "!"));
    }
    Result finish() override {
        calls_.finished = true;
        return Result::success();
    }

private:
    Result take(std::string call) {
        calls_.seen.push_back(std::move(call));
        if (calls_.seen.size() == failAt_) return Result::failure(FailureKind::Unreadable, "disk full");
        return Result::success();
    }
    Calls& calls_;
    std::size_t failAt_;
};

// Twelve pictures, each followed by a sound of its number of frames, the last sample holding it.
// Returns finish()'s result; `handed` counts the hand-overs that were taken.
Result feed(ExportOutput& out, int& handed) {
    handed = 0;
    for (int n = 1; n <= 12; ++n) {
        const std::vector<std::uint8_t> picture(kPictureBytes, static_cast<std::uint8_t>(n));
        if (!out.addPicture(picture.data())) return out.finish();
        ++handed;
        std::vector<float> sound(2 * static_cast<std::size_t>(n), 0.0f);
        sound.back() = static_cast<float>(n);
        if (!out.addSound(sound.data(), static_cast<std::size_t>(n))) return out.finish();
        ++handed;
    }
    return out.finish();
}

std::vector<std::string> allCalls() {
    std::vector<std::string> calls;
    for (int n = 1; n <= 12; ++n) {
        calls.push_back("p" + std::to_string(n));
        calls.push_back("s" + std::to_string(n));
    }
    return calls;
}

bool handsEverythingOverInOrder() {
    Calls calls;
    int handed = 0;
    const Result r = feed(*pipelinedOutput(std::make_unique<RecordingOutput>(calls, 0), kPictureBytes), handed);
    return r.ok() && handed == 24 && calls.seen == allCalls() && calls.finished;
}

bool dropsWhatComesAfterAFailure() {
    Calls calls;
    int handed = 0;
    const Result r = feed(*pipelinedOutput(std::make_unique<RecordingOutput>(calls, 5), kPictureBytes), handed);
    const std::vector<std::string> all = allCalls();
    const std::vector<std::string> firstFive(all.begin(), all.begin() + 5);
    return r.kind == FailureKind::Unreadable && r.message == "disk full" && calls.seen == firstFive && !calls.finished;
}

struct PipelineCase {
    const char* name;
    bool (*check)();
};

class PipelinedOutput : public ::testing::TestWithParam<PipelineCase> {};

TEST_P(PipelinedOutput, OnItsThread) { EXPECT_TRUE(GetParam().check()); }

TEST_P(PipelinedOutput, WithoutAThreadToStart) {
    const test::WithoutThreads outcome = test::checkWithoutThreads(GetParam().check);
    if (outcome == test::WithoutThreads::CannotRefuse) GTEST_SKIP() << "this system starts threads past the limit";
    EXPECT_EQ(outcome, test::WithoutThreads::Held);
}

INSTANTIATE_TEST_SUITE_P(Cases, PipelinedOutput,
                         ::testing::Values(PipelineCase{"InOrder", handsEverythingOverInOrder},
                                           PipelineCase{"AfterAFailure", dropsWhatComesAfterAFailure}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv::tools
