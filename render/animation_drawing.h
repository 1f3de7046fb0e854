#pragma once
// The 2D animations (ZKA), drawn after the flat figures: slots in slot order, layers in index order.
namespace qv {
class EngineContext;
// Composes every active slot's layer matrices, then draws each visible layer of every loaded slot as
// its image's quad, the pivot on the layer's origin, moved to the slot's screen position.
void drawAnimations(EngineContext& engine);
}  // namespace qv
