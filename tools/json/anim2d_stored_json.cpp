/*
 * Turns ZKA animation and ZKB flat model slots into JSON, and turns such JSON back into file
 * bytes. On the way out, values come from the slot, and the kept extras supply details the slot
 * alone does not hold, such as raw counts, pivot blocks, corner padding and trailing bytes. On the
 * way in, the helpers fill a fresh slot and fresh extras, stopping at the first bad field with a
 * message that names its path. The writer then makes the bytes, and the engine's reader must
 * accept them before the conversion counts as a success.
 */
#include "tools/json/anim2d_stored_json.h"

#include <memory>

#include "tools/json/stored_json.h"
#include "tools/writers/zka_writer.h"
#include "tools/writers/zkb_writer.h"
#include "world/animation_slot.h"
#include "world/flat_model_slot.h"

namespace qv::tools {

using nlohmann::json;

namespace {

// The versions whose contents zkaToStoredJson can spell out. Another version gets just its format,
// its number and any trailing bytes.
bool hasLayout(std::int32_t version) { return version == kZka2003 || version == kZka2004 || version == kZka2004050; }

// Each value goes through storedFloatToJson, so a float inside a list is spelled the same way as a
// float standing alone.
json floats(std::initializer_list<float> values) {
    json a = json::array();
    for (float f : values) a.push_back(storedFloatToJson(f));
    return a;
}

// A list field: absent is empty; present, a list of at most `most` entries.
bool list(StoredJsonReader& r, const json& j, const char* key, std::size_t most, json& out, const std::string& where) {
    // A j that is not an object also gives an empty list and no error, so callers check for an
    // object where they need one. A key that is present with null is not a list and fails.
    out = j.is_object() && j.contains(key) ? j[key] : json::array();
    if (!out.is_array() || out.size() > most)
        return r.fail(where + "." + key, "needs a list of at most " + std::to_string(most) + " entries");
    return true;
}

// Clears out first, so an absent key leaves an empty string and still succeeds; a value left in
// out by the caller does not survive.
bool text(StoredJsonReader& r, const json& j, const char* key, std::string& out, const std::string& where) {
    out.clear();
    return !j.contains(key) || r.bytes(j[key], out, where + "." + key);
}

// An absent key succeeds and leaves out untouched, so the caller's starting value is the default.
// It differs in this from text, which empties its target.
bool wholeField(StoredJsonReader& r, const json& j, const char* key, std::int64_t low, std::int64_t high, std::int64_t& out,
                const std::string& where) {
    return !j.contains(key) || r.whole(j[key], low, high, out, where + "." + key);
}

// Field names and the order inside scale and colour must match zkaKeyFromJson, which reads both
// lists by position.
json zkaKeyToJson(const AnimationKey& k) {
    return {{"frame", k.frame},
            {"flag", k.flag},
            {"x", storedFloatToJson(k.x)},
            {"y", storedFloatToJson(k.y)},
            {"angle", storedFloatToJson(k.angle)},
            {"scale", floats({k.scaleX, k.scaleY})},
            {"image", k.image},
            {"colour", {k.red, k.green, k.blue, k.alpha}}};
}

// Fields missing from the JSON keep what k already holds. The plain fields are written straight
// into k, so after a failure k may be half filled and must be dropped, as zka2004FromJson does by
// returning at once.
bool zkaKeyFromJson(StoredJsonReader& r, const json& j, AnimationKey& k, const std::string& where) {
    if (!j.is_object()) return r.fail(where, "is not an object");
    // Scale and colour are read through arrays that start with the key's own values. An absent
    // list therefore writes the same values back at the end.
    float scale[2] = {k.scaleX, k.scaleY};
    std::int32_t colour[4] = {k.red, k.green, k.blue, k.alpha};
    if (!r.integer(j, "frame", k.frame, where, true) || !r.integer(j, "flag", k.flag, where) ||
        !r.integer(j, "image", k.image, where) || (j.contains("x") && !r.real(j["x"], k.x, where + ".x")) ||
        (j.contains("y") && !r.real(j["y"], k.y, where + ".y")) ||
        (j.contains("angle") && !r.real(j["angle"], k.angle, where + ".angle")) ||
        (j.contains("scale") && !r.reals(j["scale"], scale, 2, where + ".scale")))
        return false;
    if (j.contains("colour")) {
        const json& c = j["colour"];
        if (!c.is_array() || c.size() != 4) return r.fail(where + ".colour", "needs 4 whole numbers");
        for (int i = 0; i < 4; ++i) {
            // The value is read into 64 bits and limited to the 32-bit range first, so the cast
            // that follows cannot change it.
            std::int64_t v = 0;
            if (!r.whole(c[i], INT32_MIN, INT32_MAX, v, where + ".colour")) return false;
            colour[i] = static_cast<std::int32_t>(v);
        }
    }
    k.scaleX = scale[0], k.scaleY = scale[1];
    k.red = colour[0], k.green = colour[1], k.blue = colour[2], k.alpha = colour[3];
    return true;
}

// The 2003000 layout: the entry list, motion 0's length and layer 1's frames and image numbers.
void zka2003ToJson(const AnimationSlot& a, const ZkaStoredExtras& kept, json& j) {
    // Entry 0 of entryCounts is the placeholder and image i owns entry i + 1. The count written is
    // thus one more than the number of images, or 0 when no entries were kept.
    j["entryCount"] = kept.entryCounts.size();
    if (!kept.entryCounts.empty() && kept.entryCounts[0] != 0) j["placeholder"] = kept.entryCounts[0];
    json images = json::array();
    for (std::size_t i = 0; i < a.images.size(); ++i) {
        // With entryCounts 0, 5, -1 and two images, image 0 takes 5 and image 1 takes -1, which is
        // written as an object holding the length -1. An image without a kept entry counts as 0
        // and is written with its slot name.
        const std::int32_t n = i + 1 < kept.entryCounts.size() ? kept.entryCounts[i + 1] : 0;
        // A count of 0 or less has no name; one below 0 is kept as it was.
        images.push_back({{"name", n < 0 ? json{{"length", n}} : storedTextToJson(a.images[i].name)}});
    }
    j["images"] = images;
    j["length"] = a.motionLength(0);
    json keys = json::array();
    const auto& list = a.keyList(1, 0);
    // Image numbers in this layout start at 1, while key.image starts at 0. Numbers 0 and 1 both
    // become image 0 on reading, so the kept number is preferred; image + 1 is the fallback when
    // none was kept.
    for (std::size_t k = 0; k < list.size(); ++k)
        keys.push_back({{"frame", list[k].frame}, {"image", k < kept.imageNumbers.size() ? kept.imageNumbers[k] : list[k].image + 1}});
    j["keys"] = keys;
}

// Builds the same slot shape that zka2003ToJson reads: one motion, and the keys in layer 1 under
// motion 0. Raw counts and image numbers go to kept in step with the images and keys.
bool zka2003FromJson(StoredJsonReader& r, const json& j, AnimationSlot& a, ZkaStoredExtras& kept) {
    json images, keys;
    if (!list(r, j, "images", kAnimationImageCapacity, images, "zka") || !list(r, j, "keys", kAnimationKeyCapacity, keys, "zka"))
        return false;
    // These defaults stand when the JSON leaves the fields out: a count that fits the image list,
    // a zero placeholder and a length of 60.
    std::int32_t entries = static_cast<std::int32_t>(images.size()) + 1, placeholder = 0, length = 60;
    if (!r.integer(j, "entryCount", entries, "zka") || !r.integer(j, "placeholder", placeholder, "zka") ||
        !r.integer(j, "length", length, "zka"))
        return false;
    // Three images need an entryCount of 4, since the placeholder takes one entry. Without images
    // both 1 and 0 pass: 1 means a list with just the placeholder, 0 means no entries at all.
    if (entries != static_cast<std::int32_t>(images.size()) + 1 && !(entries == 0 && images.empty()))
        return r.fail("zka.entryCount", "is not the image count + 1 (or 0 without images)");
    // The placeholder has to go in before the image lengths, because zka2003ToJson looks for image
    // i at entry i + 1.
    if (entries > 0) kept.entryCounts.push_back(placeholder);
    a.images.resize(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const std::string where = "zka.images[" + std::to_string(i) + "]";
        if (!images[i].is_object()) return r.fail(where, "is not an object");
        std::int32_t n = 0;
        // A missing name counts as empty text and so gets length 0. An object with a length member
        // stands for an entry without text; any other value is handed to r.bytes.
        const json name = images[i].value("name", json(""));
        if (name.is_object() && name.contains("length")) {
            if (!r.integer(name, "length", n, where + ".name")) return false;
            // A positive length promises that many bytes of text, which this form does not carry.
            // Just 0 and negative counts can stand alone.
            if (n > 0) return r.fail(where + ".name", "gives a length above 0 without its text");
        } else {
            if (!r.bytes(name, a.images[i].name, where + ".name")) return false;
            // The stored length is taken from the decoded bytes, not from characters, so a name
            // with a two-byte UTF-8 letter counts that letter twice.
            n = static_cast<std::int32_t>(a.images[i].name.size());
        }
        kept.entryCounts.push_back(n);
    }
    // The slot needs a motion and a layer to hang the keys on, though this layout lists neither.
    // Layer 0 stays at its defaults as the root, and layer 1 gets a single key list for motion 0.
    a.motionCount = 1;
    a.motions.assign(1, AnimationMotion{});
    a.motions[0].defined = 1;
    a.motions[0].length = length;
    a.layerCount = 2;
    a.layers.assign(2, AnimationLayer{});
    a.layers[1].defined = 1;
    a.layers[1].keyLists.resize(1);
    for (std::size_t k = 0; k < keys.size(); ++k) {
        const std::string where = "zka.keys[" + std::to_string(k) + "]";
        AnimationKey key;
        std::int32_t number = 1;
        if (!keys[k].is_object()) return r.fail(where, "is not an object");
        if (!r.integer(keys[k], "frame", key.frame, where, true) || !r.integer(keys[k], "image", number, where)) return false;
        // Number 5 becomes image 4 and number 1 becomes image 0. Number 0 also becomes image 0
        // instead of -1, and the raw number is kept below so the two cases stay apart.
        key.image = number == 0 ? 0 : number - 1;
        kept.imageNumbers.push_back(number);
        a.layers[1].keyLists[0].push_back(key);
    }
    return true;
}

// Reads images, then motions, then layers. The motions must come before the layers, because every
// defined layer is checked for one key list per motion.
bool zka2004FromJson(StoredJsonReader& r, const json& j, AnimationSlot& a, ZkaStoredExtras& kept) {
    json images, motions, layers;
    // The layer list leaves out the root, which takes one place of the capacity; that is why its
    // limit is one lower.
    if (!list(r, j, "images", kAnimationImageCapacity, images, "zka") ||
        !list(r, j, "motions", kAnimationMotionCapacity, motions, "zka") ||
        !list(r, j, "layers", kAnimationLayerCapacity - 1, layers, "zka"))
        return false;
    a.images.resize(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const std::string where = "zka.images[" + std::to_string(i) + "]";
        const json& ij = images[i];
        AnimationImage& image = a.images[i];
        if (!ij.is_object()) return r.fail(where, "is not an object");
        if (!text(r, ij, "name", image.name, where)) return false;
        const std::size_t n = image.name.size();
        // One block list is added per image, even if it stays empty, so that pivotBlocks[i]
        // belongs to images[i]. The reference is valid until the next emplace_back, which happens
        // no sooner than the next image.
        std::vector<std::int32_t>& blocks = kept.pivotBlocks.emplace_back();
        // When pivotBlocks is given, it decides the pivot and a pivot member beside it is ignored.
        // For a name of 3 bytes it needs two lists of 3 values, which are joined into one run of
        // 6: first the x values, then the y values.
        if (ij.contains("pivotBlocks")) {
            const json& b = ij["pivotBlocks"];
            if (!b.is_array() || b.size() != 2 || !b[0].is_array() || !b[1].is_array() || b[0].size() != n || b[1].size() != n)
                return r.fail(where + ".pivotBlocks", "needs two lists of as many values as the name has bytes");
            for (int axis = 0; axis < 2; ++axis)
                for (const json& v : b[axis]) {
                    std::int64_t value = 0;
                    if (!r.whole(v, INT32_MIN, INT32_MAX, value, where + ".pivotBlocks")) return false;
                    blocks.push_back(static_cast<std::int32_t>(value));
                }
            // The first value of each half becomes the pivot: for 3 bytes these are blocks[0] and
            // blocks[3]. With an empty name there are no values to read, hence the test.
            if (n > 0) image.pivotX = blocks[0], image.pivotY = blocks[n];
        } else {
            std::int32_t pivot[2] = {0, 0};
            if (ij.contains("pivot")) {
                const json& p = ij["pivot"];
                if (!p.is_array() || p.size() != 2) return r.fail(where + ".pivot", "needs 2 whole numbers");
                for (int axis = 0; axis < 2; ++axis) {
                    std::int64_t value = 0;
                    if (!r.whole(p[axis], INT32_MIN, INT32_MAX, value, where + ".pivot")) return false;
                    pivot[axis] = static_cast<std::int32_t>(value);
                }
            }
            image.pivotX = pivot[0], image.pivotY = pivot[1];
            // The pivot is repeated once per name byte. Pivot 4, 9 with a 3-byte name gives 4 4 4
            // 9 9 9, and an empty name gives an empty run.
            blocks.assign(n, pivot[0]);
            blocks.insert(blocks.end(), n, pivot[1]);
        }
    }
    std::int32_t motionCount = static_cast<std::int32_t>(motions.size());
    if (!r.integer(j, "motionCount", motionCount, "zka")) return false;
    // The count may be left out, but if present it must agree with the list. The layer check below
    // relies on this number.
    if (motionCount != static_cast<std::int32_t>(motions.size())) return r.fail("zka.motionCount", "is not the length of the motion list");
    a.motionCount = motionCount;
    // With no motions the slot's own motion vector is left as it was constructed rather than
    // emptied.
    if (!motions.empty()) a.motions.assign(motions.size(), AnimationMotion{});
    for (std::size_t m = 0; m < motions.size(); ++m) {
        const std::string where = "zka.motions[" + std::to_string(m) + "]";
        AnimationMotion& motion = a.motions[m];
        motion.defined = 1;
        if (!motions[m].is_object()) return r.fail(where, "is not an object");
        if (!r.integer(motions[m], "defined", motion.defined, where) || !text(r, motions[m], "name", motion.name, where) ||
            !r.integer(motions[m], "length", motion.length, where))
            return false;
    }
    std::int32_t layerCount = static_cast<std::int32_t>(layers.size()) + 1;
    if (!r.integer(j, "layerCount", layerCount, "zka")) return false;
    // Three listed layers need a layerCount of 4, the root included. With an empty list both 1
    // (just the root) and 0 (no layers at all) are accepted.
    if (layerCount != static_cast<std::int32_t>(layers.size()) + 1 && !(layers.empty() && layerCount == 0))
        return r.fail("zka.layerCount", "is not the layer list's length + 1 (the root layer)");
    a.layerCount = layerCount;
    a.layers.assign(static_cast<std::size_t>(layerCount), AnimationLayer{});
    for (std::size_t l = 0; l < layers.size(); ++l) {
        const std::string where = "zka.layers[" + std::to_string(l) + "]";
        const json& lj = layers[l];
        // The JSON list starts at the first layer after the root, so entry l fills slot l + 1. The
        // root in slot 0 keeps its defaults.
        AnimationLayer& layer = a.layers[l + 1];
        layer.defined = 1;
        if (!lj.is_object()) return r.fail(where, "is not an object");
        if (!r.integer(lj, "defined", layer.defined, where) || !text(r, lj, "name", layer.name, where) ||
            !r.integer(lj, "parent", layer.parent, where))
            return false;
        // A layer whose defined value is not 1 has no keys written by zkaToStoredJson either. Its
        // key lists stay empty, and any keys member in the JSON is not looked at.
        if (layer.defined != 1) continue;
        json lists;
        if (!list(r, lj, "keys", kAnimationMotionCapacity, lists, where)) return false;
        // The position in this list is the motion number, so a motion without keys still needs an
        // empty list. A layer that leaves out keys passes just when there are no motions.
        if (lists.size() != static_cast<std::size_t>(motionCount)) return r.fail(where + ".keys", "needs one key list per motion");
        layer.keyLists.resize(lists.size());
        for (std::size_t m = 0; m < lists.size(); ++m) {
            const std::string lw = where + ".keys[" + std::to_string(m) + "]";
            if (!lists[m].is_array() || lists[m].size() > kAnimationKeyCapacity) return r.fail(lw, "needs a list of at most 8 keys");
            for (std::size_t k = 0; k < lists[m].size(); ++k) {
                AnimationKey key;
                if (!zkaKeyFromJson(r, lists[m][k], key, lw + "[" + std::to_string(k) + "]")) return false;
                layer.keyLists[m].push_back(key);
            }
        }
    }
    return true;
}

}  // namespace

// Version 2003000 has its own form; the two later layouts share one and differ in the layer name.
// The result is meant for zkaFromStoredJson, so counts and list lengths here must keep to the
// checks made there.
json zkaToStoredJson(const AnimationSlot& a, const ZkaStoredExtras& kept) {
    json j;
    j["format"] = "zka";
    j["version"] = kept.version;
    if (kept.version == kZka2003) {
        zka2003ToJson(a, kept, j);
    } else if (hasLayout(kept.version)) {
        json images = json::array();
        for (std::size_t i = 0; i < a.images.size(); ++i) {
            const AnimationImage& image = a.images[i];
            json ij = {{"name", storedTextToJson(image.name)}};
            const std::size_t n = image.name.size();
            // An image without a name has no pivot blocks, so no pivot is written for it.
            if (n > 0) ij["pivot"] = {image.pivotX, image.pivotY};
            // Blocks whose values are not all the pivot are given in full.
            if (i < kept.pivotBlocks.size() && kept.pivotBlocks[i].size() == 2 * n) {
                const auto& b = kept.pivotBlocks[i];
                // Looks at each half of the run by itself. 4 4 4 9 9 9 repeats and needs just the
                // pivot, while 4 4 5 9 9 9 does not and is written as the lists 4 4 5 and 9 9 9.
                // With an empty name the loop does not run and nothing extra is written.
                bool repeats = true;
                for (std::size_t v = 0; v < n; ++v) repeats = repeats && b[v] == b[0] && b[n + v] == b[n];
                if (!repeats)
                    ij["pivotBlocks"] = {std::vector<std::int32_t>(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n)),
                                         std::vector<std::int32_t>(b.begin() + static_cast<std::ptrdiff_t>(n), b.end())};
            }
            images.push_back(ij);
        }
        j["images"] = images;
        j["motionCount"] = a.motionCount;
        json motions = json::array();
        // Both limits are needed: motionCount says how many motions are in use, and the vector's
        // size keeps the index valid if it holds fewer.
        for (int m = 0; m < a.motionCount && m < static_cast<int>(a.motions.size()); ++m) {
            const AnimationMotion& motion = a.motions[static_cast<std::size_t>(m)];
            json mj = {{"defined", motion.defined}};
            if (motion.defined == 1) mj["name"] = storedTextToJson(motion.name), mj["length"] = motion.length;
            motions.push_back(mj);
        }
        j["motions"] = motions;
        j["layerCount"] = a.layerCount;
        json layers = json::array();
        // Starts at 1 because the root layer is not listed, though layerCount still includes it.
        for (int l = 1; l < a.layerCount && l < static_cast<int>(a.layers.size()); ++l) {
            const AnimationLayer& layer = a.layers[static_cast<std::size_t>(l)];
            json lj = {{"defined", layer.defined}};
            if (layer.defined == 1) {
                // Just version 2004050 shows layer names. In 2004000 the member is left out, and
                // the reader then leaves the name empty.
                if (kept.version == kZka2004050) lj["name"] = storedTextToJson(layer.name);
                lj["parent"] = layer.parent;
                json lists = json::array();
                // Writes one list per motion, empty ones too, since the reader matches lists to
                // motions by position.
                for (int m = 0; m < a.motionCount; ++m) {
                    json keys = json::array();
                    for (const AnimationKey& k : a.keyList(l, m)) keys.push_back(zkaKeyToJson(k));
                    lists.push_back(keys);
                }
                lj["keys"] = lists;
            }
            layers.push_back(lj);
        }
        j["layers"] = layers;
    }
    // Stands outside the version cases, so bytes after the known contents are given for every
    // version that has them.
    if (!kept.trailing.empty()) j["trailing"] = toHex(kept.trailing);
    return j;
}

