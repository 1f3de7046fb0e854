#pragma once
// Effects from files in the Direct3D 9 syntax: the reader's description, each pass's shaders through
// the translator, and the programs composed around them (Direct3D's clip space and pre-transformed
// vertices, the stages linked by semantic).
#include <string_view>

#include "base/gfx/effect.h"
#include "base/gfx/hlsl_effect_file.h"
#include "base/gfx/shader_translator.h"

namespace qv::gfx {

// `path` names the file in messages and is where its #include names are looked for (beside it).
Result CreateHlslEffect(Device& device, std::string_view text, std::string_view path, const ShaderTranslator& translator,
                        Effect*& out);

// The description and every pass's program texts, without a device (inspect and the tests use it).
Result translateHlslEffect(std::string_view text, std::string_view path, const ShaderTranslator& translator,
                           EffectFile& out);

// The include rule: a name relative to the including file, with no ".." and no absolute path.
HlslIncludeReader hlslIncludesBeside(std::string_view path);

}  // namespace qv::gfx
