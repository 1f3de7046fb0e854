// A movie item without keys shows nothing and takes nothing from the items around it: the frames of a
// movie with such an item are the frames of the same movie written without it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/render/headless_render.h"
#include "tests/support/temp_folder.h"
#include "tools/commands/render_session.h"
#include "tools/demo/demo_anim2d.h"
#include "tools/demo/demo_shapes.h"
#include "tools/writers/image_writers.h"
#include "tools/writers/zkp_writer.h"
#include "tools/writers/zkv_writer.h"
#include "world/model_slot.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

ZkvItemRecord record(std::int32_t kind, std::vector<MovieKey> keys, std::string file = {}) {
    ZkvItemRecord r;
    r.kind = kind;
    r.keys = std::move(keys);
    r.fileName = file;
    r.name = r.trailerName = "item";
    return r;
}

MovieKey placed(int frame, float x, float y, float z) {
    MovieKey k = tools::neutralMovieKey(frame);
    k.position[0] = x, k.position[1] = y, k.position[2] = z;
    return k;
}

// A camera moving in on a box, with a picture crossing the screen and a subtitle from frame 10;
// `extra` is put in as the second item when given.
ZkvFile scene(const ZkvItemRecord* extra) {
    ZkvFile f;
    f.version = kZkv2006060;
    f.frameCount = 60;
    MovieKey far = placed(0, 0, 4, -24), near = placed(40, 3, 3, -12);
    far.target[1] = near.target[1] = 0.5f;
    f.items.push_back(record(MovieCamera, {far, near}));
    if (extra) f.items.push_back(*extra);
    f.items.push_back(record(MovieModel, {placed(0, -1, 0, 0), placed(30, 1, 0.5f, 0)}, "box.zkp"));
    f.items.push_back(record(MoviePicture, {placed(0, 100, 120, 0), placed(59, 500, 160, 0)}, "pic.zki"));
    MovieKey none = tools::neutralMovieKey(0), first = tools::neutralMovieKey(10);
    first.value = 1;
    f.items.push_back(record(MovieSubtitle, {none, first}));
    f.subtitleCount = 2;
    f.subtitles = {ZkvText("KEYS")};
    return f;
}

// The frames 1, 25 and 50 of the data folder's Movie.ZKV, rendered headless.
std::vector<std::vector<std::uint8_t>> framesOf(const fs::path& data, const ZkvFile& movie) {
    test::writeFile(data / "Movie.ZKV", tools::writeZkv(movie));
    test::HeadlessRender render;
    tools::RenderSession& session = render.session;
    const Result opened = render.open(data.string());
    EXPECT_TRUE(opened) << "no headless OpenGL: " << opened.message;
    std::vector<std::vector<std::uint8_t>> frames;
    if (!opened) return frames;
    for (int frame = 1; frame <= 50; ++frame) {
        if (!session.nextFrame()) break;
        if (frame != 1 && frame != 25 && frame != 50) continue;
        std::uint32_t w = 0, h = 0;
        frames.emplace_back();
        if (!session.readFrame(w, h, frames.back())) frames.pop_back();
    }
    return frames;
}

TEST(KeylessMovieItems, FramesAreThoseOfTheMovieWithoutTheItem) {
    test::WorkingFolderGuard guard;
    const fs::path data = test::makeTempFolder("keyless-items");
    ASSERT_TRUE(tools::writeDemoAnim2dContent(data.string(), ""));
    std::vector<std::uint8_t> texels;
    for (int i = 0; i < 40 * 20; ++i) texels.insert(texels.end(), {40, 200, 40, 255});
    test::writeFile(data / "pic.zki", tools::writeZki(40, 20, texels));
    auto box = std::make_unique<ModelSlot>();
    const float colour[3] = {200, 120, 60};
    tools::buildBox(*box, 1.5f, colour);
    ASSERT_TRUE(tools::writeZkpFile(*box, 2006000, (data / "box.zkp").string()));

    const std::vector<std::vector<std::uint8_t>> without = framesOf(data, scene(nullptr));
    ASSERT_EQ(without.size(), 3u);
    // The same box with a key does show: the comparison below sees the second item.
    const ZkvItemRecord keyed = record(MovieModel, {placed(0, 2, 1, 0)}, "box.zkp");
    EXPECT_FALSE(framesOf(data, scene(&keyed)) == without);

    // Every kind without keys, most with a file that would show were it loaded; one written with a count
    // below 0.
    struct Row {
        const char* name;
        std::int32_t kind;
        const char* file;
        std::int32_t writtenCount;
    } rows[] = {
        {"model", MovieModel, "box.zkp", 0},
        {"model written with -5 keys", MovieModel, "box.zkp", -5},
        {"picture", MoviePicture, "pic.zki", 0},
        {"2D animation", MovieAnimation, "Demo\\character.zka", 0},
        {"ZKB figure", MovieFlatModel, "Demo\\banner.zkb", 0},
        {"camera", MovieCamera, "", 0},
        {"subtitle", MovieSubtitle, "", 0},
    };
    for (const Row& r : rows) {
        ZkvItemRecord keyless = record(r.kind, {}, r.file);
        keyless.emptyKeyCount = r.writtenCount;
        const std::vector<std::vector<std::uint8_t>> with = framesOf(data, scene(&keyless));
        ASSERT_EQ(with.size(), without.size()) << r.name;
        for (std::size_t f = 0; f < with.size(); ++f) EXPECT_TRUE(with[f] == without[f]) << r.name << ", frame " << f;
    }
}

}  // namespace
}  // namespace qv
