#pragma once
// The runtime's own effect files, written into a data folder's System (and showcase) folders from the
// texts the engine falls back on, so the shipped files and the built-in effects are the same.
#include <string>

#include "base/result.h"

namespace qv::tools {

// Writes every effect slot's built-in text to its file under `dataFolder`; stops at the first file that
// cannot be written, its path leading the reason.
Result writeSystemEffects(const std::string& dataFolder);

}  // namespace qv::tools
