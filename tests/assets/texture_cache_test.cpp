/*
 * Exercises the ways an image becomes a texture: through the shared cache, into a model's texture
 * table, as the toon image, or directly with loadImage. Most pictures come from coordinateZki,
 * which writes each pixel's own position into its colour, so texelAt can tell which source pixel a
 * texel was sampled from. The recording device shows which textures were created or bound. Cache
 * entries are handed out in order and a failed load uses one up, so the expected indices depend on
 * the order of the loads within a test.
 */
#include <gtest/gtest.h>

#include "assets/image_loader.h"
#include "assets/slot_operations.h"
#include "assets/texture_cache.h"
#include "platform/gfx/png_file.h"
#include "base/gfx/resources.h"
#include "tests/assets/assets_fixture.h"
#include "tools/writers/image_writers.h"
#include "world/model_slot.h"

namespace qv {
namespace {

// A zki whose pixel (column, row) holds B = column low byte, G = column high byte, R = row, A = 0x7F.
std::string coordinateZki(int width, int height) {
    // The cast comes first so that the product is computed in size_t rather than int.
    std::vector<std::uint8_t> px(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * width + x) * 4];
            // Column 300 is 0x12C, stored as B 0x2C and G 0x01. The row has a single byte, so
            // pictures must be at most 256 high for rows to stay distinct.
            p[0] = static_cast<std::uint8_t>(x & 0xFF);
            p[1] = static_cast<std::uint8_t>(x >> 8);
            p[2] = static_cast<std::uint8_t>(y);
            // A value that is neither 0 nor 255 shows when a loader replaces alpha instead of
            // copying it; texelAt checks for it.
            p[3] = 0x7F;
        }
    return tools::writeZki(width, height, px);
}

// A position in the source picture, decoded from a colour, not a position in the texture.
struct Texel {
    int column, row;
};
Texel texelAt(gfx::Texture* texture, int x, int y) {
    gfx::LockedRect rect;
    EXPECT_TRUE(texture->LockRect(0, rect));
    const auto* p = static_cast<const std::uint8_t*>(rect.bits) + y * rect.pitch + x * 4;
    // The shift binds tighter than the or, so 0x2C and 0x01 give back 300. This works only for
    // textures made from coordinateZki.
    Texel t{p[0] | p[1] << 8, p[2]};
    EXPECT_EQ(p[3], 0x7F);
    texture->UnlockRect(0);
    return t;
}

TEST(PowerOfTwoTextureSize, RaisesUpTo512AndKeepsLarger) {
    // Both sides of the limit are covered: 257 rises to 512, while 513 stays as it is instead of
    // going to 1024.
    const std::pair<int, unsigned> cases[] = {{1, 1},     {2, 2},     {3, 4},     {5, 8},     {200, 256},
                                              {257, 512}, {300, 512}, {512, 512}, {513, 513}, {1000, 1000}};
    for (auto [in, out] : cases) EXPECT_EQ(powerOfTwoTextureSize(in), out) << in;
}

TEST(TextureCache, EveryLoadTakesANewEntryUntilTheCacheIsFull) {
    test::AssetsFixture f("cache-full");
    f.write("dot.zki", coordinateZki(1, 1));
    TextureHandle first, second;
    // The return value is the index of the entry taken.
    EXPECT_EQ(loadIntoCache(f.engine, first, "dot.zki"), 0);
    EXPECT_EQ(loadIntoCache(f.engine, second, "dot.zki"), 1);  // the same file again: no lookup by name
    EXPECT_EQ(first.loaded, 1);
    EXPECT_EQ(second.cacheIndex, 1);

    // A failed load takes its entry too, with the 32 x 32 size.
    TextureHandle missing;
    EXPECT_EQ(loadIntoCache(f.engine, missing, "missing.png"), -1);
    EXPECT_EQ(missing.cacheIndex, -1);
    EXPECT_EQ(missing.loaded, 0);
    // The two good loads took entries 0 and 1, so the failed one is found in entry 2 although its
    // handle says -1.
    const TextureCacheEntry& taken = f.engine.state().textureCache.entries[2];
    EXPECT_EQ(taken.inUse, 1);
    EXPECT_EQ(taken.fileName, "missing.png");
    EXPECT_EQ(taken.width, 32.0f);
    EXPECT_EQ(taken.texture, nullptr);

    // Odd rounds load and even rounds fail. A good load in round i must return i, which holds only
    // if each failure before it used up an entry as well.
    for (int i = 3; i < kTextureCacheSize; ++i) {
        TextureHandle h;
        ASSERT_EQ(loadIntoCache(f.engine, h, i % 2 ? "dot.zki" : "missing.bmp"), i % 2 ? i : -1);
    }
    TextureHandle late;
    // A starting value other than -1 tells a handle that was left alone from one that was reset.
    late.cacheIndex = 7;
    EXPECT_EQ(loadIntoCache(f.engine, late, "dot.zki"), -1);  // the 1025th load
    EXPECT_EQ(late.cacheIndex, 7);                            // untouched
    EXPECT_EQ(late.loaded, 0);
}