// Fills bytes just before the final check. A failure earlier leaves bytes as it was, while a
// refusal by the engine's reader leaves the refused file in it, so callers must go by the return
// value.
bool zkaFromStoredJson(const json& j, std::string& bytes, std::string& error) {
    error.clear();
    StoredJsonReader r{error};
    if (!j.is_object()) return r.fail("zka", "is not a JSON object");
    auto a = std::make_unique<AnimationSlot>();
    ZkaStoredExtras kept;
    if (!r.integer(j, "version", a->version, "zka", true) || !r.trailing(j, kept.trailing, "zka")) return false;
    kept.version = a->version;
    // A version inside this range but without a known layout is accepted. Neither reader below
    // runs for it, so the slot goes to the writer with its version and the trailing bytes alone.
    if (a->version < kZka2003 || a->version > kZka2004050) return r.fail("zka.version", "is outside 2003000..2004050");
    if (a->version == kZka2003 && !zka2003FromJson(r, j, *a, kept)) return false;
    if ((a->version == kZka2004 || a->version == kZka2004050) && !zka2004FromJson(r, j, *a, kept)) return false;
    bytes = writeZka(*a, a->version, &kept);
    // Reads the new bytes back into a slot that is then dropped. This catches contents that pass
    // the field checks above but break a rule of the engine's own reader.
    AnimationSlot check;
    if (const Result read = readZka(bytes.data(), bytes.size(), check); !read)
        return r.fail("zka", "describes a file the engine refuses: " + read.message);
    return true;
}

