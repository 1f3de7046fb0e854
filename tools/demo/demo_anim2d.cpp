/*
 * Draws small RGBA pictures pixel by pixel, fills an animation and a flat model that refer to them
 * by file name, and writes the lot to disk. A picture's name is spelled both where it is drawn and
 * where a slot is built, and the two must match for the content to find its image.
 * writeDemoAnim2dContent runs the other steps in turn and writes the pictures first, since that
 * step also makes the folders the content files go into.
 */
#include "tools/demo/demo_anim2d.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include "platform/gfx/png_file.h"
#include "tools/writers/zka_writer.h"
#include "tools/writers/zkb_writer.h"

#include "world/animation_slot.h"
#include "world/flat_model_slot.h"

namespace qv::tools {

namespace {

constexpr float kPi = 3.14159265f;

// The picture starts fully transparent and later shapes overwrite earlier ones without blending,
// so the order of the drawing calls is the stacking order.
struct Canvas {
    DemoPicture p;
    Canvas(std::string name, std::uint32_t w, std::uint32_t h) {
        p.name = std::move(name);
        p.width = w, p.height = h;
        p.rgba.assign(static_cast<std::size_t>(w) * h * 4, 0);  // transparent
    }
    void put(int x, int y, std::uint32_t rgb, std::uint8_t a = 255) {
        if (x < 0 || y < 0 || x >= static_cast<int>(p.width) || y >= static_cast<int>(p.height)) return;
        std::uint8_t* px = &p.rgba[(static_cast<std::size_t>(y) * p.width + static_cast<std::size_t>(x)) * 4];
        px[0] = static_cast<std::uint8_t>(rgb >> 16), px[1] = static_cast<std::uint8_t>(rgb >> 8);
        px[2] = static_cast<std::uint8_t>(rgb), px[3] = a;
    }
    // A rectangle with corners rounded by r.
    void box(int x0, int y0, int x1, int y1, int r, std::uint32_t rgb) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                // dx and dy say how far the pixel lies into a corner zone and are 0 along the
                // straight parts. For box(0, 0, 60, 90, 14), pixel (0, 0) gives 14 and 14, and 392
                // > 196 leaves it clear; (0, 14) gives 14 and 0 and is filled. With r = 0 the
                // corners stay square.
                const int dx = std::max({x0 + r - x, 0, x - (x1 - 1 - r)});
                const int dy = std::max({y0 + r - y, 0, y - (y1 - 1 - r)});
                if (dx * dx + dy * dy <= r * r) put(x, y, rgb);
            }
    }
    void disc(float cx, float cy, float r, std::uint32_t rgb) {
        for (int y = static_cast<int>(cy - r); y <= static_cast<int>(cy + r); ++y)
            for (int x = static_cast<int>(cx - r); x <= static_cast<int>(cx + r); ++x)
                if ((x + 0.5f - cx) * (x + 0.5f - cx) + (y + 0.5f - cy) * (y + 0.5f - cy) <= r * r) put(x, y, rgb);
    }
};

DemoPicture body() {
    Canvas c("body.png", 60, 90);
    // Light greys: the layer's keyed colour tints it.
    c.box(0, 0, 60, 90, 14, 0xB8B8B8);
    c.box(4, 4, 56, 86, 11, 0xF0F0F0);
    c.box(0, 52, 60, 60, 0, 0x505050);  // belt
    c.box(25, 52, 35, 60, 2, 0xFFFFFF);  // buckle
    for (int i = 0; i < 3; ++i) c.disc(30, 16 + i * 12, 3, 0x808080);
    return c.p;
}

// Both variants have the same size and differ only in name and eyes, so switching images at a key
// does not shift the head.
DemoPicture head(bool blink) {
    Canvas c(blink ? "head_blink.png" : "head.png", 56, 60);
    c.disc(28, 30, 27, 0xF2C9A0);
    c.box(6, 2, 50, 18, 8, 0x5A3A1E);  // hair
    if (blink) {
        c.box(14, 30, 24, 33, 1, 0x202020);
        c.box(32, 30, 42, 33, 1, 0x202020);
    } else {
        c.disc(19, 30, 5, 0xFFFFFF);
        c.disc(37, 30, 5, 0xFFFFFF);
        c.disc(20, 31, 2.5f, 0x203060);
        c.disc(38, 31, 2.5f, 0x203060);
    }
    c.box(22, 44, 34, 47, 1, 0xB04040);  // mouth
    return c.p;
}

