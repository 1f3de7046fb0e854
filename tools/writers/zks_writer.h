#pragma once
// Writes Program.ZKS from its field-by-field picture (the inverse of parseZks for every file it accepts).
#include <string>

#include "script/zks_file.h"

namespace qv::tools {

std::string writeZks(const ZksFile& file);

}  // namespace qv::tools