// ZKB ---------------------------------------------------------------------------------------------

json zkbToStoredJson(const FlatModelSlot& f, const ZkbStoredExtras& kept) {
    json j;
    j["format"] = "zkb";
    j["version"] = f.version;
    json positions = json::array(), colours = json::array(), uvs = json::array(), weights = json::array();
    for (const Vec2& p : f.positions) positions.push_back(floats({p.x, p.y}));
    for (const Vec4& c : f.colours) colours.push_back(floats({c.x, c.y, c.z, c.w}));
    for (const Vec2& t : f.uvs) uvs.push_back(floats({t.x, t.y}));
    for (const FlatVertexWeight& w : f.weights)
        weights.push_back({{"bones", {w.primaryBone, w.secondaryBone}}, {"weight", storedFloatToJson(w.primaryWeight)}, {"extra", w.extra}});
    j["positions"] = positions;
    j["colours"] = colours;
    j["uvs"] = uvs;
    j["weights"] = weights;
    json faces = json::array();
    // Offset into the padding of all corners, which lies in one run across the faces. It must not
    // restart per face: after a triangle the next face begins at 30, and its second corner is at
    // 40.
    std::size_t padAt = 0;
    for (const FlatFace& face : f.faces) {
        json corners = json::array();
        for (int c = 0; c < face.cornerCount && c < 4; ++c, padAt += 10) {
            const FlatCorner& k = face.corners[static_cast<std::size_t>(c)];
            // Three numbers in fixed order, with the padding as an optional fourth entry. zkbFaces
            // tells the two forms apart by the length of the list.
            json cj = {k.position, k.colour, k.uv};
            // The corner's 10 unused bytes, when they are not zero.
            if (padAt + 10 <= kept.cornerPadding.size() && kept.cornerPadding.compare(padAt, 10, std::string(10, '\0')) != 0)
                cj.push_back(toHex(kept.cornerPadding.substr(padAt, 10)));
            corners.push_back(cj);
        }
        faces.push_back({{"visible", face.visible}, {"corners", corners}, {"group", face.group}});
    }
    j["faces"] = faces;
    json textures = json::array();
    for (const FlatTexture& t : f.textures) {
        json tj = {{"inUse", t.inUse}};
        // A texture that is not in use is written without its file name, and the reader leaves
        // that name empty.
        if (t.inUse == 1) tj["file"] = storedTextToJson(t.fileName);
        textures.push_back(tj);
    }
    j["textures"] = textures;
    json groups = json::array();
    for (const FlatGroup& g : f.groups)
        groups.push_back({{"name", storedTextToJson(g.name)},
                          {"texture", g.textureIndex},
                          {"colour", floats({g.colour[0], g.colour[1], g.colour[2], g.colour[3]})},
                          {"displayMode", g.displayMode},
                          {"reservedByte", g.reservedByte},
                          {"reserved", g.reserved}});
    j["groups"] = groups;
    j["lighting"] = f.lighting;
    j["vertexColours"] = f.vertexColours;
    j["simplePass"] = f.simplePass;
    j["simplePassInflation"] = storedFloatToJson(f.simplePassInflation);
    j["motionCount"] = f.motionCount;
    json motions = json::array();
    for (int m = 0; m < f.motionCount && m < static_cast<int>(f.motions.size()); ++m) {
        const FlatMotion& motion = f.motions[static_cast<std::size_t>(m)];
        json mj = {{"defined", motion.defined}};
        if (motion.defined == 1) mj["name"] = storedTextToJson(motion.name), mj["length"] = motion.length;
        motions.push_back(mj);
    }
    j["motions"] = motions;
    json bones = json::array();
    for (int b = 0; b < f.boneCount(); ++b) {
        const FlatBone& bone = f.bones[static_cast<std::size_t>(b)];
        json lists = json::array();
        // As with animation layers, each bone gets one list per motion, including empty ones, so
        // that the position gives the motion.
        for (int m = 0; m < f.motionCount; ++m) {
            json keys = json::array();
            for (const FlatBoneKey& k : f.keyList(b, m))
                keys.push_back({{"frame", k.frame},
                                {"x", storedFloatToJson(k.x)},
                                {"y", storedFloatToJson(k.y)},
                                {"angle", storedFloatToJson(k.angle)},
                                {"scale", floats({k.scaleX, k.scaleY})}});
            lists.push_back(keys);
        }
        const FlatBoneRest& rest = bone.rest;
        bones.push_back({{"name", storedTextToJson(bone.name)},
                         {"parent", bone.parent},
                         {"rest", floats({rest.x, rest.y, rest.angle, rest.scaleX, rest.scaleY})},
                         {"keys", lists}});
    }
    j["bones"] = bones;
    if (!kept.trailing.empty()) j["trailing"] = toHex(kept.trailing);
    return j;
}

