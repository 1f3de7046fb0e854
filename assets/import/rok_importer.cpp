// "rok" models: points, edges between two points, faces given as rings of 3 or 4 edges with a palette
// colour, and a 13-entry palette. Each face gets positions and colours of its own; one flat-shaded,
// double-sided, vertex-coloured group. No normals are computed.
#include <array>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "assets/import/import_support.h"
#include "assets/import/importers.h"
#include "world/context.h"

namespace qv {
namespace {

using import::parseDecimal;
using import::parseInteger;

constexpr std::size_t kLineChars = 19;
constexpr int kPaletteEntries = 13;

// Lines end at CR or LF (CR LF and LF CR count as one end); at most 19 characters are kept and the
// rest of a longer line comes as the next line. At the end of the file every read gives "no".
class RokLines {
public:
    explicit RokLines(std::string_view text) : text_(text) {}
    bool next(std::string_view& line) {
        if (pos_ >= text_.size()) {
            line = "no";
            return false;
        }
        // A line stopped by the length limit leaves its end unread, so the next call goes on in
        // the same line. With exactly 19 characters the line end is taken here as well, and no
        // empty line follows.
        const std::size_t start = pos_;
        while (pos_ < text_.size() && pos_ - start < kLineChars && text_[pos_] != '\r' && text_[pos_] != '\n') ++pos_;
        line = text_.substr(start, pos_ - start);
        if (pos_ < text_.size() && (text_[pos_] == '\r' || text_[pos_] == '\n')) {
            const char end = text_[pos_++];
            // Just a different second character belongs to the same line end: CR LF is one end,
            // while LF LF gives an empty line in between.
            if (pos_ < text_.size() && (text_[pos_] == '\r' || text_[pos_] == '\n') && text_[pos_] != end) ++pos_;
        }
        return true;
    }

private:
    // A view, like the lines handed out from it, so the text must outlive the reader.
    std::string_view text_;
    std::size_t pos_ = 0;
};

struct Edge {
    int a = 0, b = 0;  // 0-based point indices
};

// Edge numbers are stored from 0. A triangle leaves the fourth at 0, and cornerPoints does not
// look at it.
struct RokFace {
    int corners = 0;
    int colour = 0;
    int edges[4] = {};
};

struct RokContent {
    std::vector<Vec3> points;
    std::vector<Edge> edges;
    std::vector<RokFace> faces;
    // Entry 0 is the grey set by the reader; the file's own colours are entries 1 to 13.
    std::array<Vec3, kPaletteEntries + 1> palette{};  // 0..1 per channel
};

// Goes through the text once, forward, with one value on a line, so the sections must come in the
// order points, edges, faces, palette. Numbers that refer to an earlier section are checked as
// they are read.
class RokReader {
public:
    explicit RokReader(std::string_view text) : lines_(text) {}

    Result read(RokContent& out) {
        std::string_view line;
        if (!skipTo("POINT")) return import::damaged("no POINT section");
        for (int expected = 1;; ++expected) {
            if (!lines_.next(line)) return import::cutShort("the file ends among the points");
            if (line == "LINE0") break;
            // Points must be numbered 1, 2, 3 and so on; that is why point n can be found at index
            // n - 1 without a lookup.
            if (parseInteger(line) != expected) return import::damaged("point numbers out of sequence");
            double v[3];
            // Four lines between the point's number and its coordinates are read and dropped.
            for (int i = 0; i < 4; ++i) {
                if (!lines_.next(line)) return import::cutShort("the file ends inside a point");
            }
            for (double& c : v) {
                if (!lines_.next(line)) return import::cutShort("the file ends inside a point");
                c = parseDecimal(line);
            }
            // The y axis is turned round: 1, 2, 3 is stored as (1, -2, 3).
            out.points.push_back({static_cast<float>(v[0]), static_cast<float>(-v[1]), static_cast<float>(v[2])});
        }
        const int pointCount = static_cast<int>(out.points.size());
        for (;;) {
            if (!lines_.next(line)) return import::cutShort("the file ends among the edges");
            if (line == "FACE0") break;
            int p[2];
            p[0] = parseInteger(line);
            if (!lines_.next(line)) return import::cutShort("the file ends inside an edge");
            p[1] = parseInteger(line);
            // An edge takes four lines: two point numbers and two lines that are dropped.
            for (int i = 0; i < 2; ++i) {
                if (!lines_.next(line)) return import::cutShort("the file ends inside an edge");
            }
            for (int q : p) {
                if (q < 1 || q > pointCount) return import::damaged("an edge names a point that does not exist");
            }
            out.edges.push_back({p[0] - 1, p[1] - 1});
        }
        const int edgeCount = static_cast<int>(out.edges.size());
        for (int expected = 1;; ++expected) {
            if (!lines_.next(line)) return import::cutShort("the file ends among the faces");
            if (line == "END00") break;
            RokFace f;
            // A face is its corner count, colour, running number and then one edge number per
            // corner. A triangle therefore takes 6 lines and a quad 7.
            f.corners = parseInteger(line);
            if (f.corners != 3 && f.corners != 4) return import::damaged("a face with other than 3 or 4 corners");
            if (!lines_.next(line)) return import::cutShort("the file ends inside a face");
            f.colour = parseInteger(line);
            // Colour 0 is allowed and gives the grey in palette entry 0.
            if (f.colour < 0 || f.colour > kPaletteEntries) return import::damaged("a face colour outside the palette");
            if (!lines_.next(line)) return import::cutShort("the file ends inside a face");
            if (parseInteger(line) != expected) return import::damaged("face numbers out of sequence");
            for (int e = 0; e < f.corners; ++e) {
                if (!lines_.next(line)) return import::cutShort("the file ends inside a face");
                const int edge = parseInteger(line);
                if (edge < 1 || edge > edgeCount) return import::damaged("a face names an edge that does not exist");
                f.edges[e] = edge - 1;
            }
            // Tested before the push, so exactly kFullFaceCapacity faces are still accepted.
            // fillRok relies on this limit and does not test its appends.
            if (out.faces.size() >= static_cast<std::size_t>(kFullFaceCapacity))
                return import::beyondLimit("more than 65000 faces");
            out.faces.push_back(f);
        }
        if (!skipTo("PALC0")) return import::damaged("no PALC0 section");
        if (!lines_.next(line) || parseInteger(line) != kPaletteEntries)
            return import::damaged("the palette does not have 13 entries");
        // One line between the count and the first entry is read and dropped.
        if (!lines_.next(line)) return import::cutShort("the file ends inside the palette");
        out.palette[0] = {128.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f};
        int entries = 0;
        for (;;) {
            if (!lines_.next(line)) return import::damaged("no ;ENDP0 line");
            if (line.starts_with(";ENDP0")) break;
            // Tested before the entry is stored, since the palette array ends at index 13.
            if (++entries > kPaletteEntries) return import::beyondLimit("more than 13 palette entries");
            int c[6];
            c[0] = parseInteger(line);
            // An entry takes seven lines: six colour values, then one that is read and dropped.
            for (int i = 1; i < 7; ++i) {
                if (!lines_.next(line)) return import::cutShort("the file ends inside a palette entry");
                if (i < 6) c[i] = parseInteger(line);
            }
            // the average of two 0..255 colours
            auto average = [&](int a, int b) { return static_cast<float>((static_cast<double>(c[a]) + c[b]) / 510.0); };
            // Values 100 and 200 for a channel give 300 / 510, about 0.588, which fillRok turns
            // back into 150.
            out.palette[entries] = {average(0, 3), average(1, 4), average(2, 5)};
        }
        if (entries != kPaletteEntries) return import::damaged("fewer than 13 palette entries");
        return Result::success();
    }

private:
    // The whole line must equal the marker. The marker is consumed, so the next read gives the
    // first line of its section.
    bool skipTo(std::string_view marker) {
        std::string_view line;
        while (lines_.next(line)) {
            if (line == marker) return true;
        }
        return false;
    }

