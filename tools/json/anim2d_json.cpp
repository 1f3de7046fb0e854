/*
 * Turns the slots of 2D animations and flat figures into JSON, for inspection or comparison. For
 * each kind one function writes the loaded content (images, motions, keys, faces) and another the
 * state at the current moment, with bones or layers in the same order, so the two can be matched
 * by position. Nothing in the slots is changed. Names are held as Shift-JIS and converted to
 * UTF-8, which JSON text requires.
 */
#include "tools/json/anim2d_json.h"

#include "base/text/sjis.h"
#include "world/animation_slot.h"
#include "world/flat_model_slot.h"

namespace qv::tools {

namespace {

using nlohmann::json;

// Four arrays of four numbers, one for each row, in the order at(row, column) gives them.
json matrixJson(const Matrix& m) {
    json rows = json::array();
    for (int r = 0; r < 4; ++r) rows.push_back({m.at(r, 0), m.at(r, 1), m.at(r, 2), m.at(r, 3)});
    return rows;
}

// The library makes an object of a braced list when every element is a pair that starts with a
// string, and an array otherwise. So the outer list becomes an object, while "scale" and "colour"
// become plain arrays of numbers.
json keyJson(const AnimationKey& k) {
    return {{"frame", k.frame}, {"flag", k.flag},   {"x", k.x},         {"y", k.y},           {"angle", k.angle},
            {"scale", {k.scaleX, k.scaleY}},        {"image", k.image}, {"colour", {k.red, k.green, k.blue, k.alpha}}};
}

}  // namespace

// Writes whether a texture exists rather than its pointer, which would differ from run to run.
// Starting from json::array() makes an empty list come out as [] and not as null.
json animationImagesToJson(const AnimationSlot& a) {
    json images = json::array();
    for (const AnimationImage& i : a.images)
        images.push_back({{"name", sjisToUtf8(i.name)},
                          {"pivot", {i.pivotX, i.pivotY}},
                          {"size", {i.width, i.height}},
                          {"texture", i.texture != nullptr}});
    return images;
}

json animationToJson(const AnimationSlot& a) {
    // The library's default object sorts its keys, so the order of these assignments does not show
    // in the output.
    json out;
    out["version"] = a.version;
    out["loaded"] = a.loaded;
    out["images"] = animationImagesToJson(a);
    json motions = json::array();
    // Bounded by both the count and the list: a count of 12 with 10 entries writes 10 motions,
    // while "motionCount" below still says 12.
    for (int m = 0; m < a.motionCount && m < static_cast<int>(a.motions.size()); ++m) {
        const AnimationMotion& motion = a.motions[static_cast<std::size_t>(m)];
        motions.push_back({{"defined", motion.defined}, {"name", sjisToUtf8(motion.name)}, {"length", motion.length}});
    }
    out["motionCount"] = a.motionCount;
    out["motions"] = motions;
    out["layerCount"] = a.layerCount;
    json layers = json::array();
    // Layers that are not defined are written too, so a layer's place in the array equals its
    // index, and "parent" can be read against it.
    for (int l = 0; l < static_cast<int>(a.layers.size()); ++l) {
        const AnimationLayer& layer = a.layers[static_cast<std::size_t>(l)];
        json keyLists = json::array();
        // The lists stay separate, one array of keys for each, with empty ones kept so that their
        // positions hold.
        for (const auto& list : layer.keyLists) {
            json keys = json::array();
            for (const AnimationKey& k : list) keys.push_back(keyJson(k));
            keyLists.push_back(keys);
        }
        layers.push_back({{"index", l},
                          {"defined", layer.defined},
                          {"name", sjisToUtf8(layer.name)},
                          {"parent", layer.parent},
                          {"keys", keyLists}});
    }
    out["layers"] = layers;
    return out;
}

// The moving side of animationToJson(): the key each layer stands at, the fraction, the values
// that resulted and the world matrix. It reports what the slot holds and evaluates nothing, so the
// caller has to bring the animation to the wanted frame first.
json layerStatesToJson(const AnimationSlot& a) {
    json out = json::array();
    for (int l = 0; l < static_cast<int>(a.layers.size()); ++l) {
        const AnimationLayer& layer = a.layers[static_cast<std::size_t>(l)];
        const LayerState& s = layer.state;
        out.push_back({{"index", l},
                       {"key", layer.currentKey},
                       {"fraction", layer.fraction},
                       {"visible", s.visible},
                       {"x", s.x},
                       {"y", s.y},
                       {"angle", s.angle},
                       {"scale", {s.scaleX, s.scaleY}},
                       {"image", s.image},
                       {"colour", {s.red, s.green, s.blue, s.alpha}},
                       {"world", matrixJson(layer.world)}});
    }
    return out;
}

// Writes the figure as loaded: the vertex pools, then the faces, textures, groups, settings,
// motions and bones. The pose of the moment is left to flatPoseToJson().
json flatModelToJson(const FlatModelSlot& f) {
    json out;
    out["version"] = f.version;
    out["loaded"] = f.loaded;
    json positions = json::array(), colours = json::array(), uvs = json::array(), weights = json::array();
    // The braces make an array of two numbers, [x, y]; as neither is a string, the pair is not
    // taken for a key and its value.
    for (const Vec2& p : f.positions) positions.push_back({p.x, p.y});
    for (const Vec4& c : f.colours) colours.push_back({c.x, c.y, c.z, c.w});
    for (const Vec2& t : f.uvs) uvs.push_back({t.x, t.y});
    for (const FlatVertexWeight& w : f.weights)
        weights.push_back({{"bones", {w.primaryBone, w.secondaryBone}}, {"weight", w.primaryWeight}, {"extra", w.extra}});
    out["positions"] = positions;
    out["colours"] = colours;
    out["uvs"] = uvs;
    out["weights"] = weights;
    json faces = json::array();
    for (const FlatFace& face : f.faces) {
        json corners = json::array();
        // A face has room for four corners, so a larger count is cut to four; a count of 3 writes
        // three corners, and zero or less leaves an empty array.
        for (int c = 0; c < face.cornerCount && c < 4; ++c) {
            const FlatCorner& k = face.corners[static_cast<std::size_t>(c)];
            // Position, colour and uv, in this order. They are written as stored and not looked up
            // in the pools above.
            corners.push_back({k.position, k.colour, k.uv});
        }
        faces.push_back({{"visible", face.visible}, {"corners", corners}, {"group", face.group}});
    }
    out["faces"] = faces;
    json textures = json::array();
    // Entries not in use are written too, marked by "inUse", so each texture keeps its position in
    // the list.
    for (const FlatTexture& t : f.textures)
        textures.push_back({{"inUse", t.inUse},
                            {"file", sjisToUtf8(t.fileName)},
                            {"size", {t.width, t.height}},
                            {"texture", t.texture != nullptr}});
    out["textures"] = textures;
    json groups = json::array();
    for (const FlatGroup& g : f.groups)
        groups.push_back({{"name", sjisToUtf8(g.name)},
                          {"texture", g.textureIndex},
                          {"colour", {g.colour[0], g.colour[1], g.colour[2], g.colour[3]}},
                          {"displayMode", g.displayMode}});
    out["groups"] = groups;
    out["settings"] = {{"lighting", f.lighting},
                       {"vertexColours", f.vertexColours},
                       {"simplePass", f.simplePass},
                       {"simplePassInflation", f.simplePassInflation}};
    json motions = json::array();
    // Cut to the shorter of the count and the list, as in animationToJson().
    for (int m = 0; m < f.motionCount && m < static_cast<int>(f.motions.size()); ++m) {
        const FlatMotion& motion = f.motions[static_cast<std::size_t>(m)];
        motions.push_back({{"defined", motion.defined}, {"name", sjisToUtf8(motion.name)}, {"length", motion.length}});
    }
    out["motionCount"] = f.motionCount;
    out["motions"] = motions;
    json bones = json::array();
    for (const FlatBone& b : f.bones) {
        json keyLists = json::array();
        for (const auto& list : b.keyLists) {
            json keys = json::array();
            for (const FlatBoneKey& k : list)
                keys.push_back({{"frame", k.frame}, {"x", k.x}, {"y", k.y}, {"angle", k.angle}, {"scale", {k.scaleX, k.scaleY}}});
            keyLists.push_back(keys);
        }
        bones.push_back({{"name", sjisToUtf8(b.name)},
                         {"parent", b.parent},
                         {"rest", {{"x", b.rest.x}, {"y", b.rest.y}, {"angle", b.rest.angle}, {"scale", {b.rest.scaleX, b.rest.scaleY}}}},
                         {"keys", keyLists}});
    }
    out["bones"] = bones;
    return out;
}

// Has one entry for each bone, in the order of "bones" in flatModelToJson() and without names, so
// the two are joined by position. The values are those last worked out; a figure that has not been
// posed shows whatever its slot holds.
json flatPoseToJson(const FlatModelSlot& f) {
    json out;
    json bones = json::array();
    for (const FlatBone& b : f.bones)
        bones.push_back({{"key", b.currentKey},
                         {"fraction", b.fraction},
                         {"x", b.pose.x},
                         {"y", b.pose.y},
                         {"angle", b.pose.angle},
                         {"scale", {b.pose.scaleX, b.pose.scaleY}},
                         {"bind", matrixJson(b.bind)},
                         {"animated", matrixJson(b.animated)}});
    out["bones"] = bones;
    json skinned = json::array();
    // Written separately from the unposed "positions" of flatModelToJson(), so the effect of a
    // pose can be seen by comparing the two.
    for (const Vec2& p : f.skinnedPositions) skinned.push_back({p.x, p.y});
    out["skinnedPositions"] = skinned;
    return out;
}

}  // namespace qv::tools
