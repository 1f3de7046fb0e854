/*
 * Builds the JSON of a model record and of its current pose. Small tables go straight into the
 * document, while arrays that can grow large are added to a list of streamed arrays and leave a
 * marker in their place. A streamed array carries two forms of the same data, one function that
 * returns an item as JSON and one that writes a range of items as text, and the two must agree in
 * members, limits and values. modelToJson replaces the markers at once; a caller of
 * modelToJsonStreamed keeps document and list together until the text is written.
 */
#include "tools/json/model_json.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "world/model_slot.h"
#include "base/text/sjis.h"
#include "tools/json/json_stream.h"

namespace qv::tools {

namespace {

using nlohmann::json;

// A model's floats are written with their own shortest digits (json_text.h): the JSON holds the double
// nearest them, so the document in memory and the streamed text write the same.
json real(float v) { return shortestDecimal(v); }
json vec(const Vec2& v) { return json::array({real(v.x), real(v.y)}); }
json vec(const Vec3& v) { return json::array({real(v.x), real(v.y), real(v.z)}); }
json vec(const Vec4& v) { return json::array({real(v.x), real(v.y), real(v.z), real(v.w)}); }
json vec(const Quat& q) { return json::array({real(q.x), real(q.y), real(q.z), real(q.w)}); }
// Reads n floats from v without a check, so n must not exceed the array's length.
json floats(const float* v, int n) {
    json list = json::array();
    for (int i = 0; i < n; ++i) list.push_back(real(v[i]));
    return list;
}
std::string utf8(std::string_view sjis) { return sjisToUtf8(sjis); }

// Limits a streamed array to what is both stored and counted. With 100 stored, a count of 120
// gives 100, 80 gives 80 and -1 gives 0. The negative case is cut off before the cast, which would
// turn -1 into a huge size and let the stored size win.
std::size_t upTo(std::size_t stored, std::int32_t count) {
    return std::min<std::size_t>(stored, static_cast<std::size_t>(std::max(count, 0)));
}

// The pools grow with the model: each is a streamed array, its text made straight from the records.
// A vector's components in an array, and how many there are.
int components(const Vec2& v, float* out) { return out[0] = v.x, out[1] = v.y, 2; }
int components(const Vec3& v, float* out) { return out[0] = v.x, out[1] = v.y, out[2] = v.z, 3; }
int components(const Vec4& v, float* out) { return out[0] = v.x, out[1] = v.y, out[2] = v.z, out[3] = v.w, 4; }
int components(const Quat& q, float* out) { return out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w, 4; }

// A vector on one line, as every array of numbers is.
template <typename V>
char* writeVector(char* p, const V& v) {
    float c[4];
    // components fills c while the arguments are evaluated, so the numbers are in place when
    // writeJsonNumbers starts; its result, 2 to 4, tells how many of c are set.
    return writeJsonNumbers(p, c, components(v, c));
}
// Room for the widest vector, four numbers, so one figure also serves the pools with two or three
// components.
constexpr std::size_t kVectorChars = numbersChars(4);

// Adds one pool of vectors to the list and returns its marker. Both functions hold a reference to
// values, so the vector must stay alive and unchanged until the array has been written or filled
// in. The closing true lays the pool out on one line, which is why the text function ignores its
// indent.
template <typename T>
json pool(std::vector<StreamedArray>& arrays, const std::vector<T>& values, std::int32_t count) {
    arrays.push_back({upTo(values.size(), count), [&values](std::size_t i) { return vec(values[i]); },
                      [&values](JsonText& out, std::size_t begin, std::size_t end, int) {
                          appendLineItems(out, begin, end, kVectorChars, [&values](char* p, std::size_t i) {
                              return writeVector(p, values[i]);
                          });
                      },
                      true});
    // Refers to the entry just added, so the marker has to be made before anything else joins the
    // list.
    return streamedArrayMarker(arrays.size() - 1);
}

// A member's name at `indent`, as dump(2) writes it inside an object whose brace is at indent - 2.
char* writeMember(char* p, int indent, std::string_view name, bool first = false) {
    *p++ = first ? '{' : ',';
    p = writeNewLine(p, indent);
    *p++ = '"';
    // The name is copied unescaped, so it must hold no quotes, backslashes or control characters.
    p = writeLiteral(p, name);
    return writeLiteral(p, "\": ");
}

// Ends an object or array whose members stand two columns deeper than indent.
char* writeClose(char* p, int indent, char bracket) {
    p = writeNewLine(p, indent);
    *p++ = bracket;
    return p;
}

// Writes the members in alphabetical order because nlohmann's json sorts its keys; another order
// would make the streamed text differ from a dump of the same model. writeFace and the bone keys
// follow the same rule.
char* writeWeight(char* p, const VertexWeight& w, int indent) {
    p = writeJsonInteger(writeMember(p, indent + 2, "autoBind", true), w.autoBind);
    p = writeJsonInteger(writeMember(p, indent + 2, "primary"), w.primaryBone);
    p = writeJsonInteger(writeMember(p, indent + 2, "secondary"), w.secondaryBone);
    p = writeJsonFloat(writeMember(p, indent + 2, "weight"), w.primaryWeight);
    return writeClose(p, indent, '}');
}

// The corners on one line: "corners": [[position, normal, colour, uv], ...].
char* writeFace(char* p, const Face& face, int indent) {
    p = writeMember(p, indent + 2, "corners", true);
    // At most four corners are read, and a count of 0 or below leaves an empty list.
    const int corners = std::min<int>(face.cornerCount, 4);
    *p++ = '[';
    for (int k = 0; k < corners; ++k) {
        const Corner& c = face.corners[k];
        const std::int32_t values[4] = {c.position, c.normal, c.colour, c.uv};
        if (k) p = writeLiteral(p, ", ");
        p = writeJsonNumbers(p, values, 4);
    }
    *p++ = ']';
    p = writeJsonInteger(writeMember(p, indent + 2, "group"), face.group);
    p = writeVector(writeMember(p, indent + 2, "normal"), face.normal);
    return writeClose(p, indent, '}');
}

// One motion's key table of a bone (an item at `indent`): its keys in an array.
void appendBoneKeys(JsonText& out, const BoneKeyTable& table, int indent) {
    // The count is limited to the table's capacity, so no key past its storage is read.
    const int count = std::min<int>(table.keyCount, table.capacity());
    // An empty table is a bare pair of brackets with no line break inside, as dump writes an empty
    // array.
    if (count <= 0) {
        out.append("[]");
        return;
    }
    out.append("[");
    // The 20 is the room for one key, counted in lines: a key takes six, but three of them hold
    // vectors and are longer than a plain line.
    appendItems(out, 0, static_cast<std::size_t>(count), indent + 2, 20, [&table](char* p, std::size_t k, int at) {
        const BoneKey& key = table.keys[k];
        p = writeJsonInteger(writeMember(p, at + 2, "frame", true), key.frame);
        p = writeVector(writeMember(p, at + 2, "position"), key.position);
        p = writeVector(writeMember(p, at + 2, "rotation"), key.rotation);
        p = writeVector(writeMember(p, at + 2, "scale"), key.scale);
        return writeClose(p, at, '}');
    });
    // The room covers the line break, the indent and the bracket; writing goes through a raw
    // pointer, so it must be asked for first.
    out.commit(writeClose(out.room(static_cast<std::size_t>(indent) + kIndentSlack + 2), indent, ']'));
}

// The in-memory form of what appendBoneKeys writes; a member added to one belongs in the other
// too.
json boneKeyJson(const BoneKey& k) {
    return {{"frame", k.frame}, {"position", vec(k.position)}, {"rotation", vec(k.rotation)}, {"scale", vec(k.scale)}};
}

}  // namespace

// Builds the whole document in memory. The list of arrays is local, so the markers must be
// replaced before returning, while the functions that make the items still exist.
json modelToJson(const ModelSlot& m, const ModelRuntime* runtime) {
    std::vector<StreamedArray> arrays;
    return fillStreamedArrays(modelToJsonStreamed(m, runtime, arrays), arrays);
}

// Markers are numbered from the present size of arrays, so entries already in the list keep their
// places.
json modelToJsonStreamed(const ModelSlot& m, const ModelRuntime* runtime, std::vector<StreamedArray>& arrays) {
    json out;
    out["version"] = m.version;
    out["fileName"] = utf8(m.fileName);
    // The counts are written as recorded, even where an array below is cut to fewer items.
    out["counts"] = {{"positions", m.positionCount}, {"normals", m.normalCount}, {"colours", m.colourCount},
                     {"uvs", m.uvCount},             {"faces", m.faceCount},     {"textures", m.textureCount},
                     {"groups", m.groupCount},       {"motions", m.motionCount}, {"bones", m.boneCount},
                     {"boneKeyCapacity", m.boneKeyCapacity}};
    out["positions"] = pool(arrays, m.positions, m.positionCount);
    out["normals"] = pool(arrays, m.normals, m.normalCount);
    out["smoothNormals"] = pool(arrays, m.smoothNormals, m.positionCount);  // one per position, from the faces
    out["colours"] = pool(arrays, m.colours, m.colourCount);
    out["uvs"] = pool(arrays, m.uvs, m.uvCount);
    // Weights are limited by the position count, as there is one for each position.
    arrays.push_back({upTo(m.weights.size(), m.positionCount), [&m](std::size_t i) {
                          const VertexWeight& w = m.weights[i];
                          return json{{"primary", w.primaryBone}, {"secondary", w.secondaryBone},
                                      {"weight", real(w.primaryWeight)}, {"autoBind", w.autoBind}};
                      },
                      [&m](JsonText& out, std::size_t begin, std::size_t end, int indent) {
                          appendItems(out, begin, end, indent, 6, [&m](char* p, std::size_t i, int at) {
                              return writeWeight(p, m.weights[i], at);
                          });
                      }});
    out["weights"] = streamedArrayMarker(arrays.size() - 1);

    arrays.push_back({upTo(m.faces.size(), m.faceCount), [&m](std::size_t f) {
                          const Face& face = m.faces[f];
                          json corners = json::array();
                          // The same limit of four as in writeFace, so both forms list the same
                          // corners.
                          for (int k = 0; k < std::min<int>(face.cornerCount, 4); ++k) {
                              const Corner& c = face.corners[k];
                              corners.push_back(json::array({c.position, c.normal, c.colour, c.uv}));
                          }
                          return json{{"corners", std::move(corners)}, {"group", face.group}, {"normal", vec(face.normal)}};
                      },
                      [&m](JsonText& out, std::size_t begin, std::size_t end, int indent) {
                          // 5 lines, the corners' up to 440 characters: room of 12 lines
                          appendItems(out, begin, end, indent, 12, [&m](char* p, std::size_t f, int at) {
                              return writeFace(p, m.faces[f], at);
                          });
                      }});
    out["faces"] = streamedArrayMarker(arrays.size() - 1);

    json textures = json::array();
    // The count is clamped to the fixed table, so a negative or too large one cannot lead outside
    // it. Groups, motions and bones are handled alike.
    for (int t = 0; t < std::clamp<int>(m.textureCount, 0, kMaxTextures); ++t) {
        const TextureEntry& e = m.textures[t];
        // Without a runtime, created is false for each texture rather than null.
        textures.push_back({{"inUse", e.inUse},
                            {"fileName", utf8(e.fileName)},
                            {"width", e.width},
                            {"height", e.height},
                            {"created", runtime && runtime->textures[t] != nullptr}});
    }
    out["textures"] = std::move(textures);
    out["displacement"] = {{"texture", m.displacementTexture}, {"scale", real(m.displacementScale)}};
    out["subdivisionLevel"] = m.subdivisionLevel;

    json groups = json::array();
    for (int g = 0; g < std::clamp<int>(m.groupCount, 0, kMaxGroups); ++g) {
        const Group& gr = m.groups[g];
        groups.push_back({{"name", utf8(gr.name.view())},
                          {"textureIndex", gr.textureIndex},
                          {"colour", floats(gr.colour, 4)},
                          {"displayMode", storedValue(gr.displayMode)},
                          {"reservedByte", gr.reservedByte},
                          {"reserved", json::array({gr.reserved0, gr.reserved1, real(gr.reserved2), real(gr.reserved3), gr.reserved4})},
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
        // Goes through the motion's own table of tracks rather than up to groupCount. Groups
        // without a track are skipped, so an entry's place does not give its group: tracks for
        // groups 0 and 3 make two entries, told apart by their "group" member.
        for (int g = 0; g < static_cast<int>(motion.groupTracks.size()); ++g) {
            const GroupTrack* track = motion.track(g);
            if (!track) continue;
            json keys = json::array();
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
        const Bone& bone = m.bones[b];
        const BoneRest& rest = m.boneRests[b];
        // The keys grow with the motions: one streamed array of the bone's key tables, on one line
        // when every table is empty ("[[], []]").
        const bool noKeys = std::all_of(bone.keyTables.begin(), bone.keyTables.end(),
                                        [](const BoneKeyTable& table) { return std::min<int>(table.keyCount, table.capacity()) <= 0; });
        // One item per key table. bone refers to an element of the model, so capturing it by
        // reference outlasts this turn of the loop; noKeys is a local and has to be captured by
        // value.
        arrays.push_back({bone.keyTables.size(),
                          [&bone](std::size_t t) {
                              const BoneKeyTable& table = bone.keyTables[t];
                              json list = json::array();
                              for (int k = 0; k < std::min<int>(table.keyCount, table.capacity()); ++k)
                                  list.push_back(boneKeyJson(table.keys[k]));
                              return list;
                          },
                          [&bone, noKeys](JsonText& out, std::size_t begin, std::size_t end, int indent) {
                              // A range may begin in the middle of the array, so the separator
                              // depends on t being above 0, not on being first in the range.
                              for (std::size_t t = begin; t < end; ++t) {
                                  if (noKeys) {
                                      out.append(t ? ", []" : "[]");
                                      continue;
                                  }
                                  char* p = out.room(static_cast<std::size_t>(indent) + kIndentSlack + 2);
                                  if (t) *p++ = ',';
                                  // The line break is committed before appendBoneKeys asks for
                                  // room of its own.
                                  out.commit(writeNewLine(p, indent));
                                  appendBoneKeys(out, bone.keyTables[t], indent);
                              }
                          },
                          noKeys});
        bones.push_back({{"name", utf8(bone.name.view())},
                         {"parent", bone.parent},
                         {"rest", {{"position", vec(rest.position)}, {"rotation", vec(rest.rotation)}, {"scale", vec(rest.scale)}}},
                         {"keys", streamedArrayMarker(arrays.size() - 1)}});
    }
    out["bones"] = std::move(bones);

    out["flags"] = {{"lighting", m.lighting},
                    {"vertexColours", m.vertexColours},
                    {"simplePass", m.simplePass},
                    {"simplePassInflation", real(m.simplePassInflation)},
                    {"animated", m.animated},
                    {"shadingType", storedValue(m.shadingType)},
                    {"rebuild", m.rebuild},
                    {"fillMode", storedValue(m.fillMode)},
                    {"modelColour", floats(m.modelColour, 4)}};
    return out;
}

// Reports the pose as it stands, without evaluating it: the joint values come from the model's
// bones, the skinning matrices from the runtime at the same bone index. The pose must have been
// worked out beforehand for the values to match the motion and frame written beside them.
json poseToJson(const ModelSlot& m, const ModelRuntime& runtime) {
    json bones = json::array();
    for (int b = 0; b < std::clamp<int>(m.boneCount, 0, kMaxBones); ++b) {
        const BonePoseState& pose = m.bones[b].pose;
        bones.push_back({{"bone", b},
                         {"key", pose.currentKey},
                         {"fraction", real(pose.fraction)},
                         {"joint", vec(pose.position)},
                         {"rotation", vec(pose.rotation)},
                         {"scale", vec(pose.scale)},
                         {"skinMatrix", floats(runtime.pose.skinMatrices[b].m, 16)}});
    }
    return {{"motion", m.currentMotion}, {"frame", m.currentFrame}, {"bones", std::move(bones)}};
}

}  // namespace qv::tools
