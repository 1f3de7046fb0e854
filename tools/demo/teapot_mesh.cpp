#include "tools/demo/teapot_mesh.h"

#include <array>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>

namespace qv::tools {

namespace {

using Point = std::array<double, 3>;  // the patch data's own axes: z up
using Patch = std::array<std::array<Point, 4>, 4>;  // [row][column]

// A row of a surface of revolution: its radius, the offset of the inner control points (the data's
// quarter-circle handle, close to 0.56 x radius) and its height.
struct Ring {
    double radius, handle, height;
};

// The four quarter patches of a surface of revolution from its four rings. `turn` is the direction
// the columns run: -1 from +x toward -y (rim, body, lid), +1 from +x toward +y (bottom).
void revolve(const std::array<Ring, 4>& rings, int turn, std::vector<Patch>& out) {
    for (int q = 0; q < 4; ++q) {
        Patch p;
        for (int r = 0; r < 4; ++r) {
            const Ring& ring = rings[r];
            const double quarter[4][2] = {{ring.radius, 0},
                                          {ring.radius, turn * ring.handle},
                                          {ring.handle, turn * ring.radius},
                                          {0, turn * ring.radius}};
            for (int c = 0; c < 4; ++c) {
                double x = quarter[c][0], y = quarter[c][1];
                // Each quarter turns the previous one by 90 degrees in the columns' direction.
                for (int k = 0; k < q; ++k) {
                    const double nx = turn < 0 ? y : -y, ny = turn < 0 ? -x : x;
                    x = nx, y = ny;
                }
                p[r][c] = Point{x, y, ring.height};
            }
        }
        out.push_back(p);
    }
}

// A patch and its mirror across y = 0 (columns reversed, so both face outward).
void mirrored(const Patch& p, std::vector<Patch>& out) {
    out.push_back(p);
    Patch m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const Point& s = p[r][3 - c];
            m[r][c] = Point{s[0], -s[1], s[2]};
        }
    out.push_back(m);
}

Patch rows(const double (&v)[4][4][3]) {
    Patch p;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) p[r][c] = Point{v[r][c][0], v[r][c][1], v[r][c][2]};
    return p;
}

// The 32 patches in the classic order: rim, upper body, lower body, handle, spout, lid, bottom.
std::vector<Patch> teapotPatches() {
    std::vector<Patch> patches;
    revolve({Ring{1.4, 0.784, 2.4}, {1.3375, 0.749, 2.53125}, {1.4375, 0.805, 2.53125}, {1.5, 0.84, 2.4}}, -1, patches);
    revolve({Ring{1.5, 0.84, 2.4}, {1.75, 0.98, 1.875}, {2.0, 1.12, 1.35}, {2.0, 1.12, 0.9}}, -1, patches);
    revolve({Ring{2.0, 1.12, 0.9}, {2.0, 1.12, 0.45}, {1.5, 0.84, 0.225}, {1.5, 0.84, 0.15}}, -1, patches);
    const double handleUpper[4][4][3] = {
        {{-1.6, 0, 2.025}, {-1.6, -0.3, 2.025}, {-1.5, -0.3, 2.25}, {-1.5, 0, 2.25}},
        {{-2.3, 0, 2.025}, {-2.3, -0.3, 2.025}, {-2.5, -0.3, 2.25}, {-2.5, 0, 2.25}},
        {{-2.7, 0, 2.025}, {-2.7, -0.3, 2.025}, {-3.0, -0.3, 2.25}, {-3.0, 0, 2.25}},
        {{-2.7, 0, 1.8}, {-2.7, -0.3, 1.8}, {-3.0, -0.3, 1.8}, {-3.0, 0, 1.8}}};
    const double handleLower[4][4][3] = {
        {{-2.7, 0, 1.8}, {-2.7, -0.3, 1.8}, {-3.0, -0.3, 1.8}, {-3.0, 0, 1.8}},
        {{-2.7, 0, 1.575}, {-2.7, -0.3, 1.575}, {-3.0, -0.3, 1.35}, {-3.0, 0, 1.35}},
        {{-2.5, 0, 1.125}, {-2.5, -0.3, 1.125}, {-2.65, -0.3, 0.9375}, {-2.65, 0, 0.9375}},
        {{-2.0, 0, 0.9}, {-2.0, -0.3, 0.9}, {-1.9, -0.3, 0.6}, {-1.9, 0, 0.6}}};
    const double spoutLower[4][4][3] = {
        {{1.7, 0, 1.425}, {1.7, -0.66, 1.425}, {1.7, -0.66, 0.6}, {1.7, 0, 0.6}},
        {{2.6, 0, 1.425}, {2.6, -0.66, 1.425}, {3.1, -0.66, 0.825}, {3.1, 0, 0.825}},
        {{2.3, 0, 2.1}, {2.3, -0.25, 2.1}, {2.4, -0.25, 2.025}, {2.4, 0, 2.025}},
        {{2.7, 0, 2.4}, {2.7, -0.25, 2.4}, {3.3, -0.25, 2.4}, {3.3, 0, 2.4}}};
    const double spoutUpper[4][4][3] = {
        {{2.7, 0, 2.4}, {2.7, -0.25, 2.4}, {3.3, -0.25, 2.4}, {3.3, 0, 2.4}},
        {{2.8, 0, 2.475}, {2.8, -0.25, 2.475}, {3.525, -0.25, 2.49375}, {3.525, 0, 2.49375}},
        {{2.9, 0, 2.475}, {2.9, -0.15, 2.475}, {3.45, -0.15, 2.5125}, {3.45, 0, 2.5125}},
        {{2.8, 0, 2.4}, {2.8, -0.15, 2.4}, {3.2, -0.15, 2.4}, {3.2, 0, 2.4}}};
    mirrored(rows(handleUpper), patches);
    mirrored(rows(handleLower), patches);
    mirrored(rows(spoutLower), patches);
    mirrored(rows(spoutUpper), patches);
    revolve({Ring{0, 0, 3.15}, {0.8, 0.45, 3.15}, {0, 0, 2.85}, {0.2, 0.112, 2.7}}, -1, patches);
    revolve({Ring{0.2, 0.112, 2.7}, {0.4, 0.224, 2.55}, {1.3, 0.728, 2.55}, {1.3, 0.728, 2.4}}, -1, patches);
    revolve({Ring{0, 0, 0}, {1.425, 0.798, 0}, {1.5, 0.84, 0.075}, {1.5, 0.84, 0.15}}, 1, patches);
    return patches;
}

