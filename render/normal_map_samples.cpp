/*
 * Loads and draws two showcase meshes with normal-mapped effects, one record per showcase kept in
 * the renderer state and shared by every caller. The first draw call of a showcase is spent on
 * loading; if a texture or the mesh cannot be loaded, the record remembers the failure and later
 * calls return at once. The teapot owns its effect, which is dropped when the device is lost and
 * made again by a later draw. The ground borrows the effect of an effect slot and looks its
 * handles up again whenever the slot has loaded anew. Matrices come from the device's current
 * transforms, so these must be set before a draw.
 */
#include "render/normal_map_samples.h"

#include <cmath>
#include <memory>
#include <string>

#include "base/gfx/d3dx.h"
#include "base/math/d3dx_math.h"
#include "base/gfx/device.h"
#include "base/gfx/effect.h"
#include "render/effect_slots.h"
#include "render/renderer_state.h"
#include "render/showcase_effects.h"
#include "render/showcase_mesh.h"
#include "world/context.h"
#include "world/engine_state.h"

namespace qv {

namespace {

// A full turn takes about 1257 draws (6.2832 / 0.005). The angle is shared, so two teapot draws in
// one frame turn it twice as fast.
constexpr float kTeapotTurn = 0.005f;  // radians per draw
// The light uses five times the summed ticks as its angle, so it circles once in about 126 draws
// (6.2832 / 0.05).
constexpr float kGroundTick = 0.01f;   // per draw

// The teapot of shading type 5 (the Bump folder).
struct TeapotSample {
    bool loaded = false;
    bool failureShown = false;  // a file was missing: said once, the showcase is not tried again
    gfx::Texture* normalMap = nullptr;
    gfx::VertexDeclaration* declaration = nullptr;
    ShowcaseMesh mesh;
    gfx::Effect* effect = nullptr;
    bool effectReload = false;        // the device let its effects go: made again at the next draw
    // Silences only the message box for effect errors. It is separate from failureShown, which
    // stops the loading itself.
    bool effectFailureShown = false;
    gfx::TechniqueHandle technique;
    gfx::ParameterHandle wvp, lightDir, colour, eyePos, decal, normalTexture;
    float angle = 0;

    // The record holds one reference to each object. A pointer is still null when loading stopped
    // before reaching it, hence the checks.
    ~TeapotSample() {
        if (normalMap) normalMap->Release();
        if (declaration) declaration->Release();
        if (effect) effect->Release();
    }
};

// The ground of shading type 6 (the BumpGround folder); its effect lives in effect slot 4.
struct GroundSample {
    bool loaded = false;
    bool failureShown = false;
    gfx::Texture* colour = nullptr;
    gfx::Texture* normal = nullptr;
    ShowcaseMesh mesh;
    std::uint32_t handlesOfLoad = 0;  // the slot's load the handles below were looked up in; 0: none
    gfx::TechniqueHandle technique;
    gfx::ParameterHandle time, wvp, world, worldInverse, lightDir, lightInverse, eyePos, scene, normalTexture;
    // Advanced by each draw; feeds both the effect's time parameter and the circling light.
    float time_ = 0;