    RokLines lines_;
};

// The face's corner points from its ring of edges: corner 1 is the point the first edge shares with
// the second, and each next corner is the far point of the next edge.
void cornerPoints(const RokContent& in, const RokFace& f, int out[4]) {
    const Edge& a = in.edges[f.edges[0]];
    const Edge& b = in.edges[f.edges[1]];
    // Turns the first edge so that its shared point comes second. Edges (0,1) and (1,2) give
    // corners 0, 1, 2, and so do (1,0) and (1,2). Edges that share no point are not refused, but
    // the corners are still existing points.
    if (a.a == b.a || a.a == b.b) {
        out[0] = a.b;
        out[1] = a.a;
    } else {
        out[0] = a.a;
        out[1] = a.b;
    }
    out[2] = b.a == out[1] ? b.b : b.a;
    // For a triangle the third edge is not looked at and out[3] is left as the caller set it.
    if (f.corners == 4) {
        const Edge& c = in.edges[f.edges[2]];
        out[3] = c.a == out[2] ? c.b : c.a;
    }
}

// The whole text is read and checked before the model is touched, so a refused file adds nothing
// to it.
Result fillRok(EngineContext& engine, int, ModelSlot& model, const std::string&, std::string_view text) {
    RokContent content;
    RokReader reader(text);
    if (Result r = reader.read(content); !r) return r;

    for (const RokFace& f : content.faces) {
        int points[4] = {};
        cornerPoints(content, f, points);
        const Vec3 rgb = content.palette[f.colour];
        const Vec4 colour{rgb.x * 255.0f, rgb.y * 255.0f, rgb.z * 255.0f, 255.0f};
        Face face;
        face.cornerCount = static_cast<std::uint8_t>(f.corners);
        // Positions and colours share one number per corner, so both pools must have the same
        // length when the first face is added. Four entries a face make face f start 4 * f entries
        // after the first.
        const int base = model.positionCount;
        // Every face reserves four positions and colours; a triangle leaves the fourth empty.
        for (int l = 0; l < 4; ++l) {
            if (l < f.corners) {
                const Vec3 p = content.points[points[l]];
                import::appendPosition(model, {p.x * 10.0f, p.y * 10.0f, p.z * 10.0f});
                import::appendColour(model, colour);
                face.corners[l].position = face.corners[l].colour = base + l;
            } else {
                import::appendPosition(model, {});
                import::appendColour(model, {});
            }
        }
        import::appendFace(model, face);
    }
    import::appendUv(model, {0, 0});
    // The faces are left in the group a new Face starts with; the settings are made on group 0.
    model.groups[0].displayMode = DisplayMode::Flat;
    model.groups[0].doubleSided = 1;
    model.vertexColours = 1;
    engine.resetClock();
    return Result::success();
}

}  // namespace

const import::ImportFormat import::kRokImport{fillRok, false};

bool importRok(EngineContext& engine, int slot, const std::string& path) {
    return import::importFile(engine, slot, path, import::kRokImport).ok();
}

Result importRokBytes(EngineContext& engine, int slot, const std::string& path, std::string text) {
    return import::runImport(engine, slot, path, text, import::kRokImport);
}

}  // namespace qv
