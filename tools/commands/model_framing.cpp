#include "tools/commands/model_framing.h"

#include <algorithm>
#include <cmath>

#include "world/model_slot.h"
#include "base/math/vector_ops.h"

namespace qv::tools {

namespace {

Vec3 normalised(Vec3 a) {
    const float n = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    return n > 0 ? scaled(a, 1.0f / n) : a;
}

struct ViewSide {
    const char* name;
    Vec3 towardEye;  // from the model's centre toward the camera
    Vec3 up;
};

constexpr ViewSide kSides[] = {
    {"front", {0, 0, -1}, {0, 1, 0}}, {"back", {0, 0, 1}, {0, 1, 0}},  {"left", {-1, 0, 0}, {0, 1, 0}},
    {"right", {1, 0, 0}, {0, 1, 0}},  {"top", {0, 1, 0}, {0, 0, 1}},   {"iso", {1, 1, -1}, {0, 1, 0}},
};

// The point light reaches 65000 units; it is kept inside that distance of the model's centre.
constexpr float kLightReach = 60000.0f;

}  // namespace

const std::vector<std::string>& framingViews() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const ViewSide& s : kSides) out.push_back(s.name);
        return out;
    }();
    return names;
}

bool frameModel(const ModelSlot& model, const std::string& view, float aspect, Framing& out) {
    const ViewSide* side = nullptr;
    for (const ViewSide& s : kSides)
        if (view == s.name) side = &s;
    const std::size_t count = std::min<std::size_t>(model.positions.size(), std::max(model.positionCount, 0));
    if (!side || count == 0) return false;

    Vec3 low = model.positions[0], high = model.positions[0];
    for (std::size_t i = 1; i < count; ++i) {
        const Vec3& p = model.positions[i];
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    const Vec3 centre = scaled(add(low, high), 0.5f);
    const Vec3 half = scaled(add(high, scaled(low, -1)), 0.5f);
    float radius = std::sqrt(half.x * half.x + half.y * half.y + half.z * half.z);
    if (!(radius > 0) || !std::isfinite(radius)) radius = 1;  // a single point: a unit around it

    const float tanY = std::tan(out.fovY / 2);
    const float tanX = tanY * (aspect > 0 ? aspect : 4.0f / 3.0f);
    const Vec3 toward = normalised(side->towardEye);
    const Vec3 forward = scaled(toward, -1);
    out.up = side->up;
    const Vec3 right = normalised(cross(out.up, forward));
    const Vec3 screenUp = cross(forward, right);

    // The nearest distance from the centre at which every corner of the box lies within 90 % of the
    // picture's half-width and half-height.
    constexpr float kFill = 0.9f;
    float distance = 0, nearest = 0, farthest = 0;
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3 offset{corner & 1 ? half.x : -half.x, corner & 2 ? half.y : -half.y, corner & 4 ? half.z : -half.z};
        const float depth = dot(offset, toward), x = std::fabs(dot(offset, right)), y = std::fabs(dot(offset, screenUp));
        distance = std::max({distance, depth + x / (kFill * tanX), depth + y / (kFill * tanY)});
        nearest = std::max(nearest, depth);
        farthest = std::max(farthest, -depth);
    }
    if (!(distance > 0) || !std::isfinite(distance)) distance = radius / std::sin(std::atan(tanY));

    out.target = centre;
    out.eye = add(centre, scaled(toward, distance));
    out.nearPlane = std::max((distance - nearest) * 0.5f, distance * 0.001f);
    out.farPlane = (distance + farthest) * 1.1f + radius * 0.01f;
    // Over the viewer's left shoulder, as the engine's light at (-500, 500, -500) is for its camera.
    const Vec3 lightDirection = normalised(add(add(toward, scaled(screenUp, 0.7f)), scaled(right, -0.7f)));
    out.light = add(centre, scaled(lightDirection, std::min(distance * 2, kLightReach)));
    return true;
}

}  // namespace qv::tools
