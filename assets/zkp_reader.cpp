#include "assets/zkp_reader.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <compare>
#include <iterator>
#include <new>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>

#include "base/bytes/byte_reader.h"
#include "base/bytes/checked_parse.h"
#include "assets/bind_pose.h"
#include "assets/geometry_ops.h"
#include "world/model_slot.h"
#include "world/unit_normals.h"
#include "assets/slot_operations.h"
#include "assets/texture_cache.h"
#include "world/context.h"
#include "world/engine_state.h"
#include "base/fs/path_resolver.h"
#include "base/text/sjis.h"
#include "base/process/task_thread.h"
#include "base/process/usable_cores.h"

namespace qv {

namespace {

typedef std::uint32_t U4 __attribute__((vector_size(16)));

// A position's running sum of face normals and the number of faces in it.
struct NormalSumAt {
    float x = 0, y = 0, z = 0, count = 0;
};

constexpr std::size_t kBoneKeyBytes = 4 + 12 + 16 + 12;
constexpr std::size_t kGroupKeyBytes = 4 + 2 + 2 + 16;
constexpr std::size_t kGroupBytes = 4 + 16 + 4 + 1 + 16 + 4 + 4 + 4 + 4 + 12;  // after the name

class ZkpParser : CheckedParse {
public:
    // `normals`: the face and smooth normals are made while the faces are read (computeNormals' result).
    // `bonesRead`: called once the positions, weights and bones are read and before the faces are
    // decoded, which the file holds before the bones (see facesAndTheRest).
    ZkpParser(const void* data, std::size_t size, std::int32_t version, ModelSlot& model, bool normals = false,
              std::function<void()> bonesRead = {})
        : CheckedParse(data, size), version_(version), m_(model), normals_(normals), bonesRead_(std::move(bonesRead)) {}

    Result parse() { return result(parseAll()); }

private:
    // A name for a 256-byte field.
    template <typename Name>
    bool name(Name& out, const char* what) {
        const std::int32_t n = in_.i32();
        if (!ended(what)) return false;
        if (n < 0 || n > 255) {
            char format[120];
            std::snprintf(format, sizeof format, "a %s name of %%lld bytes (at most 255)", what);
            return fail(FailureKind::BadFormat, format, n);
        }
        if (!holds(static_cast<std::uint64_t>(n), 1, "name byte")) return false;
        out.assign(std::string_view(reinterpret_cast<const char*>(in_.pointer()), static_cast<std::size_t>(n)));
        in_.skip(static_cast<std::size_t>(n));
        return true;
    }
    bool text(std::string& out) {
        const std::int32_t n = in_.i32();
        if (!ended("texture table")) return false;
        if (n < 0) return fail(FailureKind::BadFormat, "a texture name of %lld bytes", n);
        if (!holds(static_cast<std::uint64_t>(n), 1, "texture name byte")) return false;
        out.assign(reinterpret_cast<const char*>(in_.pointer()), static_cast<std::size_t>(n));
        in_.skip(static_cast<std::size_t>(n));
        return true;
    }

    bool parseAll() {
        in_.skip(3);
        m_.version = in_.i32();
        if (!ended("header")) return false;
        return pools() && facesAndTheRest();
    }

    bool theRest() { return textures() && groups() && settings() && motions() && bones(); }

    // The faces and all that follows them. With a bonesRead hook the face section is stepped over by its
    // corner counts, the rest read, the hook called (which must not touch the faces) and then the faces
    // decoded; the fault reported is the file's first either way, a face's before any later one.
    bool facesAndTheRest() {
        if (!bonesRead_) return faces() && theRest();
        const ByteReader atFaces = in_;
        // A count past 4 or a section cut short: the decoding stops at the same fault and says what it is.
        if (!skipFaces()) return faces() && theRest() && (bonesRead_(), true);
        const bool restRead = theRest();
        Result restFailure = firstFailure().take();
        if (restRead) bonesRead_();
        const ByteReader atEnd = in_;
        in_ = atFaces;
        if (!faces()) return false;
        if (!restRead) return firstFailure().record(std::move(restFailure));
        in_ = atEnd;
        return true;
    }

