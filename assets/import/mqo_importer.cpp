// Metasequoia text documents: materials become groups, the objects' vertices and faces go into the
// model's pools one after another, material textures become texture entries.
#include <array>
#include <cstdio>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "assets/import/import_support.h"
#include "assets/import/importers.h"
#include "assets/import/mqo_tokens.h"
#include "base/text/sjis.h"
#include "world/context.h"

namespace qv {
namespace {

using import::NumberScanner;
using import::parseDecimal;
using import::parseInteger;

constexpr std::size_t kLineChars = 1023;
constexpr int kMaxObjects = 128;
constexpr int kMaxObjectVertices = 160000;
constexpr float kScale = 0.1f;

// substr throws when the start lies past the end; this gives an empty view instead, so tokens that
// are too short can be cut at fixed columns without a length test.
std::string_view tail(std::string_view s, std::size_t from) { return from < s.size() ? s.substr(from) : std::string_view{}; }

// Call read() first, then finish() and dropped(), which use the counts it gathered. The tokens are
// views of the line last read, so what must outlast the next line is copied, as the object name
// is.
class MqoReader {
public:
    MqoReader(ModelSlot& model, std::string_view text) : model_(model), lines_(text) {}
    // Read as it goes: a document past a limit is refused once the limit is passed.
    MqoReader(ModelSlot& model, std::FILE* file) : model_(model), lines_(file) {}

    // Checks the two header lines, then hands Material and Object lines to their readers, which
    // consume the lines of their blocks from the same lines_. Other top-level lines are passed
    // over, and a document that ends without Eof is accepted.
    Result read() {
        std::string_view line;
        // The comparison includes the line end, so a document with bare LF line ends is refused.
        if (!lines_.next(line, kLineChars) || line != "Metasequoia Document\r\n")
            return import::damaged("not a Metasequoia document");
        if (!lines_.next(line, kLineChars) || line != "Format Text Ver 1.0\r\n")
            return import::damaged("not a text document of format 1.0");
        import::appendColour(model_, {255, 255, 255, 255});
        import::appendUv(model_, {0, 0});
        while (lines_.next(line, kLineChars)) {
            if (line.starts_with("Eof")) break;
            import::tokenizeMqoLine(line, tokens_);
            if (tokens_.empty()) continue;
            Result r;
            if (tokens_[0] == "Material") r = readMaterials();
            else if (tokens_[0] == "Object") r = readObject();
            if (!r) return r;
        }
        return Result::success();
    }

    // What a document that was read left out, one line each.
    std::vector<std::string> dropped() const {
        std::vector<std::string> out = dropped_;
        if (droppedFaces_ > 0)
            out.push_back(std::to_string(droppedFaces_) + " faces of other than 2, 3 or 4 corners left out");
        return out;
    }

    void finish() {
        for (Group& g : model_.groups) g.reservedByte = 10;
        // Entry 0 is counted too: three textures take entries 1 to 3 and make the count 4.
        model_.textureCount = static_cast<std::int16_t>(nextTexture_);
        // Faces may use materials beyond the declared ones: 2 declared materials and a face with
        // material 5 give 6 groups. With neither materials nor faces there is still one group.
        int groups = materialCount_ > maxMaterialUsed_ + 1 ? materialCount_ : maxMaterialUsed_ + 1;
        model_.groupCount = groups > 0 ? groups : 1;
    }

private:
    // A missing token reads as empty, so callers can ask for a fixed place without testing the
    // token count.
    std::string_view token(std::size_t i) const { return i < tokens_.size() ? tokens_[i] : std::string_view{}; }

