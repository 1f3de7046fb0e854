/*
 * Draws queued text lines and movie subtitles as textured quads whose glyphs are rasterised on
 * demand into one atlas texture. drawTextQueue readies the font and atlas, rebuilds the font when
 * a line's scale differs, maps the position to the screen and passes the line to drawText, which
 * collects quads and draws them in batches. The atlas, the font state and the scratch arrays for
 * codes and vertices live in the RendererState, made on first use. Cell height is part of a
 * glyph's key, so sizes share the atlas and a font change need not empty it.
 */
#include "render/text_font.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "world/truncate_to_int.h"
#include "world/context.h"
#include "world/engine_state.h"
#include "base/gfx/device.h"
#include "base/text/font_service.h"
#include "render/renderer_state.h"

namespace qv {

namespace {

// One over 640 and one over 480, the design size: a screen 1280 wide gives a scale of 2.
constexpr float kInvDesignWidth = 0.0015625f;
constexpr float kInvDesignHeight = 0.0020833334f;

// The character code takes the upper 21 bits and the cell height the lower 11, hence the clamp to
// 2047. Code 65 at height 32 gives 65 * 2048 + 32 = 133152. Key 0 marks an empty slot, and a
// positive height keeps a glyph from getting it.
std::uint32_t glyphKey(char32_t code, int cellHeight) {
    const std::uint32_t h = static_cast<std::uint32_t>(cellHeight > 2047 ? 2047 : cellHeight);
    return (static_cast<std::uint32_t>(code & 0x1FFFFF) << 11) | h;
}

// Forgets the glyphs but leaves the texels, which later glyphs overwrite. Quads that still refer
// to the old places must be drawn first.
void resetAtlas(GlyphAtlas& atlas) {
    for (AtlasGlyph& g : atlas.glyphs) g = AtlasGlyph{};
    atlas.used = 0;
    atlas.penX = atlas.penY = atlas.rowHeight = 0;
}

// The atlas under a lock taken on the first new glyph of a line and given back after the line.
struct AtlasWriter {
    GlyphAtlas& atlas;
    gfx::LockedRect rect{};
    bool locked = false;
    // Unlocks only what lock() obtained, so a writer that met no new glyph leaves the texture
    // untouched.
    ~AtlasWriter() {
        if (locked) atlas.texture->UnlockRect(0);
    }
    bool lock() {
        if (!locked) locked = atlas.texture->LockRect(0, rect) && rect.bits;
        return locked;
    }
};

// Finds the glyph in the atlas or rasterises it there; null when the atlas must be emptied first.
const AtlasGlyph* findOrAddGlyph(FontService& font, AtlasWriter& writer, char32_t code) {
    GlyphAtlas& atlas = writer.atlas;
    const std::uint32_t key = glyphKey(code, font.cellHeight());
    // Multiplicative hash with 32-bit wraparound, then linear probing that wraps at the end of the
    // table.
    std::uint32_t slot = (key * 2654435761u) % kGlyphSlots;
    while (atlas.glyphs[slot].key != 0) {
        if (atlas.glyphs[slot].key == key) return &atlas.glyphs[slot];
        slot = (slot + 1) % kGlyphSlots;
    }
    // Keeping a quarter of the slots empty guarantees that the probe loop above ends.
    if (atlas.used >= kGlyphSlots * 3 / 4) return nullptr;
    AtlasGlyph glyph;
    glyph.key = key;
    GlyphImage image;
    // A glyph that cannot be rendered, or has no pixels, is still stored without being marked
    // drawable, so the next lookup finds it and does not render it again.
    if (font.renderGlyph(code, image)) {
        glyph.advance = static_cast<std::int16_t>(image.advance);
        glyph.left = static_cast<std::int16_t>(image.left);
        glyph.top = static_cast<std::int16_t>(image.top);
        if (image.width > 0 && image.height > 0 && image.coverage) {
            // Too large even for an empty atlas: the caller's retry gets null again and skips the
            // character.
            if (image.width + 1 > kGlyphAtlasSize || image.height + 1 > kGlyphAtlasSize) return nullptr;
            // Glyphs fill rows from left to right with one spare texel to the right and below.
            // When the width runs out, the next row starts under the tallest glyph of this one: a
            // first row 20 texels high puts the second at y = 21.
            if (atlas.penX + image.width + 1 > kGlyphAtlasSize) {
                atlas.penX = 0;
                atlas.penY += atlas.rowHeight + 1;
                atlas.rowHeight = 0;
            }
            if (atlas.penY + image.height + 1 > kGlyphAtlasSize) return nullptr;
            if (!writer.lock()) return nullptr;
            for (int row = 0; row < image.height; ++row) {
                // The pitch is in bytes, so the row is found on a byte pointer before penX is
                // added in whole texels.
                auto* out = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(writer.rect.bits) +
                                                             static_cast<std::ptrdiff_t>(atlas.penY + row) * writer.rect.pitch) +
                            atlas.penX;
                const std::uint8_t* in = image.coverage + static_cast<std::ptrdiff_t>(row) * image.pitch;
                // Coverage becomes alpha over white, so modulating with the vertex colour tints
                // the glyph: coverage 128 is stored as 0x80FFFFFF.
                for (int col = 0; col < image.width; ++col) out[col] = (static_cast<std::uint32_t>(in[col]) << 24) | 0x00FFFFFFu;
            }
            glyph.x = static_cast<std::int16_t>(atlas.penX);
            glyph.y = static_cast<std::int16_t>(atlas.penY);
            glyph.width = static_cast<std::int16_t>(image.width);
            glyph.height = static_cast<std::int16_t>(image.height);
            glyph.drawable = true;
            atlas.penX += image.width + 1;
            if (image.height > atlas.rowHeight) atlas.rowHeight = image.height;
        }
    }
    // Stored only once nothing can fail any more, so a null return leaves the slot empty. The
    // returned pointer holds until resetAtlas clears the entry.
    atlas.glyphs[slot] = glyph;
    ++atlas.used;
    return &atlas.glyphs[slot];
}

// The states the text pass changes, put back afterwards as a font sprite does.
struct SavedTextStates {
    static constexpr gfx::RenderState kRender[] = {
        gfx::RenderState::AlphaBlendEnable, gfx::RenderState::SrcBlend, gfx::RenderState::DestBlend,
        gfx::RenderState::AlphaTestEnable, gfx::RenderState::ZEnable, gfx::RenderState::FillMode,
        gfx::RenderState::CullMode};
    static constexpr gfx::TextureStageState kStage[] = {
        gfx::TextureStageState::ColorOp, gfx::TextureStageState::ColorArg1, gfx::TextureStageState::ColorArg2,
        gfx::TextureStageState::AlphaOp, gfx::TextureStageState::AlphaArg1, gfx::TextureStageState::AlphaArg2};
    // Entry i holds the value of state i in the list above, so saving and restoring must walk the
    // lists in the same order.
    std::uint32_t render[std::size(kRender)];
    std::uint32_t stage[std::size(kStage)];
    std::uint32_t stage1ColorOp;
    std::uint32_t fvf;
    gfx::Texture* texture;

