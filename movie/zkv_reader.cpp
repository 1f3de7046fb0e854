// The ZKV reader: the three revisions' layouts, checked against the format's limits as they are read.
#include <cstdio>
#include <cstring>
#include <string>

#include "movie/zkv_file.h"
#include "base/bytes/byte_reader.h"
#include "base/bytes/checked_parse.h"

namespace qv {

namespace {

// The result holds at most 255 characters; snprintf cuts a longer message instead of overrunning
// the buffer. An argument the format string does not use is ignored, which lets a field name
// without "%d" be passed together with an index.
std::string format(const char* fmt, auto... args) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, fmt, args...);
    return buffer;
}

// The reader with the name of what it is reading, for the message of a file that ends too soon.
class ZkvParser : CheckedParse {
public:
    ZkvParser(const void* data, std::size_t size) : CheckedParse(data, size) {}

    Result failure() const { return result(!failed()); }
    bool failed() const { return failureRecorded(); }
    using CheckedParse::failWith;

    // `what` names the field for a message, with the item or entry number `index` where it has "%d"; it
    // is formatted only when the read fails.
    std::int32_t i32(const char* what, int index = 0) {
        // A value comes back even when the read failed, so callers test failed() before they use
        // it as a count.
        const std::int32_t v = in_.i32();
        checkLength(what, index);
        return v;
    }
    void text(ZkvText& out, const char* what, int index = 0) {
        // Once a failure is recorded this does nothing, so callers can read several texts in a row
        // and test for failure once at the end.
        if (failed()) return;
        out.length = in_.i32();
        if (!checkLength(what, index)) return;
        out.bytes.clear();
        // No bytes follow a length of 0 or less, so the next field starts right here. The number
        // itself, -1 for example, stays in out.length.
        if (out.length <= 0) return;
        // Tested before the remaining size, so a length of 256 in a short file is reported as too
        // large, not as a cut file.
        if (out.length > kZkvMaxTextBytes) {
            failWith(FailureKind::TooLarge, format(what, index) + format(" is a text of %d bytes; texts hold at most %d",
                                                                     out.length, kZkvMaxTextBytes));
            return;
        }
        // The copy below takes its bytes straight from the reader's pointer and checks no bounds
        // itself.
        if (!in_.holds(static_cast<std::uint64_t>(out.length), 1)) {
            truncated(what, index);
            return;
        }
        out.bytes.assign(reinterpret_cast<const char*>(in_.pointer()), static_cast<std::size_t>(out.length));
        in_.skip(static_cast<std::size_t>(out.length));
    }
    // One check covers an item's whole key block, e.g. 16 keys of 77 bytes = 1232 bytes. The count
    // must not be negative, since the cast would turn it into a huge one; readItemRecord has
    // refused counts below 1 by then.
    bool holdsKeys(std::int64_t count, int keyBytes, int index) {
        if (failed()) return false;
        if (!in_.holds(static_cast<std::uint64_t>(count), static_cast<std::uint64_t>(keyBytes))) {
            truncated("item %d's keys", index);
            return false;
        }
        return true;
    }
    ByteReader& bytes() { return in_; }

private:
    // Turns a failed read into a recorded failure that names the field. A failure already recorded
    // is left alone, so the message tells of the first problem.
    bool checkLength(const char* what, int index) {
        if (failed()) return false;
        if (in_.failed()) {
            truncated(what, index);
            return false;
        }
        return true;
    }
    void truncated(const char* what, int index) {
        failWith(FailureKind::Truncated,
                 "the file ends inside " + format(what, index) + format(" (at byte %zu)", in_.position()));
    }
};

// One key at a place already checked to hold it.
const std::uint8_t* readKey(const std::uint8_t* p, std::int32_t version, std::int32_t kind, MovieKey& k) {
    // Both lambdas move p itself, so the order of the calls below is the layout of a key in the
    // file.
    auto i32 = [&p] {
        const std::int32_t v = ByteReader::le32(p);
        p += 4;
        return v;
    };
    auto floats = [&p](float* out, int n) {
        // Copying the bits works at any alignment. In revision 2006060 the one-byte visible field
        // puts the floats at offset 9 of the key.
        for (int i = 0; i < n; ++i, p += 4) {
            const std::uint32_t bits = static_cast<std::uint32_t>(ByteReader::le32(p));
            std::memcpy(&out[i], &bits, 4);
        }
    };
    k.startFrame = i32();
    // Only revision 2006060 stores this byte; keys of the older two are always visible.
    k.visible = version == kZkv2006060 ? *p++ : 1;
    k.value = i32();
    // This range must pick the same kinds that zkvKeyBytes gives a position: 0..4 and the camera.
    if (kind >= 0 && kind <= 5) floats(k.position, 3);
    if (zkvHasFileEntry(kind)) {
        floats(k.rotation, 3);
        // Revision 2004050 has no quaternion in its keys, so the field stays as the key was
        // constructed.
        if (version != kZkv2004050) floats(k.quaternion, 4);
        floats(k.scale, 3);
    }
    if (zkvHasFileEntry(kind) || kind == MovieColour) floats(k.colour, 4);
    if (kind == MovieCamera) floats(k.target, 3);
    return p;
}

