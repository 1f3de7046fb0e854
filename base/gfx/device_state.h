#pragma once
// The state block every Device keeps, with Direct3D 9's values after device creation or Reset.
// RecordingDevice and GlDevice share it so that both answer Get* calls identically.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/math/math_types.h"
#include "base/gfx/device_types.h"
#include "base/gfx/resources.h"
#include "base/gfx/shader_program.h"

namespace qv::gfx {

constexpr std::uint32_t kMaxTextureStages = 8;
constexpr std::uint32_t kMaxSamplers = 16;
constexpr std::uint32_t kMaxActiveLights = 8;
// The light table grows as content sets lights; this is where it stops.
constexpr std::uint32_t kMaxLightIndex = 4096;
constexpr std::uint32_t kMaxStreams = 1;

// Slots for the transform states the device keeps: View, Projection, Texture0..7, World..World3.
constexpr int kViewSlot = 0;
constexpr int kProjectionSlot = 1;
constexpr int kFirstTextureSlot = 2;
constexpr int kTextureSlotCount = 8;
constexpr int kFirstWorldSlot = kFirstTextureSlot + kTextureSlotCount;
constexpr int kWorldSlotCount = 4;
constexpr int kTransformSlotCount = kFirstWorldSlot + kWorldSlotCount;
// -1 for a transform state the device does not keep.
int transformSlot(TransformState state);

struct LightEntry {
    Light light;
    bool enabled = false;
};

struct StreamBinding {
    VertexBuffer* buffer = nullptr;
    std::uint32_t offset = 0;
    std::uint32_t stride = 0;
};

struct DeviceState {
    std::array<std::uint32_t, kRenderStateCount> renderStates{};
    std::array<std::array<std::uint32_t, kSamplerStateCount>, kMaxSamplers> samplerStates{};
    std::array<std::array<std::uint32_t, kTextureStageStateCount>, kMaxTextureStages> stageStates{};
    std::array<Matrix, kTransformSlotCount> transforms{};
    std::vector<LightEntry> lights;  // indexed by light index, grown by SetLight / LightEnable
    Material material;
    Viewport viewport;
    std::array<Texture*, kMaxTextureStages> textures{};
    std::uint32_t fvf = 0;
    VertexDeclaration* declaration = nullptr;
    StreamBinding stream;
    IndexBuffer* indices = nullptr;
    // The effect pass's program in place of the fixed-function one, and the values it reads.
    ShaderProgram* program = nullptr;
    std::shared_ptr<const ShaderValues> programValues;
    bool softwareVertexProcessing = false;
    bool inScene = false;

    std::uint32_t renderState(RenderState s) const { return renderStates[static_cast<std::uint32_t>(s)]; }
    std::uint32_t samplerState(std::uint32_t sampler, SamplerState s) const {
        return samplerStates[sampler][static_cast<std::uint32_t>(s)];
    }
    std::uint32_t stageState(std::uint32_t stage, TextureStageState s) const {
        return stageStates[stage][static_cast<std::uint32_t>(s)];
    }
    const Matrix& transform(TransformState s) const;
    // Number of enabled lights (the first kMaxActiveLights of them are used by a draw).
    std::uint32_t enabledLightCount() const;
};

// Direct3D 9 defaults for a device whose back buffer is width x height with an automatic depth buffer.
// Bindings (textures, buffers, declaration) are left null: callers that hold references release them first.
void resetDeviceState(DeviceState& state, std::uint32_t width, std::uint32_t height);

// The light Direct3D 9 creates when LightEnable names an index that was never set.
Light defaultLight();

inline std::uint32_t floatBits(float f) {
    std::uint32_t u;
    static_assert(sizeof u == sizeof f);
    __builtin_memcpy(&u, &f, sizeof u);
    return u;
}
inline float bitsFloat(std::uint32_t u) {
    float f;
    __builtin_memcpy(&f, &u, sizeof f);
    return f;
}

// The most primitives one draw may ask for (what Direct3D 9 hardware of the time reported).
constexpr std::uint32_t kMaxPrimitiveCount = 0x00FFFFFF;

// Vertices a draw of primitiveCount primitives reads; 0 for an unknown type or too many primitives.
std::uint32_t vertexCountFor(PrimitiveType type, std::uint32_t primitiveCount);

// Bytes per vertex of a flexible vertex format; 0 when the format has no position.
std::uint32_t fvfStride(std::uint32_t fvf);

// Bytes per texel of the texture formats the device creates; 0 for other formats.
std::uint32_t bytesPerTexel(Format format);

// Number of levels of a full mip chain down to 1 x 1.
std::uint32_t fullMipCount(std::uint32_t width, std::uint32_t height);

}  // namespace qv::gfx
