#pragma once
// Content names are Windows paths: backslashes, any letter case, Shift-JIS bytes. They are resolved
// on Linux as Windows would have found them, relative to the working folder.
#include <cstdio>
#include <string>
#include <string_view>

namespace qv {

// The Linux path of an existing file or folder named by a content path, or the path with its
// separators turned ("\" to "/") and its bytes converted when nothing matches.
std::string resolveContentPath(std::string_view contentPath);

// Opens a content path for reading (binary); null when it cannot be opened.
std::FILE* openContentFile(std::string_view contentPath);

// Reads a whole content file; false when it cannot be opened.
bool readContentFile(std::string_view contentPath, std::string& bytes);

// A whole content file held in memory for as long as the view lives: a file is mapped read-only
// (no copy, no zero-filled buffer), anything that cannot be mapped is read.
class ContentFileView {
public:
    ContentFileView() = default;
    ContentFileView(const ContentFileView&) = delete;
    ContentFileView& operator=(const ContentFileView&) = delete;
    ~ContentFileView() { release(); }

    // False when the file cannot be opened; the view is then empty.
    bool open(std::string_view contentPath);
    const char* data() const { return mapped_ ? static_cast<const char*>(mapped_) : read_.data(); }
    std::size_t size() const { return mapped_ ? mappedSize_ : read_.size(); }

private:
    void release();
    void* mapped_ = nullptr;
    std::size_t mappedSize_ = 0;
    std::string read_;
};

}  // namespace qv
