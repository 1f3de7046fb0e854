/*
 * Splits each source triangle into a grid of small ones lying on a cubic patch, and draws them in
 * batches. The work that depends only on the segment count (point numbering, weights, indices) is
 * done once into tables kept in the renderer state. Drawing then picks a table by subdivision
 * level, evaluates one patch at a time into a shared point buffer, and expands it through the
 * index list into a shared batch. Both buffers are overwritten by every draw, so two draws must
 * not use the same tables at once.
 */
#include "render/curved_triangles.h"

#include <algorithm>
#include <new>

#include "base/gfx/device.h"
#include "render/renderer_state.h"
#include "world/context.h"

namespace qv {

namespace {

constexpr float kThird = 0.33333334f;
constexpr float kSixth = 0.16666667f;
constexpr int kMinLevel = 1, kMaxLevel = 8;

// Grid point (i, j) of an s-segment grid: the corners first (corner 1 at (0, 0), corner 2 at (s, 0),
// corner 3 at (0, s)), then every other point row by row.
struct GridNumbering {
    int s;
    // Stays -1 for cells with i + j > s, which lie outside the triangle.
    std::vector<int> number;  // by j * (s + 1) + i
    explicit GridNumbering(int segments) : s(segments), number(static_cast<std::size_t>((s + 1) * (s + 1)), -1) {
        // The corners take 0 to 2 before the scan, which skips numbered cells. For s = 2 the rest
        // become (1, 0) = 3, (0, 1) = 4, (1, 1) = 5.
        at(0, 0) = 0, at(s, 0) = 1, at(0, s) = 2;
        int next = 3;
        for (int j = 0; j <= s; ++j)
            for (int i = 0; i + j <= s; ++i)
                if (at(i, j) < 0) at(i, j) = next++;
    }
    int& at(int i, int j) { return number[static_cast<std::size_t>(j * (s + 1) + i)]; }
};

void fillTable(TessellationTable& t, int s) {
    GridNumbering grid(s);
    // Points with i + j <= s: 6 for s = 2, 105 for s = 13, so every index fits in 16 bits.
    const int points = (s + 1) * (s + 2) / 2;
    t.segments = s;
    t.u.assign(static_cast<std::size_t>(points - 3), 0.0f);
    t.v.assign(static_cast<std::size_t>(points - 3), 0.0f);
    t.weights.assign(static_cast<std::size_t>(points - 3), {});
    for (int j = 0; j <= s; ++j) {
        for (int i = 0; i + j <= s; ++i) {
            const int n = grid.at(i, j);
            // Corners get no table entry, since evaluateCurvedPatch copies them from the source;
            // point n is therefore stored at n - 3.
            if (n < 3) continue;
            const float u = static_cast<float>(i) / static_cast<float>(s);
            const float v = static_cast<float>(j) / static_cast<float>(s);
            const float w = 1.0f - u - v;
            const std::size_t k = static_cast<std::size_t>(n - 3);
            t.u[k] = u;
            t.v[k] = v;
            // The ten weights sum to (w + u + v)^3 = 1. At u = 0.5, v = 0 they are 0.125, 0.125,
            // 0, 0.375, 0.375 and zeros. On an edge only that edge's four control points count, so
            // neighbours sharing both corner positions and normals follow the same curve.
            t.weights[k] = {w * w * w,         u * u * u,         v * v * v,         3 * w * w * u, 3 * w * u * u,
                            3 * u * u * v,     3 * u * v * v,     3 * v * v * w,     3 * v * w * w, 6 * u * v * w};
        }
    }
    // Corner 1 -> 2 runs along i, 1 -> 3 along j: (i, j), (i + 1, j), (i, j + 1) turns as the source does,
    // and so does the downward triangle (i + 1, j), (i + 1, j + 1), (i, j + 1).
    t.indices.clear();
    t.indices.reserve(static_cast<std::size_t>(3 * s * s));
    auto add = [&](int a, int b, int c) {
        t.indices.push_back(static_cast<std::uint16_t>(a));
        t.indices.push_back(static_cast<std::uint16_t>(b));
        t.indices.push_back(static_cast<std::uint16_t>(c));
    };
    for (int j = 0; j < s; ++j) {
        for (int i = 0; i + j < s; ++i) {
            add(grid.at(i, j), grid.at(i + 1, j), grid.at(i, j + 1));
            // On the last diagonal (i + 1, j + 1) is outside the grid and has no number, so there
            // is no downward triangle. For s = 2 this gives 3 upright and 1 downward, s * s = 4 in
            // all.
            if (i + j + 1 < s) add(grid.at(i + 1, j), grid.at(i + 1, j + 1), grid.at(i, j + 1));
        }
    }
}

struct Point3 {
    float x, y, z;
};
inline Point3 operator+(Point3 a, Point3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Point3 operator-(Point3 a, Point3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Point3 operator*(float k, Point3 a) { return {k * a.x, k * a.y, k * a.z}; }
inline float dot(Point3 a, Point3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// bij = Pi + ((Pj - Pi) - wij Ni) / 3 with wij = (Pj - Pi) . Ni.
inline Point3 edgePoint(Point3 pi, Point3 pj, Point3 ni) {
    // Expects ni of unit length; only then does the result lie in the tangent plane at pi. From
    // (0, 0, 0) to (3, 0, 0) with normal (0.6, 0.8, 0), the dot product is 1.8 and the point is
    // (0.64, -0.48, 0).
    const Point3 d = pj - pi;
    return pi + kThird * (d - dot(d, ni) * ni);
}

inline std::uint8_t channel(std::uint32_t c, int shift) { return static_cast<std::uint8_t>(c >> shift); }

// A channel interpolated from the three corners' bytes, kept within a byte.
inline std::uint32_t mixChannel(std::uint32_t c1, std::uint32_t c2, std::uint32_t c3, int shift, float u, float v) {
    const float a = channel(c1, shift), b = channel(c2, shift), c = channel(c3, shift);
    const float value = a + (b - a) * u + (c - a) * v;
    const int n = static_cast<int>(value);
    // Clamped before shifting, so rounding cannot spill into a neighbouring channel. Bytes 0 and
    // 255 at u = 0.5, v = 0 give 127.5, stored as 127.
    return static_cast<std::uint32_t>(std::clamp(n, 0, 255)) << shift;
}

}  // namespace

// Null until the tables are built and for counts outside the range; callers must check. Entry 0 is
// the 2-segment table.
const TessellationTable* CurvedTriangleTables::forSegments(int segments) const {
    if (!built || segments < kMinCurvedSegments || segments > kMaxCurvedSegments) return nullptr;
    return &tables[static_cast<std::size_t>(segments - kMinCurvedSegments)];
}

Result buildTessellationTables(CurvedTriangleTables& tables) {
    if (tables.built) return Result::success();
    try {
        for (int s = kMinCurvedSegments; s <= kMaxCurvedSegments; ++s)
            fillTable(tables.tables[static_cast<std::size_t>(s - kMinCurvedSegments)], s);
        // The last table has the most points, so one buffer of its size serves every segment
        // count.
        const TessellationTable& finest = tables.tables.back();
        tables.points.assign(static_cast<std::size_t>(finest.pointCount()), ModelVertex{});
        tables.batch.assign(kCurvedBatchVertices, ModelVertex{});
    } catch (const std::bad_alloc&) {
        // Drops partly filled tables as well; built stays false, so a later call starts again from
        // nothing.
        for (TessellationTable& t : tables.tables) t = TessellationTable{};
        tables.points = {};
        tables.batch = {};
        return Result::failure(FailureKind::TooLarge, "no memory for the curved-triangle tables");
    }
    tables.built = true;
    return Result::success();
}

// Levels 1, 3 and 8 give 2, 4 and 9 segments; level 0 also gives 2, and 20 gives 9.
int curvedSegmentsOf(int subdivisionLevel) { return std::clamp(subdivisionLevel, kMinLevel, kMaxLevel) + 1; }

// Positions follow the cubic patch, while normals, colours and texture coordinates are
// interpolated linearly from the corners. The corners are read through references during the whole
// loop, so points must not overlap them.
void evaluateCurvedPatch(const TessellationTable& table, const ModelVertex* corners, ModelVertex* points) {
    const ModelVertex& c1 = corners[0];
    const ModelVertex& c2 = corners[1];
    const ModelVertex& c3 = corners[2];
    const Point3 P1{c1.x, c1.y, c1.z}, P2{c2.x, c2.y, c2.z}, P3{c3.x, c3.y, c3.z};
    const Point3 N1{c1.nx, c1.ny, c1.nz}, N2{c2.nx, c2.ny, c2.nz}, N3{c3.nx, c3.ny, c3.nz};
    const Point3 b210 = edgePoint(P1, P2, N1), b120 = edgePoint(P2, P1, N2);
    const Point3 b021 = edgePoint(P2, P3, N2), b012 = edgePoint(P3, P2, N3);
    const Point3 b102 = edgePoint(P3, P1, N3), b201 = edgePoint(P1, P3, N1);
    // With E the mean of the six edge points and V the mean of the corners, this is E + (E - V) /
    // 2. For a flat triangle E equals V, so the centre stays on the centroid.
    const Point3 b111 = 0.25f * (b210 + b120 + b021 + b012 + b102 + b201) - kSixth * (P1 + P2 + P3);
    // In the weights' order.
    const Point3 control[kCurvedControlPoints] = {P1, P2, P3, b210, b120, b021, b012, b102, b201, b111};
    float cx[kCurvedControlPoints], cy[kCurvedControlPoints], cz[kCurvedControlPoints];
    for (int k = 0; k < kCurvedControlPoints; ++k) cx[k] = control[k].x, cy[k] = control[k].y, cz[k] = control[k].z;
    const Point3 dN2 = N2 - N1, dN3 = N3 - N1;
    const float du2 = c2.u - c1.u, du3 = c3.u - c1.u, dv2 = c2.v - c1.v, dv3 = c3.v - c1.v;

    points[0] = c1, points[1] = c2, points[2] = c3;
    const std::size_t n = table.u.size();
    for (std::size_t k = 0; k < n; ++k) {
        const float u = table.u[k], v = table.v[k];
        const std::array<float, kCurvedControlPoints>& w = table.weights[k];
        float x = 0, y = 0, z = 0;
        for (int c = 0; c < kCurvedControlPoints; ++c) {
            x += w[c] * cx[c];
            y += w[c] * cy[c];
            z += w[c] * cz[c];
        }
        ModelVertex& out = points[k + 3];
        out.x = x, out.y = y, out.z = z;
        // The blended normal is not rescaled, so it is shorter than the corner normals where these
        // diverge.
        out.nx = N1.x + dN2.x * u + dN3.x * v;
        out.ny = N1.y + dN2.y * u + dN3.y * v;
        out.nz = N1.z + dN2.z * u + dN3.z * v;
        out.diffuse = mixChannel(c1.diffuse, c2.diffuse, c3.diffuse, 24, u, v) |
                      mixChannel(c1.diffuse, c2.diffuse, c3.diffuse, 16, u, v) |
                      mixChannel(c1.diffuse, c2.diffuse, c3.diffuse, 8, u, v) |
                      mixChannel(c1.diffuse, c2.diffuse, c3.diffuse, 0, u, v);
        // Not blended: every point past the corners takes corner 1's value, while corners 2 and 3
        // keep their own.
        out.specular = c1.specular;
        out.u = c1.u + du2 * u + du3 * v;
        out.v = c1.v + dv2 * u + dv3 * v;
    }
}

std::size_t tessellateCurvedTriangles(const TessellationTable& table, const ModelVertex* source, std::size_t vertexCount,
                                      std::size_t& next, ModelVertex* points, ModelVertex* out, std::size_t room) {
    const std::size_t perPatch = table.indices.size();
    // One or two leftover vertices at the end are ignored.
    const std::size_t triangles = vertexCount / 3;
    const std::uint16_t* indices = table.indices.data();
    std::size_t written = 0;
    // Stops before a patch that would not fit whole. At 9 segments a patch takes 243 vertices, so
    // a room of 32448 holds 133. A room smaller than one patch writes nothing and leaves next
    // unchanged.
    while (next < triangles && written + perPatch <= room) {
        evaluateCurvedPatch(table, source + 3 * next, points);
        for (std::size_t i = 0; i < perPatch; ++i) out[written + i] = points[indices[i]];
        written += perPatch;
        ++next;
    }
    return written;
}

CurvedTriangleTables& curvedTriangleTables(EngineContext& engine) {
    CurvedTriangleTables& tables = rendererState(engine).curved;
    // After a failure the unbuilt tables are still returned, forSegments gives null and nothing is
    // drawn; each later call tries to build and logs again.
    if (!tables.built)
        if (const Result built = buildTessellationTables(tables); !built) engine.log("%s", built.message.c_str());
    return tables;
}

void drawCurvedTriangles(EngineContext& engine, const ModelVertex* vertices, std::size_t vertexCount,
                         int subdivisionLevel) {
    gfx::Device* device = engine.device();
    if (!device || !vertices || vertexCount < 3) return;
    CurvedTriangleTables& tables = curvedTriangleTables(engine);
    const TessellationTable* table = tables.forSegments(curvedSegmentsOf(subdivisionLevel));
    if (!table || tables.points.size() < static_cast<std::size_t>(table->pointCount())) return;
    // The patches go to the device a batch at a time: the same small triangles, in the same order, as
    // one draw per small triangle would give.
    device->SetFVF(kModelVertexFvf);
    // Carried from batch to batch by tessellateCurvedTriangles: 200 source triangles at level 8 go
    // out as 133, then 67.
    std::size_t next = 0;
    while (next < vertexCount / 3) {
        const std::size_t n = tessellateCurvedTriangles(*table, vertices, vertexCount, next, tables.points.data(),
                                                        tables.batch.data(), tables.batch.size());
        // No progress means a patch does not fit the batch; without this exit the loop would never
        // end.
        if (n == 0) break;
        device->DrawPrimitiveUP(gfx::PrimitiveType::TriangleList, static_cast<std::uint32_t>(n / 3), tables.batch.data(),
                                sizeof(ModelVertex));
    }
}

}  // namespace qv
