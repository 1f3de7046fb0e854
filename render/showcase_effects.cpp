/*
 * Builds two effect texts by joining three constants each: a head that stops inside its last
 * fragment block, the shared GLSL normal function, and a tail with main and the technique. The
 * shared function solves the surface frame from screen derivatives; both directions come out
 * scaled by det, so it multiplies by sign(det) to keep them right where the texture is mirrored.
 * Where the derivatives are too small to give a frame, it returns the plain vertex normal. The two
 * public functions join their text on first use and hand out the same string afterwards.
 */
#include "render/showcase_effects.h"

#include <string_view>

namespace qv {

namespace {

// The fragment function both showcases share.
constexpr std::string_view kMappedNormalFunction = R"(// The tangent-space normal of the map at `uv`, turned into the surface's frame at `position` (here,
// in the fragment stage: it needs the screen derivatives).
vec3 mappedNormal(sampler2D map, vec3 position, vec3 normal, vec2 uv) {
    vec3 n = normalize(normal);
    vec3 dp1 = dFdx(position), dp2 = dFdy(position);
    vec2 duv1 = dFdx(uv), duv2 = dFdy(uv);
    float det = duv1.x * duv2.y - duv2.x * duv1.y;
    vec3 t = dp1 * duv2.y - dp2 * duv1.y;
    vec3 b = dp2 * duv1.x - dp1 * duv2.x;
    if (abs(det) < 1e-12 || dot(t, t) < 1e-20 || dot(b, b) < 1e-20) return n;
    t = normalize((t - n * dot(n, t)) * sign(det));
    b = normalize((b - n * dot(n, b)) * sign(det));
    vec3 m = texture(map, uv).xyz * 2.0 - 1.0;
    return normalize(t * m.x + b * m.y + n * m.z);
}
)";

// The order is fixed by GLSL: the function must stand after the fragment's in declarations and
// before the main that calls it. So a head has to end within an open fragment block, and a tail
// has to begin with main and close that block with end. The function lands in that one block, so
// the bump effect's PlainPixel cannot call it.
std::string withMappedNormal(std::string_view head, std::string_view tail) {
    std::string text(head);
    text += kMappedNormalFunction;
    text += tail;
    return text;
}

// The teapot. Its vertices carry a tangent, which the device does not hand to programs: the surface
// frame is found per pixel from how the position and the texture coordinate change across the screen,
// which gives the same frame (along u, along v, the normal) for a smooth mesh.
// Its text before and after the shared function.
constexpr std::string_view kBumpHead = R"(QVFX 1
// Bump.fx: the normal-mapped teapot of shading type 5 (technique "TShader"; the second pass draws it).
// The light and the eye come in the model's own space: vLightDir is the way the light travels (its w,
// negative, sets the ambient share), vEyePos the eye's place.

parameter float4x4 mWVP
parameter float4 vLightDir = -0.577 -0.577 0.577 -0.7
parameter float4 vColor = 1 1 1 1
parameter float4 vEyePos = 0 0 -5 1
parameter texture DecaleTex filter=linear address=wrap
parameter texture NormalMap filter=linear address=wrap

vertex BumpVertex
out vec3 vPosition;
out vec3 vNormal;
out vec2 vTex;
void main() {
    vPosition = qv_Position.xyz;
    vNormal = qv_Normal;
    vTex = qv_TexCoord0;
    gl_Position = qv_ClipFromD3D(mWVP * vec4(qv_Position.xyz, 1.0));
}
end

fragment PlainPixel
in vec3 vPosition;
in vec3 vNormal;
in vec2 vTex;
void main() {
    qv_FragColor = vec4(texture(DecaleTex, vTex).rgb * vColor.rgb, 1.0);
}
end

fragment BumpPixel
in vec3 vPosition;
in vec3 vNormal;
in vec2 vTex;
)";
// The light vector is negated because it points the way the light travels. With the default w of
// -0.7 the ambient share is 0.35, so a texel facing the light gets 1.35 times its decal colour.
// The highlight, up to 0.6, is added after the decal is applied and so stays white on a coloured
// surface.
constexpr std::string_view kBumpTail = R"(void main() {
    vec3 n = mappedNormal(NormalMap, vPosition, vNormal, vTex);
    vec3 toLight = -normalize(vLightDir.xyz);
    vec3 toEye = normalize(vEyePos.xyz - vPosition);
    float ambient = -0.5 * vLightDir.w;
    float diffuse = max(dot(n, toLight), 0.0);
    float specular = pow(max(dot(n, normalize(toLight + toEye)), 0.0), 32.0) * 0.6;
    vec3 decal = texture(DecaleTex, vTex).rgb * vColor.rgb;
    qv_FragColor = vec4(decal * (ambient + diffuse) + vec3(specular), 1.0);
}
end