DemoPicture arm() {
    Canvas c("arm.png", 18, 66);
    c.box(0, 0, 18, 52, 8, 0x3060C8);
    c.disc(9, 56, 9, 0xF2C9A0);  // hand
    return c.p;
}

AnimationKey key(int frame, float x, float y, float angle, int image = 0) {
    AnimationKey k;
    k.frame = frame, k.x = x, k.y = y, k.angle = angle, k.image = image;
    return k;
}

// Adds a layer with one key list, for the single motion. The reference points into a.layers and
// the next call may move the elements, so finish with one layer before adding another.
AnimationLayer& layer(AnimationSlot& a, const char* name, int parent) {
    a.layers.emplace_back();
    AnimationLayer& l = a.layers.back();
    l.defined = 1;
    l.name = name;
    l.parent = parent;
    l.keyLists.resize(1);
    return l;
}

}  // namespace

std::vector<DemoPicture> demoCharacterPictures() { return {body(), head(false), head(true), arm()}; }

void buildDemoCharacter(AnimationSlot& a, const std::string& folder) {
    a.version = 2004050;
    a.images.clear();
    // Keys choose a picture by its position in this table: 0 body, 1 head, 2 blinking head, 3 arm.
    // The body's pivot is the middle of its 60 x 90 picture, the heads' is near the chin and the
    // arm's near the shoulder, so that each part turns about its joint.
    const struct {
        const char* name;
        int px, py;
    } images[] = {{"body.png", 30, 45}, {"head.png", 28, 54}, {"head_blink.png", 28, 54}, {"arm.png", 9, 7}};
    for (const auto& i : images) {
        a.images.emplace_back();
        a.images.back().name = folder + i.name;
        a.images.back().pivotX = i.px;
        a.images.back().pivotY = i.py;
    }
    a.motionCount = 1;
    a.motions.assign(1, AnimationMotion{});
    a.motions[0].defined = 1;
    a.motions[0].name = "idle";
    a.motions[0].length = 120;
    // Layer 0 stays blank, so the layers added below are numbered from 1: left arm 1, right arm 2,
    // body 3, head 4. The parent 3 given to the arms and the head is therefore the body, which the
    // arms name before it exists.
    a.layers.assign(1, AnimationLayer{});

    // The arms come first so the body is drawn over their shoulders; the head last.
    AnimationLayer& left = layer(a, "left arm", 3);
    left.keyLists[0] = {key(0, -26, -34, 12, 3), key(60, -26, -34, -12, 3)};
    AnimationLayer& right = layer(a, "right arm", 3);
    right.keyLists[0] = {key(0, 26, -34, -130, 3), key(30, 26, -34, -160, 3), key(60, 26, -34, -130, 3),
                         key(90, 26, -34, -160, 3)};
    AnimationLayer& torso = layer(a, "body", 0);
    // A gentle bob, and a colour fade: white to warm and back.
    torso.keyLists[0] = {key(0, 0, 0, 0), key(30, 0, -4, 0), key(60, 0, 0, 0), key(90, 0, -4, 0)};
    // One row for each torso key; the loop indexes the keys directly, so that list needs at least
    // four.
    const int tints[4][3] = {{80, 120, 230}, {60, 200, 190}, {120, 220, 90}, {170, 110, 220}};
    for (int k = 0; k < 4; ++k) {
        AnimationKey& t = torso.keyLists[0][static_cast<std::size_t>(k)];
        t.red = tints[k][0], t.green = tints[k][1], t.blue = tints[k][2];
    }
    AnimationLayer& face = layer(a, "head", 3);
    // Tilting, with a blink (the image switches at the key, without interpolation).
    face.keyLists[0] = {key(0, 0, -44, -6, 1), key(50, 0, -44, 6, 1), key(54, 0, -44, 6, 2), key(60, 0, -44, 6, 1),
                        key(100, 0, -44, -2, 1)};
    a.layerCount = static_cast<std::int32_t>(a.layers.size());
}