    explicit SavedTextStates(gfx::Device& d) {
        for (std::size_t i = 0; i < std::size(kRender); ++i) render[i] = d.GetRenderState(kRender[i]);
        for (std::size_t i = 0; i < std::size(kStage); ++i) stage[i] = d.GetTextureStageState(0, kStage[i]);
        stage1ColorOp = d.GetTextureStageState(1, gfx::TextureStageState::ColorOp);
        fvf = d.GetFVF();
        texture = d.GetTexture(0);
        // Keeps the texture alive while the atlas is bound in its place. restore drops this
        // reference, and there is no destructor to do it, so it has to be called exactly once.
        if (texture) texture->AddRef();
    }
    void restore(gfx::Device& d) {
        for (std::size_t i = 0; i < std::size(kRender); ++i) d.SetRenderState(kRender[i], render[i]);
        for (std::size_t i = 0; i < std::size(kStage); ++i) d.SetTextureStageState(0, kStage[i], stage[i]);
        d.SetTextureStageState(1, gfx::TextureStageState::ColorOp, stage1ColorOp);
        d.SetFVF(fvf);
        d.SetTexture(0, texture);
        if (texture) texture->Release();
    }
};

// Text is blended by its alpha over what is already drawn, without depth test or culling. Stage 0
// multiplies the atlas texel by the vertex colour, and stage 1 is disabled so that no later stage
// alters the result.
void setTextStates(gfx::Device& d, gfx::Texture* atlas) {
    d.SetRenderState(gfx::RenderState::AlphaBlendEnable, 1);
    d.SetRenderState(gfx::RenderState::SrcBlend, gfx::BlendSrcAlpha);
    d.SetRenderState(gfx::RenderState::DestBlend, gfx::BlendInvSrcAlpha);
    d.SetRenderState(gfx::RenderState::AlphaTestEnable, 0);
    d.SetRenderState(gfx::RenderState::ZEnable, gfx::ZbFalse);
    d.SetRenderState(gfx::RenderState::FillMode, gfx::FillSolid);
    d.SetRenderState(gfx::RenderState::CullMode, gfx::CullNone);
    d.SetTextureStageState(0, gfx::TextureStageState::ColorOp, gfx::TopModulate);
    d.SetTextureStageState(0, gfx::TextureStageState::ColorArg1, gfx::TaTexture);
    d.SetTextureStageState(0, gfx::TextureStageState::ColorArg2, gfx::TaDiffuse);
    d.SetTextureStageState(0, gfx::TextureStageState::AlphaOp, gfx::TopModulate);
    d.SetTextureStageState(0, gfx::TextureStageState::AlphaArg1, gfx::TaTexture);
    d.SetTextureStageState(0, gfx::TextureStageState::AlphaArg2, gfx::TaDiffuse);
    d.SetTextureStageState(1, gfx::TextureStageState::ColorOp, gfx::TopDisable);
    d.SetFVF(kOverlayVertexFvf);
    d.SetTexture(0, atlas);
}

bool ensureAtlas(gfx::Device& device, GlyphAtlas& atlas) {
    if (!atlas.texture) {
        atlas.texture = device.CreateTexture(kGlyphAtlasSize, kGlyphAtlasSize, 1, gfx::Format::A8R8G8B8, false);
        // A new texture holds no glyphs, so the table must not claim any. If creation failed, the
        // pointer stays null and the next call tries again.
        resetAtlas(atlas);
    }
    return atlas.texture != nullptr;
}

// One text at pixel (left, top), placed without clipping; a line feed starts a new row.
void drawText(EngineContext& engine, gfx::Device& device, FontService& font, std::string_view sjis, int left, int top,
              std::uint32_t colour) {
    RendererState& rs = rendererState(engine);
    GlyphAtlas& atlas = rs.atlas;
    // The limit bounds the codes, and each code adds at most one quad of six vertices to
    // lineVertices.
    const int codes = font.decodeSjis(sjis, rs.lineCodes.data(), kMaxLineGlyphs);
    const float inv = 1.0f / kGlyphAtlasSize;
    int quads = 0;
    int penX = left, penY = top;
    // Draws the quads gathered so far, two triangles each, and starts filling the vertex array
    // from the beginning again.
    auto flush = [&] {
        if (quads > 0) device.DrawPrimitiveUP(gfx::PrimitiveType::TriangleList, quads * 2, rs.lineVertices.data(),
                                              sizeof(OverlayVertex));
        quads = 0;
    };
    // The states must be captured before setTextStates overwrites them.
    SavedTextStates saved(device);
    setTextStates(device, atlas.texture);
    for (int i = 0; i < codes; ++i) {
        const char32_t code = rs.lineCodes[i];
        if (code == U'\n') {
            penX = left;
            penY += font.cellHeight();
            continue;
        }
        if (code == U'\r') continue;
        const AtlasGlyph* g = nullptr;
        {
            // The writer's own block ends its lock right after the lookup, so the atlas is
            // unlocked before any draw call samples it.
            AtlasWriter writer{atlas};
            g = findOrAddGlyph(font, writer, code);
        }
        if (!g) {
            // The atlas is full: draw what uses it, empty it and go on.
            flush();
            resetAtlas(atlas);
            AtlasWriter writer{atlas};
            g = findOrAddGlyph(font, writer, code);
            // Still no place in an empty atlas, or the lock failed: the character is left out and
            // the pen does not move.
            if (!g) continue;
        }
        if (g->drawable) {
            // Pixel centres are at integer coordinates: texel edges go half a pixel up and left.
            const float x0 = static_cast<float>(penX + g->left) - 0.5f;
            // The baseline lies ascent below the row's top, and g->top counts upwards from it:
            // penY 100, ascent 26 and top 20 give 105.5.
            const float y0 = static_cast<float>(penY + font.ascent() - g->top) - 0.5f;
            // The quad is as many pixels wide and high as the glyph has texels, so the bitmap
            // appears at its own size.
            const float x1 = x0 + g->width, y1 = y0 + g->height;
            const float u0 = g->x * inv, v0 = g->y * inv;
            const float u1 = (g->x + g->width) * inv, v1 = (g->y + g->height) * inv;
            OverlayVertex* v = &rs.lineVertices[static_cast<std::size_t>(quads) * 6];
            v[0] = {x0, y0, 0, 1, colour, u0, v0};
            v[1] = {x1, y0, 0, 1, colour, u1, v0};
            v[2] = {x1, y1, 0, 1, colour, u1, v1};
            v[3] = {x0, y0, 0, 1, colour, u0, v0};
            v[4] = {x1, y1, 0, 1, colour, u1, v1};
            v[5] = {x0, y1, 0, 1, colour, u0, v1};
            ++quads;
        }
        // Glyphs without pixels advance the pen as well, which is how spaces take up room.
        penX += g->advance;
    }
    // The last batch has to go out while the text states and the atlas are still set.
    flush();
    saved.restore(device);
}

// Takes red, green, blue, alpha and packs them with alpha on top: {255, 128, 0, 255} becomes
// 0xFFFF8000. Only the low 8 bits of each count, so 256 acts as 0; for alpha the shift itself
// drops the higher bits.
std::uint32_t packColour(const std::int32_t (&c)[4]) {
    return (static_cast<std::uint32_t>(c[3]) << 24) | (static_cast<std::uint32_t>(c[0] & 0xFF) << 16) |
           (static_cast<std::uint32_t>(c[1] & 0xFF) << 8) | static_cast<std::uint32_t>(c[2] & 0xFF);
}

// The subtitle line of every subtitle item: the text its key names, at scale 2, centred for single-byte
// text (each byte is 16 design units wide) on design line 430.
void drawSubtitles(EngineContext& engine, gfx::Device& device, FontService& font) {
    EngineState& st = engine.state();
    const RendererState& rs = rendererState(engine);
    for (int i = 0; i < st.movie.itemCount && i < kMovieItemCount; ++i) {
        const MovieItem* item = st.movieItems[i].get();
        if (!item || item->kind != MovieSubtitle) continue;
        // The subtitles have a fixed scale, so the font is rebuilt here only if the queued lines
        // left another one.
        if (rs.fontScale != 2.0f) createTextFont(engine, 2.0f);
        if (!(rs.fontScale > 0.0f) || !rs.fontExists) continue;
        const int keys = std::min(item->keyCount, kMovieKeysPerItem);
        // An item whose current key lies outside its keys shows nothing.
        if (item->currentKey < 0 || item->currentKey >= keys) continue;
        const std::int32_t value = item->keys[item->currentKey].value;
        if (value < 0 || value >= kMovieTextEntries) continue;
        const Text256& text = st.movie.subtitles[value];
        const int n = static_cast<int>(text.size());
        // Half of the 40 - n free columns, at 16 units each. Ten bytes start at 240 and end at
        // 400, leaving 240 on the right; more than 40 bytes start left of the screen.
        const int x = (40 - n) * 8, y = 430;
        // Multiplied in 64 bits before dividing, which avoids overflow and loses only the final
        // fraction: x = 240 on a screen 1920 wide becomes 720.
        const int left = rs.scaleToScreen ? static_cast<int>(static_cast<long long>(x) * st.screenWidth / 640) : x;
        const int top = rs.scaleToScreen ? static_cast<int>(static_cast<long long>(y) * st.screenHeight / 480) : y;
        drawText(engine, device, font, text.view(), left, top, 0xFFFFFFFFu);
    }
}

}  // namespace

