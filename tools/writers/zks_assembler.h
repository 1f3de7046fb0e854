#pragma once
// The text form of script programs (see docs/script.md): assembling it into Program.ZKS fields and
// writing any accepted file back as text. Disassembling then assembling gives the same bytes.
#include <string>
#include <string_view>

#include "script/zks_disassembler.h"
#include "script/zks_file.h"

namespace qv::tools {

// Fills `file` from the source; false with "line N: reason" in `error`.
bool assembleZks(std::string_view source, ZksFile& file, std::string& error);

}  // namespace qv::tools