DemoPicture demoBannerPicture() {
    Canvas c("banner.png", 128, 32);
    for (std::uint32_t y = 0; y < 32; ++y)
        for (std::uint32_t x = 0; x < 128; ++x) {
            // Diagonal bands 8 pixels wide: at (5, 6) the sum 11 falls in band 1, which is odd and
            // takes the darker red.
            const bool stripe = ((x + y) / 8) % 2 == 0;
            const std::uint32_t base = y < 4 || y >= 28 ? 0xF0D040u : (stripe ? 0xC83040u : 0xA82030u);
            c.put(static_cast<int>(x), static_cast<int>(y), base);
        }
    for (int i = 0; i < 4; ++i) c.disc(20.0f + i * 29.0f, 16, 6, 0xFFF4D0);
    return c.p;
}

void buildDemoBanner(FlatModelSlot& f, const std::string& folder) {
    constexpr int kColumns = 13;  // vertex columns, 20 units apart
    constexpr float kLeft = -120, kTop = -30, kStep = 20, kHeight = 60;
    f.positions.clear(), f.weights.clear(), f.uvs.clear(), f.faces.clear();
    // Bones: the root, then four links of 60 units from the pole on the left edge.
    f.bones.assign(5, FlatBone{});
    f.bones[0].name = "root";
    // Rest offsets are relative to the parent and add up along the chain: the joints lie at x =
    // -120, -60, 0 and 60, and the last link reaches to 120.
    for (int b = 1; b < 5; ++b) {
        FlatBone& bone = f.bones[static_cast<std::size_t>(b)];
        bone.name = "link " + std::to_string(b);
        bone.parent = b - 1;
        bone.rest = FlatBoneRest{b == 1 ? kLeft : 60.0f, 0, 0, 1, 1};
    }
    for (int col = 0; col < kColumns; ++col) {
        const float x = kLeft + col * kStep;
        // Bone of the link the column lies on, blended with the next one towards its end.
        const float along = (x - kLeft) / 60.0f;
        const int link = std::min(3, static_cast<int>(along));
        const float t = along - link;
        for (int row = 0; row < 2; ++row) {
            f.positions.push_back(Vec2{x, kTop + row * kHeight});
            f.uvs.push_back(Vec2{static_cast<float>(col) / (kColumns - 1), static_cast<float>(row)});
            FlatVertexWeight w;
            w.primaryBone = static_cast<std::uint16_t>(link + 1);
            w.secondaryBone = static_cast<std::uint16_t>(std::min(4, link + 2));
            // Past the middle of a link the weight begins to pass to the next bone. Column 5 is at
            // x = -20: along 1.67, link 1, t 0.67, so bone 2 gets 0.83 and bone 3 is its partner.
            // The last column has along = 4, is clamped to link 3 and names bone 4 twice.
            w.primaryWeight = t < 0.5f ? 1.0f : 1.0f - (t - 0.5f);
            f.weights.push_back(w);
        }
    }
    for (int col = 0; col + 1 < kColumns; ++col) {
        FlatFace face;
        face.visible = 1;
        face.cornerCount = 4;
        // Vertices were pushed two to a column, top row first, so the face of column 0 has the
        // corners 0, 2, 3, 1.
        const auto at = [](int c, int r) { return static_cast<std::uint16_t>(c * 2 + r); };
        // Clockwise on a screen whose y points down.
        const std::uint16_t corners[4] = {at(col, 0), at(col + 1, 0), at(col + 1, 1), at(col, 1)};
        for (int k = 0; k < 4; ++k) face.corners[static_cast<std::size_t>(k)] = FlatCorner{corners[k], 0, corners[k]};
        face.group = 0;
        f.faces.push_back(face);
    }
    f.skinnedPositions = f.positions;
    f.colours = {Vec4{255, 255, 255, 255}};
    f.textures.assign(1, FlatTexture{});
    f.textures[0].inUse = 1;
    f.textures[0].fileName = folder + "banner.png";
    f.groups.assign(1, FlatGroup{});
    f.groups[0].name = "cloth";
    f.groups[0].textureIndex = 0;
    for (float& c : f.groups[0].colour) c = 255;
    f.groups[0].displayMode = 4;
    f.motionCount = 1;
    f.boneKeyCapacity = 1;
    f.motions.assign(1, FlatMotion{});
    f.motions[0].defined = 1;
    f.motions[0].name = "wave";
    f.motions[0].length = 120;
    // Each link swings a little later than the one before: a wave running along the cloth.
    for (int b = 1; b < 5; ++b) {
        auto& keys = f.bones[static_cast<std::size_t>(b)].keyLists;
        keys.assign(1, {});
        for (int k = 0; k < 8; ++k) {
            // Eight keys 15 frames apart cover one full turn in 120 frames, so frame 120 would
            // repeat frame 0 and the wave closes. Each link lags the one before by 0.9 radians,
            // about 17 frames. Link 2 at k = 2: phase 1.571 - 1.8 = -0.229, angle 14 * -0.227 =
            // -3.2.
            const float phase = 2 * kPi * (k / 8.0f) - b * 0.9f;
            const float amplitude = b == 1 ? 6.0f : 14.0f;
            keys[0].push_back(FlatBoneKey{k * 15, 0, 0, amplitude * std::sin(phase), 1, 1});
        }
    }
}