namespace {

// Positions, colours, UVs and weights are each limited to 65535 entries. Corners and weights refer
// to entries by 16-bit number, so the last possible entry, 65534, is still within reach.
bool zkbPools(StoredJsonReader& r, const json& j, FlatModelSlot& f) {
    json positions, colours, uvs, weights;
    if (!list(r, j, "positions", 0xFFFF, positions, "zkb") || !list(r, j, "colours", 0xFFFF, colours, "zkb") ||
        !list(r, j, "uvs", 0xFFFF, uvs, "zkb") || !list(r, j, "weights", 0xFFFF, weights, "zkb"))
        return false;
    f.positions.resize(positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i) {
        float p[2];
        if (!r.reals(positions[i], p, 2, "zkb.positions[" + std::to_string(i) + "]")) return false;
        f.positions[i] = Vec2{p[0], p[1]};
    }
    f.colours.resize(colours.size());
    for (std::size_t i = 0; i < colours.size(); ++i) {
        float c[4];
        if (!r.reals(colours[i], c, 4, "zkb.colours[" + std::to_string(i) + "]")) return false;
        f.colours[i] = Vec4{c[0], c[1], c[2], c[3]};
    }
    f.uvs.resize(uvs.size());
    for (std::size_t i = 0; i < uvs.size(); ++i) {
        float t[2];
        if (!r.reals(uvs[i], t, 2, "zkb.uvs[" + std::to_string(i) + "]")) return false;
        f.uvs[i] = Vec2{t[0], t[1]};
    }
    // Weights may be left out as a whole, but not in part: with 4 positions, 0 or 4 weights pass
    // and 3 fail, because weight i belongs to position i.
    if (!weights.empty() && weights.size() != positions.size()) return r.fail("zkb.weights", "needs one weight per position");
    // Sized by the positions, not by the JSON list, so that every position has a weight even when
    // none were given; those keep the default values.
    f.weights.assign(positions.size(), FlatVertexWeight{});
    for (std::size_t i = 0; i < weights.size(); ++i) {
        const std::string where = "zkb.weights[" + std::to_string(i) + "]";
        const json& w = weights[i];
        FlatVertexWeight& out = f.weights[i];
        if (!w.is_object()) return r.fail(where, "is not an object");
        if (w.contains("bones")) {
            const json& b = w["bones"];
            std::int64_t p = 0, s = 0;
            if (!b.is_array() || b.size() != 2) return r.fail(where + ".bones", "needs 2 bone numbers");
            if (!r.whole(b[0], 0, 0xFFFF, p, where + ".bones") || !r.whole(b[1], 0, 0xFFFF, s, where + ".bones")) return false;
            out.primaryBone = static_cast<std::uint16_t>(p), out.secondaryBone = static_cast<std::uint16_t>(s);
        }
        if ((w.contains("weight") && !r.real(w["weight"], out.primaryWeight, where + ".weight")) ||
            !r.integer(w, "extra", out.extra, where))
            return false;
    }
    return true;
}

// Fills the faces and, in the same pass, the run of corner padding in kept. Absent corners give a
// face with a cornerCount of 0.
bool zkbFaces(StoredJsonReader& r, const json& j, FlatModelSlot& f, ZkbStoredExtras& kept) {
    json faces;
    if (!list(r, j, "faces", 0xFFFF, faces, "zkb")) return false;
    f.faces.resize(faces.size());
    for (std::size_t i = 0; i < faces.size(); ++i) {
        const std::string where = "zkb.faces[" + std::to_string(i) + "]";
        FlatFace& face = f.faces[i];
        json corners;
        if (!faces[i].is_object()) return r.fail(where, "is not an object");
        face.visible = 1;
        if (!r.integer(faces[i], "visible", face.visible, where) || !r.integer(faces[i], "group", face.group, where) ||
            !list(r, faces[i], "corners", 4, corners, where))
            return false;
        // The list was limited to 4 entries above, so the count fits in a byte and the index c
        // stays within the 4 corners that a face can hold.
        face.cornerCount = static_cast<std::uint8_t>(corners.size());
        for (std::size_t c = 0; c < corners.size(); ++c) {
            const std::string cw = where + ".corners[" + std::to_string(c) + "]";
            const json& cj = corners[c];
            if (!cj.is_array() || cj.size() < 3 || cj.size() > 4)
                return r.fail(cw, "needs position, colour and UV numbers (and the unused bytes in hex)");
            std::int64_t v[3] = {};
            for (int k = 0; k < 3; ++k)
                if (!r.whole(cj[k], 0, 0xFFFF, v[k], cw)) return false;
            face.corners[c] = FlatCorner{static_cast<std::uint16_t>(v[0]), static_cast<std::uint16_t>(v[1]), static_cast<std::uint16_t>(v[2])};
            // Starts as ten zero bytes, which stand when the corner has no fourth entry. If there
            // is one, it must decode to exactly 10 bytes.
            std::string padding(10, '\0');
            if (cj.size() == 4 && (!cj[3].is_string() || !fromHex(cj[3].get<std::string>(), padding) || padding.size() != 10))
                return r.fail(cw, "gives unused bytes that are not 10 bytes in hex");
            // Every corner adds its 10 bytes, zero or not. Skipping the zero ones would shift the
            // padding of all later corners, as zkbToStoredJson finds it by counting 10 per corner.
            kept.cornerPadding += padding;
        }
    }
    return true;
}

bool zkbTablesAndSettings(StoredJsonReader& r, const json& j, FlatModelSlot& f) {
    json textures, groups;
    if (!list(r, j, "textures", kFlatTextureCapacity, textures, "zkb") || !list(r, j, "groups", kFlatGroupCapacity, groups, "zkb"))
        return false;
    f.textures.resize(textures.size());
    for (std::size_t i = 0; i < textures.size(); ++i) {
        const std::string where = "zkb.textures[" + std::to_string(i) + "]";
        FlatTexture& t = f.textures[i];
        if (!textures[i].is_object()) return r.fail(where, "is not an object");
        // Set before reading, so a texture entry that gives just a file name counts as in use.
        t.inUse = 1;
        if (!r.integer(textures[i], "inUse", t.inUse, where) || !text(r, textures[i], "file", t.fileName, where)) return false;
    }
    f.groups.resize(groups.size());
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const std::string where = "zkb.groups[" + std::to_string(i) + "]";
        const json& gj = groups[i];
        FlatGroup& g = f.groups[i];
        if (!gj.is_object()) return r.fail(where, "is not an object");
        // Read through a wider number limited to 0..255, so 256 is refused instead of wrapping to
        // 0 in the cast below.
        std::int64_t byte = 0;
        if (!text(r, gj, "name", g.name, where) || !r.integer(gj, "texture", g.textureIndex, where) ||
            (gj.contains("colour") && !r.reals(gj["colour"], g.colour, 4, where + ".colour")) ||
            !r.integer(gj, "displayMode", g.displayMode, where) || !wholeField(r, gj, "reservedByte", 0, 255, byte, where))
            return false;
        g.reservedByte = static_cast<std::uint8_t>(byte);
        if (gj.contains("reserved")) {
            const json& res = gj["reserved"];
            if (!res.is_array() || res.size() != g.reserved.size()) return r.fail(where + ".reserved", "needs 5 whole numbers");
            for (std::size_t k = 0; k < g.reserved.size(); ++k) {
                std::int64_t v = 0;
                // The reserved values are unsigned 32-bit numbers. A limit of 4294967295 in a
                // 64-bit variable lets the upper half through, which a signed 32-bit read could
                // not hold.
                if (!r.whole(res[k], 0, 0xFFFFFFFFll, v, where + ".reserved")) return false;
                g.reserved[k] = static_cast<std::uint32_t>(v);
            }
        }
    }
    // The settings come last and are optional; lighting and the others start from the slot's own
    // defaults.
    return r.integer(j, "lighting", f.lighting, "zkb") && r.integer(j, "vertexColours", f.vertexColours, "zkb") &&
           r.integer(j, "simplePass", f.simplePass, "zkb") &&
           (!j.contains("simplePassInflation") || r.real(j["simplePassInflation"], f.simplePassInflation, "zkb.simplePassInflation"));
}

