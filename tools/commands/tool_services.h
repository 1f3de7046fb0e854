#pragma once
// What the tool's main hands its commands for the engines they build: the services that differ
// between the small tool and the full one (the small tool opens its codecs only when first used).
#include "base/services.h"

namespace qv::tools {

struct ToolServices {
    const gfx::ImageCodecs* imageCodecs = nullptr;  // null: only the engine's own image readers

    void attachTo(Platform& platform) const { platform.imageCodecs = imageCodecs; }
};

}  // namespace qv::tools
