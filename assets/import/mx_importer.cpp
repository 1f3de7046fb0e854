// "mx" models: a binary list of four-cornered faces carrying their own corner positions, normals,
// texture coordinates in pixels, one colour and a texture number, and 16-byte texture names (BMP files
// named without their extension). Every face gets four entries of its own in each pool.
#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "assets/import/import_support.h"
#include "base/bytes/byte_reader.h"
#include "assets/import/importers.h"
#include "world/context.h"

namespace qv {
namespace {

constexpr std::size_t kHeaderBytes = 32;
constexpr std::size_t kVertexRecordBytes = 60;
// Four positions and four normals of 16 bytes, four coordinate pairs of 8, a 4-byte colour and two
// 2-byte numbers: 64 + 64 + 32 + 4 + 4 = 168. It must agree with what readFile takes for a face.
constexpr std::size_t kFaceRecordBytes = 168;
constexpr std::size_t kNameBytes = 16;

struct MxFace {
    Vec3 positions[4];
    Vec3 normals[4];
    Vec2 uvs[4];
    std::int32_t colour = 0;
    std::int16_t texture = 0;
    std::int16_t group = 0;
};

// Names keep their block order, empty ones too, because the group count starts from the length of
// this list.
struct MxContent {
    std::vector<MxFace> faces;
    std::vector<std::string> names;
};

Vec3 readVector(ByteReader& r) {
    const float x = r.f32(), y = r.f32(), z = r.f32();
    // Vectors lie 16 bytes apart; the last 4 are passed over.
    r.skip(4);
    return {x, y, z};
}

// Checks the sizes and limits before storing anything, then the group and texture number of each
// face, so fillMx can index the model's tables with them directly.
Result readFile(ByteReader& file, MxContent& out) {
    std::int32_t header[8];
    for (std::int32_t& h : header) h = file.i32();
    if (file.failed()) return import::cutShort("shorter than its header");
    const std::int32_t vertexBytes = header[2], faceBytes = header[4], nameBytes = header[6];
    // Has to come before the sum below, where a negative size would turn into a huge unsigned
    // number.
    if (vertexBytes < 0 || faceBytes < 0 || nameBytes < 0) return import::damaged("a negative block size");
    // Summed in 64 bits: three sizes near 2^31 would overflow a 32-bit sum and could pass the
    // test.
    if (static_cast<unsigned long long>(vertexBytes) + faceBytes + nameBytes > file.remaining())
        return import::cutShort("the blocks run past the end of the file");
    // The vertex block is not used. Whole records and then the rest are skipped, for 130 bytes 120
    // and then 10, which puts the reader at the face block.
    file.skip(static_cast<std::size_t>(vertexBytes) / kVertexRecordBytes * kVertexRecordBytes);
    file.skip(static_cast<std::size_t>(vertexBytes) % kVertexRecordBytes);
    ByteReader faces = file.sub(static_cast<std::size_t>(faceBytes));
    ByteReader names = file.sub(static_cast<std::size_t>(nameBytes));

    // A last record that is cut short is ignored: 500 bytes hold 2 faces and 164 bytes left over.
    const std::size_t faceCount = static_cast<std::size_t>(faceBytes) / kFaceRecordBytes;
    if (faceCount > static_cast<std::size_t>(kFullFaceCapacity)) return import::beyondLimit("more than 65000 faces");
    const std::size_t nameCount = static_cast<std::size_t>(nameBytes) / kNameBytes;
    if (nameCount > static_cast<std::size_t>(kMaxGroups)) return import::beyondLimit("more than 128 names");

    out.faces.resize(faceCount);
    for (MxFace& f : out.faces) {
        for (Vec3& p : f.positions) p = readVector(faces);
        for (Vec3& n : f.normals) n = readVector(faces);
        for (Vec2& uv : f.uvs) {
            uv.x = faces.f32();
            uv.y = faces.f32();
        }
        f.colour = faces.i32();
        f.texture = faces.i16();
        f.group = faces.i16();
        if (f.group < 0 || f.group >= kMaxGroups) return import::damaged("a face names a group outside the table");
        // -1 is a face without a texture
        if (f.texture < -1 || f.texture + 1 >= kMaxTextures)
            return import::damaged("a face names a texture outside the table");
    }
    for (std::size_t i = 0; i < nameCount; ++i) {
        char raw[kNameBytes];
        names.bytes(raw, kNameBytes);
        // A name that fills the 16 bytes has no terminator and is taken whole; one that starts
        // with a zero byte is empty.
        out.names.emplace_back(raw, strnlen(raw, kNameBytes));
    }
    return Result::success();
}

// Reads the file, loads the pictures to learn their sizes, builds the faces, then sets up the
// model's own texture entries. The pictures must come before the faces, which divide by those
// sizes.
Result fillMx(EngineContext& engine, int slot, ModelSlot& model, const std::string&, std::string_view bytes) {
    ByteReader file(bytes);
    MxContent content;
    if (Result r = readFile(file, content); !r) return r;

    int textureCount = 0;
    for (const std::string& name : content.names) {
        if (!name.empty()) ++textureCount;
    }
    // Number 0 means no texture, so one place fewer than kMaxTextures is available.
    if (textureCount >= kMaxTextures) return import::beyondLimit("more than 127 textures");

    // The non-empty names go into the texture cache through picture slots 1, 2, ...; their sizes turn
    // the pixel coordinates of the faces into texture coordinates.
    std::array<Vec2, kMaxTextures> sizes{};
    int n = 0;
    for (const std::string& name : content.names) {
        if (name.empty()) continue;
        ++n;
        import::loadPictureTexture(engine, n, name + ".bmp", sizes[n].x, sizes[n].y);
    }

    // Starts at the number of names and grows when a face uses a higher group: 2 names and a face
    // in group 4 give 5 groups.
    int groupCount = static_cast<int>(content.names.size());
    for (std::size_t f = 0; f < content.faces.size(); ++f) {
        const MxFace& in = content.faces[f];
        // Shifts the file's number so that -1, no texture, becomes 0 and the file's texture 0
        // becomes entry 1.
        const int texture = in.texture + 1;
        // Keeps the division below from using a missing or zero size; such faces keep their
        // coordinates in pixels.
        const bool sized = texture >= 1 && texture <= textureCount && sizes[texture].x > 0 && sizes[texture].y > 0;
        Face face;
        face.cornerCount = 4;
        face.group = in.group;
        if (in.group + 1 > groupCount) groupCount = in.group + 1;
        // Set again by each face, so the last face of a group decides its texture.
        model.groups[in.group].textureIndex = texture;
        // Red is in bits 16 to 23, green in 8 to 15 and blue in the lowest 8: 0xFF8000 gives 255,
        // 128, 0. The top byte is ignored and alpha is 255.
        const Vec4 colour{static_cast<float>((in.colour >> 16) & 0xFF), static_cast<float>((in.colour >> 8) & 0xFF),
                          static_cast<float>(in.colour & 0xFF), 255.0f};
        for (int c = 0; c < 4; ++c) {
            const Vec3 p = in.positions[3 - c];  // corners run the other way round
            const Vec3 nrm = in.normals[3 - c];
            Vec2 uv = in.uvs[c];
            if (sized) uv = {uv.x / sizes[texture].x, uv.y / sizes[texture].y};
            // One number serves four pools, which holds because each corner appends one entry to
            // each of them and they start empty. Corner 1 of face 2 is entry 9.
            const int index = static_cast<int>(f) * 4 + c;
            import::appendPosition(model, {p.x, -p.y, -p.z});
            import::appendNormal(model, {nrm.x, -nrm.y, -nrm.z});
            import::appendColour(model, colour);
            import::appendUv(model, uv);
            face.corners[c] = {index, index, index, index};
        }
        import::appendFace(model, face);
    }
    model.groupCount = groupCount > 0 ? groupCount : 1;

    // Model texture entries 1..count take the names in block order, empty ones included.
    model.textureCount = static_cast<std::int16_t>(textureCount + 1);
    // The number of non-empty names cannot exceed the number of names, so e - 1 stays inside the
    // list.
    for (int e = 1; e <= textureCount; ++e) {
        TextureEntry& entry = model.textures[e];
        entry.inUse = 1;
        entry.fileName = content.names[e - 1] + ".bmp";
        import::loadEntryTexture(engine, slot, e);
    }
    model.vertexColours = 1;
    return Result::success();
}

}  // namespace

const import::ImportFormat import::kMxImport{fillMx, false};

bool importMx(EngineContext& engine, int slot, const std::string& path) {
    return import::importFile(engine, slot, path, import::kMxImport).ok();
}

Result importMxBytes(EngineContext& engine, int slot, const std::string& path, std::string bytes) {
    return import::runImport(engine, slot, path, bytes, import::kMxImport);
}

}  // namespace qv