TEST(TextureCache, SizesAndBindingOfEntries) {
    test::AssetsFixture f("cache-bind");
    f.write("dot.zki", coordinateZki(2, 3));
    TextureHandle good, bad;
    ASSERT_EQ(loadIntoCache(f.engine, good, "dot.zki"), 0);
    ASSERT_EQ(loadIntoCache(f.engine, bad, "none.zki"), -1);
    // Starting from 1 proves that the zeros are written by the call.
    float w = 1, h = 1;
    cacheImageSize(f.engine, bad, w, h);  // not loaded: (0, 0), though its entry says 32 x 32
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    cacheImageSize(f.engine, good, w, h);
    EXPECT_EQ(h, 3);
    bindCacheTexture(f.engine, 0);
    EXPECT_EQ(f.device.last("SetTexture")->object, f.engine.state().textureCache.entries[0].texture);
    // Index -1 is no entry, 1 is the entry of the failed load and has no texture, and 5000 is past
    // the table. Each must bind null, or later drawing would go on using the texture bound before.
    for (int none : {-1, 1, 5000}) {
        bindCacheTexture(f.engine, none);
        EXPECT_EQ(f.device.last("SetTexture")->object, nullptr) << none;
        EXPECT_EQ(f.device.last("SetTexture")->u(0), 0u);
    }
}

TEST(TextureCache, WithoutADeviceNothingIsTaken) {
    test::AssetsFixture f("cache-nodevice", false);
    f.write("dot.zki", coordinateZki(1, 1));
    TextureHandle h;
    // Unlike a missing file, a missing device must not use up an entry.
    EXPECT_EQ(loadIntoCache(f.engine, h, "dot.zki"), -1);
    EXPECT_EQ(f.engine.state().textureCache.entries[0].inUse, 0);
}

TEST(TextureCache, ZkiIsSampledNearestToItsPowerOfTwoTexture) {
    test::AssetsFixture f("cache-zki");
    f.write("Pic.ZKI", coordinateZki(300, 200));  // the extension in any case
    TextureHandle h;
    ASSERT_EQ(loadIntoCache(f.engine, h, "Pic.ZKI"), 0);
    float w, hgt;
    cacheImageSize(f.engine, h, w, hgt);
    // The size reported is that of the file, not the 512 x 256 of the texture.
    EXPECT_EQ(w, 300.0f);
    EXPECT_EQ(hgt, 200.0f);
    const gfx::CallRecord* create = f.device.last("CreateTexture");
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create->u(0), 512u);
    EXPECT_EQ(create->u(1), 256u);
    EXPECT_EQ(create->u(2), 1u);  // one level

    gfx::Texture* texture = f.engine.state().textureCache.entries[0].texture;
    // texel x takes column floor(x * 300 / 512), texel y row floor(y * 200 / 256)
    const struct {
        int x, y, column, row;
    } cases[] = {{0, 0, 0, 0}, {1, 1, 0, 0}, {2, 2, 1, 1}, {256, 128, 150, 100}, {511, 255, 299, 199}, {341, 77, 199, 60}};
    // At (341, 77) the products are 102300 / 512 = 199.8 and 15400 / 256 = 60.2, giving column 199
    // and row 60; rounding to nearest would give column 200. The last texel gives 299 and 199,
    // still inside the picture.
    for (const auto& c : cases) {
        const Texel t = texelAt(texture, c.x, c.y);
        EXPECT_EQ(t.column, c.column) << c.x << "," << c.y;
        EXPECT_EQ(t.row, c.row) << c.x << "," << c.y;
    }
}

