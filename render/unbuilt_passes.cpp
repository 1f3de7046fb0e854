#include "render/unbuilt_passes.h"

#include "world/context.h"

namespace qv {

void sayUnbuilt(EngineContext& engine, ModelSlot& m, UnbuiltPath path, const char* what) {
    if (firstMeeting(m, path)) engine.notice("model %d: %s", m.slotIndex, what);
}

namespace {

void noticeShadowOf(EngineContext& engine, ModelSlot& m, bool shown) {
    const EngineState& st = engine.state();
    switch (m.drawStyle) {
        case DrawStyle::Plain: break;
        case DrawStyle::BlobShadow:
        case DrawStyle::BlobShadowToo:
            sayUnbuilt(engine, m, UnbuiltBlobShadow, "blob shadows (draw styles 10, 11) are not built yet; drawn without");
            break;
        case DrawStyle::FlatShadow:
        case DrawStyle::FlatShadowToo:
            sayUnbuilt(engine, m, UnbuiltFlatShadow,
                       "flattened shadows (draw styles 20, 21) are not built yet; drawn without");
            break;
        case DrawStyle::ShadowVolume:
            // Volumes are drawn only with stencil shadows on and a device with shaders.
            if (shown && st.useStencil && st.shaderLevel > 0)
                sayUnbuilt(engine, m, UnbuiltShadowVolume,
                           "stencil shadow volumes (draw style 30) are not built yet; drawn without");
            break;
    }  // other styles draw no shadow
}

}  // namespace

void noticeUnbuiltPasses(EngineContext& engine) {
    EngineState& st = engine.state();
    for (int i = 0; i < kObjectSlotCount; ++i) {
        const ObjectSlot* object = st.objectSlots[i].get();
        if (!object) continue;
        const int mi = object->modelIndex;
        if (mi < 0 || mi >= kModelSlotCount || !st.modelSlots[mi]) continue;
        noticeShadowOf(engine, *st.modelSlots[mi], object->shown != 0);
    }
    for (auto& model : st.modelSlots)
        if (model && model->simplePass == 1)
            sayUnbuilt(engine, *model, UnbuiltSimplePass, "the simple pass (a dark rim) is not built yet; drawn without");
}

}  // namespace qv
