#pragma once
// A ZKV movie file as it is stored: every field of revisions 2004050, 2006000 and 2006060, with the
// values exactly as written (lengths, counts and flags before the player interprets them), so that a
// file read and written again gives the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"
#include "world/movie_records.h"

namespace qv {

constexpr std::int32_t kZkv2004050 = 2004050;
constexpr std::int32_t kZkv2006000 = 2006000;
constexpr std::int32_t kZkv2006060 = 2006060;
constexpr int kZkvMaxItems = 256;
constexpr int kZkvMaxTextBytes = 255;

// A stored text: its bytes (Shift-JIS) and the length written before them, which for an empty text may
// be any value of 0 or less.
struct ZkvText {
    std::string bytes;
    std::int32_t length = 0;

    ZkvText() = default;
    ZkvText(std::string b) : bytes(std::move(b)), length(static_cast<std::int32_t>(bytes.size())) {}
    ZkvText(const char* b) : ZkvText(std::string(b)) {}
};

struct ZkvItemRecord {
    ZkvText name;
    std::int32_t kind = 0;
    std::int32_t reserved[3] = {};
    std::vector<MovieKey> keys;  // the key count is keys.size()
    // The count written for an item without keys: 0, or any value below it. Such an item has nothing to
    // show or play and is skipped.
    std::int32_t emptyKeyCount = 0;
    // Item files: stored for kinds 0..4 only.
    ZkvText folder, fileName, extraText;
    std::int32_t style = 0;
    // Trailer: replaces the name and the style above.
    ZkvText trailerName;
    std::int32_t trailerStyle = 0;
};

struct ZkvSoundEntry {
    ZkvText name, file;
};

struct ZkvFile {
    std::int32_t version = kZkv2006060;
    std::int32_t frameCount = 180;  // as stored; the player clamps it
    std::vector<ZkvItemRecord> items;
    std::int32_t musicFlag = 0;
    ZkvText musicName, musicFile;  // stored only when the flag is 1
    std::int32_t soundCount = 0;   // S: sounds 1..S-1 are stored
    std::vector<ZkvSoundEntry> sounds;
    std::int32_t subtitleCount = 0;  // T: subtitles 1..T-1 are stored
    std::vector<ZkvText> subtitles;
    std::int32_t reserved = 0;
    ZkvText nextMovie;
    std::string trailing;  // bytes after the item trailers, kept as they were
};

enum class ZkvRevision { Readable, TooOld, TooNew, Unknown };

// What a version number means: one of the three layouts, too old (2004000 or less), too new (above
// 2006060), or a number between them that names no layout.
ZkvRevision zkvRevisionOf(std::int32_t version);
// Items of kinds 0..4 have an entry in the item-file list.
inline bool zkvHasFileEntry(std::int32_t kind) { return kind >= 0 && kind <= 4; }
// Bytes of one key of `kind` in revision `version` (60/76/77, 32/33, 24/25 or 8/9).
int zkvKeyBytes(std::int32_t version, std::int32_t kind);
// The entries stored for a sound or subtitle count: count - 1, none for a count of 1 or less.
inline int zkvStoredEntries(std::int32_t count) { return count > 1 ? count - 1 : 0; }

// Checks the three bytes "ZKV" that start a movie.
Result checkZkvMagic(const void* data, std::size_t size);
// Checks the magic and reads the version; a file shorter than that or with another magic is refused.
Result readZkvVersion(const void* data, std::size_t size, std::int32_t& version);
// Reads a whole file of a readable revision. Refuses (with what is wrong and where) a file beyond the
// format's limits: more than 256 items, a key count above 16, a text of 256 bytes or more, sound
// or subtitle counts above 16, a frame count above 18000, or data shorter than its counts. An item with
// a key count below 1 is read with no keys.
Result readZkv(const void* data, std::size_t size, ZkvFile& out);

}  // namespace qv