    ~GroundSample() {
        if (colour) colour->Release();
        if (normal) normal->Release();
    }
};

// Derives from SubsystemRecord so that the renderer state can own it through a base pointer. The
// casts back are unchecked, so rs.normalMapSamples must hold nothing but this type.
struct NormalMapSamples : SubsystemRecord {
    TeapotSample teapot;
    GroundSample ground;
};

// Makes the record on first use. The release function reads the pointer itself instead, so that a
// device reset does not create an empty record.
NormalMapSamples& samplesOf(EngineContext& engine) {
    RendererState& rs = rendererState(engine);
    if (!rs.normalMapSamples) rs.normalMapSamples = std::make_unique<NormalMapSamples>();
    return static_cast<NormalMapSamples&>(*rs.normalMapSamples);
}

// The showcases' own boxes have their captions and no owner window.
void showBox(EngineContext& engine, const std::string& text, const char* caption) {
    if (engine.platform().messages) engine.platform().messages->show(text, caption);
    engine.resetClock();
}

// Scales x, y and z to length one and puts the given w beside them; the w of v is dropped. For
// example (3, 0, 4) with w = -0.3 gives (0.6, 0, 0.8, -0.3).
Vec4 normalised3(const Vec4& v, float w) {
    const Vec3 n = gfx::Vec3Normalize(Vec3{v.x, v.y, v.z});
    return Vec4{n.x, n.y, n.z, w};
}

Matrix inverseOf(const Matrix& m) {
    Matrix out;
    gfx::MatrixInverse(m, out);  // identity when singular
    return out;
}

// Bump.fx of the Bump folder; a file of another format (an HLSL file of old content) gives the runtime's
// own. A failure shows the compiler's text, else the file that could not be read, once.
void createTeapotEffect(EngineContext& engine, gfx::Device& device, TeapotSample& s) {
    // Cleared before the attempt, so a rebuild that fails is not repeated at every draw.
    s.effectReload = false;
    const std::string path = engine.state().dataFolder + "\\Bump\\Bump.fx";
    // s.effect must be null here, because the checks below take a non-null pointer as success.
    // Both callers keep to this: the first load has no effect yet, and the release sets the
    // pointer to null.
    Result result = gfx::CreateEffectFromFile(device, path, gfx::EffectSources{engine.platform().shaders}, s.effect);
    // Only a foreign format falls back to the built-in text. Any other failure, such as an
    // unreadable file, keeps its own message for the box below.
    if (!s.effect && result.kind == gfx::kForeignEffectFormat) {
        engine.log("%s is not in our effect format (%s); the runtime's own Bump.fx is used", path.c_str(), result.message.c_str());
        result = gfx::CreateEffectFromText(device, bumpEffectText(), "Bump.fx", s.effect);
    }
    if (!s.effect) {
        if (!s.effectFailureShown) showBox(engine, result.message, "ERROR");
        s.effectFailureShown = true;
        return;
    }
    // Handles belong to one effect object, so they are fetched again after every creation.
    s.technique = s.effect->GetTechniqueByName("TShader");
    s.wvp = s.effect->GetParameterByName("mWVP");
    s.lightDir = s.effect->GetParameterByName("vLightDir");
    s.colour = s.effect->GetParameterByName("vColor");
    s.eyePos = s.effect->GetParameterByName("vEyePos");
    s.decal = s.effect->GetParameterByName("DecaleTex");
    s.normalTexture = s.effect->GetParameterByName("NormalMap");
}

// Loads the teapot: the normal map, the declaration, the mesh with its textures, then the effect. The
// files are read from the Bump folder by their paths (the working folder is left as it is).
void loadTeapot(EngineContext& engine, gfx::Device& device, TeapotSample& s) {
    const std::string folder = engine.state().dataFolder + "\\Bump";
    // Returns void, so a failing step can report and leave in one statement. loaded stays false
    // and failureShown keeps drawNormalMapTeapot from calling the loader again.
    auto missing = [&](const std::string& what) {
        engine.log("the teapot showcase is not drawn: %s", what.c_str());
        if (!s.failureShown) showBox(engine, what, "ERROR");
        s.failureShown = true;
    };
    const gfx::ImageCodecs* codecs = engine.platform().imageCodecs;
    if (!s.normalMap) s.normalMap = gfx::CreateTextureFromFile(device, codecs, folder + "\\normal.bmp");
    if (!s.normalMap) return missing(folder + "\\normal.bmp");
    if (!s.declaration) {
        // Three float triples of 12 bytes each and a float pair at offset 36 make a vertex of 44
        // bytes. The vertices of the mesh have to match this layout.
        const gfx::VertexElement elements[] = {{0, gfx::DeclType::Float3, gfx::DeclUsage::Position, 0},
                                               {12, gfx::DeclType::Float3, gfx::DeclUsage::Normal, 0},
                                               {24, gfx::DeclType::Float3, gfx::DeclUsage::Tangent, 0},
                                               {36, gfx::DeclType::Float2, gfx::DeclUsage::TexCoord, 0}};
        s.declaration = device.CreateVertexDeclaration(elements, 4);
        if (!s.declaration) return missing("the device refused the teapot's vertex declaration");
    }
    if (const Result r = loadShowcaseMesh(device, codecs, engine.platform().compression, folder + "\\t-pot.x", folder, true,
                                          s.mesh);
        !r)
        return missing(r.message);

    createTeapotEffect(engine, device, s);
    s.loaded = true;  // also without an effect: nothing is drawn from then on
}

// Needs a non-null s.effect. The world matrix is built here from the angle; only view and
// projection are taken from the device.
void drawTeapot(gfx::Device& device, TeapotSample& s) {
    gfx::Effect& fx = *s.effect;
    const Matrix view = device.GetTransform(gfx::TransformState::View);
    const Matrix projection = device.GetTransform(gfx::TransformState::Projection);
    if (!fx.SetTechnique(s.technique)) return;
    std::uint32_t passes = 0;
    if (!fx.Begin(&passes, 0)) return;
    // Only the technique's second pass draws the teapot.
    if (passes < 2 || !fx.BeginPass(1)) {
        // Begin has succeeded, so End must run on this way out too.
        fx.End();
        return;
    }
    device.SetFVF(gfx::FvfXyz | gfx::FvfNormal);
    device.SetSamplerState(0, gfx::SamplerState::AddressU, gfx::AddressMirror);
    device.SetSamplerState(0, gfx::SamplerState::AddressV, gfx::AddressMirror);
    // Advanced only once the pass has begun, so a draw that gave up earlier does not turn the
    // teapot.
    s.angle += kTeapotTurn;
    const Matrix world = gfx::MatrixRotationY(s.angle);
    fx.SetMatrix(s.wvp, gfx::MatrixMultiply(gfx::MatrixMultiply(world, view), projection));
    // The light is fixed in the world and is carried into the teapot's own space, so the shading
    // moves over the surface as it turns. Its w of 0 makes it a direction, which a translation
    // does not affect. At angle 0 the result is about (-0.577, -0.577, 0.577), with -0.7 as w.
    fx.SetVector(s.lightDir, normalised3(gfx::Vec4Transform(Vec4{-1, -1, 1, 0}, inverseOf(world)), -0.7f));
    // The camera sits at the origin of view space; taking that point back through world and view
    // gives the eye in the teapot's space. Here w must be 1 so that the translation counts.
    fx.SetVector(s.eyePos, gfx::Vec4Transform(Vec4{0, 0, 0, 1}, inverseOf(gfx::MatrixMultiply(world, view))));
    fx.SetTexture(s.normalTexture, s.normalMap);
    // Has to follow SetFVF: as in Direct3D 9, the later of the two calls decides the vertex
    // layout, and the FVF has no tangent.
    device.SetVertexDeclaration(s.declaration);
    for (std::size_t i = 0; i < s.mesh.subsets.size(); ++i) {
        const Vec4& c = s.mesh.subsets[i].colour;
        fx.SetVector(s.colour, Vec4{c.x, c.y, c.z, 1.0f});
        fx.SetTexture(s.decal, s.mesh.subsets[i].texture);
        // Parameters set inside an open pass reach the device only through CommitChanges; without
        // it a subset would be drawn with the values of the one before.
        fx.CommitChanges();
        drawSubset(device, s.mesh, i);
    }
    fx.EndPass();
    fx.End();
}

// Loads only the two textures and the mesh, since the effect comes from its slot. A failure leaves
// loaded false and is not tried again.
void loadGround(EngineContext& engine, gfx::Device& device, GroundSample& s) {
    const std::string& data = engine.state().dataFolder;
    auto failed = [&](const std::string& path) {
        engine.log("the ground showcase is not drawn: %s", path.c_str());
        if (!s.failureShown) showBox(engine, path, "Load Error");
        s.failureShown = true;
    };
    const std::string colourPath = data + "\\BumpGround\\BumpGround.jpg";
    const std::string normalPath = data + "\\BumpGround\\BumpGroundNormal.tga";
    const std::string meshPath = data + "\\BumpGround\\BumpGround.x";
    const gfx::ImageCodecs* codecs = engine.platform().imageCodecs;
    if (!s.colour) s.colour = gfx::CreateTextureFromFile(device, codecs, colourPath);
    if (!s.colour) return failed(colourPath);
    if (!s.normal) s.normal = gfx::CreateTextureFromFile(device, codecs, normalPath);
    if (!s.normal) return failed(normalPath);
    if (const Result r = loadShowcaseMesh(device, codecs, engine.platform().compression, meshPath, data + "\\BumpGround",
                                          false, s.mesh);
        !r) {
        // The box shows just the path, so the loader's reason goes to the log first.
        engine.log("%s", r.message.c_str());
        return failed(meshPath);
    }
    s.loaded = true;
}

// The handles hold for one load of the slot only. The load number is stored with them so that the
// caller can tell when they are out of date.
void lookUpGroundHandles(GroundSample& s, gfx::Effect& fx, std::uint32_t load) {
    s.handlesOfLoad = load;
    s.technique = fx.GetTechniqueByName("RenderScene");
    s.time = fx.GetParameterByName("g_fTime");
    s.wvp = fx.GetParameterByName("g_mWorldViewProjection");
    s.world = fx.GetParameterByName("g_mWorld");
    s.worldInverse = fx.GetParameterByName("g_mWorldInv");
    s.lightDir = fx.GetParameterByName("vLightDir");
    s.lightInverse = fx.GetParameterByName("vLightInv");
    s.eyePos = fx.GetParameterByName("vEyePos");
    s.scene = fx.GetParameterByName("g_txScene");
    s.normalTexture = fx.GetParameterByName("g_tex_nor");
}

void drawGround(gfx::Device& device, GroundSample& s, gfx::Effect& fx) {
    const Matrix W = device.GetTransform(gfx::TransformState::World);
    const Matrix V = device.GetTransform(gfx::TransformState::View);
    const Matrix P = device.GetTransform(gfx::TransformState::Projection);
    s.time_ += kGroundTick;
    const float t = s.time_;
    fx.SetFloat(s.time, t);
    if (!fx.SetTechnique(s.technique)) return;
    fx.SetMatrix(s.wvp, gfx::MatrixMultiply(gfx::MatrixMultiply(W, V), P));
    // The effect gets this fixed translation as its world matrix whatever W is. W itself enters
    // through the combined matrix and through the light and eye below.
    const Matrix placed = gfx::MatrixTranslation(0, 19, -55);
    fx.SetMatrix(s.world, placed);
    fx.SetMatrix(s.worldInverse, placed);  // the same matrix, as the showcase has always set it
    const Matrix inverseW = inverseOf(W), inverseWV = inverseOf(gfx::MatrixMultiply(W, V));
    std::uint32_t passes = 0;
    if (!fx.Begin(&passes, 0)) return;
    for (std::uint32_t p = 0; p < passes; ++p) {
        if (!fx.BeginPass(p)) continue;
        // The light runs round a circle of radius 50 in the xy plane at z = -10. At t = 0 it would
        // be (0, -50, -10); the first draw, at t = 0.01, has about (2.5, -49.9, -10).
        const Vec4 light{50 * std::sin(5 * t), -50 * std::cos(5 * t), -10, 0};
        // The same light is sent twice, once through the inverse of W and once through W, each
        // normalised with -0.3 as w.
        fx.SetVector(s.lightDir, normalised3(gfx::Vec4Transform(light, inverseW), -0.3f));
        fx.SetVector(s.lightInverse, normalised3(gfx::Vec4Transform(light, W), -0.3f));
        Vec4 eye = gfx::Vec4Transform(Vec4{0, 0, 0, 1}, inverseWV);
        // Overwrites the computed depth, so only the eye's x and y follow the camera.
        eye.z = -10.0f;
        fx.SetVector(s.eyePos, eye);
        for (std::size_t i = 0; i < s.mesh.subsets.size(); ++i) {
            // Every subset gets the same two textures; the colours and textures stored in the
            // mesh's subsets are not read here.
            fx.SetTexture(s.scene, s.colour);
            fx.SetTexture(s.normalTexture, s.normal);
            fx.CommitChanges();
            drawSubset(device, s.mesh, i);
        }
        fx.EndPass();
    }
    fx.End();
}

}  // namespace

void drawNormalMapTeapot(EngineContext& engine) {
    gfx::Device* device = engine.device();
    if (!device) return;
    TeapotSample& s = samplesOf(engine).teapot;
    if (!s.loaded) {
        // The draw that loads draws nothing.
        if (!s.failureShown) loadTeapot(engine, *device, s);
        return;
    }
    // loaded survives the loss of the effect, so only the effect is made again and no mesh or
    // texture file is read.
    if (s.effectReload) createTeapotEffect(engine, *device, s);
    if (s.effect) drawTeapot(*device, s);
}

// Does nothing when no teapot record or effect exists. In that case effectReload stays unset, so
// an effect that failed to build is not tried again after a reset.
void releaseNormalMapSampleEffects(EngineContext& engine) {
    RendererState& rs = rendererState(engine);
    if (!rs.normalMapSamples) return;
    TeapotSample& s = static_cast<NormalMapSamples&>(*rs.normalMapSamples).teapot;
    if (!s.effect) return;
    s.effect->Release();
    s.effect = nullptr;
    s.effectReload = true;
}

void drawNormalMapGround(EngineContext& engine) {
    gfx::Device* device = engine.device();
    if (!device) return;
    gfx::Effect* fx = effectOf(engine, kEffectSlotBumpGround);
    GroundSample& s = samplesOf(engine).ground;
    if (!s.loaded) {
        if (!s.failureShown) loadGround(engine, *device, s);
        return;
    }
    const EffectSlot* slot = effectSlot(engine, kEffectSlotBumpGround);
    if (!fx || !slot) return;  // the slot's load failed (and said so): nothing to draw with
    // A different count means the slot holds another load than the one the handles came from. With
    // handlesOfLoad 1 and loads 2 they are looked up once, and the next draw finds the numbers
    // equal.
    if (s.handlesOfLoad != slot->loads) lookUpGroundHandles(s, *fx, slot->loads);
    drawGround(*device, s, *fx);
}

}  // namespace qv