GlyphAtlas::~GlyphAtlas() {
    if (texture) texture->Release();
}

// Creates the state on first use, with overlay scales taken from the screen size at that moment;
// createTextFont recomputes them. The cast requires that st.renderer holds nothing but a
// RendererState.
RendererState& rendererState(EngineContext& engine) {
    EngineState& st = engine.state();
    if (!st.renderer) {
        auto renderer = std::make_unique<RendererState>();
        renderer->overlayScaleX = st.screenWidth * kInvDesignWidth;
        renderer->overlayScaleY = st.screenHeight * kInvDesignHeight;
        st.renderer = std::move(renderer);
    }
    return static_cast<RendererState&>(*st.renderer);
}

bool createTextFont(EngineContext& engine, float scale) {
    RendererState& rs = rendererState(engine);
    const EngineState& st = engine.state();
    // Recorded even if the font then fails, so further lines of the same scale do not try again
    // within the pass.
    rs.fontScale = scale;
    rs.overlayScaleX = rs.scaleToScreen ? st.screenWidth * kInvDesignWidth : 1.0f;
    rs.overlayScaleY = rs.scaleToScreen ? st.screenHeight * kInvDesignHeight : 1.0f;
    ++rs.fontCreations;
    // Only the horizontal scale sets the height: at a width of 1280 and scale 2 it is 2 * 2 * 16 =
    // 64 pixels, or 32 without scaling to the screen.
    const int height = truncateToInt(rs.overlayScaleX * scale * 16.0f);
    FontService* font = engine.platform().font;
    // No font service, a height of zero or less, or a refusal by the service all count as having
    // no font, and the text is then skipped.
    rs.fontExists = font && height > 0 && font->setCellHeight(height);
    return rs.fontExists;
}