    // Steps over the face section, reading only the corner counts; false, with the reader where it
    // was, when a count is past 4 or the section runs past the end of the file.
    bool skipFaces() {
        const ByteReader start = in_;
        const std::int64_t nf = in_.u16();
        const bool wide = version_ == kZkp2006;
        const std::size_t cornerBytes = wide ? 16 : 8, head = wide ? 1 : 5;
        if (in_.failed()) return in_ = start, false;
        const std::uint8_t* const from = in_.pointer();
        const std::uint8_t* const end = from + in_.remaining();
        const std::uint8_t* p = from;
        for (std::int64_t f = 0; f < nf;) {
            if (static_cast<std::size_t>(end - p) < head + 4) return in_ = start, false;
            const unsigned k = p[head - 1];
            if (k > 4) return in_ = start, false;
            const std::size_t bytes = head + k * cornerBytes + 4;
            // A run of faces with the same corner count is stepped over without waiting on each count.
            do {
                if (static_cast<std::size_t>(end - p) < bytes) return in_ = start, false;
                p += bytes;
                ++f;
            } while (f < nf && static_cast<std::size_t>(end - p) >= head && p[head - 1] == k);
        }
        in_.skip(static_cast<std::size_t>(p - from));
        return true;
    }

    bool pools() {
        std::int64_t np, nn, nc, nt;
        if (version_ == kZkp2006) {
            np = in_.i32(), nn = in_.i32(), nc = in_.i32(), nt = in_.i32();
        } else {
            np = in_.u16(), nn = in_.u16(), nc = in_.u16(), nt = in_.u16();
        }
        if (!ended("pool counts")) return false;
        if (!count(np, INT32_MAX, "position") || !count(nn, INT32_MAX, "normal") || !count(nc, INT32_MAX, "colour") ||
            !count(nt, INT32_MAX, "UV"))
            return false;
        // Positions, normals, colours, UVs and one weight record per position.
        const std::uint64_t bytes = static_cast<std::uint64_t>(np) * 24 + nn * 12 + nc * 16 + nt * 8;
        if (!in_.holds(bytes, 1))
            return fail(FailureKind::Truncated, "the pool counts are more than the rest of the file holds");
        m_.positionCount = static_cast<std::int32_t>(np);
        m_.normalCount = static_cast<std::int32_t>(nn);
        m_.colourCount = static_cast<std::int32_t>(nc);
        m_.uvCount = static_cast<std::int32_t>(nt);
        readPool(m_.positions, np);
        readPool(m_.normals, nn);
        readPool(m_.colours, nc);
        readPool(m_.uvs, nt);
        readRecords(m_.weights, np, [this](VertexWeight& w) {
            w.primaryBone = in_.u16();
            w.secondaryBone = in_.u16();
            w.primaryWeight = in_.f32();
            w.autoBind = in_.i32();
        });
        // One test over all the records; the record at fault is looked for only when there is one.
        std::uint32_t bones = 0;
        for (const VertexWeight& w : m_.weights) bones |= w.primaryBone | w.secondaryBone;
        if (bones >= static_cast<std::uint32_t>(kMaxBones))
            for (std::size_t i = 0; i < m_.weights.size(); ++i) {
                const VertexWeight& w = m_.weights[i];
                if (w.primaryBone >= kMaxBones || w.secondaryBone >= kMaxBones)
                    return fail(FailureKind::BadFormat, "vertex weight %lld names a bone past the table of 128",
                                static_cast<long long>(i));
            }
        return ended("pools");
    }

    // Records stored in the file exactly as they lie in memory (little-endian), copied into an array
    // sized once without zeros written first; the caller has checked that the file holds them. The
    // file's bytes need not be aligned for T, so they pass through an aligned buffer that stays in the
    // cache, from which whole runs of records are appended (a record read into a local first would be
    // read back with wider loads than its stores, which the processor cannot hand on).
    template <typename T>
    void copyStored(std::vector<T>& records, std::int64_t count) {
        static_assert(std::is_trivially_copyable_v<T>);
        constexpr std::size_t kRun = 4096 / sizeof(T);
        const std::size_t total = static_cast<std::size_t>(count);
        records.clear();
        records.reserve(total);
        alignas(T) unsigned char bytes[kRun * sizeof(T)];  // the copy makes the records in it
        const std::uint8_t* from = in_.pointer();
        for (std::size_t done = 0; done < total;) {
            const std::size_t n = std::min(kRun, total - done);
            std::memcpy(bytes, from, n * sizeof(T));
            const T* run = std::launder(reinterpret_cast<const T*>(bytes));
            records.insert(records.end(), run, run + n);
            from += n * sizeof(T);
            done += n;
        }
        in_.skip(total * sizeof(T));
    }

