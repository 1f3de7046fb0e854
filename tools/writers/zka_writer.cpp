/*
 * Turns an animation record into the bytes of a ZKA file, appended in file order to one
 * ByteWriter. writeZka() picks the layout by version: 2003 goes to write2003(), the two 2004
 * versions share one path, and a version in between can only be echoed from `kept`. Stored pivots,
 * entry counts and image numbers are used only where their sizes still match the record; otherwise
 * the values are derived from it. writeZkaFile() passes no extras.
 */
#include "tools/writers/zka_writer.h"


#include "assets/zka_reader.h"
#include "platform/fs/safe_write.h"
#include "tools/writers/byte_writer.h"
#include "world/animation_slot.h"

namespace qv::tools {

namespace {

// 2003000: entry 0 is the placeholder; image i is entry i + 1 and keys number images from 1.
void write2003(ByteWriter& o, const AnimationSlot& a, const ZkaStoredExtras* kept) {
    const std::size_t images = a.images.size();
    // The stored counts include the placeholder, so three images need four of them. The second
    // case is a file without even the placeholder: its count must go back as 0, where the other
    // branch would write 1.
    const bool storedEntries = kept && (kept->entryCounts.size() == images + 1 || (kept->entryCounts.empty() && images == 0));
    if (storedEntries) {
        o.i32(static_cast<std::int64_t>(kept->entryCounts.size()));
        for (std::size_t e = 0; e < kept->entryCounts.size(); ++e) {
            const std::int32_t n = kept->entryCounts[e];
            o.i32(n);
            // A name follows only counts above 0, and only for the image entries.
            if (e > 0 && n > 0) {
                std::string name = a.images[e - 1].name;
                // The stored count sets the width of the name: a shorter name is filled up with
                // zero bytes and a longer one is cut, so exactly the n bytes announced follow.
                name.resize(static_cast<std::size_t>(n), '\0');
                o.raw(name.data(), name.size());
            }
        }
    } else {
        o.i32(static_cast<std::int64_t>(images) + 1);
        o.i32(0);
        for (const AnimationImage& image : a.images) o.text(image.name);
    }
    o.i32(a.motionLength(0));
    const auto& keys = a.keyList(1, 0);
    const bool storedNumbers = kept && kept->imageNumbers.size() == keys.size();
    o.i32(static_cast<std::int64_t>(keys.size()));
    for (std::size_t k = 0; k < keys.size(); ++k) {
        o.i32(keys[k].frame);
        // The record numbers images from 0, so image 2 is stored as 3. Stored numbers go by key
        // position and win over the key's image when the counts agree.
        o.i32(storedNumbers ? kept->imageNumbers[k] : static_cast<std::int64_t>(keys[k].image) + 1);
    }
}

}  // namespace

std::string writeZka(const AnimationSlot& a, std::int32_t version, const ZkaStoredExtras* kept) {
    const bool layout = version == kZka2003 || version == kZka2004 || version == kZka2004050;
    // A version without a layout passes only with `kept` and only strictly between the two bounds:
    // 2003500 is then written as header plus trailing bytes, and nothing of the record is used.
    if (!layout && !(kept && version > kZka2003 && version < kZka2004050)) return {};
    ByteWriter o;
    o.raw("ZKA", 3);
    o.i32(version);
    if (!layout) {
        o.raw(kept->trailing.data(), kept->trailing.size());
        // `bytes` is a member of o, not a local variable, so a plain return would copy it.
        return std::move(o.bytes);
    }
    if (version == kZka2003) {
        write2003(o, a, kept);
        if (kept) o.raw(kept->trailing.data(), kept->trailing.size());
        return std::move(o.bytes);
    }
    const bool storedPivots = kept && kept->pivotBlocks.size() == a.images.size();
    o.i32(a.imageCount());
    for (std::size_t i = 0; i < a.images.size(); ++i) {
        const AnimationImage& image = a.images[i];
        o.text(image.name);
        // One block per axis of as many values as the name has bytes: the pivot, then repeats of it.
        const std::size_t n = image.name.size();
        // Both axes together need twice the name's length: a 5-byte name has ten values, five for
        // X and then five for Y. After a rename to another length the stored block no longer fits
        // and the pivot is repeated instead.
        if (storedPivots && kept->pivotBlocks[i].size() == 2 * n) {
            for (std::int32_t v : kept->pivotBlocks[i]) o.i32(v);
            continue;
        }
        for (std::size_t v = 0; v < n; ++v) o.i32(image.pivotX);
        for (std::size_t v = 0; v < n; ++v) o.i32(image.pivotY);
    }
    o.i32(a.motionCount);
    for (int m = 0; m < a.motionCount; ++m) {
        static const AnimationMotion kDefault;
        // motionCount may go past the motions held; the missing ones are written from the default
        // record, so the entries still match the count.
        const AnimationMotion& motion = m < static_cast<int>(a.motions.size()) ? a.motions[static_cast<std::size_t>(m)] : kDefault;
        o.i32(motion.defined);
        if (motion.defined != 1) continue;
        o.text(motion.name);
        o.i32(motion.length);
    }
    o.i32(a.layerCount);
    // Layer 0 is included in the count but has no entry: a count of 3 is followed by layers 1 and
    // 2.
    for (int k = 1; k < a.layerCount; ++k) {
        static const AnimationLayer kUndefined;
        const AnimationLayer& layer = k < static_cast<int>(a.layers.size()) ? a.layers[static_cast<std::size_t>(k)] : kUndefined;
        o.i32(layer.defined);
        if (layer.defined != 1) continue;
        if (version == kZka2004050) o.text(layer.name);
        o.i32(layer.parent);
        for (int m = 0; m < a.motionCount; ++m) {
            // Key lists run by motion number, so an undefined motion has one here too.
            const auto& keys = a.keyList(k, m);
            o.i32(static_cast<std::int64_t>(keys.size()));
            for (const AnimationKey& key : keys) {
                o.i32(key.frame);
                o.i32(key.flag);
                o.f32(key.x);
                o.f32(key.y);
                o.f32(key.angle);
                o.f32(key.scaleX);
                o.f32(key.scaleY);
                o.i32(key.image);
                o.i32(key.red);
                o.i32(key.green);
                o.i32(key.blue);
                o.i32(key.alpha);
            }
        }
    }
    if (kept) o.raw(kept->trailing.data(), kept->trailing.size());
    return std::move(o.bytes);
}

bool writeZkaFile(const AnimationSlot& a, std::int32_t version, const std::string& path) {
    // An empty string means the version has no layout; testing for it keeps the existing file from
    // being replaced by nothing.
    const std::string bytes = writeZka(a, version);
    // Written safely: a failed write leaves the old file whole.
    return !bytes.empty() && writeFileSafely(path, bytes).ok();
}

}  // namespace qv::tools