// Reads only the first part of an item. Its file names and its trailer stand in separate lists
// further on, which readZkv reads once all the records are done.
void readItemRecord(ZkvParser& p, std::int32_t version, int index, ZkvItemRecord& item) {
    p.text(item.name, "item %d's name", index);
    const std::int32_t keyCount = p.i32("item %d's key count", index);
    item.kind = p.i32("item %d's kind", index);
    for (std::int32_t& r : item.reserved) r = p.i32("item %d's reserved values", index);
    // keyCount and kind mean nothing after a failed read, so this test comes before either is
    // used.
    if (p.failed()) return;
    if (keyCount < 1) {
        // No key follows: the item is kept, keyless, so the items after it stay where they are.
        item.emptyKeyCount = keyCount;
        return;
    }
    if (keyCount > kMovieKeysPerItem) {
        p.failWith(FailureKind::TooLarge,
               format("item %d has a key count of %d; an item holds at most %d keys", index, keyCount, kMovieKeysPerItem));
        return;
    }
    // Must equal the bytes readKey consumes for this version and kind, because the reader is moved
    // by this size and not by where readKey stopped.
    const int keyBytes = zkvKeyBytes(version, item.kind);
    if (!p.holdsKeys(keyCount, keyBytes, index)) return;
    item.keys.resize(static_cast<std::size_t>(keyCount));
    // Walking this pointer does not move the reader; the skip after the loop does.
    const std::uint8_t* at = p.bytes().pointer();
    for (MovieKey& k : item.keys) at = readKey(at, version, item.kind, k);
    p.bytes().skip(static_cast<std::size_t>(keyCount) * static_cast<std::size_t>(keyBytes));
}

}  // namespace

// 2004000 is too old, 2004001 and 2006001 are unknown, and 2006061 is too new.
ZkvRevision zkvRevisionOf(std::int32_t version) {
    if (version <= 2004000) return ZkvRevision::TooOld;
    if (version > kZkv2006060) return ZkvRevision::TooNew;
    if (version == kZkv2004050 || version == kZkv2006000 || version == kZkv2006060) return ZkvRevision::Readable;
    return ZkvRevision::Unknown;
}

// The sum mirrors readKey field by field, and the two must change together. Kind 0 in 2006060: 8
// for start frame and value, 1 for visible, 12 position, 12 rotation, 16 quaternion, 12 scale and
// 16 colour make 77.
int zkvKeyBytes(std::int32_t version, std::int32_t kind) {
    const int visible = version == kZkv2006060 ? 1 : 0;
    int bytes = 8 + visible;
    if (zkvHasFileEntry(kind)) bytes += 12 + 12 + (version == kZkv2004050 ? 0 : 16) + 12 + 16;
    else if (kind == MovieCamera) bytes += 12 + 12;
    else if (kind == MovieColour) bytes += 16;
    return bytes;
}

Result checkZkvMagic(const void* data, std::size_t size) {
    // The size is tested first, so memcmp never reads beyond a file of fewer than three bytes.
    if (size < 3 || std::memcmp(data, "ZKV", 3) != 0)
        return Result::failure(FailureKind::BadFormat, "the file is not a ZKV movie: it does not start with \"ZKV\"");
    return Result::success();
}

Result readZkvVersion(const void* data, std::size_t size, std::int32_t& version) {
    if (Result magic = checkZkvMagic(data, size); !magic) return magic;
    ByteReader in(data, size);
    in.skip(3);
    // Assigned before the failure test, so the caller may use version only on success.
    version = in.i32();
    if (in.failed()) return Result::failure(FailureKind::Truncated, "the file ends before its version number");
    return Result::success();
}

