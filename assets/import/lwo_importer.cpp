// LightWave objects of the early chunked layout (FORM with PNTS, SRFS, POLS and SURF): points become
// positions, polygons faces, surfaces groups coloured from their COLR sub-chunk.
#include <cstdint>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "assets/import/import_support.h"
#include "base/bytes/byte_reader.h"
#include "assets/import/importers.h"
#include "world/context.h"

namespace qv {
namespace {

// Multiplies x, y and z alike in buildModel, so a file point (0.5, 0, -2) is stored as (5, 0,
// -20).
constexpr float kPointScale = 10.0f;
// About 0.502. Surfaces that get no COLR keep exactly this value in three channels, so
// buildModel's exact comparison puts them together in one group.
constexpr float kUnsetChannel = 128.0f / 255.0f;  // stored as is on the 0..255 scale

// SRFS creates these in file order and a later SURF fills in the colour. Polygons name a surface
// by its place in that order, counted from 1.
struct Surface {
    std::string name;
    float rgb[3] = {kUnsetChannel, kUnsetChannel, kUnsetChannel};
};

// A zero-terminated name padded to an even length; the rest of the chunk when no terminator comes.
std::string readName(ByteReader& r) {
    std::string name;
    while (r.remaining() > 0) {
        const std::uint8_t c = r.u8();
        if (c == 0) break;
        name.push_back(static_cast<char>(c));
    }
    // Name and terminator together fill an even number of bytes: "Red" takes 3 + 1 = 4 and needs
    // no padding, "Blue" takes 4 + 1 = 5, so one more byte is skipped.
    if ((name.size() + 1) % 2 != 0) r.skip(1);
    return name;
}

// The polygon words stay raw here because chunks may come in any order: points and surfaces can be
// checked against them once the whole file has been read. The have flags record that a chunk was
// met, so an empty chunk still counts as present.
struct LwoContent {
    std::vector<Vec3> points;
    std::vector<Surface> surfaces;
    std::vector<std::uint16_t> polygons;
    bool havePoints = false, haveSurfaces = false, havePolygons = false;
};

// Walks the chunks in file order and passes over unknown tags. SURF looks its name up among the
// surfaces listed so far, so colours reach the table only when SRFS comes before SURF.
Result readChunks(ByteReader& file, LwoContent& out) {
    if (!file.holds(1, 12)) return import::cutShort("shorter than its header");
    const std::uint8_t first = file.u8();
    if (first != 'F') return import::damaged("not an IFF FORM");
    file.skip(3);
    const std::uint32_t formSize = file.u32be();
    file.skip(4);  // the form type is not looked at
    // The form size counts the 4-byte form type that was just skipped. The signed 64-bit type lets
    // a size below 4 go negative, which ends the loop at once instead of wrapping to a huge count.
    long long left = static_cast<long long>(formSize) - 4;
    std::size_t currentSurface = 0;
    // Reading stops at the declared end of the form or at the real end of the bytes, whichever
    // comes first; 8 is the tag plus the size of the next chunk.
    while (left > 0 && file.remaining() >= 8) {
        char tag[4];
        file.bytes(tag, 4);
        const std::uint32_t size = file.u32be();
        // A reader of its own for the chunk: whatever a branch leaves unread in it does not shift
        // the start of the next chunk.
        ByteReader chunk = file.sub(size);
        if (chunk.failed()) break;  // a chunk cut off by the end of the file ends the reading
        left -= static_cast<long long>(size) + 8;
        const std::string_view name(tag, 4);
        if (name == "PNTS") {
            out.havePoints = true;
            // A point is three big-endian floats, 12 bytes, and a tail too short for a point is
            // ignored: a size of 30 gives 2 points.
            for (std::uint32_t i = 0; i < size / 12; ++i) {
                const float x = chunk.f32be(), y = chunk.f32be(), z = chunk.f32be();
                out.points.push_back({x, y, z});
            }
            if (out.points.size() > static_cast<std::size_t>(kFullPoolCapacity))
                return import::beyondLimit("more than 260000 points");
        } else if (name == "SRFS") {
            out.haveSurfaces = true;
            while (chunk.remaining() > 0) {
                out.surfaces.push_back(Surface{readName(chunk)});
                if (out.surfaces.size() > static_cast<std::size_t>(kMaxGroups))
                    return import::beyondLimit("more than 128 surfaces");
            }
        } else if (name == "POLS") {
            out.havePolygons = true;
            for (std::uint32_t i = 0; i < size / 2; ++i) out.polygons.push_back(chunk.u16be());
        } else if (name == "SURF") {
            // A name that is found moves currentSurface to it; otherwise it stays where the SURF
            // before left it. With surfaces A, B, C, a SURF for B colours index 1 and steps to 2,
            // so an unknown name after it colours C.
            const std::string surfaceName = readName(chunk);
            for (std::size_t s = 0; s < out.surfaces.size(); ++s) {
                if (out.surfaces[s].name == surfaceName) {
                    currentSurface = s;
                    break;
                }
            }
            while (chunk.remaining() >= 6) {
                char subTag[4];
                chunk.bytes(subTag, 4);
                const std::uint16_t subSize = chunk.u16be();
                ByteReader sub = chunk.sub(subSize);
                if (sub.failed()) break;
                std::uint8_t rgb[3];
                // The index test comes before the bytes are taken, because currentSurface can step
                // past the end of the table when there are more SURF chunks than surfaces.
                if (std::string_view(subTag, 4) == "COLR" && currentSurface < out.surfaces.size() && sub.bytes(rgb, 3)) {
                    for (int c = 0; c < 3; ++c) out.surfaces[currentSurface].rgb[c] = rgb[c];
                }
            }
            ++currentSurface;  // SURF chunks whose names are not found match the surfaces in order
        }
    }
    if (!out.havePoints) return import::damaged("no PNTS chunk");
    if (!out.haveSurfaces) return import::damaged("no SRFS chunk");
    if (!out.havePolygons) return import::damaged("no POLS chunk");
    return Result::success();
}

// Corner positions are the file's own point numbers and colour numbers equal face numbers, so the
// model's pools must be empty on entry.
Result buildModel(const LwoContent& in, ModelSlot& model, int& fans) {
    for (const Vec3& p : in.points)
        import::appendPosition(model, {p.x * kPointScale, p.y * kPointScale, p.z * kPointScale});

    // Faces are grouped by colour: the last surface of a colour holds every face of that colour.
    std::vector<int> groupOf(in.surfaces.size());
    for (std::size_t s = 0; s < in.surfaces.size(); ++s) {
        // With colours red, blue, red this gives 2, 1, 2. Surface 0 keeps its group in the table,
        // but no face goes there.
        groupOf[s] = static_cast<int>(s);
        for (std::size_t t = s + 1; t < in.surfaces.size(); ++t) {
            const float* a = in.surfaces[s].rgb;
            const float* b = in.surfaces[t].rgb;
            if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) groupOf[s] = static_cast<int>(t);
        }
    }