void bernstein(double t, double (&b)[4], double (&d)[4]) {
    const double s = 1 - t;
    b[0] = s * s * s, b[1] = 3 * t * s * s, b[2] = 3 * t * t * s, b[3] = t * t * t;
    d[0] = -3 * s * s, d[1] = 3 * s * s - 6 * t * s, d[2] = 6 * t * s - 3 * t * t, d[3] = 3 * t * t;
}

Vec3 toYUp(const Point& p, double scale) {
    // The data stands on z = 0; our y is up (x kept, the data's y becomes our z).
    return Vec3{static_cast<float>(p[0] * scale), static_cast<float>(p[2] * scale), static_cast<float>(p[1] * scale)};
}

// Where each patch's texture coordinates lie: whole bands for the surfaces of revolution (a quarter of
// the width per quarter patch), their own squares for the handle and spout halves.
Vec2 patchUv(int patch, double u, double v) {
    struct Band {
        double u0, v0, du, dv;
    };
    Band b{};
    const int group = patch / 4, quarter = patch % 4;
    switch (group) {
        case 0: b = {quarter * 0.25, 0.0, 0.25, 0.1}; break;    // rim
        case 1: b = {quarter * 0.25, 0.1, 0.25, 0.35}; break;   // upper body
        case 2: b = {quarter * 0.25, 0.45, 0.25, 0.25}; break;  // lower body
        case 3: b = {(quarter % 2) * 0.25, 0.7 + (quarter / 2) * 0.15, 0.25, 0.15}; break;          // handle
        case 4: b = {0.5 + (quarter % 2) * 0.25, 0.7 + (quarter / 2) * 0.15, 0.25, 0.15}; break;    // spout
        case 5: b = {quarter * 0.25, 0.0, 0.25, 0.05}; break;   // lid top
        case 6: b = {quarter * 0.25, 0.05, 0.25, 0.05}; break;  // lid
        default: b = {quarter * 0.25, 0.95, 0.25, 0.05}; break; // bottom
    }
    return Vec2{static_cast<float>(b.u0 + u * b.du), static_cast<float>(b.v0 + v * b.dv)};
}

}  // namespace

