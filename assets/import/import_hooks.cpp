// The operations of model loading and the texture cache the importers use, in one place.
#include <cmath>

#include "assets/import/import_support.h"
#include "core/engine.h"

namespace qv::import {

void computeModelNormals(ModelSlot& model) {
    settlePools(model);
    for (Face& f : model.faces) {
        if (f.cornerCount <= 2) continue;
        const Vec3 p0 = model.positions[f.corners[0].position];
        const Vec3 p1 = model.positions[f.corners[1].position];
        const Vec3 p2 = model.positions[f.corners[2].position];
        const Vec3 a{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z}, b{p2.x - p1.x, p2.y - p1.y, p2.z - p1.z};
        Vec3 n{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
        const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        if (len > 0) n = {n.x / len, n.y / len, n.z / len};
        f.normal = n;
    }
    std::vector<int> counts(model.positions.size(), 0);
    for (Vec3& s : model.smoothNormals) s = {};
    for (const Face& f : model.faces) {
        if (f.cornerCount <= 2) continue;
        for (int k = 0; k < f.cornerCount; ++k) {
            const int p = f.corners[k].position;
            model.smoothNormals[p].x += f.normal.x;
            model.smoothNormals[p].y += f.normal.y;
            model.smoothNormals[p].z += f.normal.z;
            ++counts[p];
        }
    }
    for (std::size_t i = 0; i < counts.size(); ++i) {
        if (counts[i] > 1) {
            model.smoothNormals[i].x /= counts[i];
            model.smoothNormals[i].y /= counts[i];
            model.smoothNormals[i].z /= counts[i];
        }
    }
}

void loadEntryTexture(Engine& engine, int slot, int index) {
    engine.log("texture loading is not built yet (model %d, texture %d)", slot, index);
}

void loadPictureTexture(Engine& engine, int pictureSlot, const std::string& fileName, float& width, float& height) {
    engine.log("texture loading is not built yet: %s", fileName.c_str());
    width = height = 32.0f;
}

}  // namespace qv::import