// Motions are read before bones, since each bone must bring one key list per motion.
bool zkbMotionsAndBones(StoredJsonReader& r, const json& j, FlatModelSlot& f) {
    json motions, bones;
    if (!list(r, j, "motions", kFlatMotionCapacity, motions, "zkb") || !list(r, j, "bones", kFlatBoneCapacity, bones, "zkb"))
        return false;
    std::int32_t motionCount = static_cast<std::int32_t>(motions.size());
    if (!r.integer(j, "motionCount", motionCount, "zkb")) return false;
    if (motionCount != static_cast<std::int32_t>(motions.size())) return r.fail("zkb.motionCount", "is not the length of the motion list");
    // Both counts are set to the length of the motion list, so the room for key lists per bone
    // equals the number of motions.
    f.motionCount = f.boneKeyCapacity = motionCount;
    if (!motions.empty()) f.motions.assign(motions.size(), FlatMotion{});
    for (std::size_t m = 0; m < motions.size(); ++m) {
        const std::string where = "zkb.motions[" + std::to_string(m) + "]";
        FlatMotion& motion = f.motions[m];
        motion.defined = 1;
        if (!motions[m].is_object()) return r.fail(where, "is not an object");
        if (!r.integer(motions[m], "defined", motion.defined, where) || !text(r, motions[m], "name", motion.name, where) ||
            !r.integer(motions[m], "length", motion.length, where))
            return false;
    }
    f.bones.assign(bones.size(), FlatBone{});
    for (std::size_t b = 0; b < bones.size(); ++b) {
        const std::string where = "zkb.bones[" + std::to_string(b) + "]";
        const json& bj = bones[b];
        FlatBone& bone = f.bones[b];
        if (!bj.is_object()) return r.fail(where, "is not an object");
        // The defaults are no offset, no rotation and a scale of 1. The order is x, y, angle,
        // scale x, scale y, the same as zkbToStoredJson writes it.
        float rest[5] = {0, 0, 0, 1, 1};
        json lists;
        if (!text(r, bj, "name", bone.name, where) || !r.integer(bj, "parent", bone.parent, where) ||
            (bj.contains("rest") && !r.reals(bj["rest"], rest, 5, where + ".rest")) ||
            !list(r, bj, "keys", kFlatMotionCapacity, lists, where))
            return false;
        bone.rest = FlatBoneRest{rest[0], rest[1], rest[2], rest[3], rest[4]};
        // Applies to undefined motions as well: with 3 motions, one of them undefined, each bone
        // still needs 3 lists.
        if (lists.size() != static_cast<std::size_t>(motionCount)) return r.fail(where + ".keys", "needs one key list per motion");
        bone.keyLists.resize(lists.size());
        for (std::size_t m = 0; m < lists.size(); ++m) {
            // Unlike the layer keys of an animation, the number of keys in one list is not limited
            // here.
            if (!lists[m].is_array()) return r.fail(where + ".keys", "needs lists of keys");
            for (std::size_t k = 0; k < lists[m].size(); ++k) {
                const std::string kw = where + ".keys[" + std::to_string(m) + "][" + std::to_string(k) + "]";
                const json& kj = lists[m][k];
                FlatBoneKey key;
                // An absent scale means 1, 1. The array is copied into the key after all fields
                // have passed.
                float scale[2] = {1, 1};
                if (!kj.is_object()) return r.fail(kw, "is not an object");
                if (!r.integer(kj, "frame", key.frame, kw, true) || (kj.contains("x") && !r.real(kj["x"], key.x, kw + ".x")) ||
                    (kj.contains("y") && !r.real(kj["y"], key.y, kw + ".y")) ||
                    (kj.contains("angle") && !r.real(kj["angle"], key.angle, kw + ".angle")) ||
                    (kj.contains("scale") && !r.reals(kj["scale"], scale, 2, kw + ".scale")))
                    return false;
                key.scaleX = scale[0], key.scaleY = scale[1];
                bone.keyLists[m].push_back(key);
            }
        }
    }
    return true;
}

}  // namespace