    // A pool of float tuples, already known to be in the file.
    template <typename T>
    void readPool(std::vector<T>& pool, std::int64_t count) {
        static_assert(sizeof(T) % 4 == 0 && std::is_trivially_copyable_v<T>);
        constexpr int n = sizeof(T) / 4;
        if constexpr (std::endian::native == std::endian::little) {
            copyStored(pool, count);  // the file's floats are the record's floats
        } else {
            pool.resize(static_cast<std::size_t>(count));
            for (T& value : pool) {
                float* f = reinterpret_cast<float*>(&value);
                for (int i = 0; i < n; ++i) f[i] = in_.f32();
            }
        }
    }

    // Records whose layout in memory is the file's (checked below), copied whole on a little-endian
    // machine and field by field elsewhere; the caller has checked that the file holds them.
    template <typename T, typename Fields>
    void readRecords(std::vector<T>& records, std::int64_t count, Fields fields) {
        static_assert(std::is_trivially_copyable_v<T>);
        if constexpr (std::endian::native == std::endian::little) {
            copyStored(records, count);
        } else {
            records.resize(static_cast<std::size_t>(count));
            for (T& r : records) fields(r);
        }
    }

    // A run of records to be made from UnwrittenRecord.
    struct Unwritten {
        using iterator_category = std::random_access_iterator_tag;
        using value_type = UnwrittenRecord;
        using difference_type = std::ptrdiff_t;
        using pointer = const UnwrittenRecord*;
        using reference = UnwrittenRecord;
        difference_type at;
        UnwrittenRecord operator*() const { return {}; }
        UnwrittenRecord operator[](difference_type) const { return {}; }
        Unwritten& operator++() { return ++at, *this; }
        Unwritten operator++(int) { return Unwritten{at++}; }
        Unwritten& operator--() { return --at, *this; }
        Unwritten operator--(int) { return Unwritten{at--}; }
        Unwritten& operator+=(difference_type n) { return at += n, *this; }
        Unwritten& operator-=(difference_type n) { return at -= n, *this; }
        friend Unwritten operator+(Unwritten a, difference_type n) { return a += n; }
        friend Unwritten operator+(difference_type n, Unwritten a) { return a += n; }
        friend Unwritten operator-(Unwritten a, difference_type n) { return a -= n; }
        friend difference_type operator-(Unwritten a, Unwritten b) { return a.at - b.at; }
        auto operator<=>(const Unwritten&) const = default;
    };

    // The face the decoding stopped at: the message the checks of one field at a time give for it.
    bool faceFailure(std::int64_t f) {
        const bool wide = version_ == kZkp2006;
        const std::size_t cornerBytes = wide ? 16 : 8;
        const std::int32_t pools[4] = {m_.positionCount, m_.normalCount, m_.colourCount, m_.uvCount};
        static const char* const poolNames[4] = {"position", "normal", "colour", "UV"};
        if (!wide) in_.skip(4);
        const int k = in_.u8();
        if (!ended("faces")) return false;
        if (k > 4) return fail(FailureKind::BadFormat, "face %lld has %lld corners (at most 4)", f, k);
        if (!in_.holds(1, k * cornerBytes + 4)) return cutShort("faces");
        const std::uint8_t* p = in_.pointer();
        for (int c = 0; c < k; ++c, p += cornerBytes)
            for (int i = 0; i < 4; ++i) {
                const std::int32_t v = wide ? ByteReader::le32(p + 4 * i) : ByteReader::le16(p + 2 * i);
                // Inside the pool, or 0 for an empty pool (files without colours or UVs carry 0).
                const bool inside = static_cast<std::uint32_t>(v) < static_cast<std::uint32_t>(pools[i]) ||
                                    (pools[i] == 0 && v == 0);
                if (!inside) return poolIndex(v, static_cast<std::size_t>(pools[i]), poolNames[i], f);
            }
        const std::int32_t group = ByteReader::le32(p);
        return fail(FailureKind::BadFormat, "face %lld names group %lld, past the table of 128", f, group);
    }

    // Decodes the faces one after another straight into the array, made once at the count's size
    // without zeros (the decoding writes every byte of each record), a block at a time, each record in
    // place (a record put together elsewhere and then copied reads back stores the processor cannot hand
    // on whole). Every check of a face is folded into one test; the first face that fails stops the
    // decoding (its message is worked out by faceFailure).
    struct FaceInput {
        const std::uint8_t* p;
        const std::uint8_t* end;
        U4 limits;               // an index below its limit names an entry (empty pools take 0)
        const Vec3* positions;   // positions for the face normals, null when they are not made
        NormalSumAt* sums;
    };