technique TShader
    pass Plain
        program BumpVertex PlainPixel
    end
    pass Bump
        program BumpVertex BumpPixel
        state ZEnable = TRUE
        state ZWriteEnable = TRUE
        state AlphaBlendEnable = FALSE
    end
end
)";

// The ground: a light swinging over it, so its stones' bevels catch the light in turn. Its text before
// and after the shared function.
constexpr std::string_view kGroundHead = R"(QVFX 1
// BumpGround.fx: the normal-mapped ground of shading type 6 (technique "RenderScene").
// vLightDir is the way the light travels in the ground's own space (its w, negative, sets the ambient
// share), vLightInv the same in the world, vEyePos the eye in the ground's space. g_mWorld and
// g_mWorldInv place the scene the ground was made for; the ground itself is placed by
// g_mWorldViewProjection.

parameter float g_fTime
parameter float4x4 g_mWorldViewProjection
parameter float4x4 g_mWorld
parameter float4x4 g_mWorldInv
parameter float4 vLightDir = 0 -1 0 -0.3
parameter float4 vLightInv = 0 -1 0 -0.3
parameter float4 vEyePos = 0 10 -10 1
parameter texture g_txScene filter=linear address=wrap
parameter texture g_tex_nor filter=linear address=wrap

vertex GroundVertex
out vec3 vPosition;
out vec3 vNormal;
out vec2 vTex;
void main() {
    vPosition = qv_Position.xyz;
    vNormal = qv_Normal;
    vTex = qv_TexCoord0;
    gl_Position = qv_ClipFromD3D(g_mWorldViewProjection * vec4(qv_Position.xyz, 1.0));
}
end

fragment GroundPixel
in vec3 vPosition;
in vec3 vNormal;
in vec2 vTex;
)";
// Here w is used whole, so the default -0.3 gives an ambient share of 0.3. When the light is below
// the surface the diffuse term stops at 0 and the ambient share still shows the stones. The
// exponent 24 gives a wider highlight than the teapot's 32, and 0.35 a fainter one.
constexpr std::string_view kGroundTail = R"(void main() {
    vec3 n = mappedNormal(g_tex_nor, vPosition, vNormal, vTex);
    vec3 toLight = -normalize(vLightDir.xyz);
    vec3 toEye = normalize(vEyePos.xyz - vPosition);
    float ambient = -vLightDir.w;  // the light passes below the ground half of the time
    float diffuse = max(dot(n, toLight), 0.0);
    float specular = pow(max(dot(n, normalize(toLight + toEye)), 0.0), 24.0) * 0.35;
    vec3 colour = texture(g_txScene, vTex).rgb;
    qv_FragColor = vec4(colour * (ambient + diffuse) + vec3(specular), 1.0);
}
end

technique RenderScene
    pass Lit
        program GroundVertex GroundPixel
        state AlphaBlendEnable = FALSE
    end
end
)";

}  // namespace

const std::string& bumpEffectText() {
    // A function-local static is built once, on the first call, even if several threads arrive
    // together. The returned reference stays good until the statics are destroyed at exit.
    static const std::string text = withMappedNormal(kBumpHead, kBumpTail);
    return text;
}

const std::string& bumpGroundEffectText() {
    // Kept like the bump text, in a string of its own, so references to both can be held at once.
    static const std::string text = withMappedNormal(kGroundHead, kGroundTail);
    return text;
}


}  // namespace qv
