/*
 * Turns the bytes of a ZKA file into an AnimationSlot and stops at the first bad count or image
 * index. readZka checks the header and the version, then readZkaLayout runs a ZkaParser over the
 * data. The parser moves one reader forward, so its steps must keep the file's order: images,
 * motions, then layers, whose key lists need the motion count. A step that fails returns false,
 * which ends the chain, and parse turns that into the Result. With a kept pointer the same pass
 * also collects stored values that the record has no place for.
 */
#include "assets/zka_reader.h"

#include <cstdio>
#include <string>

#include "base/bytes/byte_reader.h"
#include "base/bytes/checked_parse.h"
#include "world/animation_slot.h"
#include "world/sjis_literals.h"

namespace qv {

namespace {

// One key of the 2004 layouts is twelve fields of 4 bytes. keyList tests the file for this many
// bytes per key before it makes room for them.
constexpr std::size_t kKeyBytes = 48;

// Works on the caller's record and extras directly, so both must outlive it. One object serves one
// parse() call, because the reader is not set back afterwards.
class ZkaParser : CheckedParse {
public:
    ZkaParser(const void* data, std::size_t size, std::int32_t version, AnimationSlot& a, ZkaStoredExtras* kept)
        : CheckedParse(data, size), version_(version), a_(a), kept_(kept) {}

    // The 7 bytes stepped over are the magic (3) and the version (4), which the caller has already
    // read. The trailing bytes are taken only after a success, since only then does the reader
    // stand at the end of the layout.
    Result parse() {
        in_.skip(7);
        a_.version = version_;
        const bool ok = version_ == kZka2003 ? entries2003() : layout2004();
        if (ok && kept_) kept_->trailing.assign(reinterpret_cast<const char*>(in_.pointer()), in_.remaining());
        return result(ok);
    }

private:
    bool imageIndex(std::int64_t image, std::int64_t layer, std::int64_t motion) {
        if (image >= 0 && image < kAnimationImageCapacity) return true;
        return fail(FailureKind::BadFormat, "a key of layer %lld, motion %lld shows image %lld (0..31)", layer, motion,
                    image);
    }

    // The image count is checked against the capacity before the resize, so a damaged count cannot
    // ask for a huge array.
    bool images() {
        const std::int64_t n = in_.i32();
        if (!ended("image count") || !count(n, kAnimationImageCapacity, "image")) return false;
        a_.images.resize(static_cast<std::size_t>(n));
        for (AnimationImage& image : a_.images) {
            if (!string(image.name, "image")) return false;
            // A pivot block per axis of as many values as the name has bytes; the first one counts.
            const std::size_t values = image.name.size();
            // Both pivot blocks are tested at once, before any value is read. A name of 5 bytes
            // needs 2 * 5 values of 4 bytes, so 40 bytes.
            if (!in_.holds(2 * values, 4)) return cutShort("image pivots");
            if (kept_) {
                // A second reader over the same bytes copies the blocks, so in_ stays at their
                // start for the pivot reads below.
                ByteReader blocks(in_.pointer(), 2 * values * 4);
                std::vector<std::int32_t>& stored = kept_->pivotBlocks.emplace_back();
                for (std::size_t v = 0; v < 2 * values; ++v) stored.push_back(blocks.i32());
            }
            // With a 5-byte name, pivotX is value 0, the skip passes 16 bytes, pivotY is value 5
            // and the last skip passes 16 more. An empty name has no pivot values at all, and
            // without this test values - 1 would wrap round to a huge skip.
            if (values > 0) {
                image.pivotX = in_.i32();
                in_.skip((values - 1) * 4);
                image.pivotY = in_.i32();
                in_.skip((values - 1) * 4);
            }
        }
        return ended("images");
    }

    // Must run before layers(), which reads one key list per motion in each defined layer. With a
    // count of 0 or 1 the record's own motion list keeps its size.
    bool motions() {
        const std::int64_t n = in_.i32();
        if (!ended("motion count") || !count(n, kAnimationMotionCapacity, "motion")) return false;
        a_.motionCount = static_cast<std::int32_t>(n);
        if (n > 1) a_.motions.resize(static_cast<std::size_t>(n));
        return motionEntries(a_.motions, n);
    }

