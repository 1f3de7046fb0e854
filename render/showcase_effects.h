#pragma once
// The effects of the normal-map showcases in our effect format, shipped as Bump/Bump.fx and
// BumpGround/BumpGround.fx and used in place of a file of another format (an HLSL file of old content).
#include <string>

namespace qv {

// Bump.fx: technique "TShader" of two passes (the showcase draws with the second); parameters "mWVP",
// "vLightDir", "vColor", "vEyePos", "DecaleTex", "NormalMap".
const std::string& bumpEffectText();
// BumpGround.fx: technique "RenderScene"; parameters "g_fTime", "g_mWorldViewProjection", "g_mWorld",
// "g_mWorldInv", "vLightDir", "vLightInv", "vEyePos", "g_txScene", "g_tex_nor".
const std::string& bumpGroundEffectText();

}  // namespace qv
