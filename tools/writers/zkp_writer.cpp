/*
 * Writes a model record as a ZKP file through Out, a growing buffer with a write position.
 * writeZkp() first refuses versions and counts it cannot express, then emits pools, weights,
 * faces, textures, groups, settings, motions and bones in that order; the version decides the
 * index widths and which sections exist. Counts go out as the record has them, while loops and
 * copies stop at what the tables hold. Weights and bone keys are copied whole on little-endian
 * machines, which relies on the layout assertions at the end.
 */
#include "tools/writers/zkp_writer.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "world/model_slot.h"
#include "assets/zkp_reader.h"
#include "platform/fs/safe_write.h"

namespace qv::tools {

namespace {

// The file's bytes, built in one buffer: every value goes in as one copy of its little-endian bytes at
// the write position, and pools of floats as one copy of the whole pool.
class Out {
public:
    std::string bytes;  // the file, once finish() has cut it to what was written
    // Only enlarges the buffer; the write position stays, so the new bytes are spare room until
    // raw() fills them.
    void reserve(std::size_t n) {
        if (n > bytes.size()) bytes.resize(n);
    }
    void raw(const void* p, std::size_t n) {
        if (n == 0) return;  // an empty pool may have no storage at all
        // at_ never passes bytes.size(), so the subtraction cannot wrap. Growing to at least
        // double keeps many small writes cheap: with 98 of 100 bytes used and 4 to add, the buffer
        // becomes 200. From an empty buffer doubling gives 0 and at_ + n decides.
        if (n > bytes.size() - at_) bytes.resize(std::max(bytes.size() * 2, at_ + n));
        std::memcpy(bytes.data() + at_, p, n);
        at_ += n;
    }
    void u8(std::uint8_t v) { raw(&v, 1); }
    // Keeps the low 16 bits only: 65536 would be written as 0, hence the count checks at the start
    // of writeZkp().
    void u16(std::uint32_t v) {
        const unsigned char b[2] = {static_cast<unsigned char>(v & 0xFF), static_cast<unsigned char>((v >> 8) & 0xFF)};
        raw(b, 2);
    }
    void i32(std::int64_t v) {
        // Reduces to the low 32 bits, so -1 is stored as FF FF FF FF.
        const auto u = static_cast<std::uint32_t>(v);
        const unsigned char b[4] = {static_cast<unsigned char>(u & 0xFF), static_cast<unsigned char>((u >> 8) & 0xFF),
                                    static_cast<unsigned char>((u >> 16) & 0xFF), static_cast<unsigned char>((u >> 24) & 0xFF)};
        raw(b, 4);
    }
    void f32(float f) {
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        // The float's bit pattern passes through the 64-bit parameter unchanged and comes out in
        // little-endian order.
        i32(u);
    }
    // Records of floats only, stored as they lie in memory on a little-endian machine.
    template <typename T>
    void floatRecords(const T* records, std::size_t n) {
        // This checks size and copyability, not that the members are floats; that is up to the
        // caller.
        static_assert(sizeof(T) % 4 == 0 && std::is_trivially_copyable_v<T>);
        if constexpr (std::endian::native == std::endian::little) {
            raw(records, n * sizeof(T));
        } else {
            // On a big-endian machine each record is taken apart into floats, so that f32() can
            // put their bytes in file order.
            for (std::size_t i = 0; i < n; ++i) {
                float f[sizeof(T) / 4];
                std::memcpy(f, &records[i], sizeof(T));
                for (float v : f) f32(v);
            }
        }
    }
    // A 32-bit length in bytes, then the bytes without a terminator.
    void text(std::string_view s) {
        i32(static_cast<std::int64_t>(s.size()));
        raw(s.data(), s.size());
    }
    std::string finish() {
        // Cuts off the spare room left by reserve() and doubling, which would otherwise end the
        // file in extra zero bytes. The buffer is then moved out while at_ stays, so nothing may
        // be written to this Out afterwards.
        bytes.resize(at_);
        return std::move(bytes);
    }

private:
    // Bytes written so far and the offset of the next write; until finish(), bytes.size() is only
    // the room available.
    std::size_t at_ = 0;
};

// Loop bound for a table of fixed size: with a capacity of 64, a count of 70 gives 64 and a count
// of -1 gives 0.
int within(std::int64_t count, int capacity) { return static_cast<int>(std::clamp<std::int64_t>(count, 0, capacity)); }

}  // namespace

std::string writeZkp(const ModelSlot& m, std::int32_t version, std::string* refusal) {
    // Each refusal returns an empty string, which a written file never is, since it has at least
    // its header. The reason is stored only if the caller asked for it, and is left untouched on
    // success.
    auto refuse = [&](std::string why) {
        if (refusal) *refusal = std::move(why);
        return std::string();
    };
    if (version != kZkp2004 && version != kZkp2005 && version != kZkp2006)
        return refuse("no ZKP layout for version " + std::to_string(version));
    const bool v2006 = version == kZkp2006;
    constexpr std::int32_t kMaxCount16 = 65535;
    // Faces have a 16-bit count in all three versions, while the four pools get 32-bit counts in
    // 2006; so this check stands outside the version test below.
    if (m.faceCount > kMaxCount16)
        return refuse("a ZKP file holds at most 65535 faces; this model has " + std::to_string(m.faceCount));
    if (!v2006) {
        const std::pair<const char*, std::int32_t> counts16[] = {
            {"positions", m.positionCount}, {"normals", m.normalCount}, {"colours", m.colourCount}, {"UVs", m.uvCount}};
        for (const auto& [what, count] : counts16)
            if (count > kMaxCount16)
                return refuse("a ZKP file of version " + std::to_string(version) + " holds at most 65535 " + what +
                              "; this model has " + std::to_string(count));
    }
    Out o;
    // Room for the pools and faces at once; the rest is small.
    o.reserve(64 + static_cast<std::size_t>(std::max(m.positionCount, 0)) * 24 +
                    static_cast<std::size_t>(std::max(m.normalCount, 0)) * 12 +
                    static_cast<std::size_t>(std::max(m.colourCount, 0)) * 16 +
                    static_cast<std::size_t>(std::max(m.uvCount, 0)) * 8 + m.faces.size() * 73);
    o.raw("ZKP", 3);
    o.i32(version);
    const std::int32_t counts[4] = {m.positionCount, m.normalCount, m.colourCount, m.uvCount};
    for (std::int32_t c : counts) v2006 ? o.i32(c) : o.u16(static_cast<std::uint32_t>(c));
    // The number of elements to copy: a count of 10 with 8 stored gives 8, a count of 5 with 8
    // stored gives 5, and a negative count gives 0.
    auto upTo = [](std::int32_t count, std::size_t stored) {
        return static_cast<std::size_t>(std::clamp<std::int64_t>(count, 0, static_cast<std::int64_t>(stored)));
    };
    o.floatRecords(m.positions.data(), upTo(m.positionCount, m.positions.size()));
    o.floatRecords(m.normals.data(), upTo(m.normalCount, m.normals.size()));
    o.floatRecords(m.colours.data(), upTo(m.colourCount, m.colours.size()));
    o.floatRecords(m.uvs.data(), upTo(m.uvCount, m.uvs.size()));
    // Weight records and bone keys lie in memory as the file stores them (the reader checks the layout).
    const std::size_t weights = upTo(m.positionCount, m.positions.size());
    // The single copy needs a weight for each position written; with fewer, the loop fills in
    // default records so that the faces still start where they should.
    if (std::endian::native == std::endian::little && m.weights.size() >= weights) {
        o.raw(m.weights.data(), weights * sizeof(VertexWeight));
    } else {
        for (std::size_t i = 0; i < weights; ++i) {
            const VertexWeight w = i < m.weights.size() ? m.weights[i] : VertexWeight{};
            o.u16(w.primaryBone), o.u16(w.secondaryBone), o.f32(w.primaryWeight), o.i32(w.autoBind);
        }
    }

    o.u16(static_cast<std::uint32_t>(m.faceCount));
    // Imported X meshes keep a normal index per corner with no normal pool (their normals are computed
    // after loading); a file must not name a normal it does not hold, so such corners store 0, as files
    // without a normal pool do.
    const auto normalsWritten = static_cast<std::int64_t>(upTo(m.normalCount, m.normals.size()));
    for (std::size_t f = 0; f < upTo(m.faceCount, m.faces.size()); ++f) {
        // One face as one block of bytes.
        const Face& face = m.faces[f];
        // Room for the widest of each part: a 4-byte prefix, the corner count, four corners of
        // four 4-byte indices, and the group. No version fills it: 2006 has wide indices but no
        // prefix (69 bytes), the older ones have the prefix but 2-byte indices (41 bytes).
        unsigned char record[4 + 1 + 4 * 16 + 4];
        std::size_t n = 0;
        // Appends the low `bytes` bytes of v, lowest first: put(0x1234, 2) stores 34 12.
        auto put = [&](std::uint32_t v, int bytes) {
            for (int i = 0; i < bytes; ++i) record[n++] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
        };
        if (!v2006) put(0, 4);
        put(face.cornerCount, 1);
        // The corner count goes out unchanged, but at most four corners follow it, which also
        // keeps the block within its size.
        for (int c = 0; c < std::min<int>(face.cornerCount, 4); ++c) {
            // A copy, so that changing the normal index below leaves the model as it is.
            Corner k = face.corners[c];
            if (k.normal < 0 || k.normal >= normalsWritten) k.normal = 0;
            const int width = v2006 ? 4 : 2;
            put(static_cast<std::uint32_t>(k.position), width), put(static_cast<std::uint32_t>(k.normal), width);
            put(static_cast<std::uint32_t>(k.colour), width), put(static_cast<std::uint32_t>(k.uv), width);
        }
        put(static_cast<std::uint32_t>(face.group), 4);
        o.raw(record, n);
    }

    o.u16(static_cast<std::uint16_t>(m.textureCount));
    for (int t = 0; t < within(m.textureCount, kMaxTextures); ++t) {
        o.i32(m.textures[t].inUse);
        // Here any value but 0 brings a name, whereas a motion needs exactly 1.
        if (m.textures[t].inUse != 0) o.text(m.textures[t].fileName);
    }
    if (v2006) {
        o.u16(static_cast<std::uint16_t>(m.displacementTexture));
        o.f32(m.displacementScale);
    }

    o.i32(m.groupCount);
    for (int g = 0; g < within(m.groupCount, kMaxGroups); ++g) {
        const Group& gr = m.groups[g];
        o.text(gr.name.view());
        o.i32(gr.textureIndex);
        for (float c : gr.colour) o.f32(c);
        o.i32(storedValue(gr.displayMode));
        o.u8(gr.reservedByte);
        o.i32(gr.reserved0), o.i32(gr.reserved1), o.f32(gr.reserved2), o.f32(gr.reserved3);
        o.i32(gr.doubleSided), o.i32(gr.reserved4), o.i32(gr.mirror), o.i32(gr.specular);
        for (std::int32_t c : gr.specularColour) o.i32(c);
    }
    o.i32(m.lighting), o.i32(m.vertexColours), o.i32(m.simplePass), o.f32(m.simplePassInflation);
    if (v2006) o.u16(static_cast<std::uint16_t>(m.subdivisionLevel));

    // The 2004 layout has no motion section, and its bones look at motion 0 only.
    const int motions = version == kZkp2004 ? 1 : within(m.motionCount, kMaxMotions);
    if (version != kZkp2004) {
        o.i32(m.motionCount);
        for (int i = 0; i < motions; ++i) {
            const Motion& motion = m.motions[i];
            o.i32(motion.defined);
            // An undefined motion is only its flag here, yet each bone below still writes a key
            // count for it.
            if (motion.defined != 1) continue;
            if (v2006) {
                // One key count per group, 0 for a group without a track, so the counts line up
                // with the groups.
                for (int g = 0; g < within(m.groupCount, kMaxGroups); ++g) {
                    const GroupTrack* track = motion.track(g);
                    const std::int32_t k = track ? track->keyCount : 0;
                    o.i32(k);
                    // Without a track k is 0, so the body, which dereferences it, does not run.
                    for (int j = 0; j < within(k, kMaxGroupKeys); ++j) {
                        const GroupKey& key = track->keys[j];
                        o.i32(key.frame), o.u16(key.value0), o.u16(key.textureIndex);
                        for (float v : key.values) o.f32(v);
                    }
                }
            }
            o.text(motion.name.view());
            o.i32(motion.length);
        }
    }

    o.i32(m.boneCount);
    for (int b = 0; b < within(m.boneCount, kMaxBones); ++b) {
        const Bone& bone = m.bones[b];
        auto keysOf = [&](int motion) -> const BoneKeyTable* {
            // A bone may have fewer key tables than the model has motions; null stands for a
            // missing one and is written as 0 keys.
            return motion < static_cast<int>(bone.keyTables.size()) ? &bone.keyTables[motion] : nullptr;
        };
        // In the 2004 layout a bone is a key count alone, without name, parent, rest pose or keys.
        if (version == kZkp2004) {
            const BoneKeyTable* table = keysOf(0);
            o.i32(table ? table->keyCount : 0);
            continue;
        }
        const BoneRest& rest = m.boneRests[b];
        o.text(bone.name.view());
        o.i32(bone.parent);
        o.f32(rest.position.x), o.f32(rest.position.y), o.f32(rest.position.z);
        o.f32(rest.rotation.x), o.f32(rest.rotation.y), o.f32(rest.rotation.z), o.f32(rest.rotation.w);
        o.f32(rest.scale.x), o.f32(rest.scale.y), o.f32(rest.scale.z);
        for (int i = 0; i < motions; ++i) {
            const BoneKeyTable* table = keysOf(i);
            const std::int32_t k = table ? table->keyCount : 0;
            o.i32(k);
            // The count just written is the table's own, but the copy stops at the keys held: a
            // keyCount of 12 with 10 keys writes 12 and ten records.
            const std::size_t keys = static_cast<std::size_t>(std::clamp<std::int64_t>(k, 0, table ? table->keys.size() : 0));
            if (std::endian::native == std::endian::little) {
                if (keys) o.raw(table->keys.data(), keys * sizeof(BoneKey));
                continue;
            }
            for (std::size_t j = 0; j < keys; ++j) {
                const BoneKey& key = table->keys[j];
                o.i32(key.frame);
                o.f32(key.position.x), o.f32(key.position.y), o.f32(key.position.z);
                o.f32(key.rotation.x), o.f32(key.rotation.y), o.f32(key.rotation.z), o.f32(key.rotation.w);
                o.f32(key.scale.x), o.f32(key.scale.y), o.f32(key.scale.z);
            }
        }
    }
    return o.finish();
}

Result writeZkpFile(const ModelSlot& model, std::int32_t version, const std::string& path) {
    std::string refusal;
    const std::string bytes = writeZkp(model, version, &refusal);
    // Each refusal, an unknown version included, comes back as TooLarge; the message carries the
    // actual reason.
    if (bytes.empty()) return Result::failure(FailureKind::TooLarge, "cannot write " + path + ": " + refusal);
    return writeFileSafely(path, bytes);
}

}  // namespace qv::tools

// The records written whole have exactly the file's layout.
static_assert(sizeof(qv::VertexWeight) == 12 && offsetof(qv::VertexWeight, primaryWeight) == 4 &&
              offsetof(qv::VertexWeight, autoBind) == 8);
// A 4-byte frame, then position (12), rotation (16) and scale (12) without padding make 44. A
// changed field in either record stops the build here, where the whole-record copies would
// otherwise silently change the file.
static_assert(sizeof(qv::BoneKey) == 44 && offsetof(qv::BoneKey, position) == 4 && offsetof(qv::BoneKey, rotation) == 16 &&
              offsetof(qv::BoneKey, scale) == 32);
