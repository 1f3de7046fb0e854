#pragma once
// The 2D overlay in the 640 x 480 design space: line, triangle and quad, scaled to the back buffer.
#include <cstdint>

namespace qv {

class EngineContext;

struct OverlayPoint {
    float x = 0, y = 0;             // design coordinates
    int r = 255, g = 255, b = 255, a = 255;
    float u = 0, v = 0;
};

void drawOverlayLine(EngineContext& engine, const OverlayPoint (&points)[2]);
void drawOverlayTriangle(EngineContext& engine, const OverlayPoint (&points)[3]);
// A fan of two triangles in the order given; leaves the destination blend at inverse source alpha.
void drawOverlayQuad(EngineContext& engine, const OverlayPoint (&points)[4]);

}  // namespace qv