TEST(TextureCache, WideZkiKeepsItsOwnWidth) {
    test::AssetsFixture f("cache-wide");
    f.write("wide.zki", coordinateZki(1000, 3));
    TextureHandle h;
    ASSERT_EQ(loadIntoCache(f.engine, h, "wide.zki"), 0);
    const gfx::CallRecord* create = f.device.last("CreateTexture");
    EXPECT_EQ(create->u(0), 1000u);
    EXPECT_EQ(create->u(1), 4u);
    // The width is above 512 and stays, while the height goes from 3 to 4. Texel row 3 therefore
    // reads source row floor(3 * 3 / 4) = 2.
    EXPECT_EQ(texelAt(f.engine.state().textureCache.entries[0].texture, 999, 3).row, 2);
}

TEST(TextureCache, BrokenZkiFilesCreateNothing) {
    test::AssetsFixture f("cache-badzki");
    // One byte short of its pixels, so the header is good but the data does not fill it.
    std::string cut = coordinateZki(4, 4);
    cut.resize(cut.size() - 1);
    const std::string cases[] = {"", std::string(15, '\0'), tools::writeZki(0, 4, {}), tools::writeZki(-3, 2, {}), cut,
                                 tools::writeZki(0x7FFFFFFF, 0x7FFFFFFF, {})};
    // The last case has sides of 2^31 - 1 and no pixels. In 32-bit arithmetic its byte count wraps
    // to 4, so the size has to be checked without overflow.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        f.write("bad.zki", cases[i]);
        TextureHandle h;
        EXPECT_EQ(loadIntoCache(f.engine, h, "bad.zki"), -1) << i;
    }
    // Counted after all cases, so a texture that was created and then dropped would show too.
    EXPECT_EQ(f.device.count("CreateTexture"), 0u);
}

TEST(ModelTexture, StoresTheSizeAndIgnoresIndicesPastTheTable) {
    test::AssetsFixture f("model-texture");
    f.write("skin.zki", coordinateZki(5, 3));
    // The slot must be set up first, because the next two lines dereference its model and runtime.
    // The size is kept in the model and the texture pointer in the runtime.
    ASSERT_NE(Model3_Init(f.engine, 2), nullptr);
    ModelSlot& m = *f.engine.state().modelSlots[2];
    ModelRuntime& rt = *f.engine.state().modelRuntimes[2];

    loadModelTexture(f.engine, 2, 4, "skin.zki");
    ASSERT_NE(rt.textures[4], nullptr);
    // The size of the file again: by the power-of-two rule the texture itself would be 8 x 4.
    EXPECT_EQ(m.textures[4].width, 5);
    EXPECT_EQ(m.textures[4].height, 3);

    // Loading again into the same index replaces the texture; a missing file leaves none and 0 x 0.
    loadModelTexture(f.engine, 2, 4, "gone.zki");
    EXPECT_EQ(rt.textures[4], nullptr);
    EXPECT_EQ(m.textures[4].width, 0);

    // skin.zki is known to load, so an unchanged count shows that the index stopped these two
    // calls.
    const std::size_t before = f.device.count("CreateTexture");
    loadModelTexture(f.engine, 2, 128, "skin.zki");
    loadModelTexture(f.engine, 2, -1, "skin.zki");
    EXPECT_EQ(f.device.count("CreateTexture"), before);
}

// A 3 x 5 PNG whose pixel (0, 0) is opaque black and the rest opaque grey.
void writeGreyPng(const std::filesystem::path& path) {
    std::vector<std::uint8_t> rgba(3 * 5 * 4, 128);
    // Alpha is every fourth byte, starting at 3.
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    rgba[0] = rgba[1] = rgba[2] = 0;
    // The tests pass paths inside subfolders that may not exist yet.
    std::filesystem::create_directories(path.parent_path());
    // ASSERT returns only from this helper; the calling test goes on after a failure.
    ASSERT_TRUE(gfx::writePng(path.string(), 3, 5, rgba));
}

