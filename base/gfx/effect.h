#pragma once
// Effects: the engine's stand-in for D3DX effect files. An effect file is our own text format
// (docs/effects.md): GLSL 3.30 sources, techniques made of passes, the render states each pass sets,
// and named parameters (bool, int, float, vector, matrix, matrix arrays with their bound, texture).
// Callers look parameters and techniques up once by name and set values through the handles; no
// call of this interface allocates once the effect exists.
//
// Drawing with an effect:
//   effect->SetTechnique(technique);       // the first technique is current after creation
//   std::uint32_t passes = 0;
//   effect->Begin(&passes, 0);             // remembers the device states the technique's passes set
//   for (std::uint32_t p = 0; p < passes; ++p) {
//       effect->BeginPass(p);              // the pass's render states go to the device through
//                                          // SetRenderState; its program replaces the fixed-function
//                                          // program for every draw until EndPass
//       device.DrawIndexedPrimitive(...);  // each draw reads the parameter values set last
//       effect->EndPass();
//   }
//   effect->End();                         // back to the fixed-function program; the remembered
//                                          // states are set again (unless kEffectDoNotSaveState)
//
// The device stays in charge of everything else: the vertex format (SetFVF or a declaration) feeds the
// pass's vertex inputs, the draw goes into the render target and depth surface bound on the device
// (SetRenderTarget / SetDepthStencilSurface), and the device's texture stages 0 and 1 are visible to
// the shaders as "qv_Stage0" and "qv_Stage1". Texture parameters are read through texture units of
// their own; a texture parameter that is unset, or names the texture the draw is drawing into, reads
// as opaque white (a texture cannot be read and drawn into by the same draw).
//
// An effect is a device object: it is released with Release (its owner does so when the device is
// lost or reset), and it must not outlive its device.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/math/math_types.h"
#include "base/result.h"
#include "base/gfx/device.h"
#include "base/gfx/resources.h"

namespace qv::gfx {

// Handles stay valid for the life of the effect that gave them; an invalid handle (a name the effect
// lacks) is refused by every setter, which then returns false and changes nothing.
struct ParameterHandle {
    std::int32_t index = -1;
    constexpr bool valid() const { return index >= 0; }
    constexpr explicit operator bool() const { return valid(); }
};
struct TechniqueHandle {
    std::int32_t index = -1;
    constexpr bool valid() const { return index >= 0; }
    constexpr explicit operator bool() const { return valid(); }
};

enum class ParameterType : std::uint8_t { Bool, Int, Float, Vector, Matrix, Texture };

struct ParameterInfo {
    std::string_view name;      // lives as long as the effect
    ParameterType type = ParameterType::Float;
    std::uint32_t elements = 0;  // 0: a single value; otherwise the array's bound, fixed by the file
};

// Begin flags (D3DXFX_DONOTSAVESTATE): the states the passes set stay set after End.
constexpr std::uint32_t kEffectDoNotSaveState = 1;

// How an effect fails to be made: a file that cannot be read fails as NotFound or Unreadable with its
// path as the message; a text not of our format (an HLSL file of old content) as kForeignEffectFormat,
// saying what it is; a line of our format the reader does not take, or GLSL that does not compile or
// link, as BadFormat with the reader's or compiler's text (naming technique and pass); a device that
// cannot run shader programs as NoDevice. Callers that have an effect of their own for a foreign file
// test for kForeignEffectFormat.
constexpr FailureKind kForeignEffectFormat = FailureKind::Unsupported;

class Effect : public Resource {
public:
    // --- lookup (once, when the user's record is made) ---
    virtual ParameterHandle GetParameterByName(std::string_view name) const = 0;
    virtual std::uint32_t GetParameterCount() const = 0;
    virtual ParameterHandle GetParameter(std::uint32_t index) const = 0;
    // False for an invalid handle.
    virtual bool GetParameterInfo(ParameterHandle parameter, ParameterInfo& out) const = 0;
    virtual TechniqueHandle GetTechniqueByName(std::string_view name) const = 0;
    virtual std::uint32_t GetTechniqueCount() const = 0;
    virtual TechniqueHandle GetTechnique(std::uint32_t index) const = 0;
    virtual std::uint32_t GetPassCount(TechniqueHandle technique) const = 0;