// Follows the same steps as zkaFromStoredJson, including that bytes is already filled when the
// engine's reader refuses the result.
bool zkbFromStoredJson(const json& j, std::string& bytes, std::string& error) {
    error.clear();
    StoredJsonReader r{error};
    if (!j.is_object()) return r.fail("zkb", "is not a JSON object");
    auto f = std::make_unique<FlatModelSlot>();
    ZkbStoredExtras kept;
    if (!r.integer(j, "version", f->version, "zkb", true) || !r.trailing(j, kept.trailing, "zkb")) return false;
    // Just these two versions pass. There is no range with unknown versions in between, as there
    // is for ZKA.
    if (f->version != kZkb2004 && f->version != kZkb2004020) return r.fail("zkb.version", "is neither 2004000 nor 2004020");
    // Each step fills its own part of the slot and none reads what another has filled, so their
    // order decides just which error is reported first.
    if (!zkbPools(r, j, *f) || !zkbFaces(r, j, *f, kept) || !zkbTablesAndSettings(r, j, *f) || !zkbMotionsAndBones(r, j, *f))
        return false;
    bytes = writeZkb(*f, f->version, &kept);
    FlatModelSlot check;
    if (const Result read = readZkb(bytes.data(), bytes.size(), check); !read)
        return r.fail("zkb", "describes a file the engine refuses: " + read.message);
    return true;
}

}  // namespace qv::tools