TriangleMesh tessellateTeapot(int segments, float scale) {
    if (segments < 1) segments = 1;
    TriangleMesh mesh;
    std::map<std::tuple<long, long, long, long, long>, std::uint32_t> welded;
    auto key = [](double v) { return std::lround(v * 100000.0); };
    const std::vector<Patch> patches = teapotPatches();
    std::vector<std::uint32_t> grid(static_cast<std::size_t>(segments + 1) * (segments + 1));
    for (std::size_t pi = 0; pi < patches.size(); ++pi) {
        const Patch& p = patches[pi];
        for (int i = 0; i <= segments; ++i)
            for (int j = 0; j <= segments; ++j) {
                const double v = static_cast<double>(i) / segments, u = static_cast<double>(j) / segments;
                double bv[4], dv[4], bu[4], du[4];
                bernstein(v, bv, dv);
                bernstein(u, bu, du);
                Point at{0, 0, 0};
                for (int r = 0; r < 4; ++r)
                    for (int c = 0; c < 4; ++c)
                        for (int k = 0; k < 3; ++k) at[k] += bv[r] * bu[c] * p[r][c][k];
                const Vec3 position = toYUp(at, scale);
                const Vec2 uv = patchUv(static_cast<int>(pi), u, v);
                const auto k = std::make_tuple(key(position.x), key(position.y), key(position.z), key(uv.x), key(uv.y));
                auto [it, added] = welded.try_emplace(k, static_cast<std::uint32_t>(mesh.positions.size()));
                if (added) {
                    mesh.positions.push_back(position);
                    mesh.normals.push_back(Vec3{});
                    mesh.uvs.push_back(uv);
                }
                grid[static_cast<std::size_t>(i) * (segments + 1) + j] = it->second;
            }
        for (int i = 0; i < segments; ++i)
            for (int j = 0; j < segments; ++j) {
                const auto at = [&](int a, int b) { return grid[static_cast<std::size_t>(a) * (segments + 1) + b]; };
                const std::uint32_t q[4] = {at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j)};
                // Two triangles per cell; a cell narrowed to a point at a pole gives one or none.
                const std::uint32_t tris[2][3] = {{q[0], q[1], q[2]}, {q[0], q[2], q[3]}};
                for (const auto& t : tris) {
                    if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2]) continue;
                    mesh.indices.insert(mesh.indices.end(), {t[0], t[1], t[2]});
                }
            }
    }
    // Seen from outside the triangles must turn clockwise (their (b - a) x (c - a) pointing out): the
    // enclosed volume is positive then. The data's z-up patches mirrored into y-up turn the other way
    // round, which this finds and mends without depending on it.
    double volume = 0;
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const Vec3& a = mesh.positions[mesh.indices[t]];
        const Vec3& b = mesh.positions[mesh.indices[t + 1]];
        const Vec3& c = mesh.positions[mesh.indices[t + 2]];
        volume += a.x * (double(b.y) * c.z - double(b.z) * c.y) + a.y * (double(b.z) * c.x - double(b.x) * c.z) +
                  a.z * (double(b.x) * c.y - double(b.y) * c.x);
    }
    if (volume < 0)
        for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) std::swap(mesh.indices[t + 1], mesh.indices[t + 2]);
    // Normals: the area-weighted face normals around each vertex.
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const Vec3& a = mesh.positions[mesh.indices[t]];
        const Vec3& b = mesh.positions[mesh.indices[t + 1]];
        const Vec3& c = mesh.positions[mesh.indices[t + 2]];
        const Vec3 e1{b.x - a.x, b.y - a.y, b.z - a.z}, e2{c.x - a.x, c.y - a.y, c.z - a.z};
        const Vec3 n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
        for (int k = 0; k < 3; ++k) {
            Vec3& s = mesh.normals[mesh.indices[t + k]];
            s.x += n.x, s.y += n.y, s.z += n.z;
        }
    }
    for (Vec3& n : mesh.normals) {
        const float l = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        if (l > 0) n = Vec3{n.x / l, n.y / l, n.z / l};
    }
    return mesh;
}

TriangleMesh groundGrid(float half, int cells, float repeats) {
    if (cells < 1) cells = 1;
    TriangleMesh mesh;
    for (int i = 0; i <= cells; ++i)
        for (int j = 0; j <= cells; ++j) {
            const float u = static_cast<float>(j) / cells, v = static_cast<float>(i) / cells;
            mesh.positions.push_back(Vec3{-half + 2 * half * u, 0, half - 2 * half * v});
            mesh.normals.push_back(Vec3{0, 1, 0});
            mesh.uvs.push_back(Vec2{u * repeats, v * repeats});
        }
    for (int i = 0; i < cells; ++i)
        for (int j = 0; j < cells; ++j) {
            const std::uint32_t a = static_cast<std::uint32_t>(i * (cells + 1) + j), b = a + 1,
                                c = a + static_cast<std::uint32_t>(cells + 1), d = c + 1;
            // Rows run from far (+z) to near: a b / c d seen from above is clockwise as a, b, d.
            mesh.indices.insert(mesh.indices.end(), {a, b, d, a, d, c});
        }
    return mesh;
}

}  // namespace qv::tools
