/*
 * Turns a model slot into JSON, either complete or with its large arrays left out as markers.
 * modelToJsonStreamed builds the small parts directly and, for each large array, appends a
 * StreamedArray to the caller's list: a length, a function that makes item i as json, and one that
 * writes the same item as text. The marker put in the document is that array's index in the list.
 * modelToJson runs the same code and fills the markers at once. The two functions of an array must
 * agree in values, member order and bounds, so a change to one belongs in the other as well.
 */
#include "tools/model_json.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "world/model_slot.h"
#include "platform/fs/sjis.h"
#include "tools/json_stream.h"

namespace qv {

namespace {

using nlohmann::json;

json vec(const Vec2& v) { return json::array({v.x, v.y}); }
json vec(const Vec3& v) { return json::array({v.x, v.y, v.z}); }
json vec(const Vec4& v) { return json::array({v.x, v.y, v.z, v.w}); }
json vec(const Quat& q) { return json::array({q.x, q.y, q.z, q.w}); }
json floats(const float* v, int n) { return json(std::vector<float>(v, v + n)); }
// The model's strings are Shift-JIS, while json strings have to be UTF-8: dump throws on bytes
// that are not valid UTF-8.
std::string utf8(std::string_view sjis) { return sjisToUtf8(sjis); }

// The count comes from the model and may disagree with what is stored. With 100 items stored, a
// count of 120 gives 100 and a count of -1 gives 0; without the max, -1 would turn into a huge
// size and all 100 would be written.
std::size_t upTo(std::size_t stored, std::int32_t count) {
    return std::min<std::size_t>(stored, static_cast<std::size_t>(std::max(count, 0)));
}

// The pools grow with the model: each is a streamed array, made an item at a time.
// A vector's components in an array, and how many there are.
int components(const Vec2& v, float* out) { return out[0] = v.x, out[1] = v.y, 2; }
// The comma chain assigns from left to right and yields its last operand, the number of
// components. The four-component overloads fill out[3] too, so callers pass a float[4] whatever
// the type.
int components(const Vec3& v, float* out) { return out[0] = v.x, out[1] = v.y, out[2] = v.z, 3; }
int components(const Vec4& v, float* out) { return out[0] = v.x, out[1] = v.y, out[2] = v.z, out[3] = v.w, 4; }
int components(const Quat& q, float* out) { return out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w, 4; }

// Appends one array of vectors to the list and returns its marker. Both functions refer to the
// model's own vector, not to a copy, so it must stay alive and unchanged until the array has been
// written.
template <typename T>
json pool(std::vector<tool::StreamedArray>& arrays, const std::vector<T>& values, std::int32_t count) {
    arrays.push_back({upTo(values.size(), count), [&values](std::size_t i) { return vec(values[i]); },
                      [&values](std::string& out, std::size_t i, std::string_view indent) {
                          float c[4];
                          const int n = components(values[i], c);
                          tool::appendJsonNumbers(out, c, n, indent);
                      }});
    // The index is taken after push_back, so it is that of the array just added.
    return tool::streamedArrayMarker(arrays.size() - 1);
}

// A member's name at the item's indent, as dump(2) writes it inside an object.
void member(std::string& out, std::string_view indent, std::string_view name, bool first = false) {
    // The first member opens the object and the others put a comma after the value before them, so
    // exactly one call per object passes first. The value and the closing brace are left to the
    // caller. With an indent of two spaces, the name lands on a new line after four.
    out += first ? "{\n" : ",\n";
    out += indent;
    out += "  \"";
    out += name;
    out += "\": ";
}

// The members go out in alphabetical order because json objects keep their keys sorted; any other
// order would make this text differ from a dump of the json form.
void weightText(std::string& out, const VertexWeight& w, std::string_view indent) {
    member(out, indent, "autoBind", true);
    tool::appendJsonInteger(out, w.autoBind);
    member(out, indent, "primary");
    tool::appendJsonInteger(out, w.primaryBone);
    member(out, indent, "secondary");
    tool::appendJsonInteger(out, w.secondaryBone);
    member(out, indent, "weight");
    tool::appendJsonFloat(out, w.primaryWeight);
    out += '\n';
    out += indent;
    out += '}';
}

template <typename V>
void vectorText(std::string& out, const V& v, const std::string& indent) {
    float c[4];
    const int n = components(v, c);
    tool::appendJsonNumbers(out, c, n, indent);
}

// One motion's key table of a bone: its keys in an array.
void boneKeysText(std::string& out, const BoneKeyTable& table, std::string_view indent) {
    // A table that claims 5 keys but has room for 3 gives 3, so keys is not read past its end.
    const int count = std::min<int>(table.keyCount, table.capacity());
    if (count <= 0) {
        // An empty array has no line breaks in a dump, so it cannot go through the loop's layout.
        out += "[]";
        return;
    }
    // With an indent of 4 spaces the keys start at 6 and their members at 8. The vectors get the
    // members' indent, since it is the line their array opens on that counts.
    const std::string keyIndent = std::string(indent) + "  ", vectorIndent = keyIndent + "  ";
    out += '[';
    for (int k = 0; k < count; ++k) {
        const BoneKey& key = table.keys[k];
        out += k ? ",\n" : "\n";
        out += keyIndent;
        member(out, keyIndent, "frame", true);
        tool::appendJsonInteger(out, key.frame);
        member(out, keyIndent, "position");
        vectorText(out, key.position, vectorIndent);
        member(out, keyIndent, "rotation");
        vectorText(out, key.rotation, vectorIndent);
        member(out, keyIndent, "scale");
        vectorText(out, key.scale, vectorIndent);
        out += '\n';
        out += keyIndent;
        out += '}';
    }
    out += '\n';
    out += indent;
    out += ']';
}

void faceText(std::string& out, const Face& face, std::string_view indent) {
    member(out, indent, "corners", true);
    // No more than four corners are read, however large the stored count is.
    const int corners = std::min<int>(face.cornerCount, 4);
    if (corners == 0) {
        out += "[]";
    } else {
        // The corners array belongs to a member at indent plus two, so its items lie at indent
        // plus four and its closing bracket returns to plus two.
        const std::string cornerIndent = std::string(indent) + "    ";
        out += '[';
        for (int k = 0; k < corners; ++k) {
            const Corner& c = face.corners[k];
            // The same order as in the json form of a face: position, normal, colour, uv.
            const std::int32_t values[4] = {c.position, c.normal, c.colour, c.uv};
            out += k ? ",\n" : "\n";
            out += cornerIndent;
            tool::appendJsonNumbers(out, values, 4, cornerIndent);
        }
        out += '\n';
        out += indent;
        out += "  ]";
    }
    member(out, indent, "group");
    tool::appendJsonInteger(out, face.group);
    member(out, indent, "normal");
    float normal[4];
    // The components call is an argument, so it has filled normal by the time appendJsonNumbers
    // reads it.
    tool::appendJsonNumbers(out, normal, components(face.normal, normal), std::string(indent) + "  ");
    out += '\n';
    out += indent;
    out += '}';
}

// The json counterpart of one key in boneKeysText. The order of the pairs does not matter here, as
// the object sorts them.
json boneKeyJson(const BoneKey& k) {
    return {{"frame", k.frame}, {"position", vec(k.position)}, {"rotation", vec(k.rotation)}, {"scale", vec(k.scale)}};
}

}  // namespace

json modelToJson(const ModelSlot& m, const ModelRuntime* runtime) {
    std::vector<tool::StreamedArray> arrays;
    // The list is local and is used up here, while the model is certainly still alive.
    return tool::fillStreamedArrays(modelToJsonStreamed(m, runtime, arrays), arrays);
}

// Appends to arrays without clearing it, so the markers count on from what it already holds. The
// functions in it refer to m, which must outlive them and stay unchanged; runtime is read only
// during this call and may be null.
json modelToJsonStreamed(const ModelSlot& m, const ModelRuntime* runtime, std::vector<tool::StreamedArray>& arrays) {
    json out;
    out["version"] = m.version;
    out["fileName"] = utf8(m.fileName);
    out["counts"] = {{"positions", m.positionCount}, {"normals", m.normalCount}, {"colours", m.colourCount},
                     {"uvs", m.uvCount},             {"faces", m.faceCount},     {"textures", m.textureCount},
                     {"groups", m.groupCount},       {"motions", m.motionCount}, {"bones", m.boneCount},
                     {"boneKeyCapacity", m.boneKeyCapacity}};
    out["positions"] = pool(arrays, m.positions, m.positionCount);
    out["normals"] = pool(arrays, m.normals, m.normalCount);
    out["smoothNormals"] = pool(arrays, m.smoothNormals, m.positionCount);  // one per position, from the faces
    out["colours"] = pool(arrays, m.colours, m.colourCount);
    out["uvs"] = pool(arrays, m.uvs, m.uvCount);
    // Weights are bounded by positionCount, as they have no count of their own: one belongs to
    // each position.
    arrays.push_back({upTo(m.weights.size(), m.positionCount), [&m](std::size_t i) {
                          const VertexWeight& w = m.weights[i];
                          return json{{"primary", w.primaryBone}, {"secondary", w.secondaryBone},
                                      {"weight", w.primaryWeight}, {"autoBind", w.autoBind}};
                      },
                      [&m](std::string& out, std::size_t i, std::string_view indent) { weightText(out, m.weights[i], indent); }});
    out["weights"] = tool::streamedArrayMarker(arrays.size() - 1);

    // The json form applies the same limit of four corners as faceText.
    arrays.push_back({upTo(m.faces.size(), m.faceCount), [&m](std::size_t f) {
                          const Face& face = m.faces[f];
                          json corners = json::array();
                          for (int k = 0; k < std::min<int>(face.cornerCount, 4); ++k) {
                              const Corner& c = face.corners[k];
                              corners.push_back(json::array({c.position, c.normal, c.colour, c.uv}));
                          }
                          return json{{"corners", std::move(corners)}, {"group", face.group}, {"normal", vec(face.normal)}};
                      },
                      [&m](std::string& out, std::size_t f, std::string_view indent) { faceText(out, m.faces[f], indent); }});
    out["faces"] = tool::streamedArrayMarker(arrays.size() - 1);

    json textures = json::array();
    // Counts are clamped to the size of the fixed tables, so a negative count gives an empty list
    // and one that is too large stops at the table's end. Groups, motions and bones are treated
    // alike.
    for (int t = 0; t < std::clamp<int>(m.textureCount, 0, kMaxTextures); ++t) {
        const TextureEntry& e = m.textures[t];
        // The member created tells whether the runtime holds a texture for this entry; without a
        // runtime it is false throughout.
        textures.push_back({{"inUse", e.inUse},
                            {"fileName", utf8(e.fileName)},
                            {"width", e.width},
                            {"height", e.height},
                            {"created", runtime && runtime->textures[t] != nullptr}});
    }
    out["textures"] = std::move(textures);
    out["displacement"] = {{"texture", m.displacementTexture}, {"scale", m.displacementScale}};
    out["subdivisionLevel"] = m.subdivisionLevel;

    json groups = json::array();
    for (int g = 0; g < std::clamp<int>(m.groupCount, 0, kMaxGroups); ++g) {
        const Group& gr = m.groups[g];
        groups.push_back({{"name", utf8(gr.name.view())},
                          {"textureIndex", gr.textureIndex},
                          {"colour", floats(gr.colour, 4)},
                          {"displayMode", storedValue(gr.displayMode)},
                          {"reservedByte", gr.reservedByte},
                          {"reserved", json::array({gr.reserved0, gr.reserved1, gr.reserved2, gr.reserved3, gr.reserved4})},
                          {"doubleSided", gr.doubleSided},
                          {"mirror", gr.mirror},
                          {"specular", gr.specular},
                          {"specularColour", json::array({gr.specularColour[0], gr.specularColour[1], gr.specularColour[2]})}});
    }
    out["groups"] = std::move(groups);

    json motions = json::array();
    for (int i = 0; i < std::clamp<int>(m.motionCount, 0, kMaxMotions); ++i) {
        const Motion& motion = m.motions[i];
        json tracks = json::array();
        for (int g = 0; g < static_cast<int>(motion.groupTracks.size()); ++g) {
            const GroupTrack* track = motion.track(g);
            // Groups without a track are left out, so a position in the list is not a group
            // number. Tracks for groups 0 and 3 give two entries, whose group members say 0 and 3.
            if (!track) continue;
            json keys = json::array();
            // A track's key count is clamped too, here to kMaxGroupKeys.
            for (int k = 0; k < std::clamp<int>(track->keyCount, 0, kMaxGroupKeys); ++k) {
                const GroupKey& key = track->keys[k];
                keys.push_back({{"frame", key.frame},
                                {"value", key.value0},
                                {"textureIndex", key.textureIndex},
                                {"values", floats(key.values, 4)}});
            }
            tracks.push_back({{"group", g}, {"keys", std::move(keys)}});
        }
        motions.push_back({{"defined", motion.defined},
                           {"name", utf8(motion.name.view())},
                           {"length", motion.length},
                           {"groupTracks", std::move(tracks)}});
    }
    out["motions"] = std::move(motions);

    json bones = json::array();
    for (int b = 0; b < std::clamp<int>(m.boneCount, 0, kMaxBones); ++b) {
        // The functions below capture the element of m.bones that this reference names, not the
        // loop's variable, so they stay usable after this pass of the loop.
        const Bone& bone = m.bones[b];
        const BoneRest& rest = m.boneRests[b];
        // The keys grow with the motions: one streamed array of the bone's key tables.
        arrays.push_back({bone.keyTables.size(),
                          [&bone](std::size_t t) {
                              const BoneKeyTable& table = bone.keyTables[t];
                              json list = json::array();
                              // The same bound as in boneKeysText, so both forms list the same
                              // keys.
                              for (int k = 0; k < std::min<int>(table.keyCount, table.capacity()); ++k)
                                  list.push_back(boneKeyJson(table.keys[k]));
                              return list;
                          },
                          [&bone](std::string& out, std::size_t t, std::string_view indent) {
                              boneKeysText(out, bone.keyTables[t], indent);
                          }});
        // Each bone has an array of its own in the list, and the marker must be made before the
        // next bone adds another.
        bones.push_back({{"name", utf8(bone.name.view())},
                         {"parent", bone.parent},
                         {"rest", {{"position", vec(rest.position)}, {"rotation", vec(rest.rotation)}, {"scale", vec(rest.scale)}}},
                         {"keys", tool::streamedArrayMarker(arrays.size() - 1)}});
    }
    out["bones"] = std::move(bones);

    out["flags"] = {{"lighting", m.lighting},
                    {"vertexColours", m.vertexColours},
                    {"simplePass", m.simplePass},
                    {"simplePassInflation", m.simplePassInflation},
                    {"animated", m.animated},
                    {"shadingType", storedValue(m.shadingType)},
                    {"rebuild", m.rebuild},
                    {"fillMode", storedValue(m.fillMode)},
                    {"modelColour", floats(m.modelColour, 4)}};
    return out;
}

// Gives the pose as it stands: motion, frame and bone state come from the slot, the skin matrices
// from the runtime. Nothing is streamed here, so the result holds no reference to either.
json poseToJson(const ModelSlot& m, const ModelRuntime& runtime) {
    json bones = json::array();
    for (int b = 0; b < std::clamp<int>(m.boneCount, 0, kMaxBones); ++b) {
        const BonePoseState& pose = m.bones[b].pose;
        bones.push_back({{"bone", b},
                         {"key", pose.currentKey},
                         {"fraction", pose.fraction},
                         {"joint", vec(pose.position)},
                         {"rotation", vec(pose.rotation)},
                         {"scale", vec(pose.scale)},
                         {"skinMatrix", floats(runtime.pose.skinMatrices[b].m, 16)}});
    }
    return {{"motion", m.currentMotion}, {"frame", m.currentFrame}, {"bones", std::move(bones)}};
}

}  // namespace qv
