#pragma once
// Moving an accepted Program.ZKS into a reset script store.
#include "script/zks_file.h"

namespace qv {

// Fields the file did not reach keep their reset values; function records it did not reach are not created.
void loadProgramIntoStore(const ZksFile& file, ScriptStore& store);

}  // namespace qv