Result writeDemoAnim2dContent(const std::string& dataDir, const std::string& startDir) {
    namespace fs = std::filesystem;
    auto unwritten = [](FailureKind kind, const fs::path& path) {
        return Result::failure(kind, "cannot write " + path.string());
    };
    std::vector<DemoPicture> pictures = demoCharacterPictures();
    pictures.push_back(demoBannerPicture());
    auto character = std::make_unique<AnimationSlot>();
    // The prefix is the folder as the content spells it, with a backslash; on disk the same folder
    // is reached through fs::path, so both spellings must change together.
    buildDemoCharacter(*character, "Demo\\");
    auto banner = std::make_unique<FlatModelSlot>();
    buildDemoBanner(*banner, "Demo\\");
    // The start folder gets its own copy of the pictures, because Start.ZKA holds the same
    // prefixed names.
    std::vector<fs::path> folders = {fs::path(dataDir)};
    if (!startDir.empty()) folders.push_back(fs::path(startDir));
    for (const fs::path& folder : folders) {
        // The error code is not looked at: if the folder is missing, the first picture fails to
        // write and its path is reported.
        std::error_code ec;
        fs::create_directories(folder / "Demo", ec);
        for (const DemoPicture& p : pictures) {
            const fs::path path = folder / "Demo" / p.name;
            if (Result written = gfx::writePng(path.string(), p.width, p.height, p.rgba); !written)
                return unwritten(written.kind, path);
        }
    }
    const struct {
        fs::path path;
        bool animation;
    } files[] = {{fs::path(dataDir) / "Demo" / "character.zka", true}, {fs::path(dataDir) / "Demo" / "banner.zkb", false}};
    for (const auto& file : files) {
        // The writers' result is only tested for success, so the failure kind is fixed below.
        // Files written before a failure stay on disk.
        const bool ok = file.animation ? writeZkaFile(*character, 2004050, file.path.string())
                                       : writeZkbFile(*banner, 2004020, file.path.string());
        if (!ok) return unwritten(FailureKind::Unreadable, file.path);
    }
    if (!startDir.empty() && !writeZkaFile(*character, 2004050, (fs::path(startDir) / "Start.ZKA").string()))
        return unwritten(FailureKind::Unreadable, fs::path(startDir) / "Start.ZKA");
    return Result::success();
}

}  // namespace qv::tools
