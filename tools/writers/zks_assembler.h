#pragma once
// The text form of script programs (see docs/script.md): assembling it into Program.ZKS fields and
// writing any accepted file back as text. Disassembling then assembling gives the same bytes.
#include <string>
#include <string_view>

#include "base/result.h"
#include "script/zks_disassembler.h"
#include "script/zks_file.h"

namespace qv::tools {

// Fills `file` from the source. BadFormat with "line N: reason" when the text is wrong; a program the
// file format cannot hold is refused with the reader's kind.
Result assembleZks(std::string_view source, ZksFile& file);

}  // namespace qv::tools
