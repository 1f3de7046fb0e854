#pragma once
// Every file the programs write is put in place whole or not at all: the bytes go to a temporary file
// in the target's folder, every write and the close are checked, the data is synced, and only then is
// the temporary renamed over the target. On any failure the temporary is removed, the old target is
// left as it was, and the result carries the system's error text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace qv {

// A file written in pieces (output as it is produced); commit() puts it in place. Destroyed without
// a successful commit(), it removes its temporary and leaves the target untouched.
class SafeFileWriter {
public:
    SafeFileWriter() = default;
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    Result open(const std::string& path);
    // The first failure sticks: later writes do nothing and commit() reports it.
    Result write(std::string_view bytes);
    // Writes over bytes already written (a header completed at the end); the same sticky failure.
    Result writeAt(std::uint64_t offset, std::string_view bytes);
    Result commit();
    void abandon();

private:
    Result fail(int error);  // removes the temporary; the system's text for `error`

    std::string path_, temp_;
    int fd_ = -1;
    Result failure_;
};

Result writeFileSafely(const std::string& path, std::string_view bytes);

// Checks, before any work, that an output file can be made: its folder exists and may be written,
// and the target, if present, is a plain file (not a folder, FIFO, device or socket).
Result checkOutputPath(const std::string& path);
// Checks that an output folder exists (or could be made by its parent) and may be written.
Result checkOutputFolder(const std::string& folder);

// Removes the temporaries that runs killed before they finished left beside `target` (their names
// carry the process id, and no process of that id is left); called before a new temporary is made.
void removeStaleTemporaries(const std::string& target);

// Flushes standard output and reports whether anything written to it was lost.
Result finishStandardOutput();

}  // namespace qv
