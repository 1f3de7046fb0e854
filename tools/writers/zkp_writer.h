#pragma once
// Writes a model record as a ZKP file of version 2004002, 2005000 or 2006000, field for field as the
// loader reads it. The counts are written as the record holds them and the tables are walked only up
// to their capacity, so a record with a count past its table gives a file the loader must refuse.
#include <cstdint>
#include <string>

#include "base/result.h"

namespace qv {
struct ModelSlot;
}

namespace qv::tools {

// The file's bytes; empty for a version that has no layout, or a count its 16-bit field cannot hold
// (more than 65,535 faces; before 2006000 also positions, normals, colours or UVs), which would be
// written as a corrupt file. *refusal says which.
std::string writeZkp(const ModelSlot& model, std::int32_t version, std::string* refusal = nullptr);
// Written safely: on failure the old file is left whole and the result says why.
Result writeZkpFile(const ModelSlot& model, std::int32_t version, const std::string& path);

}  // namespace qv::tools