    // Reads the keys of one layer in one motion. A negative count is BadFormat and a count of 9 is
    // TooLarge; 0 is valid and leaves the list empty.
    bool keyList(std::vector<AnimationKey>& keys, std::int64_t layer, std::int64_t motion) {
        const std::int64_t n = in_.i32();
        if (!ended("key lists")) return false;
        if (n < 0 || n > kAnimationKeyCapacity)
            return fail(n < 0 ? FailureKind::BadFormat : FailureKind::TooLarge,
                        "layer %lld, motion %lld has %lld keys (at most 8)", layer, motion, n);
        if (!in_.holds(static_cast<std::uint64_t>(n), kKeyBytes)) return cutShort("keys");
        keys.resize(static_cast<std::size_t>(n));
        for (AnimationKey& k : keys) {
            k.frame = in_.i32();
            k.flag = in_.i32();
            k.x = in_.f32();
            k.y = in_.f32();
            k.angle = in_.f32();
            k.scaleX = in_.f32();
            k.scaleY = in_.f32();
            k.image = in_.i32();
            k.red = in_.i32();
            k.green = in_.i32();
            k.blue = in_.i32();
            k.alpha = in_.i32();
            // Checked key by key, so a failure leaves the earlier keys filled in and the record
            // has to be dropped.
            if (!imageIndex(k.image, layer, motion)) return false;
        }
        return true;
    }

    bool layers() {
        const std::int64_t n = in_.i32();
        if (!ended("layer count") || !count(n, kAnimationLayerCapacity, "layer")) return false;
        a_.layerCount = static_cast<std::int32_t>(n);
        a_.layers.clear();
        a_.layers.resize(static_cast<std::size_t>(n));
        // The count includes layer 0, but the file stores nothing for it: a count of 3 is followed
        // by layers 1 and 2 only.
        for (std::int64_t k = 1; k < n; ++k) {
            AnimationLayer& layer = a_.layers[static_cast<std::size_t>(k)];
            layer.defined = in_.i32();
            if (!ended("layers")) return false;
            // A layer whose flag is not exactly 1 ends here in the file, with no name, parent or
            // key lists, so reading on would take the next layer's bytes.
            if (layer.defined != 1) continue;
            // 2004000 files carry no layer names.
            if (version_ == kZka2004050 && !string(layer.name, "layer")) return false;
            layer.parent = in_.i32();
            if (!ended("layers")) return false;
            if (layer.parent < 0 || layer.parent >= kAnimationLayerCapacity)
                return fail(FailureKind::BadFormat, "layer %lld names parent %lld, outside the 8 layers", k, layer.parent);
            layer.keyLists.resize(static_cast<std::size_t>(a_.motionCount));
            // Every motion has a list in the file, even an empty one, which is just a count of 0.
            // The lists follow each other in motion order.
            for (std::int64_t m = 0; m < a_.motionCount; ++m)
                if (!keyList(layer.keyLists[static_cast<std::size_t>(m)], k, m)) return false;
        }
        return true;
    }

    bool layout2004() { return images() && motions() && layers(); }

