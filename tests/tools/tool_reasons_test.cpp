// The tool names the reason of every refusal: files that cannot be read, images that do not decode.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/temp_folder.h"
#include "tests/support/command_run.h"

namespace qv {
namespace {

// With exceptions turned off, output that is not JSON gives a discarded value instead of a throw.
// The is_object check in the test then fails and names the file.
nlohmann::json inspect(const std::string& file) {
    return nlohmann::json::parse(test::runCommand(test::toolCommand("inspect '" + file + "'")).out, nullptr, false);
}

TEST(ToolReasons, InspectSaysWhyAFileIsRefused) {
    const auto dir = test::makeTempFolder("tool-reasons");
    std::filesystem::create_directories(dir / "folder.png");
    // The length 30 must be given because the literal contains zero bytes; without it the string
    // would end after "BM". With 24 more zeros the file is 54 bytes long, the size of the usual
    // BMP headers, and no pixels follow.
    test::writeFile(dir / "cut.bmp", std::string("BM\0\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x10\0\0\0\x10\0\0\0\x01\0\x18\0", 30) +
                                         std::string(24, '\0'));
    const struct {
        std::string file;
        const char* why;
    } cases[] = {
        {(dir / "folder.png").string(), "it is a folder"},
        {(dir / "missing.png").string(), "No such file or directory"},
        {(dir / "missing.zkp").string(), "No such file or directory"},
        {(dir / "cut.bmp").string(), "BMP: file ends inside the pixel data"},
        {std::string(QV_SOURCE_DIR) + "/tests/fuzz_crashes/image/jpeg_dht_counts_past_256.jpg", "JPEG: "},
    };
    for (const auto& c : cases) {
        const nlohmann::json out = inspect(c.file);
        ASSERT_TRUE(out.is_object()) << c.file;
        ASSERT_TRUE(out.contains("refused")) << c.file << ": " << out.dump();
        // The reason may stand anywhere in the message, so the JPEG row only requires that the
        // decoder is named.
        EXPECT_NE(out["refused"].get<std::string>().find(c.why), std::string::npos) << out["refused"];
    }
}

}  // namespace
}  // namespace qv
