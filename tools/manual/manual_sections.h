#pragma once
// The parts of the manual pages that --help does not print: each page's one-line summary and its
// files, environment, exit status and cross references.
#include <vector>

#include "tools/manual/man_page.h"

namespace qv::tools {

// quorvane and quorvane-tool, with help texts left empty (filled from the programs).
std::vector<ManPage> manualPages();

}  // namespace qv::tools
