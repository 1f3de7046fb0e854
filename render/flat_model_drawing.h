#pragma once
// The 2D meshes of the flat figures (ZKB), drawn over the 3D scene in slot order.
namespace qv {
class EngineContext;
// Every figure whose slot is active: group by group (groups shown in display mode 0 are skipped), the
// visible faces of each group as fans of triangles at the skinned positions plus the display offset.
void drawFlatModels(EngineContext& engine);
}  // namespace qv