    // Decodes up to n faces into out; returns how many were whole and inside their pools.
    template <bool wide>
    static std::size_t decodeBlock(FaceInput& in, Face* out, std::size_t n) {
        constexpr std::size_t cornerBytes = wide ? 16 : 8;
        constexpr std::size_t head = wide ? 1 : 5;
        const std::uint8_t* p = in.p;
        const std::uint8_t* const end = in.end;
        const U4 limits = in.limits;
        std::size_t f = 0;
        for (; f < n; ++f) {
            if (static_cast<std::size_t>(end - p) < head + 4) break;
            const unsigned k = p[head - 1];
            const std::size_t bytes = head + std::min(k, 4u) * cornerBytes + 4;
            if (k > 4 || bytes > static_cast<std::size_t>(end - p)) break;
            const std::uint8_t* c = p + head;
            // Every byte of the record is written here (the array holds whatever was there before): the
            // corner count with the padding after it as one zero-extended word, the corners the file
            // gives and zeros for the rest, the group and a zero normal.
            Face& face = out[f];
            std::uint8_t* const record = reinterpret_cast<std::uint8_t*>(&face);
            U4 outside{};
            for (unsigned j = 0; j < k; ++j, c += cornerBytes) {
                U4 v;
                if constexpr (wide && std::endian::native == std::endian::little) {
                    std::memcpy(&v, c, 16);
                } else {
                    for (int i = 0; i < 4; ++i) v[i] = wide ? ByteReader::u32at(c + 4 * i) : ByteReader::u16at(c + 2 * i);
                }
                outside |= v >= limits;
                std::memcpy(record + offsetof(Face, corners) + j * sizeof(Corner), &v, sizeof(Corner));
            }
            for (unsigned j = k; j < 4; ++j)
                std::memset(record + offsetof(Face, corners) + j * sizeof(Corner), 0, sizeof(Corner));
            const std::int32_t group = ByteReader::le32(c);
            // All ones, as the lane tests give, so that the byte mask below sees it.
            outside[0] |= static_cast<std::uint32_t>(group) >= static_cast<std::uint32_t>(kMaxGroups) ? ~0u : 0u;
            // The count in the word's first byte, on either byte order.
            const std::uint32_t countWord = std::endian::native == std::endian::little ? k : k << 24;
            std::memcpy(record, &countWord, 4);
            std::memcpy(record + offsetof(Face, group), &group, 4);
            std::memset(record + offsetof(Face, normal), 0, sizeof(Vec3));
#if defined(__SSE2__)
            if (_mm_movemask_epi8(reinterpret_cast<__m128i>(outside)) != 0) break;
#else
            if (((outside[0] | outside[1]) | (outside[2] | outside[3])) != 0) break;
#endif
            p += bytes;
        }
        in.p = p;
        if (in.positions) addFaceNormals(out, f, in.positions, in.sums);
        return f;
    }

