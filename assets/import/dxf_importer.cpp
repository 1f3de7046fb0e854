// AutoCAD DXF drawings: every 3DFACE becomes one four-cornered face with four positions of its own,
// in one flat-shaded, double-sided group. Everything else in the file is ignored.
#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "assets/import/import_support.h"
#include "assets/import/importers.h"
#include "world/context.h"

namespace qv {
namespace {

constexpr std::size_t kLineChars = 19;  // the rest of a longer line is read as the next line

// Lines as fgets with room for 19 characters gives them from a file opened in text mode, with every space and tab removed; lines
// left empty are skipped.
class DxfLines {
public:
    explicit DxfLines(std::string_view text) : text_(text) {}
    bool next(std::string_view& out) {
        // locals, so the character stores cannot make the compiler reload the position
        const char* p = text_.data() + pos_;
        const char* const end = text_.data() + text_.size();
        char* const buffer = buffer_.data();
        while (p < end) {
            std::size_t n = 0, taken = 0;
            while (p < end && taken < kLineChars) {
                const char c = *p++;
                if (c == '\r' && p < end && *p == '\n') continue;  // text mode: CR LF reads as LF
                ++taken;
                if (c == '\n') {
                    buffer[n++] = c;
                    break;
                }
                buffer[n] = c;
                n += (c != ' ' && c != '\t');
            }
            if (n == 0 || (n == 1 && buffer[0] == '\n')) continue;
            pos_ = static_cast<std::size_t>(p - text_.data());
            out = std::string_view(buffer, n);
            return true;
        }
        pos_ = text_.size();
        return false;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    std::array<char, kLineChars> buffer_{};
};

using Quad = std::array<Vec3, 4>;

// One pass does what counting the "3DFACE" lines and then reading that many faces does: a face is
// read from every "3DFACE" line that is not consumed by an earlier face, and once as many faces as
// there are such lines are read no further face can follow.
Result readFaces(std::string_view text, std::vector<Quad>& faces) {
    static constexpr std::string_view kCodes[12] = {"10\n", "20\n", "30\n", "11\n", "21\n", "31\n",
                                                    "12\n", "22\n", "32\n", "13\n", "23\n", "33\n"};
    std::size_t counted = 0;
    DxfLines lines(text);
    std::string_view line;
    auto next = [&]() {
        if (!lines.next(line)) return false;
        if (line == "3DFACE\n") ++counted;
        return true;
    };
    while (next()) {
        if (line != "3DFACE\n") continue;
        do {
            if (!next()) return import::cutShort("the file ends inside a 3DFACE");
        } while (line != kCodes[0]);
        float values[12];
        for (int c = 0; c < 12; ++c) {
            if (c > 0 && (!next() || line != kCodes[c])) return import::damaged("3DFACE group codes out of order");
            if (!next()) return import::cutShort("the file ends inside a 3DFACE");
            values[c] = static_cast<float>(import::parseDecimal(line));
        }
        if (faces.size() >= static_cast<std::size_t>(kFullFaceCapacity))
            return import::beyondLimit("more than 65000 3DFACE entities");
        Quad& q = faces.emplace_back();
        for (int p = 0; p < 4; ++p) q[p] = {values[3 * p], values[3 * p + 1], values[3 * p + 2]};
    }
    if (counted == 0) return import::damaged("no 3DFACE entity");
    if (counted > static_cast<std::size_t>(kFullFaceCapacity))
        return import::beyondLimit("more than 65000 3DFACE entities");
    return Result::success();
}

Result fillDxf(EngineContext& engine, int, ModelSlot& model, const std::string&, std::string_view text) {
    std::vector<Quad> faces;
    if (Result r = readFaces(text, faces); !r) return r;

    model.positions.reserve(faces.size() * 4);
    model.weights.reserve(faces.size() * 4);
    model.faces.reserve(faces.size());
    for (const Quad& q : faces) {
        const int base = model.positionCount;
        for (int p : {2, 1, 0, 3}) import::appendPosition(model, q[p]);  // P3 P2 P1 P4
        Face face;
        face.cornerCount = 4;
        for (int k = 0; k < 4; ++k) face.corners[k].position = base + k;
        import::appendFace(model, face);
    }
    import::appendColour(model, {255, 255, 255, 255});
    import::appendUv(model, {0, 0});
    Group& g = model.groups[0];
    g.colour[0] = g.colour[1] = g.colour[2] = 200;
    g.colour[3] = 255;
    g.displayMode = DisplayMode::Flat;
    g.doubleSided = 1;
    engine.resetClock();
    return Result::success();
}

}  // namespace

const import::ImportFormat import::kDxfImport{fillDxf, true};

bool importDxf(EngineContext& engine, int slot, const std::string& path) {
    return import::importFile(engine, slot, path, import::kDxfImport).ok();
}

bool importDxfBytes(EngineContext& engine, int slot, const std::string& path, std::string text) {
    return import::runImport(engine, slot, path, text, import::kDxfImport).ok();
}

}  // namespace qv
