/*
 * Turns the bytes of a ZKB file into a FlatModelSlot. readZkb checks the magic and the version,
 * then readZkbLayout runs a ZkbParser once over the whole file. Its steps share one reader and
 * must keep the file's order, and some need earlier results: faces are checked against the pool
 * sizes, and each bone has one key list per motion. The first step that fails ends the chain, and
 * parse reports its fault. The extras, when asked for, are collected in the same pass.
 */
#include "assets/zkb_reader.h"

#include <cstdio>
#include <string>

#include "base/bytes/byte_reader.h"
#include "base/bytes/checked_parse.h"
#include "world/flat_model_slot.h"

namespace qv {

namespace {

constexpr std::size_t kCornerBytes = 16;  // position, colour and UV indices, then 10 bytes not used
// A frame number and five floats, 4 bytes each.
constexpr std::size_t kBoneKeyBytes = 24;
// Two 16-bit bone numbers, a float weight and a 32-bit extra value.
constexpr std::size_t kWeightBytes = 12;

class ZkbParser : CheckedParse {
public:
    ZkbParser(const void* data, std::size_t size, FlatModelSlot& f, ZkbStoredExtras* kept)
        : CheckedParse(data, size), f_(f), kept_(kept) {}

    // Unlike the ZKA parser it reads the version from the file itself, after the 3 magic bytes.
    // The version does not change how the rest is read. The && chain runs the steps from left to
    // right and skips all that follow a failed one.
    Result parse() {
        in_.skip(3);
        f_.version = in_.i32();
        const bool ok = ended("header") && pools() && faces() && textures() && groups() && settings() && motions() &&
                        bones();
        if (ok && kept_) kept_->trailing.assign(reinterpret_cast<const char*>(in_.pointer()), in_.remaining());
        return result(ok);
    }

private:
    bool pools() {
        const std::size_t np = in_.u16(), nc = in_.u16(), nt = in_.u16();
        if (!ended("pool counts")) return false;
        // One test covers all four pools, and the weights have no count of their own: there is one
        // per position. With 4 positions, 1 colour and 4 UVs it asks for 32 + 16 + 32 + 48 = 128
        // bytes.
        if (!holds(np * 8 + nc * 16 + nt * 8 + np * kWeightBytes, 1, "pool byte")) return false;
        f_.positions.resize(np);
        // The braces matter here and below: a braced list is evaluated from left to right, so x is
        // read before y. Function arguments in parentheses have no such order.
        for (Vec2& p : f_.positions) p = {in_.f32(), in_.f32()};
        f_.colours.resize(nc);
        for (Vec4& c : f_.colours) c = {in_.f32(), in_.f32(), in_.f32(), in_.f32()};
        f_.uvs.resize(nt);
        for (Vec2& t : f_.uvs) t = {in_.f32(), in_.f32()};
        f_.weights.resize(np);
        for (FlatVertexWeight& w : f_.weights) {
            w.primaryBone = in_.u16();
            w.secondaryBone = in_.u16();
            w.primaryWeight = in_.f32();
            w.extra = in_.i32();
        }
        // The skinned positions start as a copy, so the array has one entry per position and shows
        // the unposed figure.
        f_.skinnedPositions = f_.positions;
        return ended("pools");
    }

    bool faces() {
        const std::size_t nf = in_.u16();
        // 9 bytes is the smallest face: the visible flag (4), the corner count (1) and the group
        // (4), with no corners. This bounds the resize; the corners are tested face by face, and a
        // face of four takes 9 + 64 = 73 bytes.
        if (!ended("face count") || !holds(nf, 9, "face")) return false;
        f_.faces.resize(nf);
        for (std::size_t i = 0; i < nf; ++i) {
            FlatFace& face = f_.faces[i];
            face.visible = in_.i32();
            face.cornerCount = in_.u8();
            if (!ended("faces")) return false;
            const long long fi = static_cast<long long>(i);
            // Must come before the corner loop, since a face has room for four corners only.
            if (face.cornerCount > 4) return fail(FailureKind::BadFormat, "face %lld has %lld corners (at most 4)", fi, face.cornerCount);
            if (!holds(face.cornerCount, kCornerBytes, "corner")) return false;
            for (int c = 0; c < face.cornerCount; ++c) {
                FlatCorner& corner = face.corners[static_cast<std::size_t>(c)];
                corner.position = in_.u16();
                corner.colour = in_.u16();
                corner.uv = in_.u16();
                // Copied before the skip, while the reader stands on the 10 bytes. The holds test
                // above has made sure that they are in the file, because this takes them straight
                // from the data.
                if (kept_) kept_->cornerPadding.append(reinterpret_cast<const char*>(in_.pointer()), kCornerBytes - 6);
                in_.skip(kCornerBytes - 6);
                // The three indices are checked here against pools already read, which is why
                // pools() has to come first.
                if (!poolIndex(corner.position, f_.positions.size(), "position", fi) ||
                    !poolIndex(corner.colour, f_.colours.size(), "colour", fi) ||
                    !poolIndex(corner.uv, f_.uvs.size(), "UV", fi))
                    return false;
            }
            face.group = in_.i32();
            if (!ended("faces")) return false;
        }
        return true;
    }

