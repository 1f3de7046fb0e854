// run-script and inspect write their output as they make it: their memory does not grow with the
// length of the output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tools/demo/demo_figure.h"
#include "tools/writers/zkp_writer.h"
#include "world/model_slot.h"

extern char** environ;

namespace qv {
namespace {

// Peak resident size (KiB) of one run of the tool, its output thrown away; -1 when it fails.
long peakKibOfTool(std::vector<std::string> arguments) {
    const std::string tool = std::string(QV_BIN_DIR) + "/quorvane-tool";
    arguments.insert(arguments.begin(), tool);
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Under the address sanitizer freed memory is held back for a while; that is not the program's.
    std::vector<std::string> variables;
    std::string asan = "ASAN_OPTIONS=quarantine_size_mb=0:thread_local_quarantine_size_kb=0";
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.rfind("ASAN_OPTIONS=", 0) == 0) asan += ":" + v.substr(13);
        else variables.push_back(v);
    }
    variables.push_back(asan);
    std::vector<char*> env;
    for (std::string& v : variables) env.push_back(v.data());
    env.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, tool.c_str(), &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return usage.ru_maxrss;
}

long peakKibOfRun(long steps) {
    return peakKibOfTool({"run-script", std::string(QV_BIN_DIR) + "/ScriptDemo/Program.ZKS", "--steps", std::to_string(steps), "--json"});
}

TEST(StreamedOutput, RunScriptMemoryDoesNotFollowItsOutput) {
    const long short_ = peakKibOfRun(200);
    const long long_ = peakKibOfRun(1200);
    ASSERT_GT(short_, 0);
    ASSERT_GT(long_, 0);
    // Held whole, the thousand steps more would take about 9 MiB of JSON values (1.2 MiB of text).
    EXPECT_LT(long_ - short_, 3 * 1024) << short_ << " KiB for 200 steps, " << long_ << " KiB for 1200";
}

// A model of `positions` positions and as many faces, written with the project's writer.
std::string bigModel(const std::filesystem::path& dir, std::int32_t positions) {
    auto m = std::make_unique<ModelSlot>();
    tools::buildDemoFigure(*m, "figure.zki");
    const Face face = m->faces[0];
    m->positions.resize(std::size_t(positions));
    m->weights.resize(std::size_t(positions));
    for (std::int32_t i = 0; i < positions; ++i) m->positions[std::size_t(i)] = {float(i), float(i % 7), 0.5f};
    m->positionCount = positions;
    m->faces.assign(std::min<std::size_t>(std::size_t(positions), 65535), face);
    m->faceCount = std::int32_t(m->faces.size());
    const std::string path = (dir / ("big-" + std::to_string(positions) + ".zkp")).string();
    EXPECT_TRUE(tools::writeZkpFile(*m, 2006000, path));
    return path;
}

TEST(StreamedOutput, InspectMemoryFollowsTheModelNotItsJson) {
    const auto dir = test::makeTempFolder("streamed-inspect");
    const long small = peakKibOfTool({"inspect", bigModel(dir, 20000)});
    const long large = peakKibOfTool({"inspect", bigModel(dir, 220000)});
    ASSERT_GT(small, 0);
    ASSERT_GT(large, 0);
    // Held whole, the JSON of 200,000 more positions took about 1,500 bytes each; the file read and
    // the loaded model take about 100.
    EXPECT_LT(large - small, 200000L * 300 / 1024) << small << " KiB for 20,000 positions, " << large << " KiB for 220,000";
}

}  // namespace
}  // namespace qv
