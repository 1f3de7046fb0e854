#pragma once
// Curved point-normal triangles: every triangle of a group in display mode 5 is replaced by a cubic
// patch built from its corner positions and normals, tessellated on the processor from precomputed
// barycentric grids.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/result.h"
#include "render/vertex_formats.h"

namespace qv {

class EngineContext;

constexpr int kMinCurvedSegments = 2;
constexpr int kMaxCurvedSegments = 13;
constexpr int kCurvedControlPoints = 10;
constexpr std::size_t kCurvedBatchVertices = 3 * 169 * 64;  // 64 patches of the finest grid

// The grid of one segment count s: points 0, 1, 2 are the source corners (1, 2, 3), the others the grid
// points (u, v) = (i / s, j / s) with their ten Bernstein weights, in the order b300 b030 b003 b210 b120
// b021 b012 b102 b201 b111. The index list holds the s x s small triangles, wound as the source triangle.
struct TessellationTable {
    int segments = 0;
    std::vector<float> u, v;  // per grid point past the corners
    std::vector<std::array<float, kCurvedControlPoints>> weights;
    std::vector<std::uint16_t> indices;

    int pointCount() const { return 3 + static_cast<int>(u.size()); }
    int triangleCount() const { return static_cast<int>(indices.size() / 3); }
};

struct CurvedTriangleTables {
    bool built = false;
    std::array<TessellationTable, kMaxCurvedSegments - kMinCurvedSegments + 1> tables;
    // One patch's points, sized for the largest table, and the triangle list handed to the device: the
    // drawer fills it patch by patch and draws it whenever the next patch would not fit.
    std::vector<ModelVertex> points;
    std::vector<ModelVertex> batch;

    const TessellationTable* forSegments(int segments) const;
};

// Fills the tables for 2 to 13 segments once; a second call does nothing. Fails when memory runs out.
Result buildTessellationTables(CurvedTriangleTables& tables);

// Segments per edge for a model's subdivision level: the level clamped to 1..8, plus one.
int curvedSegmentsOf(int subdivisionLevel);

// The patch of one source triangle (`corners`: its three vertices in drawing order): its points in table
// order, the corners first, kept as they are. `points` holds at least the table's point count.
void evaluateCurvedPatch(const TessellationTable& table, const ModelVertex* corners, ModelVertex* points);

// Tessellates the triangles of `source` (vertexCount / 3 of them, in drawing order) into a triangle list
// at `out`, writing at most `room` vertices; whole patches only. `next` is the first source triangle
// left for a later call. Returns the vertices written.
std::size_t tessellateCurvedTriangles(const TessellationTable& table, const ModelVertex* source, std::size_t vertexCount,
                                      std::size_t& next, ModelVertex* points, ModelVertex* out, std::size_t room);

// The renderer's tables, built on first use.
CurvedTriangleTables& curvedTriangleTables(EngineContext& engine);

// Draws every triangle of `vertices` as a curved patch at the model's subdivision level. The entry the
// processor paths of display mode 5 hand their expanded triangles to.
void drawCurvedTriangles(EngineContext& engine, const ModelVertex* vertices, std::size_t vertexCount,
                         int subdivisionLevel);

}  // namespace qv
