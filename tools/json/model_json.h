#pragma once
// A loaded model record as JSON, for `quorvane-tool inspect` (every model format shares it).
// Texts are converted from Shift-JIS to UTF-8; the form is described in docs/inspect.md.
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/json/json_stream.h"

namespace qv {
struct ModelSlot;
struct ModelRuntime;
}

namespace qv::tools {

// Counts, pools, faces with normals, textures with sizes, groups, motions, bones with rest poses and
// keys, and the flags. `runtime` (may be null) says which textures were created.
nlohmann::json modelToJson(const ModelSlot& model, const ModelRuntime* runtime);
// The same with the arrays that grow with the model (pools, weights, faces) left as markers of
// `arrays`, for writeJsonWithArrays: the model must outlive the writing.
nlohmann::json modelToJsonStreamed(const ModelSlot& model, const ModelRuntime* runtime,
                                   std::vector<StreamedArray>& arrays);

// The evaluated pose: every bone's joint position, rotation, scale and skinning matrix.
nlohmann::json poseToJson(const ModelSlot& model, const ModelRuntime& runtime);

}  // namespace qv::tools
