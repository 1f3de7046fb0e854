// AutoCAD DXF drawings: every 3DFACE becomes one four-cornered face with four positions of its own,
// in one flat-shaded, double-sided group. Everything else in the file is ignored.
#include <array>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "assets/import/import_support.h"
#include "assets/import/importers.h"
#include "core/engine.h"
#include "platform/fs/path_resolver.h"

namespace qv {
namespace {

constexpr std::size_t kLineChars = 19;  // the rest of a longer line is read as the next line

// Lines of at most 19 characters with every space and tab removed; lines left empty are skipped.
class DxfLines {
public:
    explicit DxfLines(std::string_view text) : lines_(text) {}
    bool next(std::string_view& out) {
        std::string_view raw;
        while (lines_.next(raw, kLineChars)) {
            std::size_t n = 0;
            for (char c : raw) {
                if (c != ' ' && c != '\t') buffer_[n++] = c;
            }
            if (n == 0 || (n == 1 && buffer_[0] == '\n')) continue;
            out = std::string_view(buffer_.data(), n);
            return true;
        }
        return false;
    }

private:
    import::LineReader lines_;
    std::array<char, kLineChars> buffer_{};
};

// The file as a text-mode read gives it: carriage returns before line feeds dropped.
void dropCarriageReturns(std::string& text) {
    std::size_t out = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        text[out++] = text[i];
    }
    text.resize(out);
}

using Quad = std::array<Vec3, 4>;

const char* readFaces(std::string_view text, std::vector<Quad>& faces) {
    std::size_t counted = 0;
    {
        DxfLines lines(text);
        std::string_view line;
        while (lines.next(line)) {
            if (line == "3DFACE\n") ++counted;
        }
    }
    if (counted == 0) return "no 3DFACE entity";
    if (counted > static_cast<std::size_t>(kFullFaceCapacity)) return "more than 65000 3DFACE entities";
    static constexpr std::string_view kCodes[12] = {"10\n", "20\n", "30\n", "11\n", "21\n", "31\n",
                                                    "12\n", "22\n", "32\n", "13\n", "23\n", "33\n"};
    DxfLines lines(text);
    std::string_view line;
    faces.reserve(counted);
    while (faces.size() < counted && lines.next(line)) {
        if (line != "3DFACE\n") continue;
        do {
            if (!lines.next(line)) return "the file ends inside a 3DFACE";
        } while (line != kCodes[0]);
        float values[12];
        for (int c = 0; c < 12; ++c) {
            if (c > 0 && (!lines.next(line) || line != kCodes[c])) return "3DFACE group codes out of order";
            if (!lines.next(line)) return "the file ends inside a 3DFACE";
            values[c] = static_cast<float>(import::parseDecimal(line));
        }
        Quad q;
        for (int p = 0; p < 4; ++p) q[p] = {values[3 * p], values[3 * p + 1], values[3 * p + 2]};
        faces.push_back(q);
    }
    return nullptr;
}

}  // namespace

bool importDxf(Engine& engine, int slot, const std::string& path) {
    std::string bytes;
    if (!readContentFile(path, bytes)) return import::failImport(engine, slot, path, false, "cannot open the file");
    return importDxfBytes(engine, slot, path, std::move(bytes));
}

bool importDxfBytes(Engine& engine, int slot, const std::string& path, std::string text) {
    ModelSlot* model = import::startImport(engine, slot);
    if (!model) return false;
    model->fileName = path;
    dropCarriageReturns(text);
    std::vector<Quad> faces;
    if (const char* why = readFaces(text, faces)) return import::failImport(engine, slot, path, true, why);

    model->positions.reserve(faces.size() * 4);
    model->faces.reserve(faces.size());
    for (const Quad& q : faces) {
        const int base = model->positionCount;
        for (int p : {2, 1, 0, 3}) import::appendPosition(*model, q[p]);  // P3 P2 P1 P4
        Face face;
        face.cornerCount = 4;
        for (int k = 0; k < 4; ++k) face.corners[k].position = base + k;
        import::appendFace(*model, face);
    }
    import::appendColour(*model, {255, 255, 255, 255});
    import::appendUv(*model, {0, 0});
    Group& g = model->groups[0];
    g.colour[0] = g.colour[1] = g.colour[2] = 200;
    g.colour[3] = 255;
    g.displayMode = 3;
    g.doubleSided = 1;
    import::computeModelNormals(*model);
    model->rebuild = 1;
    engine.resetClock();
    return true;
}

}  // namespace qv
