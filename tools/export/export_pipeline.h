#pragma once
// An export output fed on a thread of its own: the pictures and the sound are handed over in the order
// they came and written there, so encoding one frame overlaps rendering the next. The engine stays on
// the calling thread; the output sees the same calls in the same order as it would without the thread,
// so what it writes does not depend on timing.
#include <cstddef>
#include <memory>

#include "tools/export/export_output.h"

namespace qv::tools {

// `pictureBytes`: the size of one picture (width x height x 4), which bounds how many may wait.
std::unique_ptr<ExportOutput> pipelinedOutput(std::unique_ptr<ExportOutput> inner, std::size_t pictureBytes);

}  // namespace qv::tools
