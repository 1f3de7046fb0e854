#pragma once
// Movie picture items: one textured quad per visible picture track, in design coordinates.
namespace qv {

class EngineContext;
namespace gfx {
class Texture;
}

// A picture track's current values.
struct PictureValues {
    float positionX = 0, positionY = 0;
    float rotationZ = 0;  // degrees
    float scaleX = 1, scaleY = 1;
    float r = 255, g = 255, b = 255, a = 255;
};

// Draws a picture of half size (halfWidth, halfHeight) placed by `values`; colours are clamped to 0..255.
void drawPicture(EngineContext& engine, const PictureValues& values, float halfWidth, float halfHeight, gfx::Texture* texture);
// Every visible picture item of the playing movie, in item order.
void drawPictureItems(EngineContext& engine);

}  // namespace qv