    // Material i becomes group i. A second Material block starts again at group 0 and overwrites,
    // while materialCount_ keeps the larger of the counts.
    Result readMaterials() {
        const int count = parseInteger(token(1));
        if (count > kMaxGroups) return import::beyondLimit("more than 128 materials");
        if (count > materialCount_) materialCount_ = count;
        std::string_view line;
        for (int i = 0; i < count; ++i) {
            Group& g = model_.groups[i];
            g.colour[0] = g.colour[1] = g.colour[2] = g.colour[3] = 255;
            g.textureIndex = 0;
            // 0 means no texture, since real entries start at 1. readFace uses this to decide
            // whether a face gets texture coordinates.
            materialTexture_[i] = 0;
            if (!lines_.next(line, kLineChars)) break;
            import::tokenizeMqoLine(line, tokens_);
            g.name = token(0);  // copied before the test, so a closing brace names the group "}"
            // The block closed before the promised number of lines; materialCount_ keeps the
            // declared number.
            if (token(0).starts_with("}")) break;
            for (std::size_t t = 1; t < tokens_.size(); ++t) {
                const std::string_view tok = tokens_[t];
                if (tok.starts_with("col")) {
                    // col(1.000 1.000 1.000 1.000): four values in fixed columns
                    static constexpr std::size_t kColumns[4] = {4, 10, 16, 22};
                    // Column 4 is just behind "col(", and a value of five characters plus a blank
                    // makes the step of 6. A value of 0.500 becomes 127.5.
                    for (int c = 0; c < 4; ++c)
                        g.colour[c] = static_cast<float>(parseDecimal(tail(tok, kColumns[c]).substr(0, 5)) * 255.0);
                } else if (tok.starts_with("tex")) {
                    if (nextTexture_ >= kMaxTextures) return import::beyondLimit("more than 127 textures");
                    // Skips tex(" and cuts at the closing quote, then drops the folders:
                    // tex("maps\wood.bmp") gives wood.bmp.
                    std::string_view path = tail(tok, 5);
                    path = path.substr(0, path.find('"'));
                    const std::size_t slash = path.rfind('\\');
                    if (slash != std::string_view::npos) path = path.substr(slash + 1);
                    TextureEntry& entry = model_.textures[nextTexture_];
                    entry.fileName = std::string(path);
                    entry.inUse = 1;
                    // A second tex on the same line takes a further entry and replaces this one as
                    // the material's texture.
                    materialTexture_[i] = nextTexture_;
                    g.textureIndex = nextTexture_;
                    ++nextTexture_;
                }
            }
        }
        return Result::success();
    }

    // Reads up to the brace that closes the object. The vertex block has to come before the face
    // block, because readFace checks indices against the positions already stored.
    Result readObject() {
        // Counted before anything is read, so an object that is left out later still uses up a
        // number.
        if (++objectIndex_ >= kMaxObjects) return import::beyondLimit("more than 128 objects");
        objectName_ = sjisToUtf8(token(1));
        // Vertex numbers in the file start at 0 in each object; with 8 positions already stored,
        // vertex 3 of this object is position 11.
        const int base = model_.positionCount;
        // The object's own brace stands open on the Object line. The vertex and face blocks add
        // one each, and their closing braces bring the depth back to 1.
        int depth = 1;
        std::string_view line;
        while (lines_.next(line, kLineChars)) {
            import::tokenizeMqoLine(line, tokens_);
            if (tokens_.empty()) continue;
            const std::string_view key = tokens_[0];
            if (key == "mirror") {
                // The mark goes to the group that has this object's number, not to a material's
                // group; the kMaxObjects test above bounds the index.
                model_.groups[objectIndex_].mirror = 1;
            } else if (key == "vertex") {
                const int count = parseInteger(token(1));
                if (count > kMaxObjectVertices) {
                    // The rest is read as top-level lines: the object is left out.
                    dropped_.push_back("object " + objectName_ + " of " + std::to_string(count) +
                                       " vertices left out (more than 160000)");
                    return Result::success();
                }
                ++depth;
                for (int v = 0; v < count && lines_.next(line, kLineChars); ++v) {
                    import::tokenizeMqoLine(line, tokens_);
                    // The z axis is turned round: the line "10 20 30" is stored as (1, 2, -3).
                    const Vec3 p{static_cast<float>(parseDecimal(token(0)) * kScale),
                                 static_cast<float>(parseDecimal(token(1)) * kScale),
                                 static_cast<float>(-parseDecimal(token(2)) * kScale)};
                    if (!import::appendPosition(model_, p)) return import::beyondLimit("more than 260000 vertices");
                }
            } else if (key == "face") {
                const int count = parseInteger(token(1));
                ++depth;
                for (int f = 0; f < count && lines_.next(line, kLineChars); ++f) {
                    if (Result r = readFace(line, base); !r) return r;
                }
            } else if (key == "BVertex") {
                // The object ends here for this reader. The lines that follow go back to read(),
                // which passes over those that start with neither Material, Object nor Eof.
                return Result::success();
            } else if (key.starts_with("}")) {
                if (--depth == 0) return Result::success();
            }
        }
        // The document ended inside the object; what was read so far is kept.
        return Result::success();
    }