Result readZkv(const void* data, std::size_t size, ZkvFile& out) {
    // Nothing from an earlier read survives in a reused object. After a failure out may be partly
    // filled.
    out = ZkvFile{};
    if (Result r = readZkvVersion(data, size, out.version); !r) return r;
    switch (zkvRevisionOf(out.version)) {
        case ZkvRevision::TooOld:
            return Result::failure(FailureKind::TooOld,
                                   format("version %d is older than the oldest revision read (2004050)", out.version));
        case ZkvRevision::TooNew:
            return Result::failure(FailureKind::TooNew,
                                   format("version %d is newer than the newest revision read (2006060)", out.version));
        case ZkvRevision::Unknown:
            return Result::failure(FailureKind::Unsupported,
                                   format("version %d is none of the revisions 2004050, 2006000 and 2006060", out.version));
        case ZkvRevision::Readable: break;
    }
    ZkvParser p(data, size);
    // The 3 magic bytes and the 4 version bytes, which readZkvVersion has already read.
    p.bytes().skip(7);
    out.frameCount = p.i32("the frame count");
    const std::int32_t itemCount = p.i32("the item count");
    if (p.failed()) return p.failure();
    // Revision 2004050 is exempt from this limit; its frame count is kept as stored.
    if (out.version != kZkv2004050 && out.frameCount > kMovieMaxFrames)
        return Result::failure(FailureKind::TooLarge, format("the movie is %d frames long; a movie holds at most %d",
                                                             out.frameCount, kMovieMaxFrames));
    // A negative count has to be refused here, before the casts to unsigned types below.
    if (itemCount < 0 || itemCount > kZkvMaxItems)
        return Result::failure(FailureKind::TooLarge,
                               format("the item count is %d; a movie holds 0 to %d items", itemCount, kZkvMaxItems));
    // Every item takes at least 24 bytes: a cut file is refused before its records are made.
    if (!p.bytes().holds(static_cast<std::uint64_t>(itemCount), 24))
        return Result::failure(FailureKind::Truncated, format("the file is too short for its %d items", itemCount));
    // The 24 bytes are six 4-byte values: name length, key count, kind and three reserved values.
    out.items.resize(static_cast<std::size_t>(itemCount));
    for (int i = 0; i < itemCount && !p.failed(); ++i) readItemRecord(p, out.version, i, out.items[i]);
    // The list has no placeholder for the other kinds, so reading an entry for one of them would
    // shift everything after it.
    for (int i = 0; i < itemCount && !p.failed(); ++i) {
        ZkvItemRecord& item = out.items[i];
        if (!zkvHasFileEntry(item.kind)) continue;
        p.text(item.folder, "item %d's folder", i);
        p.text(item.fileName, "item %d's file name", i);
        p.text(item.extraText, "item %d's extra text", i);
        item.style = p.i32("item %d's style", i);
    }
    out.musicFlag = p.i32("the music flag");
    // With any other flag value the sound count follows directly.
    if (out.musicFlag == 1) {
        p.text(out.musicName, "the music name");
        p.text(out.musicFile, "the music file");
    }
    out.soundCount = p.i32("the sound count");
    // Also catches a failure from the item loops or the music texts, before the count sizes
    // anything.
    if (p.failed()) return p.failure();
    if (out.soundCount > kMovieTextEntries)
        return Result::failure(FailureKind::TooLarge, format("the sound count is %d; a movie holds at most %d (15 sounds)",
                                                             out.soundCount, kMovieTextEntries));
    // A count of 16 gives 15 entries; 1, 0 or a negative count gives none, and soundCount keeps
    // the number as written.
    out.sounds.resize(static_cast<std::size_t>(zkvStoredEntries(out.soundCount)));
    // The loop needs no failure test: it runs at most 15 times, and text() does nothing after a
    // failure. Messages number the sounds from 1.
    for (int k = 0; k < static_cast<int>(out.sounds.size()); ++k) {
        p.text(out.sounds[k].name, "sound %d's name", k + 1);
        p.text(out.sounds[k].file, "sound %d's file", k + 1);
    }
    out.subtitleCount = p.i32("the subtitle count");
    if (p.failed()) return p.failure();
    if (out.subtitleCount > kMovieTextEntries)
        return Result::failure(FailureKind::TooLarge,
                               format("the subtitle count is %d; a movie holds at most %d (15 subtitles)",
                                      out.subtitleCount, kMovieTextEntries));
    out.subtitles.resize(static_cast<std::size_t>(zkvStoredEntries(out.subtitleCount)));
    for (int k = 0; k < static_cast<int>(out.subtitles.size()); ++k) p.text(out.subtitles[k], "subtitle %d", k + 1);
    out.reserved = p.i32("the reserved header value");
    p.text(out.nextMovie, "the next movie's name");
    // Unlike the file list, every item has a trailer here, whatever its kind.
    for (int i = 0; i < itemCount && !p.failed(); ++i) {
        p.text(out.items[i].trailerName, "item %d's trailer", i);
        out.items[i].trailerStyle = p.i32("item %d's trailer", i);
    }
    // The single test for everything read since the subtitle count.
    if (p.failed()) return p.failure();
    // Leftover bytes are no error; with none left, trailing is empty.
    const std::size_t rest = p.bytes().remaining();
    out.trailing.assign(reinterpret_cast<const char*>(p.bytes().pointer()), rest);
    return Result::success();
}

}  // namespace qv
