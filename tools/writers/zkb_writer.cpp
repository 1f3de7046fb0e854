/*
 * Serialises a flat figure into one buffer in a fixed order: pool counts and pools, vertex
 * weights, faces, textures, groups, settings, motions, then bones with their keys. Sizes beyond
 * the 16-bit counts are turned away before the first byte, so a partly built result is never
 * returned. Where the record has fewer weights or motions than its counts ask for, default entries
 * fill the gap and keep later fields in place. `kept` supplies bytes that the record has no field
 * for.
 */
#include "tools/writers/zkb_writer.h"


#include "assets/zkb_reader.h"
#include "platform/fs/safe_write.h"
#include "tools/writers/byte_writer.h"
#include "world/flat_model_slot.h"

namespace qv::tools {

std::string writeZkb(const FlatModelSlot& f, std::int32_t version, const ZkbStoredExtras* kept) {
    if (version != kZkb2004 && version != kZkb2004020) return {};
    // These five sizes are stored in 16 bits; 65535 still fits, 65536 does not.
    for (std::size_t n : {f.positions.size(), f.colours.size(), f.uvs.size(), f.faces.size(), f.textures.size()})
        if (n > 0xFFFF) return {};
    ByteWriter o;
    o.raw("ZKB", 3);
    o.i32(version);
    o.u16(static_cast<std::uint32_t>(f.positions.size()));
    o.u16(static_cast<std::uint32_t>(f.colours.size()));
    o.u16(static_cast<std::uint32_t>(f.uvs.size()));
    for (const Vec2& p : f.positions) o.f32(p.x), o.f32(p.y);
    for (const Vec4& c : f.colours) o.f32(c.x), o.f32(c.y), o.f32(c.z), o.f32(c.w);
    for (const Vec2& t : f.uvs) o.f32(t.x), o.f32(t.y);
    // Weights have no count of their own in the file: one follows for each position, a default one
    // where f.weights is too short.
    for (std::size_t i = 0; i < f.positions.size(); ++i) {
        static const FlatVertexWeight kNone;
        const FlatVertexWeight& w = i < f.weights.size() ? f.weights[i] : kNone;
        o.u16(w.primaryBone);
        o.u16(w.secondaryBone);
        o.f32(w.primaryWeight);
        o.i32(w.extra);
    }
    std::size_t corners = 0;
    for (const FlatFace& face : f.faces) corners += face.cornerCount;
    // Ten unused bytes follow each corner, so two faces of 3 and 4 corners need 70. Stored padding
    // of another total cannot be matched to the corners, and zeros are written instead.
    const bool storedPadding = kept && kept->cornerPadding.size() == corners * 10;
    std::size_t padAt = 0;
    o.u16(static_cast<std::uint32_t>(f.faces.size()));
    for (const FlatFace& face : f.faces) {
        o.i32(face.visible);
        o.u8(face.cornerCount);
        for (int c = 0; c < face.cornerCount; ++c) {
            // Corners beyond the four a face holds repeat its last one.
            const FlatCorner& corner = face.corners[static_cast<std::size_t>(c < 4 ? c : 3)];
            o.u16(corner.position);
            o.u16(corner.colour);
            o.u16(corner.uv);
            if (storedPadding) o.raw(kept->cornerPadding.data() + padAt, 10);
            else for (int pad = 0; pad < 10; ++pad) o.u8(0);
            // The stored padding is one run over all faces, so the offset is not reset for the
            // next face.
            padAt += 10;
        }
        o.i32(face.group);
    }
    o.u16(static_cast<std::uint32_t>(f.textures.size()));
    for (const FlatTexture& t : f.textures) {
        o.i32(t.inUse);
        // A name follows only when inUse is exactly 1; another value is stored alone.
        if (t.inUse == 1) o.text(t.fileName);
    }
    // This count takes 32 bits, which is why groups are missing from the size check at the start.
    o.i32(static_cast<std::int64_t>(f.groups.size()));
    for (const FlatGroup& g : f.groups) {
        o.text(g.name);
        o.i32(g.textureIndex);
        for (float c : g.colour) o.f32(c);
        o.i32(g.displayMode);
        o.u8(g.reservedByte);
        for (std::uint32_t r : g.reserved) o.i32(r);
    }
    o.i32(f.lighting);
    o.i32(f.vertexColours);
    o.i32(f.simplePass);
    o.f32(f.simplePassInflation);
    o.i32(f.motionCount);
    for (int m = 0; m < f.motionCount; ++m) {
        static const FlatMotion kDefault;
        const FlatMotion& motion = m < static_cast<int>(f.motions.size()) ? f.motions[static_cast<std::size_t>(m)] : kDefault;
        o.i32(motion.defined);
        // An undefined motion is only its flag, without name or length.
        if (motion.defined != 1) continue;
        o.text(motion.name);
        o.i32(motion.length);
    }
    o.i32(f.boneCount());
    for (int b = 0; b < f.boneCount(); ++b) {
        const FlatBone& bone = f.bones[static_cast<std::size_t>(b)];
        o.text(bone.name);
        o.i32(bone.parent);
        o.f32(bone.rest.x), o.f32(bone.rest.y), o.f32(bone.rest.angle), o.f32(bone.rest.scaleX), o.f32(bone.rest.scaleY);
        // This runs by motion number and does not ask whether the motion is defined, so each bone
        // has motionCount key lists, empty ones included.
        for (int m = 0; m < f.motionCount; ++m) {
            const auto& keys = f.keyList(b, m);
            o.i32(static_cast<std::int64_t>(keys.size()));
            for (const FlatBoneKey& k : keys) {
                o.i32(k.frame);
                o.f32(k.x), o.f32(k.y), o.f32(k.angle), o.f32(k.scaleX), o.f32(k.scaleY);
            }
        }
    }
    if (kept) o.raw(kept->trailing.data(), kept->trailing.size());
    return std::move(o.bytes);
}

bool writeZkbFile(const FlatModelSlot& f, std::int32_t version, const std::string& path) {
    // Without extras the corner padding is zero and nothing follows the last bone.
    const std::string bytes = writeZkb(f, version);
    // Written safely: a failed write leaves the old file whole.
    return !bytes.empty() && writeFileSafely(path, bytes).ok();
}

}  // namespace qv::tools
