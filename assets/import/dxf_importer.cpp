// AutoCAD DXF drawings: every 3DFACE becomes one four-cornered face with four positions of its own,
// in one flat-shaded, double-sided group. Everything else in the file is ignored.
#include <array>
#include <cstdio>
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

// The text of a drawing a piece at a time: all of it at once, or a file read in pieces of 64 KiB, so a
// file past the limits is refused as soon as they are passed and memory stays bounded whatever its size.
class DxfText {
public:
    explicit DxfText(std::string_view whole) : whole_(whole) {}
    explicit DxfText(std::FILE* file) : file_(file), piece_(64 * 1024) {}
    // The next piece; empty at the end.
    std::string_view next() {
        if (!file_) return std::exchange(whole_, std::string_view());
        const std::size_t n = std::fread(piece_.data(), 1, piece_.size(), file_);
        return std::string_view(piece_.data(), n);
    }

private:
    std::string_view whole_;
    std::FILE* file_ = nullptr;
    std::vector<char> piece_;
};

// Lines as fgets with room for 19 characters gives them from a file opened in text mode, with every space and tab removed; lines
// left empty are skipped.
class DxfLines {
public:
    explicit DxfLines(DxfText& text) : text_(text) {}
    bool next(std::string_view& out) {
        // locals, so the character stores cannot make the compiler reload the position
        const char* p = p_;
        const char* end = end_;
        auto refill = [&] {
            const std::string_view piece = text_.next();
            p = piece.data(), end = piece.data() + piece.size();
            return !piece.empty();
        };
        char* const buffer = buffer_.data();
        for (;;) {
            std::size_t n = 0, taken = 0;
            bool ended = false;
            while (taken < kLineChars) {
                if (p == end && !refill()) {
                    ended = true;
                    break;
                }
                const char c = *p++;
                if (c == '\r') {
                    if (p == end) refill();  // a CR LF split between two pieces
                    if (p < end && *p == '\n') continue;  // text mode: CR LF reads as LF
                }
                ++taken;
                if (c == '\n') {
                    buffer[n++] = c;
                    break;
                }
                buffer[n] = c;
                n += (c != ' ' && c != '\t');
            }
            p_ = p, end_ = end;
            if (n == 0 || (n == 1 && buffer[0] == '\n')) {
                if (ended) return false;
                continue;
            }
            out = std::string_view(buffer, n);
            return true;
        }
    }

private:
    DxfText& text_;
    const char* p_ = nullptr;
    const char* end_ = nullptr;
    std::array<char, kLineChars> buffer_{};
};

using Quad = std::array<Vec3, 4>;

// One pass does what counting the "3DFACE" lines and then reading that many faces does: a face is
// read from every "3DFACE" line that is not consumed by an earlier face, and once as many faces as
// there are such lines are read no further face can follow.
Result readFaces(DxfText& text, std::vector<Quad>& faces) {
    static constexpr std::string_view kCodes[12] = {"10\n", "20\n", "30\n", "11\n", "21\n", "31\n",
                                                    "12\n", "22\n", "32\n", "13\n", "23\n", "33\n"};
    std::size_t counted = 0;
    DxfLines lines(text);
    std::string_view line;
    bool tooMany = false;  // more "3DFACE" lines than a model holds faces: refused, however the file goes on
    auto next = [&]() {
        if (!lines.next(line)) return false;
        if (line == "3DFACE\n" && ++counted > static_cast<std::size_t>(kFullFaceCapacity)) tooMany = true;
        return !tooMany;
    };
    while (next()) {
        if (line != "3DFACE\n") continue;
        do {
            if (!next()) return tooMany ? import::beyondLimit("more than 65000 3DFACE entities")
                                        : import::cutShort("the file ends inside a 3DFACE");
        } while (line != kCodes[0]);
        float values[12];
        for (int c = 0; c < 12; ++c) {
            const bool coded = c == 0 || (next() && line == kCodes[c]);
            if (tooMany) return import::beyondLimit("more than 65000 3DFACE entities");
            if (!coded) return import::damaged("3DFACE group codes out of order");
            if (!next()) return tooMany ? import::beyondLimit("more than 65000 3DFACE entities")
                                        : import::cutShort("the file ends inside a 3DFACE");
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

Result fillDxfFrom(EngineContext& engine, ModelSlot& model, DxfText& text) {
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

Result fillDxf(EngineContext& engine, int, ModelSlot& model, const std::string&, std::string_view bytes) {
    DxfText text(bytes);
    return fillDxfFrom(engine, model, text);
}

Result fillDxfFile(EngineContext& engine, int, ModelSlot& model, const std::string&, std::FILE* file) {
    DxfText text(file);
    return fillDxfFrom(engine, model, text);
}

}  // namespace

const import::ImportFormat import::kDxfImport{fillDxf, true, true, fillDxfFile};

bool importDxf(EngineContext& engine, int slot, const std::string& path) {
    return import::importFile(engine, slot, path, import::kDxfImport).ok();
}

Result importDxfBytes(EngineContext& engine, int slot, const std::string& path, std::string text) {
    return import::runImport(engine, slot, path, text, import::kDxfImport);
}

}  // namespace qv
