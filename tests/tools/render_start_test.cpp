// What quorvane-tool render shows of a named file: a model, a picture, a 2D animation or a flat figure from
// the first frame (--fade keeps the start-up fade), a render that is all one colour says so, and a file without an
// extension is read as what its first bytes show, or refused with the reader's reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/gfx/png_file.h"
#include "tests/support/command_run.h"
#include "tests/support/temp_folder.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

const std::string kData = std::string(QV_BIN_DIR) + "/Data";

bool flat(const fs::path& png) {
    std::uint32_t w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    EXPECT_TRUE(gfx::readPng(png.string(), w, h, rgba)) << png;
    for (std::size_t i = 4; i + 3 < rgba.size(); i += 4)
        if (rgba[i] != rgba[0] || rgba[i + 1] != rgba[1] || rgba[i + 2] != rgba[2]) return false;
    return true;
}

TEST(RenderStart, ANamedFileShowsFromTheFirstFrameUnlessTheFadeIsAskedFor) {
    const fs::path dir = test::makeTempFolder("render-start");
    int n = 0;
    for (const std::string& file : {kData + "/Demo/figure.zkp", kData + "/Demo/character.zka", kData + "/Demo/banner.zkb",
                                    kData + "/Demo/title.zki", kData + "/Demo/banner.png"}) {
        for (const bool fade : {false, true}) {
            const fs::path out = dir / std::to_string(++n);
            // The 2D files name their pictures from the data folder.
            const test::CommandRun run = test::runCommand(
                test::toolCommand("render --data " + kData + " " + file + " --frames 1 --size 160x120" +
                                  (fade ? " --fade" : "") + " --out " + out.string()),
                dir / "err.txt");
            ASSERT_EQ(run.status, 0) << file << ": " << run.err;
            const bool saidFlat = run.err.find("one flat colour") != std::string::npos;
            if (fade) {
                // The first frame of the fade is black, and the tool says what the picture is.
                EXPECT_TRUE(flat(out / "frame_00001.png")) << file;
                EXPECT_TRUE(saidFlat) << file << ": " << run.err;
                EXPECT_NE(run.err.find("RGB (0, 0, 0)"), std::string::npos) << run.err;
            } else {
                EXPECT_FALSE(flat(out / "frame_00001.png")) << file;
                EXPECT_FALSE(saidFlat) << file << ": " << run.err;
            }
        }
    }
}

TEST(RenderStart, AFileWithoutAnExtensionOrMisnamedIsReadByItsFirstBytesOrRefusedWithTheReason) {
    const fs::path dir = test::makeTempFolder("render-no-extension");
    fs::copy_file(kData + "/Demo/figure.zkp", dir / "figure");
    fs::copy_file(kData + "/Demo/figure.zkp", dir / "misnamed.zkb");
    fs::copy_file(kData + "/Demo/figure.zki", dir / "figure.zki");
    test::writeFile(dir / "notes", "not a model at all\n");
    fs::copy_file(kData + "/Demo/banner.png", dir / "banner");
    test::writeFile(dir / "broken.png", "not a picture\n");
    test::writeFile(dir / "empty.dxf", "  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n");
    const struct {
        const char* file;
        int status;
        const char* said;  // on stderr
    } cases[] = {
        {"figure", 0, "its first bytes show a 'zkp' file"},
        // Named as a 2D figure, the bytes of a model decide.
        {"misnamed.zkb", 0, "is named .zkb but its first bytes show a 'zkp' file"},
        {"notes", 1, "its first bytes show no format render plays"},
        {"banner", 0, "its first bytes show a 'png' file"},
        {"broken.png", 1, "broken.png: the picture could not be loaded"},
        // The importers say nothing themselves: their reason ends the run.
        {"empty.dxf", 1, "was not read as a model: empty.dxf: no 3DFACE"},
    };
    for (const auto& c : cases) {
        const test::CommandRun run =
            test::runCommand(test::toolCommand("render " + (dir / c.file).string() + " --frames 1 --size 160x120 --out " +
                                               (dir / "out").string()),
                             dir / "err.txt");
        EXPECT_EQ(run.status, c.status) << c.file << ": " << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << c.file << ": " << run.err;
        EXPECT_EQ(run.err.find("the reason is above"), std::string::npos) << run.err;
        if (c.status == 0) {
            EXPECT_FALSE(flat(dir / "out" / "frame_00001.png"));
        }
    }
}

}  // namespace
}  // namespace qv
