#pragma once
// A file of the generated content, its folders made first; a failure names the file.
#include <filesystem>
#include <string_view>

#include "base/result.h"
#include "platform/fs/safe_write.h"

namespace qv::tools {

inline Result writeContentFile(const std::filesystem::path& path, std::string_view bytes) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    const Result written = writeFileSafely(path.string(), bytes);
    if (!written) return Result::failure(written.kind, path.string() + ": " + written.message);
    return Result::success();
}

}  // namespace qv::tools
