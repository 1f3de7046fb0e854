#pragma once
// A camera that shows a whole model: placed by the model's bounding box, looking at its centre from one
// of six sides, with near and far planes around the box and the light over the viewer's shoulder.
// Models are authored at every scale and often far from the origin; the engine's own camera shows few.
#include <string>
#include <vector>

#include "base/math/math_types.h"

namespace qv {
struct ModelSlot;
}

namespace qv::tools {

struct Framing {
    Vec3 eye, target, up;
    Vec3 light;              // the point light's position
    float fovY = 0.78539816f;  // the engine's 45 degrees
    float nearPlane = 1, farPlane = 65000;
};

// "front" (from -z, the side the engine's camera sees), "back", "left" (from -x), "right", "top",
// "iso" (from the front, right and above), in the order of the contact sheet.
const std::vector<std::string>& framingViews();

// The framing of the model's positions seen from `view` in a picture of this aspect (width / height);
// false when the view is not one of framingViews() or the model has no positions.
bool frameModel(const ModelSlot& model, const std::string& view, float aspect, Framing& out);

}  // namespace qv::tools