    // 2003000: an entry list whose entry 0 is a placeholder, one motion, and one layer whose keys give
    // only a frame and a 1-based image number.
    bool entries2003() {
        // The count includes the placeholder, so 33 entries give 32 images and 1 entry gives none.
        // A count of 0 is accepted too, and then not even the placeholder is read.
        const std::int64_t entries = in_.i32();
        if (!ended("entry count")) return false;
        if (entries < 0 || entries - 1 > kAnimationImageCapacity)
            return fail(entries < 0 ? FailureKind::BadFormat : FailureKind::TooLarge,
                        "entry count %lld is outside 0..33 (a placeholder and 32 images)", entries);
        a_.images.resize(entries > 0 ? static_cast<std::size_t>(entries - 1) : 0);
        for (std::int64_t e = 0; e < entries; ++e) {
            const std::int32_t n = in_.i32();
            if (!ended("entries")) return false;
            if (kept_) kept_->entryCounts.push_back(n);
            // Entry 0 has only its count in the file, so no name bytes are skipped even when that
            // count is above 0. A later entry with a count of 0 or less still takes up its image,
            // which keeps its default name.
            if (e == 0 || n <= 0) continue;
            if (n > 255) return fail(FailureKind::BadFormat, "entry %lld has a name of %lld bytes (at most 255)", e, n);
            if (!in_.holds(static_cast<std::uint64_t>(n), 1)) return cutShort("entries");
            a_.images[static_cast<std::size_t>(e - 1)].name.assign(reinterpret_cast<const char*>(in_.pointer()),
                                                                   static_cast<std::size_t>(n));
            in_.skip(static_cast<std::size_t>(n));
        }
        const std::int32_t length = in_.i32();
        const std::int64_t keys = in_.i32();
        if (!ended("motion")) return false;
        if (keys < 0 || keys > kAnimationKeyCapacity)
            return fail(keys < 0 ? FailureKind::BadFormat : FailureKind::TooLarge, "layer 1 has %lld keys (at most 8)",
                        keys);
        // A key is 8 bytes here, a frame and an image number. The other key fields keep their
        // defaults.
        if (!in_.holds(static_cast<std::uint64_t>(keys), 8)) return cutShort("keys");
        a_.motionCount = 1;
        a_.motions.resize(1);
        a_.motions[0].defined = 1;
        a_.motions[0].name = sjis::kMotionName;
        a_.motions[0].length = length;
        // Two layers, because layer 0 is never stored and the file's keys belong to layer 1. This
        // gives the record the same shape as the 2004 layouts.
        a_.layerCount = 2;
        a_.layers.clear();
        a_.layers.resize(2);
        AnimationLayer& layer = a_.layers[1];
        layer.defined = 1;
        layer.parent = 0;
        layer.keyLists.resize(1);
        std::vector<AnimationKey>& list = layer.keyLists[0];
        list.resize(static_cast<std::size_t>(keys));
        for (AnimationKey& k : list) {
            k.frame = in_.i32();
            const std::int32_t number = in_.i32();
            if (kept_) kept_->imageNumbers.push_back(number);
            // Numbers 0 and 1 both give image 0, 32 gives image 31, and 33 gives 32, which
            // imageIndex refuses. The subtraction is done in 64 bits so that the lowest 32-bit
            // number does not overflow.
            const std::int64_t image = number == 0 ? 0 : std::int64_t{number} - 1;  // the lowest number too
            if (!imageIndex(image, 1, 0)) return false;
            k.image = static_cast<std::int32_t>(image);
        }
        return ended("keys");
    }

    std::int32_t version_;
    AnimationSlot& a_;
    ZkaStoredExtras* kept_;
};

}  // namespace

Result readZkaHeader(const void* data, std::size_t size, std::int32_t& version) {
    return readMagicAndVersion(data, size, "ZKA", version);
}

Result readZkaLayout(const void* data, std::size_t size, std::int32_t version, AnimationSlot& animation,
                     ZkaStoredExtras* kept) {
    if (version != kZka2003 && version != kZka2004 && version != kZka2004050)
        return Result::failure(FailureKind::Unsupported, "not a ZKA version with a layout");
    // The extras are emptied first because the parser appends to their lists, and values of an
    // earlier file would otherwise stay in front.
    if (kept) {
        *kept = ZkaStoredExtras{};
        kept->version = version;
    }
    return ZkaParser(data, size, version, animation, kept).parse();
}

// The extras are touched only once the header and the version range are accepted, so after a
// refusal there they still hold what the caller passed in.
Result readZka(const void* data, std::size_t size, AnimationSlot& animation, ZkaStoredExtras* kept) {
    std::int32_t version = 0;
    Result header = readZkaHeader(data, size, version);
    if (!header) return header;
    if (version < kZka2003)
        return Result::failure(FailureKind::TooOld, "ZKA version " + std::to_string(version) + " is older than 2003000");
    if (version > kZka2004050)
        return Result::failure(FailureKind::TooNew, "ZKA version " + std::to_string(version) + " is newer than 2004050");
    // A version such as 2004010 ends here. Everything after the 7 header bytes goes into trailing,
    // so a tool can still write the file back.
    if (version != kZka2003 && version != kZka2004 && version != kZka2004050) {
        if (kept) {
            *kept = ZkaStoredExtras{};
            kept->version = version;
            kept->trailing.assign(static_cast<const char*>(data) + 7, size - 7);
        }
        return Result::success();
    }
    return readZkaLayout(data, size, version, animation, kept);
}

}  // namespace qv

// Ties the record's size to the file's 48 bytes per key: a field added to AnimationKey stops the
// build here. The fields themselves are read one at a time.
static_assert(sizeof(qv::AnimationKey) == 48);
