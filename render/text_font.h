#pragma once
// The text font and the text pass: queued lines drawn from a glyph atlas texture.
namespace qv {

class EngineContext;

// (Re)creates the text font for `scale` (cell height trunc(overlayScaleX x scale x 16) pixels) and
// recomputes the overlay scale; false when no font could be made.
bool createTextFont(EngineContext& engine, float scale);
// Draws every queued line (and the subtitles of a loaded movie), then empties the queue.
void drawTextQueue(EngineContext& engine);
// The device was lost or reset: the font and its atlas go, to be made again by the next text pass.
void releaseTextFont(EngineContext& engine);

}  // namespace qv