    // One polygon is a point count, that many point numbers from 0 and a surface number from 1:
    // the words 3, 0, 1, 2, 1 are a triangle on the first surface.
    const std::vector<std::uint16_t>& v = in.polygons;
    std::size_t i = 0;
    while (i < v.size()) {
        const std::size_t n = v[i++];
        // Both the n point numbers and the surface word must be present before they are read
        // below.
        if (i + n + 1 > v.size()) return import::cutShort("the polygon list ends inside a polygon");
        const std::size_t first = i;
        i += n;
        // The word is signed: 0xFFFE is -2, which stands for surface 2 with detail polygons.
        int surface = static_cast<std::int16_t>(v[i++]);
        if (surface < 0) {
            // A negative surface number is followed by the count of detail polygons, which come next
            // as ordinary polygons.
            surface = -surface;
            if (i < v.size()) ++i;
        }
        if (surface < 1 || surface > static_cast<int>(in.surfaces.size()))
            return import::damaged("a polygon names a surface that does not exist");
        for (std::size_t k = 0; k < n; ++k) {
            if (v[first + k] >= in.points.size()) return import::damaged("a polygon names a point that does not exist");
        }
        // Its words are already consumed and its surface checked, but it makes no face.
        if (n == 0) continue;
        const Surface& s = in.surfaces[surface - 1];
        const Vec4 colour{s.rgb[0], s.rgb[1], s.rgb[2], 255};
        // Polygons of more than four points become a fan of triangles around their first point.
        const std::size_t pieces = n > 4 ? n - 2 : 1;
        if (n > 4) ++fans;
        for (std::size_t piece = 0; piece < pieces; ++piece) {
            Face face;
            face.group = groupOf[surface - 1];
            // Taken before the face is appended, so it is the number of the coming face and also
            // of the colour appended after it.
            const int index = model.faceCount;
            if (n > 4) {
                face.cornerCount = 3;
                const std::size_t corner[3] = {0, piece + 1, piece + 2};
                for (int k = 0; k < 3; ++k) face.corners[k].position = v[first + corner[k]];
            } else {
                face.cornerCount = static_cast<std::uint8_t>(n);
                for (std::size_t k = 0; k < n; ++k) face.corners[k].position = v[first + k];
            }
            for (int k = 0; k < face.cornerCount; ++k) face.corners[k].colour = index;
            if (!import::appendFace(model, face)) return import::beyondLimit("more than 65000 faces");
            import::appendColour(model, colour);
        }
    }

    for (std::size_t s = 0; s < in.surfaces.size(); ++s) {
        Group& g = model.groups[s];
        g.colour[0] = in.surfaces[s].rgb[0];
        g.colour[1] = in.surfaces[s].rgb[1];
        g.colour[2] = in.surfaces[s].rgb[2];
        g.colour[3] = 255;
    }
    // An empty SRFS chunk leaves the group count the model came with.
    if (!in.surfaces.empty()) model.groupCount = static_cast<std::int32_t>(in.surfaces.size());
    for (float& c : model.modelColour) c = 255;
    return Result::success();
}

// The chunks are read completely before the model is touched. A bad polygon is found later, in
// buildModel, when points and earlier faces are already in the model.
Result fillLwo(EngineContext& engine, int, ModelSlot& model, const std::string& path, std::string_view bytes) {
    ByteReader file(bytes);
    LwoContent content;
    if (Result r = readChunks(file, content); !r) return r;
    int fans = 0;
    if (Result r = buildModel(content, model, fans); !r) return r;
    if (fans > 0) engine.log("%s: %d polygons of more than 4 points split into fans of triangles", path.c_str(), fans);
    return Result::success();
}

}  // namespace

const import::ImportFormat import::kLwoImport{fillLwo, true};

bool importLwo(EngineContext& engine, int slot, const std::string& path) {
    return import::importFile(engine, slot, path, import::kLwoImport).ok();
}

Result importLwoBytes(EngineContext& engine, int slot, const std::string& path, std::string bytes) {
    return import::runImport(engine, slot, path, bytes, import::kLwoImport);
}

}  // namespace qv