    // The face normals of a block of decoded faces (unit cross products of the first two edges; zero for
    // a face without area) and their shares of their corners' smooth normals, as computeNormals makes
    // them, for faces whose positions are known to be in the pool. The unit lengths are made together.
    static void addFaceNormals(Face* faces, std::size_t n, const Vec3* positions, NormalSumAt* sums) {
        constexpr std::size_t kMost = 256;
        float x[kMost], y[kMost], z[kMost];
        std::uint32_t which[kMost];
        for (std::size_t start = 0; start < n; start += kMost) {
            const std::size_t end = std::min(n, start + kMost);
            int count = 0;
            for (std::size_t f = start; f < end; ++f) {
                const Face& face = faces[f];
                if (face.cornerCount < 3) continue;
                const Corner* c = face.corners.data();
                const Vec3& p0 = positions[c[0].position];
                const Vec3& p1 = positions[c[1].position];
                const Vec3& p2 = positions[c[2].position];
                const Vec3 a{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
                const Vec3 b{p2.x - p1.x, p2.y - p1.y, p2.z - p1.z};
                x[count] = a.y * b.z - a.z * b.y;
                y[count] = a.z * b.x - a.x * b.z;
                z[count] = a.x * b.y - a.y * b.x;
                which[count++] = static_cast<std::uint32_t>(f);
            }
            normaliseBatch(x, y, z, count);
            for (int i = 0; i < count; ++i) {
                Face& face = faces[which[i]];
                face.normal = Vec3{x[i], y[i], z[i]};
                // (x, y, z, 1) onto each corner's sum, one vector add where there is one.
#if defined(__SSE2__)
                const __m128 add = _mm_setr_ps(x[i], y[i], z[i], 1.0f);
                for (int k = 0; k < face.cornerCount; ++k) {
                    float* sum = &sums[face.corners[k].position].x;
                    _mm_storeu_ps(sum, _mm_add_ps(_mm_loadu_ps(sum), add));
                }
#else
                for (int k = 0; k < face.cornerCount; ++k) {
                    NormalSumAt& sum = sums[face.corners[k].position];
                    sum.x += x[i];
                    sum.y += y[i];
                    sum.z += z[i];
                    sum.count += 1.0f;
                }
#endif
            }
        }
    }

    template <bool wide>
    bool decodeFaces(std::int64_t nf, std::vector<NormalSumAt>* sums) {
        FaceInput input{in_.pointer(), in_.pointer() + in_.remaining(), {}, nullptr, nullptr};
        const std::int32_t pools[4] = {m_.positionCount, m_.normalCount, m_.colourCount, m_.uvCount};
        for (int i = 0; i < 4; ++i) input.limits[i] = pools[i] == 0 ? 1u : static_cast<std::uint32_t>(pools[i]);
        if (sums && m_.positionCount > 0) {
            sums->assign(static_cast<std::size_t>(m_.positionCount), NormalSumAt{});
            input.positions = m_.positions.data();
            input.sums = sums->data();
        }
        constexpr std::size_t kBlock = 256;  // 21 KB of records
        const std::size_t total = static_cast<std::size_t>(nf);
        // Made by the range constructor, which only makes records (no path that assigns to one).
        m_.faces = FaceArray(Unwritten{0}, Unwritten{static_cast<std::ptrdiff_t>(total)});
        const std::uint8_t* const start = input.p;
        std::size_t done = 0;
        while (done < total) {
            const std::size_t n = std::min(kBlock, total - done);
            const std::size_t got = decodeBlock<wide>(input, m_.faces.data() + done, n);
            done += got;
            if (got < n) {
                m_.faces.resize(done);
                in_.skip(static_cast<std::size_t>(input.p - start));
                return faceFailure(static_cast<std::int64_t>(done));
            }
        }
        in_.skip(static_cast<std::size_t>(input.p - start));
        return true;
    }

    bool faces() {
        const std::int64_t nf = in_.u16();
        if (!ended("face count")) return false;
        const bool wide = version_ == kZkp2006;
        if (!holds(static_cast<std::uint64_t>(nf), wide ? 5 : 9, "face")) return false;
        std::vector<NormalSumAt>* sums = normals_ ? &sums_ : nullptr;
        bool decoded;
        // Indices are checked face by face in one test (no count a file can state proves them inside).
        if (wide) decoded = decodeFaces<true>(nf, sums);
        else decoded = decodeFaces<false>(nf, sums);
        if (!decoded) return false;
        m_.faceCount = static_cast<std::int32_t>(nf);
        m_.skinnedPositions.assign(m_.positions.size(), Vec3{});
        if (normals_) {
            // A position of two or more faces takes their mean normal, of one face that face's normal,
            // of none (0, 0, 0).
            const NormalSumAt* sum = sums_.data();
            const std::size_t np = sums_.size() <= m_.positions.size() ? sums_.size() : 0;
            m_.smoothNormals.clear();
            m_.smoothNormals.reserve(m_.positions.size());
            for (std::size_t k = 0; k < np; ++k) {
                const float c = sum[k].count > 1.0f ? sum[k].count : 1.0f;
                m_.smoothNormals.push_back(sum[k].count > 1.0f ? Vec3{sum[k].x / c, sum[k].y / c, sum[k].z / c}
                                                               : Vec3{sum[k].x, sum[k].y, sum[k].z});
            }
            m_.smoothNormals.resize(m_.positions.size());
        } else {
            m_.smoothNormals.assign(m_.positions.size(), Vec3{});
        }
        return true;
    }

    bool textures() {
        const std::int64_t nx = in_.i16();
        if (!ended("texture count") || !count(nx, kMaxTextures, "texture")) return false;
        m_.textureCount = static_cast<std::int16_t>(nx);
        for (int t = 0; t < nx; ++t) {
            TextureEntry& entry = m_.textures[t];
            entry.inUse = in_.i32();
            if (!ended("texture table")) return false;
            if (entry.inUse != 0 && !text(entry.fileName)) return false;
        }
        if (version_ == kZkp2006) {
            m_.displacementTexture = in_.i16();
            m_.displacementScale = in_.f32();
            if (!ended("displacement settings")) return false;
            if (m_.displacementTexture >= kMaxTextures)
                return fail(FailureKind::BadFormat, "displacement texture %lld is past the table of 128",
                            m_.displacementTexture);
        }
        return true;
    }

    bool groups() {
        const std::int64_t ng = in_.i32();
        if (!ended("group count") || !count(ng, kMaxGroups, "group")) return false;
        m_.groupCount = static_cast<std::int32_t>(ng);
        for (int g = 0; g < ng; ++g) {
            Group& group = m_.groups[g];
            if (!name(group.name, "group")) return false;
            if (!holds(1, kGroupBytes, "group")) return false;
            group.textureIndex = in_.i32();
            for (float& c : group.colour) c = in_.f32();
            group.displayMode = fromStored<DisplayMode>(in_.i32());
            group.reservedByte = in_.u8();
            group.reserved0 = in_.i32();
            group.reserved1 = in_.i32();
            group.reserved2 = in_.f32();
            group.reserved3 = in_.f32();
            group.doubleSided = in_.i32();
            group.reserved4 = in_.i32();
            group.mirror = in_.i32();
            group.specular = in_.i32();
            for (std::int32_t& c : group.specularColour) c = in_.i32();
            if (group.textureIndex < 0 || group.textureIndex >= kMaxTextures)
                return fail(FailureKind::BadFormat, "group %lld names texture %lld, outside the table of 128",
                            g, group.textureIndex);
        }
        return ended("groups");
    }

    bool settings() {
        m_.lighting = in_.i32();
        m_.vertexColours = in_.i32();
        m_.simplePass = in_.i32();
        m_.simplePassInflation = in_.f32();
        if (version_ == kZkp2006) m_.subdivisionLevel = in_.i16();
        return ended("drawing settings");
    }

    bool motions() {
        if (version_ == kZkp2004) {
            // One motion, the default; its groups get empty tracks.
            for (int g = 0; g < m_.groupCount; ++g) m_.motions[0].ensureTrack(g);
            return true;
        }
        const std::int64_t nm = in_.i32();
        if (!ended("motion count") || !count(nm, kMaxMotions, "motion")) return false;
        m_.motionCount = static_cast<std::int32_t>(nm);
        for (int i = 0; i < nm; ++i) {
            Motion& motion = m_.motions[i];
            motion.defined = in_.i32();
            if (!ended("motions")) return false;
            if (motion.defined != 1) continue;
            for (int g = 0; g < m_.groupCount; ++g) {
                GroupTrack* track = motion.ensureTrack(g);
                if (version_ != kZkp2006) continue;
                const std::int64_t k = in_.i32();
                if (!ended("group tracks")) return false;
                if (k < 0 || k > kMaxGroupKeys)
                    return fail(FailureKind::BadFormat, "a group track with %lld keys (at most 16) in motion %lld",
                                k, i);
                if (!holds(static_cast<std::uint64_t>(k), kGroupKeyBytes, "group key")) return false;
                track->keyCount = static_cast<std::int32_t>(k);
                for (int j = 0; j < k; ++j) {
                    GroupKey& key = track->keys[j];
                    key.frame = in_.i32();
                    key.value0 = in_.u16();
                    key.textureIndex = in_.u16();
                    for (float& v : key.values) v = in_.f32();
                    if (static_cast<std::int16_t>(key.textureIndex) < 0 || key.textureIndex >= kMaxTextures)
                        return fail(FailureKind::BadFormat, "a group key names texture %lld in motion %lld",
                                    key.textureIndex, i);
                }
            }
            if (!name(motion.name, "motion")) return false;
            motion.length = in_.i32();
            if (!ended("motions")) return false;
        }
        return true;
    }

    bool bones() {
        const std::int64_t nb = in_.i32();
        if (!ended("bone count") || !count(nb, kMaxBones, "bone")) return false;
        m_.boneCount = static_cast<std::int32_t>(nb);
        m_.boneKeyCapacity = m_.motionCount;
        for (int b = 0; b < nb; ++b) {
            Bone& bone = m_.bones[b];
            bone.keyTables.assign(static_cast<std::size_t>(m_.motionCount), BoneKeyTable{});
            if (version_ == kZkp2004) {
                // Only a key count, no keys: one zero key stands for them.
                const std::int32_t k = in_.i32();
                if (!ended("bones")) return false;
                if (k < 0) return fail(FailureKind::BadFormat, "bone %lld has %lld keys", b, k);
                BoneKeyTable& table = bone.keyTables[0];
                if (k > 0) {
                    BoneKey zero;
                    zero.rotation = Quat{0, 0, 0, 0};
                    zero.scale = Vec3{0, 0, 0};
                    table.keys.assign(1, zero);
                    table.keyCount = 1;
                }
                continue;
            }
            if (!name(bone.name, "bone")) return false;
            BoneRest& rest = m_.boneRests[b];
            bone.parent = in_.i32();
            rest.position = {in_.f32(), in_.f32(), in_.f32()};
            rest.rotation = {in_.f32(), in_.f32(), in_.f32(), in_.f32()};
            rest.scale = {in_.f32(), in_.f32(), in_.f32()};
            if (!ended("bones")) return false;
            if (bone.parent < 0 || bone.parent >= nb)
                return fail(FailureKind::BadFormat, "bone %lld names parent %lld, outside the bones", b, bone.parent);
            for (int i = 0; i < m_.motionCount; ++i) {
                const std::int64_t k = in_.i32();
                if (!ended("bone keys")) return false;
                if (k < 0) return fail(FailureKind::BadFormat, "bone %lld has %lld keys", b, k);
                if (!holds(static_cast<std::uint64_t>(k), kBoneKeyBytes, "bone key")) return false;
                BoneKeyTable& table = bone.keyTables[i];
                table.keyCount = static_cast<std::int32_t>(k);
                readRecords(table.keys, k, [this](BoneKey& key) {
                    key.frame = in_.i32();
                    key.position = {in_.f32(), in_.f32(), in_.f32()};
                    key.rotation = {in_.f32(), in_.f32(), in_.f32(), in_.f32()};
                    key.scale = {in_.f32(), in_.f32(), in_.f32()};
                });
            }
        }
        return ended("bones");
    }

    std::int32_t version_;
    ModelSlot& m_;
    bool normals_;
    std::function<void()> bonesRead_;
    std::vector<NormalSumAt> sums_;
};

// The message box text for a ZKP file that was not read; the file name follows it.
std::string zkpMessage(const Result& r) {
    switch (r.kind) {
        case FailureKind::TooOld: return "現在 ZKP 2005 or 2006 しか対応していません。\n\n";
        case FailureKind::TooNew:
            return "ＺＫＰ形式のバージョンが新しいので\n読み込むことができません。\n最新版へバージョンアップして下さい。\n\n";
        default: return "ZKP ファイルが壊れているため読み込めません。\n" + r.message + "\n\n";
    }
}

// Versions before 2004002 are too old; after 2006000 too new. Between them only the three known
// versions are read, the rest loads as an empty model (as the original did).
Result checkZkpVersion(std::int32_t version) {
    if (version <= 2004001)
        return Result::failure(FailureKind::TooOld, "version " + std::to_string(version) + " is older than 2004002");
    if (version > kZkp2006)
        return Result::failure(FailureKind::TooNew, "version " + std::to_string(version) + " is newer than 2006000");
    return Result::success();
}

}  // namespace

Result readZkp(const void* data, std::size_t size, std::int32_t version, ModelSlot& model) {
    if (version != kZkp2004 && version != kZkp2005 && version != kZkp2006)
        return Result::failure(FailureKind::Unsupported, "not a version this reader reads");
    return ZkpParser(data, size, version, model).parse();
}

namespace {
// readZkp that also makes the face and smooth normals while it reads the faces, and with `bindBones`
// binds a model large enough to bind on threads to its bones on them while the faces are decoded (the
// binding reads only the positions, the weights and the bones; the faces and normals are not among
// them). The binding is over when this returns; `bound` says whether it was done.
Result readZkpWithNormals(const void* data, std::size_t size, std::int32_t version, ModelSlot& model, bool bindBones,
                          bool& bound) {
    bound = false;
    std::unique_ptr<ModelRuntime> restPose;  // the bind matrices of this model alone
    TaskThread binder;
    auto bindBeside = [&] {
        const int threads = bindingThreadCount(model);
        if (threads <= 1) return;
        // The calling thread goes on decoding: the binding takes the other cores only, so on two it
        // runs on one thread instead of two crowding the decoder's core.
        const int beside = std::clamp(static_cast<int>(usableCoreCount()) - 1, 1, threads);
        restPose = std::make_unique<ModelRuntime>();
        buildBindMatrices(model, restPose->pose);
        // No thread to spare: the caller binds after the load.
        binder.start([&model, runtime = restPose.get(), beside] { bindVerticesToBones(&model, runtime, beside); });
    };
    Result r = ZkpParser(data, size, version, model, true, bindBones ? std::function<void()>(bindBeside) : nullptr)
                   .parse();
    if (binder.running()) {
        binder.join();
        bound = true;
    }
    return r;
}
}  // namespace

Result loadZkp(EngineContext& engine, int slot, std::int32_t version, const std::string& sjisPath, bool bindBones) {
    if (!Model3_Init(engine, slot)) return Result::failure(FailureKind::TooLarge, "model slot outside the table");
    if (Result r = checkZkpVersion(version); !r) {
        engine.showMessage(zkpMessage(r) + sjisToUtf8(sjisPath));
        return r;
    }
    auto& st = engine.state();
    bool normalsMade = false;  // by the reader, as computeNormals makes them
    bool bound = false;        // the vertices to their bones, by the reader
    if (version == kZkp2004 || version == kZkp2005 || version == kZkp2006) {
        // Read, not mapped: a mapped file that shrinks underneath the reader would end the process.
        FileBytes bytes;
        if (readContentFile(sjisPath, bytes, input_limits::kModel)) {
            auto model = std::make_unique<ModelSlot>();
            if (Result r = readZkpWithNormals(bytes.data.get(), bytes.size, version, *model, bindBones, bound); !r) {
                engine.showMessage(zkpMessage(r) + sjisToUtf8(sjisPath));
                return r;
            }
            model->slotIndex = slot;
            st.modelSlots[slot] = std::move(model);
            normalsMade = true;
        } else {
            // As the original: a file gone between the two opens leaves the default model, and loads.
            engine.log("%s: the file cannot be read again; the default model stays", sjisPath.c_str());
        }
    } else {
        engine.log("%s: version %d lies between the known ones; nothing is read", sjisPath.c_str(), version);
    }
    ModelSlot& m = *st.modelSlots[slot];
    m.fileName = sjisPath;
    m.fillMode = FillStyle::Solid;
    if (m.displacementTexture > 0) {
        m.shadingType = st.shaderLevel != 0 ? ShadingType::Displaced : ShadingType::Expanded;
    }
    m.rebuild = 1;
    // The displacement shading also rebuilds the normal pool, which only computeNormals does.
    if (!normalsMade || m.shadingType == ShadingType::Displaced) computeNormals(&m);
    for (int t = 0; t < m.textureCount && t < kMaxTextures; ++t) {
        if (m.textures[t].inUse == 1) loadModelTexture(engine, slot, t, m.textures[t].fileName);
    }
    m.animated = 0;
    if (m.boneCount >= 2 && (m.boneCount > 2 || m.motionCount > 1) && !m.bones[1].keyTables.empty() &&
        m.bones[1].keyTables[0].keyCount > 1)
        m.animated = 1;
    if (bindBones) {
        buildBindMatrices(engine);
        if (!bound) bindVerticesToBones(&m, runtimeAt(engine, slot));
    }
    return Result::success();
}

}  // namespace qv

// The records read whole have exactly the file's layout.
static_assert(sizeof(qv::VertexWeight) == 12 && offsetof(qv::VertexWeight, primaryWeight) == 4 &&
              offsetof(qv::VertexWeight, autoBind) == 8);
static_assert(sizeof(qv::BoneKey) == 44 && offsetof(qv::BoneKey, position) == 4 && offsetof(qv::BoneKey, rotation) == 16 &&
              offsetof(qv::BoneKey, scale) == 32);
// A face decoded without zeros first has each of its bytes written: the count's word, four corners,
// the group and the normal, with no padding between them.
static_assert(sizeof(qv::Face) == 84 && offsetof(qv::Face, corners) == 4 && sizeof(qv::Corner) == 16 &&
              offsetof(qv::Face, group) == 68 && offsetof(qv::Face, normal) == 72);