    // --- technique ---
    // Refused (false) for an invalid handle or between Begin and End.
    virtual bool SetTechnique(TechniqueHandle technique) = 0;
    virtual TechniqueHandle GetCurrentTechnique() const = 0;

    // --- values: false (nothing written) for an invalid handle or a parameter of another type ---
    virtual bool SetBool(ParameterHandle parameter, bool value) = 0;
    virtual bool SetInt(ParameterHandle parameter, std::int32_t value) = 0;
    virtual bool SetFloat(ParameterHandle parameter, float value) = 0;
    virtual bool SetVector(ParameterHandle parameter, const Vec4& value) = 0;
    // On a matrix array it sets element 0.
    virtual bool SetMatrix(ParameterHandle parameter, const Matrix& value) = 0;
    // Elements 0 .. count - 1 of a matrix array (or count 1 on a single matrix); a count above the
    // array's bound is refused and nothing is written, so callers check the bound first.
    virtual bool SetMatrixArray(ParameterHandle parameter, const Matrix* values, std::uint32_t count) = 0;
    // The effect holds a reference while the texture is set (null unsets).
    virtual bool SetTexture(ParameterHandle parameter, Texture* texture) = 0;
    // The stored floats of a parameter (bools and ints as 0/1 and their value; matrices row by row):
    // up to `capacity` floats are copied, and the parameter's full float count is returned (0 for an
    // invalid handle or a texture).
    virtual std::uint32_t GetValue(ParameterHandle parameter, float* out, std::uint32_t capacity) const = 0;
    virtual Texture* GetTexture(ParameterHandle parameter) const = 0;

    // --- drawing ---
    // False when already begun or no technique is current; *passes gets the technique's pass count.
    virtual bool Begin(std::uint32_t* passes, std::uint32_t flags = 0) = 0;
    // False outside Begin/End, for a pass out of range, or while another pass is open.
    virtual bool BeginPass(std::uint32_t pass) = 0;
    // Values reach the draws as they are set; kept for callers written against D3DX.
    virtual void CommitChanges() = 0;
    virtual void EndPass() = 0;
    virtual void End() = 0;
    // Where the effect came from (the path it was read from, or the name given to CreateEffectFromText).
    virtual std::string_view SourceName() const = 0;
};

class ShaderTranslator;
struct EffectFile;

// What an effect file may be built with besides the device: without a translator a file in the
// Direct3D 9 syntax fails as kForeignEffectFormat (its caller may have an effect of its own for it).
struct EffectSources {
    const ShaderTranslator* hlsl = nullptr;
};

// Reads and builds an effect file of either form; #include in the Direct3D 9 syntax reads files beside
// it, never outside the data folder.
Result CreateEffectFromFile(Device& device, std::string_view contentPath, const EffectSources& sources, Effect*& out);
// A checked description made by a reader (ours, or the Direct3D 9 one).
Result CreateEffectFromDescription(Device& device, const EffectFile& file, std::string_view name, Effect*& out);
// The bytes of an effect file, up to one past the largest an effect may be.
Result readEffectBytes(std::string_view contentPath, std::string& bytes);

// Reads and builds an effect file (a content path, resolved as every engine file open is). `out` is
// the new effect, or null on failure.
Result CreateEffectFromFile(Device& device, std::string_view contentPath, Effect*& out);
// The same from text in memory; `name` stands for the file in messages.
Result CreateEffectFromText(Device& device, std::string_view text, std::string_view name, Effect*& out);

// Whether the bytes start as an effect file of our format does (its first line); an HLSL file does not.
bool isEffectFormat(std::string_view bytes);

}  // namespace qv::gfx
