/*
 * Turns a folder into one content pack and reads such a pack back. packFolder() collects the
 * files, enforces the limits, sorts by name and leaves the layout to packFiles(), which writes a
 * table of names and sizes followed by the contents. unpackFiles() walks the same layout in two
 * passes, so the two functions have to change together, along with kVersion when the layout does.
 */
#include "tools/web/content_pack.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "base/bytes/byte_reader.h"

namespace qv::tools {

namespace {

constexpr std::uint32_t kVersion = 1;
constexpr std::uint64_t kMaxBytes = 1ull << 30;
constexpr std::size_t kMaxFiles = 100000;

// Lowest byte first whatever the machine's own byte order: 258 becomes 02 01 00 00.
void putU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

std::string packFiles(const std::vector<PackedFile>& files) {
    std::string out = "QVPK";
    putU32(out, kVersion);
    putU32(out, static_cast<std::uint32_t>(files.size()));
    for (const PackedFile& f : files) {
        putU32(out, static_cast<std::uint32_t>(f.name.size()));
        out += f.name;
        putU32(out, static_cast<std::uint32_t>(f.bytes.size()));
    }
    // The contents follow the whole table. One file "a" of 3 bytes gives 12 bytes of header, 4 + 1
    // + 4 of table and 3 of content, 24 in all.
    for (const PackedFile& f : files) out += f.bytes;
    return out;
}

Result unpackFiles(const std::string& pack, std::vector<PackedFile>& out) {
    out.clear();
    ByteReader in(pack.data(), pack.size());
    // 12 bytes are the mark, the version and the count, so the three reads below stay inside the
    // pack.
    if (pack.size() < 12 || pack.compare(0, 4, "QVPK") != 0)
        return Result::failure(FailureKind::BadFormat, "not a content pack (no QVPK at its start)");
    in.skip(4);
    if (const std::uint32_t version = in.u32(); version != kVersion)
        return Result::failure(FailureKind::BadFormat, "content pack version " + std::to_string(version) + " (this reads 1)");
    const std::uint32_t count = in.u32();
    if (count > kMaxFiles) return Result::failure(FailureKind::TooLarge, "content pack of more than 100000 files");
    std::vector<std::uint32_t> sizes;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t length = in.u32();
        // The length comes from the pack itself, so it is checked against the bytes left before a
        // name is copied.
        if (!in.holds(1, length)) return Result::failure(FailureKind::Truncated, "content pack cut short in its names");
        PackedFile f;
        f.name.assign(reinterpret_cast<const char*>(in.pointer()), length);
        in.skip(length);
        // Sizes wait here until the second loop, because the contents start only after the last
        // table entry.
        sizes.push_back(in.u32());
        if (in.failed()) return Result::failure(FailureKind::Truncated, "content pack cut short in its names");
        out.push_back(std::move(f));
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        // A failure here leaves `out` with the names and the contents read so far, so callers
        // should use it only on success.
        if (!in.holds(1, sizes[i])) return Result::failure(FailureKind::Truncated, "content pack cut short in " + out[i].name);
        out[i].bytes.assign(reinterpret_cast<const char*>(in.pointer()), sizes[i]);
        in.skip(sizes[i]);
    }
    return Result::success();
}

Result packFolder(const std::string& folder, std::string& out) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (!fs::is_directory(folder, error)) return Result::failure(FailureKind::NotFound, folder + " is not a folder");
    std::vector<PackedFile> files;
    std::uint64_t total = 0;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        // is_regular_file() follows links, so links to files need the second test to be left out.
        if (!it->is_regular_file(error) || it->is_symlink(error)) continue;
        PackedFile f;
        f.name = fs::relative(it->path(), folder, error).generic_string();
        std::ifstream file(it->path(), std::ios::binary);
        if (!file) return Result::failure(FailureKind::Unreadable, it->path().string() + " cannot be read");
        f.bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        total += f.bytes.size();
        // The count is tested before the file is added: the 100000th is accepted, the next one
        // refused.
        if (total > kMaxBytes || files.size() >= kMaxFiles)
            return Result::failure(FailureKind::TooLarge, folder + " holds more than a page can take (1 GB, 100000 files)");
        files.push_back(std::move(f));
    }
    if (error) return Result::failure(FailureKind::Unreadable, folder + ": " + error.message());
    // Directory order is unspecified; sorting makes the same content give the same pack. Names
    // compare by bytes, so "B" comes before "a".
    std::sort(files.begin(), files.end(), [](const PackedFile& a, const PackedFile& b) { return a.name < b.name; });
    out = packFiles(files);
    return Result::success();
}

}  // namespace qv::tools
