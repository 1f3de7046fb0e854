#include "tools/demo/demo_movie.h"

#include <cmath>
#include <cstring>

#include "base/text/sjis.h"
#include "world/draw_modes.h"
#include "tools/writers/zkv_writer.h"

namespace qv::tools {

namespace {

constexpr float kPi = 3.14159265f;

MovieKey at(int frame) { return neutralMovieKey(frame); }

// A camera key: the eye's z is stored doubled (the player halves it).
MovieKey camera(int frame, float x, float y, float z, float tx, float ty, float tz) {
    MovieKey k = at(frame);
    k.position[0] = x, k.position[1] = y, k.position[2] = z * 2.0f;
    k.target[0] = tx, k.target[1] = ty, k.target[2] = tz;
    return k;
}

// A figure key: motion, place on the floor and heading (degrees about the vertical).
MovieKey figure(int frame, int motion, float x, float z, float heading) {
    MovieKey k = at(frame);
    k.value = motion;
    k.position[0] = x, k.position[2] = z;
    k.quaternion[0] = 0, k.quaternion[1] = std::sin(heading * kPi / 360.0f), k.quaternion[2] = 0;
    k.quaternion[3] = std::cos(heading * kPi / 360.0f);
    return k;
}

MovieKey picture(int frame, float x, float y, float alpha) {
    MovieKey k = at(frame);
    k.position[0] = x, k.position[1] = y;
    k.colour[3] = alpha;
    return k;
}

// A 2D piece's key: its place on the 640 x 480 screen (a ZKA's origin, a ZKB's display offset).
MovieKey placed(int frame, float x, float y) {
    MovieKey k = at(frame);
    k.position[0] = x, k.position[1] = y;
    return k;
}

MovieKey valued(int frame, int value) {
    MovieKey k = at(frame);
    k.value = value;
    return k;
}

ZkvItemRecord item(const char* utf8Name, std::int32_t kind, std::vector<MovieKey> keys, const char* file = "") {
    ZkvItemRecord r;
    r.name = utf8ToSjis(utf8Name);
    r.trailerName = r.name;
    r.kind = kind;
    r.keys = std::move(keys);
    r.fileName = file;
    return r;
}

// The 2D character (its origin the middle of its body) and the waving banner (240 x 60 around its origin).
ZkvItemRecord characterItem(std::vector<MovieKey> keys) {
    return item("キャラクター", MovieAnimation, std::move(keys), "Demo\\character.zka");
}

ZkvItemRecord bannerItem(std::vector<MovieKey> keys) {
    return item("旗", MovieFlatModel, std::move(keys), "Demo\\banner.zkb");
}

// Item 0 of both movies, so object 0: the stage the effect path's light looks at.
ZkvItemRecord stageItem() {
    ZkvItemRecord r = item("舞台", MovieModel, {at(0)}, "Demo\\stage.zkp");
    r.style = r.trailerStyle = 0;
    return r;
}

ZkvItemRecord figureItem(std::vector<MovieKey> keys, const char* file = "Demo\\figure.zkp", std::int32_t style = 0) {
    ZkvItemRecord r = item("フィギュア", MovieModel, std::move(keys), file);
    r.style = r.trailerStyle = style;
    return r;
}

// A model item of the shadow scene with its draw style (the shadow it is drawn with).
ZkvItemRecord shapeItem(const char* utf8Name, const char* file, std::int32_t style, std::vector<MovieKey> keys) {
    ZkvItemRecord r = item(utf8Name, MovieModel, std::move(keys), file);
    r.style = r.trailerStyle = style;
    return r;
}

// A shape's key: its place, height above the floor, turn about the vertical and a tilt about x, and scale.
MovieKey shape(int frame, float x, float y, float z, float heading, float tilt, float scale) {
    MovieKey k = figure(frame, 0, x, z, heading);
    k.position[1] = y;
    const float h = heading * kPi / 360.0f, t = tilt * kPi / 360.0f;
    // The turn about y and the tilt about x in one quaternion (the Hamilton product qy qx).
    const float qy[4] = {0, std::sin(h), 0, std::cos(h)}, qx[4] = {std::sin(t), 0, 0, std::cos(t)};
    k.quaternion[0] = qy[3] * qx[0] + qy[0] * qx[3] + qy[1] * qx[2] - qy[2] * qx[1];
    k.quaternion[1] = qy[3] * qx[1] - qy[0] * qx[2] + qy[1] * qx[3] + qy[2] * qx[0];
    k.quaternion[2] = qy[3] * qx[2] + qy[0] * qx[1] - qy[1] * qx[0] + qy[2] * qx[3];
    k.quaternion[3] = qy[3] * qx[3] - qy[0] * qx[0] - qy[1] * qx[1] - qy[2] * qx[2];
    k.scale[0] = k.scale[1] = k.scale[2] = scale;
    return k;
}

// A still model of the scene: the raised ground (drawn from its displaced copy) and the curved ball.
ZkvItemRecord modelItem(const char* utf8Name, const char* file, std::vector<MovieKey> keys) {
    ZkvItemRecord r = item(utf8Name, MovieModel, std::move(keys), file);
    r.style = r.trailerStyle = 0;
    return r;
}

MovieKey standing(int frame, float x, float y, float z) {
    MovieKey k = at(frame);
    k.position[0] = x, k.position[1] = y, k.position[2] = z;
    return k;
}

// 5 x 7 capitals for the title.
const char* glyphRows(char c) {
    switch (c) {
        case 'Q': return "01110100011000110001101011001001101";
        case 'U': return "10001100011000110001100011000101110";
        case 'O': return "01110100011000110001100011000101110";
        case 'R': return "11110100011000111110101001001010001";
        case 'V': return "10001100011000110001100010101000100";
        case 'A': return "01110100011000111111100011000110001";
        case 'N': return "10001110011010110011100011000110001";
        case 'E': return "11111100001000011110100001000011111";
        default: return nullptr;
    }
}

void put(std::vector<std::uint8_t>& bgra, int width, int x, int y, const std::uint8_t (&c)[4]) {
    std::memcpy(&bgra[(static_cast<std::size_t>(y) * width + x) * 4], c, 4);
}

std::string le32(std::uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
std::string le16(std::uint32_t v) { return std::string{char(v), char(v >> 8)}; }
std::string be32(std::uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

}  // namespace

ZkvFile openingMovie() {
    ZkvFile f;
    f.version = kZkv2006060;
    f.frameCount = 480;
    f.items.push_back(stageItem());
    f.items.push_back(item("カメラ", MovieCamera,
                           {camera(0, 0, 9, -40, 0, 1.5f, 0), camera(120, -5, 4, -14, 0, 1.9f, 0),
                            camera(300, 5, 3.5f, -12, 1, 1.9f, 0), camera(480, 2, 3, -11, 2, 1.9f, 0)}));
    // Waves facing the camera, turns to the right and walks there, stops and looks back.
    f.items.push_back(figureItem({figure(0, 0, 0, 0, 0), figure(170, 0, 0, 0, 0), figure(190, 1, 0, 0, -90),
                                  figure(330, 1, 3.0f, 0, -90), figure(420, 1, 4.2f, 0, -90), figure(440, 0, 4.4f, 0, -20)}));
    f.items.push_back(item("タイトル", MoviePicture, {picture(0, 320, 70, 0), picture(100, 320, 70, 255)},
                           "Demo\\title.zki"));
    f.items.push_back(item("字幕", MovieSubtitle, {valued(0, 0), valued(40, 1), valued(200, 2), valued(340, 3), valued(470, 0)}));
    f.items.push_back(item("効果音", MovieSound, {valued(0, 0), valued(180, 1)}));
    // Items 6 and 7: the character walks in from the left and stays; the banner hangs at the top left.
    f.items.push_back(characterItem({placed(0, -60, 330), placed(150, 100, 330), placed(160, 100, 330), placed(480, 100, 330)}));
    f.items.push_back(bannerItem({placed(0, 130, 150)}));
    f.items.push_back(item("背景色", MovieColour, {at(0)}));
    f.musicFlag = 1;
    f.musicName = utf8ToSjis("テーマ");
    f.musicFile = "Demo\\theme.mid";
    f.soundCount = 2;
    f.sounds = {{utf8ToSjis("チャイム"), "Demo\\chime.wav"}};
    f.subtitleCount = 4;
    f.subtitles = {utf8ToSjis("クオルヴェインへようこそ。"), utf8ToSjis("これはリアルタイムのムービーです。"),
                   utf8ToSjis("次の場面へ続きます。")};
    f.nextMovie = "Demo\\Scene2.ZKV";
    return f;
}

ZkvFile sceneMovie() {
    ZkvFile f;
    f.version = kZkv2006060;
    f.frameCount = 360;
    f.items.push_back(stageItem());
    std::vector<MovieKey> orbit, walk;
    for (int k = 0; k <= 8; ++k) {
        const float a = k * kPi / 4.0f;  // an eighth of the circle per 45 frames
        // The camera keeps half a circle's width ahead of the figure, looking at it.
        const float fx = 3.5f * std::cos(a), fz = 3.5f * std::sin(a);
        orbit.push_back(camera(k * 45, 11 * std::cos(a + 1.1f), 4.5f, 11 * std::sin(a + 1.1f), fx, 1.9f, fz));
        walk.push_back(figure(k * 45, 1, fx, fz, -k * 45.0f - 180.0f));
    }
    f.items.push_back(item("カメラ", MovieCamera, orbit));
    // The figure walks outlined (the simple pass) with its flattened shadow under it.
    f.items.push_back(figureItem(walk, "Demo\\figure_outlined.zkp", storedValue(DrawStyle::FlatShadow)));
    f.items.push_back(item("字幕", MovieSubtitle, {valued(0, 1), valued(120, 2), valued(300, 0)}));
    f.items.push_back(characterItem({placed(0, 100, 330)}));
    f.items.push_back(bannerItem({placed(0, 130, 150)}));
    // Items 6 and 7: inside the figure's circle, the raised ground and the curved ball bobbing over it.
    f.items.push_back(modelItem("地面", "Demo\\ground.zkp", {standing(0, 0, 0, 0)}));
    f.items.push_back(modelItem("球", "Demo\\ball.zkp",
                                {standing(0, 0, 1.9f, 0), standing(90, 0, 2.3f, 0), standing(180, 0, 1.9f, 0),
                                 standing(270, 0, 2.3f, 0), standing(360, 0, 1.9f, 0)}));
    f.items.push_back(item("背景色", MovieColour, {at(0)}));
    // Items 9 to 12: the floor; outside the figure's circle a box in a blob shadow, a box tilted within
    // its model turning over its flattened shadow, and a box casting a stencil volume (drawn with stencil
    // shadows on).
    auto around = [](float degrees, float radius, int axis) {
        return radius * (axis == 0 ? std::cos(degrees * kPi / 180) : std::sin(degrees * kPi / 180));
    };
    std::vector<MovieKey> turning;
    for (int k = 0; k <= 8; ++k)
        turning.push_back(shape(k * 45, around(320, 5.5f, 0), 0, around(320, 5.5f, 1), k * 45.0f, 0, 0.35f));
    f.items.push_back(shapeItem("床", "Demo\\floor.zkp", 0, {shape(0, 0, 0, 0, 0, 0, 1)}));
    f.items.push_back(shapeItem("丸影の箱", "Demo\\box.zkp", storedValue(DrawStyle::BlobShadow),
                                {shape(0, around(200, 5.5f, 0), 0, around(200, 5.5f, 1), 20, 0, 0.35f)}));
    f.items.push_back(shapeItem("平面影の箱", "Demo\\box_tilted.zkp", storedValue(DrawStyle::FlatShadow), turning));
    // The volume's box floats, turning, over the light floor off the stage's corner: the light from the
    // upper left throws its shadow beside it onto that floor, where a fifth darker shows (on the dark
    // stage, where the box stood before, nobody could see it).
    std::vector<MovieKey> floating;
    for (int k = 0; k <= 8; ++k)
        floating.push_back(shape(k * 45, -5.0f, 0.5f, -5.0f, -30 + k * 22.5f, 0, 0.4f));
    f.items.push_back(shapeItem("影の箱", "Demo\\box.zkp", storedValue(DrawStyle::ShadowVolume), floating));
    f.subtitleCount = 3;
    f.subtitles = {utf8ToSjis("この場面は繰り返します。"), utf8ToSjis("丸影、平面の影、輪郭線。")};
    f.nextMovie = "Demo\\Scene2.ZKV";
    return f;
}

std::vector<std::uint8_t> titlePicture(int& width, int& height) {
    width = 256, height = 64;
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(width) * height * 4, 0);
    const float radius = 14;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Rounded corners: the distance outside the inner rectangle.
            const float dx = std::max(0.0f, std::max(radius - x, x - (width - 1 - radius)));
            const float dy = std::max(0.0f, std::max(radius - y, y - (height - 1 - radius)));
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d > radius) continue;
            const bool border = d > radius - 3 || x < 3 || y < 3 || x > width - 4 || y > height - 4;
            const float shade = 0.55f + 0.45f * (1.0f - static_cast<float>(y) / height);
            const std::uint8_t panel[4] = {static_cast<std::uint8_t>(150 * shade), static_cast<std::uint8_t>(70 * shade),
                                           static_cast<std::uint8_t>(30 * shade), 230};
            const std::uint8_t gold[4] = {60, 200, 245, 255};
            put(bgra, width, x, y, border ? gold : panel);
        }
    }
    const std::string title = "QUORVANE";
    const int scale = 5, advance = 6 * scale;
    const int left = (width - static_cast<int>(title.size()) * advance + scale) / 2, top = (height - 7 * scale) / 2;
    const std::uint8_t ink[4] = {235, 245, 255, 255};
    for (std::size_t i = 0; i < title.size(); ++i) {
        const char* rows = glyphRows(title[i]);
        for (int gy = 0; gy < 7 && rows; ++gy)
            for (int gx = 0; gx < 5; ++gx)
                if (rows[gy * 5 + gx] == '1')
                    for (int sy = 0; sy < scale; ++sy)
                        for (int sx = 0; sx < scale; ++sx)
                            put(bgra, width, left + static_cast<int>(i) * advance + gx * scale + sx, top + gy * scale + sy, ink);
    }
    return bgra;
}

