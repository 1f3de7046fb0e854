#pragma once
// The load benchmarks' model written as a 2006 ZKP file in the temporary folder under `name`.
#include <filesystem>
#include <fstream>
#include <string>

#include "assets/zkp_reader.h"
#include "bench/support/big_model.h"
#include "tools/writers/zkp_writer.h"

namespace qv::bench {

inline std::string writeBigModelFile(const char* name, int faces, int grid) {
    const auto path = std::filesystem::temp_directory_path() / name;
    std::ofstream(path, std::ios::binary) << tools::writeZkp(*bigModel(faces, grid), kZkp2006);
    return path.string();
}

}  // namespace qv::bench
