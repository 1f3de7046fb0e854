/*
 * Uploads the current video picture to a cached texture and draws it as one quad stretched over
 * the screen. Both entry points go through videoTexture, which keeps the texture, its size and the
 * serial of the picture it holds in the renderer state, so an unchanged picture is uploaded once.
 * drawVideoFrame clears and opens its own scene around drawVideoPicture, which otherwise needs a
 * scene already open.
 */
#include "render/video_frame.h"

#include <cstring>

#include "base/gfx/device.h"
#include "render/vertex_formats.h"
#include "render/renderer_state.h"
#include "world/context.h"
#include "world/engine_state.h"

namespace qv {

VideoTexture::~VideoTexture() {
    if (texture) texture->Release();
}

namespace {

// Copies a new picture into the texture, made again when the picture's size changes.
gfx::Texture* videoTexture(EngineContext& engine, gfx::Device& device) {
    const VideoImage& image = engine.state().videoImage;
    VideoTexture& v = rendererState(engine).video;
    // The pixel buffer must cover width * height * 4 bytes, so 320 by 240 needs 307200; a shorter
    // one would make the copy below read past its end.
    if (image.width <= 0 || image.height <= 0 || image.bgra.size() < static_cast<std::size_t>(image.width) * image.height * 4)
        return nullptr;
    if (v.texture && v.serial == image.serial) return v.texture;
    if (!v.texture || v.width != image.width || v.height != image.height) {
        if (v.texture) v.texture->Release();
        v.texture = device.CreateTexture(static_cast<std::uint32_t>(image.width), static_cast<std::uint32_t>(image.height), 1,
                                         gfx::Format::A8R8G8B8, false);
        v.width = image.width;
        v.height = image.height;
        if (!v.texture) return nullptr;
    }
    gfx::LockedRect locked;
    if (!v.texture->LockRect(0, locked) || !locked.bits) return nullptr;
    const std::size_t row = static_cast<std::size_t>(image.width) * 4;
    // Rows are copied one at a time because the locked pitch can be wider than the picture's row.
    for (int y = 0; y < image.height; ++y)
        std::memcpy(static_cast<std::uint8_t*>(locked.bits) + static_cast<std::size_t>(y) * locked.pitch,
                    image.bgra.data() + y * row, row);
    v.texture->UnlockRect(0);
    // Set only after the copy, so a failed lock leaves the old serial and the next call tries the
    // upload again.
    v.serial = image.serial;
    return v.texture;
}

}  // namespace

void drawVideoPicture(EngineContext& engine) {
    gfx::Device* device = engine.device();
    if (!device || engine.state().videoImage.bgra.empty()) return;
    gfx::Texture* texture = videoTexture(engine, *device);
    if (!texture) return;
    const float w = static_cast<float>(engine.state().screenWidth);
    const float h = static_cast<float>(engine.state().screenHeight);
    device->SetRenderState(gfx::RenderState::ZEnable, 0);
    device->SetRenderState(gfx::RenderState::AlphaBlendEnable, 0);
    device->SetSamplerState(0, gfx::SamplerState::MinFilter, gfx::FilterLinear);
    device->SetSamplerState(0, gfx::SamplerState::MagFilter, gfx::FilterLinear);
    device->SetTexture(0, texture);
    // Back-buffer pixels, not the overlay's design space: the video window is the size of the buffer.
    const OverlayVertex quad[4] = {{0, 0, 0, 1, 0xFFFFFFFFu, 0, 0},
                                   {w, 0, 0, 1, 0xFFFFFFFFu, 1, 0},
                                   {w, h, 0, 1, 0xFFFFFFFFu, 1, 1},
                                   {0, h, 0, 1, 0xFFFFFFFFu, 0, 1}};
    device->SetFVF(kOverlayVertexFvf);
    device->DrawPrimitiveUP(gfx::PrimitiveType::TriangleFan, 2, quad, sizeof(OverlayVertex));
    device->SetTexture(0, nullptr);
    // Both states end at 1 whatever they were before.
    device->SetRenderState(gfx::RenderState::AlphaBlendEnable, 1);
    device->SetRenderState(gfx::RenderState::ZEnable, 1);
}

void drawVideoFrame(EngineContext& engine) {
    gfx::Device* device = engine.device();
    // Until the first picture arrives the window keeps what it showed.
    if (!device || engine.state().videoImage.bgra.empty() || !videoTexture(engine, *device)) return;
    // The texture is prepared before the clear, so a failed upload leaves the window alone; the
    // second videoTexture call, inside drawVideoPicture, then finds the serial matching and
    // returns at once.
    device->Clear(gfx::ClearTarget | gfx::ClearZBuffer, 0xFF000000u, 1.0f, 0);
    if (!device->BeginScene()) return;
    drawVideoPicture(engine);
    device->EndScene();
}

}  // namespace qv