void releaseTextFont(EngineContext& engine) {
    RendererState& rs = rendererState(engine);
    rs.fontExists = false;
    if (rs.atlas.texture) rs.atlas.texture->Release();
    // Nulled so that ensureAtlas makes a new texture and the atlas destructor does not release
    // this one again.
    rs.atlas.texture = nullptr;
    resetAtlas(rs.atlas);
}

void drawTextQueue(EngineContext& engine) {
    EngineState& st = engine.state();
    RendererState& rs = rendererState(engine);
    TextQueue& queue = st.textQueue;
    gfx::Device* device = engine.device();
    FontService* font = engine.platform().font;
    if (!rs.fontExists) createTextFont(engine, rs.fontScale + 1.0f);
    if (device && font && ensureAtlas(*device, rs.atlas)) {
        for (int i = 0; i < queue.count && i < kTextQueueCapacity; ++i) {
            const TextLine* line = queue.lines[i].get();
            if (!line) continue;
            if (line->scale != rs.fontScale) createTextFont(engine, line->scale);
            // The negated test also rejects a NaN scale.
            if (!(rs.fontScale > 0.0f) || !rs.fontExists) continue;
            // With scaling on, positions are in 640 by 480 design units; otherwise they are pixels
            // already.
            const int left = rs.scaleToScreen ? static_cast<int>(static_cast<long long>(line->x) * st.screenWidth / 640)
                                              : line->x;
            const int top = rs.scaleToScreen ? static_cast<int>(static_cast<long long>(line->y) * st.screenHeight / 480)
                                             : line->y;
            drawText(engine, *device, *font, line->text.view(), left, top, packColour(line->colour));
        }
        // Drawn after the queued lines and without a depth test, so subtitles lie on top of them.
        if (st.movie.movieLoaded) drawSubtitles(engine, *device, *font);
    }
    // Emptied even when the device, font or atlas was missing, so undrawn lines do not pile up for
    // a later frame.
    queue.count = 0;
}

}  // namespace qv
