// The movie's pictures and subtitles as the frame draws them: on the recording device call by call, and
// headless as pixels.
#include <gtest/gtest.h>

#include <cstring>

#include "movie/movie_player.h"
#include "platform/gfx/png_file.h"
#include "render/render_frame.h"
#include "render/vertex_formats.h"
#include "tests/render/fake_font.h"
#include "tests/render/headless_render.h"
#include "tests/render/render_fixture.h"
#include "tests/support/temp_folder.h"
#include "tools/writers/image_writers.h"
#include "tools/commands/render_session.h"
#include "tools/writers/zkv_writer.h"
#include "world/file_ops.h"

namespace qv {
namespace {

std::vector<OverlayVertex> verticesOf(const gfx::CallRecord& r) {
    std::vector<OverlayVertex> v(r.data.size() / sizeof(OverlayVertex));
    std::memcpy(v.data(), r.data.data(), v.size() * sizeof(OverlayVertex));
    return v;
}

MovieKey pictureKey(int frame, float x, float y, float alpha) {
    MovieKey k = tools::neutralMovieKey(frame);
    k.position[0] = x, k.position[1] = y;
    k.colour[3] = alpha;
    return k;
}

ZkvItemRecord record(std::int32_t kind, std::vector<MovieKey> keys, std::string file = {}) {
    ZkvItemRecord r;
    r.kind = kind;
    r.keys = std::move(keys);
    r.fileName = file;
    return r;
}

// A 40 x 20 picture of one colour (B, G, R, A).
std::string flatPicture(std::uint8_t b, std::uint8_t g, std::uint8_t r) {
    std::vector<std::uint8_t> texels;
    for (int i = 0; i < 40 * 20; ++i) texels.insert(texels.end(), {b, g, r, 255});
    return tools::writeZki(40, 20, texels);
}

// A movie of a picture fading in from frame 0 to 60 while it moves right, hidden from frame 100, and
// a subtitle track that shows subtitle 1 from frame 10.
ZkvFile pictureMovie() {
    ZkvFile f;
    f.version = kZkv2006060;
    f.frameCount = 200;
    MovieKey hidden = pictureKey(100, 400, 100, 255);
    hidden.visible = 0;
    f.items.push_back(record(MovieCamera, {tools::neutralMovieKey(0)}));
    f.items.push_back(record(MoviePicture, {pictureKey(0, 100, 100, 0), pictureKey(60, 400, 100, 255), hidden},
                             "pic.zki"));
    MovieKey none = tools::neutralMovieKey(0), first = tools::neutralMovieKey(10);
    first.value = 1;
    f.items.push_back(record(MovieSubtitle, {none, first}));
    f.subtitleCount = 2;
    f.subtitles = {ZkvText("0123456789")};
    return f;
}

struct MovieItemsTest : testing::RenderFixture {
    FakeFont font;
    test::WorkingFolderGuard guard;
    std::filesystem::path folder;
    MovieItemsTest() {
        Platform p = engine->platform();
        p.font = &font;
        build(p);
        folder = test::makeTempFolder("movie-items");
        changeFolder(folder.string());
        test::writeFile(folder / "pic.zki", flatPicture(0, 0, 255));
        test::writeFile(folder / "m.zkv", tools::writeZkv(pictureMovie()));
        loadMovie(*engine, "m.zkv");
        st().renderFade = 1;
    }
    void frameAt(int frame) {
        while (st().movie.currentFrame < frame) advanceMovie(*engine);
        device.clearCalls();
        renderFrame(*engine);
    }
    // The quads drawn with the picture's texture bound.
    std::vector<std::vector<OverlayVertex>> pictureQuads() {
        std::vector<std::vector<OverlayVertex>> quads;
        gfx::Texture* bound = nullptr;
        gfx::Texture* picture = st().textureCache.entries[st().pictureSlots[1].cacheIndex].texture;
        for (const gfx::CallRecord& c : device.calls()) {
            if (c.name == "SetTexture" && c.u(0) == 0) bound = static_cast<gfx::Texture*>(const_cast<void*>(c.object));
            if (c.name == "DrawPrimitiveUP" && bound == picture && picture) quads.push_back(verticesOf(c));
        }
        return quads;
    }
};

TEST_F(MovieItemsTest, APictureIsDrawnFromItsInterpolatedKey) {
    ASSERT_TRUE(st().pictureSlots[1].loaded);
    frameAt(30);
    auto quads = pictureQuads();
    ASSERT_EQ(quads.size(), 1u);
    const auto& v = quads[0];
    // Half-way between x 100 and 400 on the Catmull-Rom curve, 40 x 20 around it.
    const MovieItem& item = *st().movieItems[1];
    const int x = static_cast<int>(item.current.position[0]);
    EXPECT_GT(x, 100);
    EXPECT_LT(x, 400);
    EXPECT_EQ(v[0].x, static_cast<float>(static_cast<int>(item.current.position[0] - 20)));
    EXPECT_EQ(v[0].y, 90.0f);
    EXPECT_EQ(v[2].y, 110.0f);
    EXPECT_EQ(v[0].u, 0.01f);
    const std::uint32_t alpha = v[0].diffuse >> 24;
    EXPECT_EQ(alpha, static_cast<std::uint32_t>(static_cast<int>(item.current.colour[3])));
    EXPECT_GT(alpha, 0u);
    EXPECT_LT(alpha, 255u);
    // Fully there at frame 60, gone while its key is invisible.
    frameAt(60);
    ASSERT_EQ(pictureQuads().size(), 1u);
    EXPECT_EQ(pictureQuads()[0][0].diffuse >> 24, 255u);
    frameAt(100);
    EXPECT_TRUE(pictureQuads().empty());
}

TEST_F(MovieItemsTest, PicturesOnlyWhileTheMoviePlays) {
    frameAt(30);
    ASSERT_EQ(pictureQuads().size(), 1u);
    st().movieState = MovieEnded;
    device.clearCalls();
    renderFrame(*engine);
    EXPECT_TRUE(pictureQuads().empty());
}

TEST_F(MovieItemsTest, TheSubtitleIsCentredOnLine430AtScale2) {
    frameAt(5);  // subtitle 0 is empty: nothing but the font at scale 2
    EXPECT_EQ(font.heights.back(), 32);
    frameAt(12);
    // Ten single-byte characters start at design x = (40 - 10) * 8 = 240.
    const gfx::CallRecord* last = device.last("DrawPrimitiveUP");
    std::vector<OverlayVertex> text;
    for (const gfx::CallRecord* c : device.named("DrawPrimitiveUP"))
        if (verticesOf(*c).size() == 60) text = verticesOf(*c);  // ten glyph quads of six corners
    ASSERT_EQ(text.size(), 60u) << (last ? last->data.size() : 0);
    EXPECT_EQ(text[0].x, 239.5f);
    EXPECT_EQ(text[0].diffuse, 0xFFFFFFFFu);
    EXPECT_EQ(text[6].x - text[0].x, 16.0f);
    // The font's ascent is the cell height: the glyph's top is on line 430.
    EXPECT_EQ(text[0].y, 429.5f);
}

TEST(MovieItemsHeadless, APictureAndASubtitleOnScreen) {
    test::WorkingFolderGuard guard;
    const std::filesystem::path data = test::makeTempFolder("movie-items-headless");
    test::writeFile(data / "pic.zki", flatPicture(0, 0, 255));
    ZkvFile f = pictureMovie();
    f.subtitles = {ZkvText("MOVIE")};
    test::writeFile(data / "Movie.ZKV", tools::writeZkv(f));
    test::HeadlessRender render;
    tools::RenderSession& session = render.session;
    const Result opened = render.open(data.string());
    ASSERT_TRUE(opened) << "no headless OpenGL: " << opened.message;
    for (int i = 0; i < 70; ++i) ASSERT_TRUE(session.nextFrame());
    std::uint32_t w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    ASSERT_TRUE(session.readFrame(w, h, rgba));
    ASSERT_EQ(w, 640u);
    auto pixel = [&](int x, int y) { return &rgba[(static_cast<std::size_t>(y) * w + x) * 4]; };
    // The picture is red, opaque, 40 x 20 around (421, 100): past the key at x 400 the curve still
    // swings on from the key at x 100 before it.
    const std::uint8_t* centre = pixel(421, 100);
    EXPECT_GT(centre[0], 240);
    EXPECT_LT(centre[1], 20);
    const std::uint8_t* outside = pixel(421, 130);
    EXPECT_LT(outside[0], 200);
    // Some white text on the subtitle line, none above it.
    int white = 0, whiteAbove = 0;
    for (int y = 430; y < 462; ++y)
        for (int x = 240; x < 400; ++x) white += pixel(x, y)[0] > 240 && pixel(x, y)[1] > 240 && pixel(x, y)[2] > 240;
    for (int y = 380; y < 425; ++y)
        for (int x = 240; x < 400; ++x) whiteAbove += pixel(x, y)[0] > 240 && pixel(x, y)[1] > 240;
    EXPECT_GT(white, 40);
    EXPECT_EQ(whiteAbove, 0);
}

}  // namespace
}  // namespace qv
