#include "render/unbuilt_passes.h"

#include "render/renderer_state.h"
#include "world/context.h"

namespace qv {

void sayUnbuilt(EngineContext& engine, ModelSlot& m, UnbuiltPath path, const char* what) {
    if (firstMeeting(m, path)) engine.notice("model %d: %s", m.slotIndex, what);
}

void noticeUnbuiltPasses(EngineContext& engine) {
    EngineState& st = engine.state();
    RendererState& rs = rendererState(engine);
    if (st.useEffects && !rs.effectPathNoticed) {
        rs.effectPathNoticed = true;
        engine.notice(st.useBloom ? "the effect path (HLSL_3D.fx, HLSL_2D.fx) and its bloom are not built yet; frames are "
                                    "drawn with the fixed-function path"
                                  : "the effect path (HLSL_3D.fx, HLSL_2D.fx) is not built yet; frames are drawn with "
                                    "the fixed-function path");
    }
}

}  // namespace qv
