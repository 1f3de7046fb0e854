/*
 * Releases the renderer's device objects in one call: the text font, the effects, their targets
 * and the normal-map sample effects.
 */
#include "render/device_objects.h"

#include "render/effect_slots.h"
#include "render/effect_targets.h"
#include "render/normal_map_samples.h"
#include "render/text_font.h"

namespace qv {

void releaseRendererDeviceObjects(EngineContext& engine) {
    releaseTextFont(engine);
    releaseEffects(engine);
    releaseEffectTargets(engine);
    releaseNormalMapSampleEffects(engine);
}

}  // namespace qv