TEST(GenericImages, OtherTypesGoThroughTheDeviceLayerWithTheirOwnSize) {
    test::AssetsFixture f("generic-image");
    writeGreyPng(f.folder / "Pics" / "grey.png");
    TextureHandle h;
    // The file is Pics/grey.png, so the lookup has to accept a backslash and ignore case.
    ASSERT_EQ(loadIntoCache(f.engine, h, "pics\\GREY.PNG"), 0);
    float w, hgt;
    cacheImageSize(f.engine, h, w, hgt);
    EXPECT_EQ(w, 3.0f);  // the file's own size, not the texture's
    EXPECT_EQ(hgt, 5.0f);
    gfx::Texture* t = f.engine.state().textureCache.entries[0].texture;
    gfx::SurfaceDesc desc;
    ASSERT_TRUE(t->GetLevelDesc(0, desc));
    // 3 rises to 4 and 5 to 8.
    EXPECT_EQ(desc.width, 4u);
    EXPECT_EQ(desc.height, 8u);
    EXPECT_GT(t->GetLevelCount(), 1u);  // a full mip chain
    gfx::LockedRect rect;
    ASSERT_TRUE(t->LockRect(0, rect));
    // The first row needs no pitch. Offset 3 is alpha and offset 2 red.
    const auto* texel = static_cast<const std::uint8_t*>(rect.bits);
    EXPECT_EQ(texel[3], 0);        // opaque black keyed to transparent
    EXPECT_EQ(texel[3 * 4 + 3], 255);  // texel 3 samples column 2: grey stays
    EXPECT_EQ(texel[3 * 4 + 2], 128);
    t->UnlockRect(0);
}

// A program without the library codecs still reads the engine's own images; a PNG is refused, saying
// which codec it lacks.
TEST(GenericImages, WithoutCodecsOnlyTheEnginesOwnReadersLoad) {
    test::AssetsFixture f("no-codecs");
    // Cleared after the fixture has set up its engine, so this must take effect on a running
    // engine.
    f.engine.platform().imageCodecs = nullptr;
    writeGreyPng(f.folder / "grey.png");
    f.write("coords.zki", coordinateZki(3, 2));
    gfx::Texture* texture = nullptr;
    float size[2];
    const Result png = loadImage(f.engine, texture, "grey.png", size);
    EXPECT_FALSE(png);
    EXPECT_EQ(png.kind, FailureKind::Unsupported);
    EXPECT_NE(png.message.find("PNG pictures need the PNG codec"), std::string::npos) << png.message;
    // A refusal leaves the pointer null, which allows it to be passed to the next load.
    EXPECT_EQ(texture, nullptr);
    ASSERT_TRUE(loadImage(f.engine, texture, "coords.zki", size));
    EXPECT_EQ(size[0], 3.0f);
    ASSERT_NE(texture, nullptr);
    texture->Release();
}

TEST(ToonImage, LoadsFromTheSystemFolderOrFallsBackTo32) {
    test::AssetsFixture f("toon");
    // No toon file exists yet, so the call reports failure but still leaves a usable size.
    EXPECT_FALSE(loadToonImage(f.engine));
    EXPECT_EQ(f.engine.state().toon.available, 0);
    EXPECT_EQ(f.engine.state().toon.size[0], 32.0f);
    EXPECT_EQ(f.engine.state().toon.size[1], 32.0f);
    // The decoder goes by the bytes, so a PNG under the JPEG's name serves.
    writeGreyPng(f.folder / "System" / "Toon.JPG");
    // The earlier failure is not remembered: a second call looks for the file again, and the size
    // changes from 32 to that of the 3 x 5 picture.
    EXPECT_TRUE(loadToonImage(f.engine));
    EXPECT_EQ(f.engine.state().toon.available, 1);
    EXPECT_EQ(f.engine.state().toon.size[1], 5.0f);
}

}  // namespace
}  // namespace qv
