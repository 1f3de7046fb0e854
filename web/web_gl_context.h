#pragma once
// The page canvas's WebGL 2 context, on which the GL device draws as it does on a window's context.
#include <memory>
#include <string>

#include "base/result.h"
#include "platform/gfx/gl_context.h"

namespace qv::web {

// NoDevice with the reason when the browser gives no WebGL 2 context on `canvasSelector` ("#canvas").
Result createCanvasGlContext(const std::string& canvasSelector, std::unique_ptr<gfx::GlContext>& out);

}  // namespace qv::web