    bool textures() {
        const std::int64_t n = in_.u16();
        if (!ended("texture count") || !count(n, kFlatTextureCapacity, "texture")) return false;
        f_.textures.resize(static_cast<std::size_t>(n));
        // An entry not in use keeps its place in the list, so the entries after it keep their
        // numbers.
        for (FlatTexture& t : f_.textures) {
            t.inUse = in_.i32();
            if (!ended("textures")) return false;
            // Only an entry in use exactly 1 carries a name.
            if (t.inUse == 1 && !string(t.fileName, "texture")) return false;
        }
        return true;
    }

    bool groups() {
        const std::int64_t n = in_.i32();
        if (!ended("group count") || !count(n, kFlatGroupCapacity, "group")) return false;
        f_.groups.resize(static_cast<std::size_t>(n));
        for (FlatGroup& g : f_.groups) {
            // The name has a length of its own, while the fields after it are fixed. They are read
            // in one go and tested once by the ended call below, as the reader remembers a read
            // past the end.
            if (!string(g.name, "group")) return false;
            g.textureIndex = in_.i32();
            for (float& c : g.colour) c = in_.f32();
            g.displayMode = in_.i32();
            g.reservedByte = in_.u8();
            for (std::uint32_t& r : g.reserved) r = in_.u32();
            if (!ended("groups")) return false;
        }
        return true;
    }

    bool settings() {
        f_.lighting = in_.i32();
        f_.vertexColours = in_.i32();
        f_.simplePass = in_.i32();
        f_.simplePassInflation = in_.f32();
        return ended("settings");
    }

    bool motions() {
        const std::int64_t n = in_.i32();
        if (!ended("motion count") || !count(n, kFlatMotionCapacity, "motion")) return false;
        // bones() takes the number of key lists per bone from this count, so it has to be set
        // before the bones are read.
        f_.motionCount = static_cast<std::int32_t>(n);
        f_.boneKeyCapacity = f_.motionCount;
        // As in the ZKA reader, a count of 0 or 1 leaves the record's own list at its size.
        if (n > 1) f_.motions.resize(static_cast<std::size_t>(n));
        return motionEntries(f_.motions, n);
    }

    bool bones() {
        const std::int64_t n = in_.i32();
        if (!ended("bone count") || !count(n, kFlatBoneCapacity, "bone")) return false;
        // Cleared first so that each bone starts from its defaults; a resize alone would keep
        // bones already in the list.
        f_.bones.clear();
        f_.bones.resize(static_cast<std::size_t>(n));
        for (FlatBone& bone : f_.bones) {
            if (!string(bone.name, "bone")) return false;
            bone.parent = in_.i32();
            bone.rest = {in_.f32(), in_.f32(), in_.f32(), in_.f32(), in_.f32()};
            if (!ended("bones")) return false;
            bone.keyLists.resize(static_cast<std::size_t>(f_.motionCount));
            // One list per motion, in motion order, each with its own count.
            for (auto& keys : bone.keyLists) {
                const std::int64_t k = in_.i32();
                if (!ended("bone keys")) return false;
                if (k < 0) return fail(FailureKind::BadFormat, "a bone has %lld keys", k);
                // There is no fixed limit on the keys of a bone, so the rest of the file sets it:
                // 1000 keys need 24000 bytes. The test comes before the resize so that a false
                // count cannot claim memory.
                if (!holds(static_cast<std::uint64_t>(k), kBoneKeyBytes, "bone key")) return false;
                keys.resize(static_cast<std::size_t>(k));
                for (FlatBoneKey& key : keys) {
                    key.frame = in_.i32();
                    key.x = in_.f32();
                    key.y = in_.f32();
                    key.angle = in_.f32();
                    key.scaleX = in_.f32();
                    key.scaleY = in_.f32();
                }
            }
        }
        return ended("bones");
    }

    FlatModelSlot& f_;
    ZkbStoredExtras* kept_;
};

}  // namespace

Result readZkbHeader(const void* data, std::size_t size, std::int32_t& version) {
    return readMagicAndVersion(data, size, "ZKB", version);
}

Result readZkbLayout(const void* data, std::size_t size, FlatModelSlot& figure, ZkbStoredExtras* kept) {
    // The parser appends to cornerPadding, so bytes of an earlier file must not be left in it.
    if (kept) *kept = ZkbStoredExtras{};
    return ZkbParser(data, size, figure, kept).parse();
}

Result readZkb(const void* data, std::size_t size, FlatModelSlot& figure, ZkbStoredExtras* kept) {
    std::int32_t version = 0;
    Result header = readZkbHeader(data, size, version);
    if (!header) return header;
    if (version < kZkb2004)
        return Result::failure(FailureKind::TooOld, "ZKB version " + std::to_string(version) + " is older than 2004000");
    if (version > kZkb2004020)
        return Result::failure(FailureKind::TooNew, "ZKB version " + std::to_string(version) + " is newer than 2004020");
    // A version between the two, such as 2004010, is a failure here, while readZka lets one
    // through as a success. The extras are not touched by any refusal in this function.
    if (version != kZkb2004 && version != kZkb2004020)
        return Result::failure(FailureKind::Unsupported, "ZKB version " + std::to_string(version) + " has no layout");
    return readZkbLayout(data, size, figure, kept);
}

}  // namespace qv