std::string chimeWav() {
    const int rate = 22050, samples = rate * 6 / 10;
    std::string data;
    for (int i = 0; i < samples; ++i) {
        const float t = static_cast<float>(i) / rate;
        const float envelope = std::exp(-6.0f * t) * std::min(1.0f, t * 400.0f);
        const float v = envelope * (0.6f * std::sin(2 * kPi * 880 * t) + 0.3f * std::sin(2 * kPi * 1320 * t) +
                                    0.1f * std::sin(2 * kPi * 2640 * t));
        data += le16(static_cast<std::uint16_t>(static_cast<std::int16_t>(v * 20000)));
    }
    return "RIFF" + le32(36 + static_cast<std::uint32_t>(data.size())) + "WAVE" + "fmt " + le32(16) + le16(1) + le16(1) +
           le32(rate) + le32(rate * 2) + le16(2) + le16(16) + "data" + le32(static_cast<std::uint32_t>(data.size())) + data;
}

std::string themeMidi() {
    // Eight bars in C major at 100 beats a minute: a melody on the vibraphone over held chords.
    const int melody[] = {72, 76, 79, 76, 74, 77, 81, 77, 72, 76, 79, 84, 83, 79, 74, 71};
    const int chords[4][3] = {{48, 55, 64}, {50, 57, 65}, {48, 55, 64}, {43, 50, 59}};
    const int beat = 480;
    std::string track;
    auto delta = [&track](std::uint32_t ticks) {
        std::string v(1, static_cast<char>(ticks & 0x7F));
        while (ticks >>= 7) v.insert(v.begin(), static_cast<char>(0x80 | (ticks & 0x7F)));
        track += v;
    };
    auto event = [&](std::uint32_t ticks, std::initializer_list<int> bytes) {
        delta(ticks);
        for (int b : bytes) track.push_back(static_cast<char>(b));
    };
    event(0, {0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0});  // 600000 µs a beat
    event(0, {0xC0, 11});                          // vibraphone
    event(0, {0xC1, 89});                          // warm pad
    for (int bar = 0; bar < 8; ++bar) {
        const int* chord = chords[bar % 4];
        for (int n = 0; n < 3; ++n) event(0, {0x91, chord[n], 56});
        for (int step = 0; step < 2; ++step) {
            const int note = melody[(bar * 2 + step) % 16];
            event(0, {0x90, note, 84});
            event(beat * 2, {0x80, note, 0});
        }
        for (int n = 0; n < 3; ++n) event(0, {0x81, chord[n], 0});
    }
    event(0, {0xFF, 0x2F, 0x00});
    return "MThd" + be32(6) + std::string("\0\0\0\1", 4) + std::string{char(beat >> 8), char(beat & 0xFF)} + "MTrk" +
           be32(static_cast<std::uint32_t>(track.size())) + track;
}

}  // namespace qv::tools