    // Takes a line such as 3 V(0 1 2) M(0) UV(0 0 1 0 1 1). `base` is the object's first position
    // and turns its vertex numbers into pool numbers.
    Result readFace(std::string_view line, int base) {
        import::tokenizeMqoLine(line, tokens_);
        const std::string_view first = token(0);
        if (first.empty() || first[0] < '2' || first[0] > '4') {  // only lines, triangles, quads
            ++droppedFaces_;
            return Result::success();
        }
        const int corners = first[0] - '0';
        Face face;
        face.cornerCount = static_cast<std::uint8_t>(corners);
        NumberScanner indices(tail(token(1), 2));
        for (int k = 0; k < corners; ++k) {
            // Added in 64 bits, so a huge vertex number is refused by the range test instead of
            // wrapping round to a valid one.
            const long long p = static_cast<long long>(base) + indices.integer();
            if (p < 0 || p >= model_.positionCount) return import::damaged("a face names a vertex that does not exist");
            face.corners[k].position = static_cast<std::int32_t>(p);
        }
        // Skips "M("; a face without a third token belongs to material 0.
        const int material = tokens_.size() > 2 ? parseInteger(tail(tokens_[2], 2)) : 0;
        // Must come before materialTexture_ is indexed below.
        if (material < 0 || material >= kMaxGroups) return import::damaged("a face names a material outside the table");
        face.group = material;
        if (material > maxMaterialUsed_) maxMaterialUsed_ = material;
        // Coordinates are stored just for faces with a texture, which saves pool entries. The
        // Material block must have been read by then, or the entry here is still 0.
        if (materialTexture_[material] > 0) {
            // The last U on the line begins "UV(", and 3 characters are skipped to reach the
            // numbers. Without it the scanner gets an empty text.
            const std::size_t u = line.rfind('U');
            NumberScanner uv(u == std::string_view::npos ? std::string_view{} : tail(line, u + 3));
            for (int k = 0; k < corners; ++k) {
                const float s = static_cast<float>(uv.decimal());
                const float t = static_cast<float>(uv.decimal());
                // Read before the append, so it is the index of the entry about to be added.
                face.corners[k].uv = model_.uvCount;
                if (!import::appendUv(model_, {s, t}))
                    return import::beyondLimit("more than 260000 texture coordinates");
            }
        }
        if (!import::appendFace(model_, face)) return import::beyondLimit("more than 65000 faces");
        return Result::success();
    }

    ModelSlot& model_;
    import::LineReader lines_;
    std::vector<std::string_view> tokens_;
    std::array<int, kMaxGroups> materialTexture_{};
    int nextTexture_ = 1;
    // Raised before use, so the first object gets number 0.
    int objectIndex_ = -1;
    int materialCount_ = 0;
    // -1 stands for no face yet, so that adding 1 in finish() gives 0 groups.
    int maxMaterialUsed_ = -1;
    std::string objectName_;
    std::vector<std::string> dropped_;
    long droppedFaces_ = 0;
};

// Shared by the in-memory and the file road. Textures are loaded after the whole document has been
// accepted, so a refused one loads none.
Result finishMqo(EngineContext& engine, int slot, ModelSlot& model, const std::string& path, MqoReader& reader) {
    if (Result r = reader.read(); !r) return r;
    reader.finish();
    for (const std::string& what : reader.dropped()) engine.log("%s: %s", path.c_str(), what.c_str());
    for (int t = 1; t < model.textureCount; ++t) {
        if (model.textures[t].inUse) import::loadEntryTexture(engine, slot, t);
    }
    return Result::success();
}

Result fillMqo(EngineContext& engine, int slot, ModelSlot& model, const std::string& path, std::string_view text) {
    MqoReader reader(model, text);
    return finishMqo(engine, slot, model, path, reader);
}

Result fillMqoFile(EngineContext& engine, int slot, ModelSlot& model, const std::string& path, std::FILE* file) {
    MqoReader reader(model, file);
    return finishMqo(engine, slot, model, path, reader);
}

}  // namespace

const import::ImportFormat import::kMqoImport{fillMqo, true, true, fillMqoFile};

bool importMqo(EngineContext& engine, int slot, const std::string& path) {
    return import::importFile(engine, slot, path, import::kMqoImport).ok();
}

Result importMqoBytes(EngineContext& engine, int slot, const std::string& path, std::string text) {
    return import::runImport(engine, slot, path, text, import::kMqoImport);
}

}  // namespace qv
