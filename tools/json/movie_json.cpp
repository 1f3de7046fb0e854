/*
 * Converts a movie record to JSON and back, and reports the state of a single movie item.
 * zkvToJson has two forms: the raw one is meant for rebuilding the record, the other adds derived
 * values and shows texts as plain UTF-8. zkvFromJson reads JSON through a Reader whose calls
 * return false on a fault, so reading stops at the first one and the result can name the field.
 * Version and item kind decide which key fields are written, and the reader gives neutral values
 * to those left out.
 */
#include "tools/json/movie_json.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/text/sjis.h"
#include "tools/json/stored_json.h"
#include "tools/writers/zkv_writer.h"
#include "world/movie_records.h"

namespace qv::tools {

using nlohmann::json;

namespace {

// A text as UTF-8 when it converts back to the same bytes; else its bytes in hex.
json textToJson(const ZkvText& t, bool raw) {
    // Tested first, since a stored length that disagrees with the bytes is kept as a number alone.
    // A length of -1 without bytes becomes an object holding just that length, which Reader::text
    // takes back.
    if (raw && t.length != static_cast<std::int32_t>(t.bytes.size())) return json{{"length", t.length}};
    if (!raw) return sjisToUtf8(t.bytes);
    return storedTextToJson(t.bytes);
}

json floatToJson(float f) { return storedFloatToJson(f); }

template <std::size_t N>
json floatsToJson(const float (&v)[N]) {
    json a = json::array();
    for (float f : v) a.push_back(floatToJson(f));
    return a;
}

// Reading back: every reader fails with a path to the field.
struct Reader : StoredJsonReader {
    // A missing key counts as success and leaves out untouched, so the defaults set by the caller
    // remain. The key is looked for first because operator[] on a const json must not be given an
    // absent one.
    template <std::size_t N>
    bool reals(const json& j, const char* key, float (&out)[N], const std::string& where) {
        if (!j.contains(key)) return true;
        return StoredJsonReader::reals(j[key], out, N, where + "." + key);
    }
    bool text(const json& j, const char* key, ZkvText& out, const std::string& where) {
        // Cleared before the lookup, so, unlike in reals, a missing key gives an empty text.
        out = ZkvText();
        if (!j.contains(key)) return true;
        const json& v = j[key];
        const std::string path = where + "." + key;
        // The counterpart of the length-only object from textToJson; other forms go on to the byte
        // reader below.
        if (v.is_object() && v.contains("length")) {
            if (!integer(v, "length", out.length, path)) return false;
            // A length of 0 or below needs no bytes and is kept as given; a length of 5 would
            // promise bytes that the JSON does not hold.
            if (out.length > 0) return fail(path, "gives a length above 0 without its text");
            return true;
        }
        std::string bytes;
        if (!StoredJsonReader::bytes(v, bytes, path, static_cast<std::size_t>(kZkvMaxTextBytes))) return false;
        out = ZkvText(bytes);
        return true;
    }
};

// Leaves out the fields that the version or kind does not use. The reader makes no such choice by
// kind, as a missing field simply stays neutral there.
json keyToJson(const MovieKey& k, std::int32_t version, std::int32_t kind) {
    json j;
    j["startFrame"] = k.startFrame;
    // For the other versions the reader sets visible to 1.
    if (version == kZkv2006060) j["visible"] = k.visible;
    j["value"] = k.value;
    if (kind >= 0 && kind <= 5) j["position"] = floatsToJson(k.position);
    if (zkvHasFileEntry(kind)) {
        j["rotation"] = floatsToJson(k.rotation);
        if (version != kZkv2004050) j["quaternion"] = floatsToJson(k.quaternion);
        j["scale"] = floatsToJson(k.scale);
    }
    if (zkvHasFileEntry(kind) || kind == MovieColour) j["colour"] = floatsToJson(k.colour);
    if (kind == MovieCamera) j["target"] = floatsToJson(k.target);
    return j;
}

}  // namespace

// A number outside the known kinds is named rather than refused, so such an item can still be
// shown.
const char* movieKindName(std::int32_t kind) {
    switch (kind) {
        case MoviePicture: return "picture";
        case MovieAnimation: return "2d-animation";
        case MovieFlatModel: return "zkb";
        case MovieModel: return "model";
        case MovieCamera: return "camera";
        case MovieColour: return "colour";
        case MovieSound: return "sound";
        case MovieSubtitle: return "subtitle";
        default: return "unused";
    }
}

// Pass raw as true for JSON that is to go back through zkvFromJson; otherwise texts are converted
// without checking that they convert back to the same bytes.
json zkvToJson(const ZkvFile& f, bool raw) {
    json j;
    j["version"] = f.version;
    j["frameCount"] = f.frameCount;
    // Derived from version and count, hence not in the raw form. In 2004050 a count of 300 plays
    // 180 frames and 0 plays 1; in the others 300 stays 300 and only the lower bound of 1 applies.
    if (!raw)
        j["framesPlayed"] = f.version == kZkv2004050 ? std::clamp(f.frameCount, 1, 180) : std::max(f.frameCount, 1);
    json items = json::array();
    for (const ZkvItemRecord& item : f.items) {
        json i;
        i["name"] = textToJson(item.name, raw);
        i["kind"] = item.kind;
        if (!raw) i["kindName"] = movieKindName(item.kind);
        i["reserved"] = {item.reserved[0], item.reserved[1], item.reserved[2]};
        json keys = json::array();
        for (const MovieKey& k : item.keys) keys.push_back(keyToJson(k, f.version, item.kind));
        i["keys"] = keys;
        // A keyless item may have been written with a count below 0.
        if (raw && item.keys.empty() && item.emptyKeyCount != 0) i["keyCount"] = item.emptyKeyCount;
        if (zkvHasFileEntry(item.kind)) {
            i["folder"] = textToJson(item.folder, raw);
            i["fileName"] = textToJson(item.fileName, raw);
            i["extraText"] = textToJson(item.extraText, raw);
            i["style"] = item.style;
        }
        i["trailerName"] = textToJson(item.trailerName, raw);
        i["trailerStyle"] = item.trailerStyle;
        items.push_back(i);
    }
    j["items"] = items;
    j["musicFlag"] = f.musicFlag;
    // Both texts are left out unless the flag is exactly 1.
    if (f.musicFlag == 1) {
        j["musicName"] = textToJson(f.musicName, raw);
        j["musicFile"] = textToJson(f.musicFile, raw);
    }
    // The stored count is one above the number of entries, so it is written on its own: an empty
    // list could not tell a count of 0 from 1.
    j["soundCount"] = f.soundCount;
    json sounds = json::array();
    for (const ZkvSoundEntry& s : f.sounds) sounds.push_back({{"name", textToJson(s.name, raw)}, {"file", textToJson(s.file, raw)}});
    j["sounds"] = sounds;
    j["subtitleCount"] = f.subtitleCount;
    json subtitles = json::array();
    for (const ZkvText& t : f.subtitles) subtitles.push_back(textToJson(t, raw));
    j["subtitles"] = subtitles;
    j["reserved"] = f.reserved;
    j["nextMovie"] = textToJson(f.nextMovie, raw);
    // Leftover bytes need not form valid text, so they go out in hex.
    if (!f.trailing.empty()) j["trailing"] = toHex(f.trailing);
    return j;
}

namespace {

// Resets f and fills it step by step, so after a failure it holds whatever was read up to that
// point.
bool readZkvJson(Reader& r, const json& j, ZkvFile& f) {
    f = ZkvFile{};
    if (!j.is_object()) return r.fail("movie", "is not a JSON object");
    // The closing true marks a field that must be present; other numbers keep their defaults when
    // missing.
    if (!r.integer(j, "version", f.version, "movie", true) || !r.integer(j, "frameCount", f.frameCount, "movie", true))
        return false;
    // Checked before the items, because their keys are read according to the version.
    if (zkvRevisionOf(f.version) != ZkvRevision::Readable)
        return r.fail("movie.version", "is none of 2004050, 2006000 and 2006060");
    // A missing list counts as empty, while a value of another type is refused.
    const json items = j.value("items", json::array());
    if (!items.is_array() || items.size() > static_cast<std::size_t>(kZkvMaxItems))
        return r.fail("movie.items", "needs a list of at most 256 items");
    for (std::size_t n = 0; n < items.size(); ++n) {
        const json& ij = items[n];
        const std::string where = "items[" + std::to_string(n) + "]";
        if (!ij.is_object()) return r.fail(where, "is not an object");
        ZkvItemRecord item;
        if (!r.text(ij, "name", item.name, where) || !r.integer(ij, "kind", item.kind, where, true)) return false;
        if (ij.contains("reserved")) {
            const json& res = ij["reserved"];
            if (!res.is_array() || res.size() != 3) return r.fail(where + ".reserved", "needs 3 whole numbers");
            for (int k = 0; k < 3; ++k) {
                if (!res[k].is_number_integer()) return r.fail(where + ".reserved", "needs 3 whole numbers");
                item.reserved[k] = res[k].get<std::int32_t>();
            }
        }
        const json keys = ij.value("keys", json::array());
        if (!keys.is_array() || keys.size() > static_cast<std::size_t>(kMovieKeysPerItem))
            return r.fail(where + ".keys", "needs 0 to 16 keys");
        // An empty key list with a keyCount of -1 passes; a keyCount of 2, or one given beside
        // real keys, fails.
        if (ij.contains("keyCount")) {
            if (!r.integer(ij, "keyCount", item.emptyKeyCount, where)) return false;
            if (!keys.empty() || item.emptyKeyCount > 0)
                return r.fail(where + ".keyCount", "is given only for an item without keys, as 0 or less");
        }
        for (std::size_t k = 0; k < keys.size(); ++k) {
            const std::string kw = where + ".keys[" + std::to_string(k) + "]";
            const json& kj = keys[k];
            if (!kj.is_object()) return r.fail(kw, "is not an object");
            // Fields a hand-written key leaves out are neutral: scale 1, colour 255, identity quaternion.
            MovieKey key = neutralMovieKey(0);
            // Read into a wide integer so that 256 is refused below instead of wrapping to 0 in
            // the byte.
            std::int32_t visible = 1;
            if (!r.integer(kj, "startFrame", key.startFrame, kw, true) || !r.integer(kj, "visible", visible, kw) ||
                !r.integer(kj, "value", key.value, kw))
                return false;
            if (visible < 0 || visible > 255) return r.fail(kw + ".visible", "is not a byte");
            // In the other versions a given value has no effect, though it must still be in range.
            key.visible = f.version == kZkv2006060 ? static_cast<std::uint8_t>(visible) : 1;
            if (!r.reals(kj, "position", key.position, kw) || !r.reals(kj, "rotation", key.rotation, kw) ||
                !r.reals(kj, "quaternion", key.quaternion, kw) || !r.reals(kj, "scale", key.scale, kw) ||
                !r.reals(kj, "colour", key.colour, kw) || !r.reals(kj, "target", key.target, kw))
                return false;
            item.keys.push_back(key);
        }
        // Accepted for items of any kind, although zkvToJson writes the first four only for kinds
        // with a file entry.
        if (!r.text(ij, "folder", item.folder, where) || !r.text(ij, "fileName", item.fileName, where) ||
            !r.text(ij, "extraText", item.extraText, where) || !r.integer(ij, "style", item.style, where) ||
            !r.text(ij, "trailerName", item.trailerName, where) || !r.integer(ij, "trailerStyle", item.trailerStyle, where))
            return false;
        f.items.push_back(std::move(item));
    }
    if (!r.integer(j, "musicFlag", f.musicFlag, "movie") || !r.text(j, "musicName", f.musicName, "movie") ||
        !r.text(j, "musicFile", f.musicFile, "movie"))
        return false;
    const json sounds = j.value("sounds", json::array());
    const json subtitles = j.value("subtitles", json::array());
    if (!sounds.is_array() || !subtitles.is_array()) return r.fail("movie", "sounds and subtitles are lists");
    // Defaults set before the counts are read, so that given ones win: no sounds give 0, three
    // sounds give 4.
    f.soundCount = static_cast<std::int32_t>(sounds.empty() ? 0 : sounds.size() + 1);
    f.subtitleCount = static_cast<std::int32_t>(subtitles.empty() ? 0 : subtitles.size() + 1);
    if (!r.integer(j, "soundCount", f.soundCount, "movie") || !r.integer(j, "subtitleCount", f.subtitleCount, "movie"))
        return false;
    if (f.soundCount > kMovieTextEntries || f.subtitleCount > kMovieTextEntries)
        return r.fail("movie", "holds at most 15 sounds and 15 subtitles (counts up to 16)");
    // Catches a given count that does not fit its list, such as 4 with two sounds.
    if (sounds.size() != static_cast<std::size_t>(zkvStoredEntries(f.soundCount)))
        return r.fail("movie.sounds", "needs soundCount - 1 entries");
    if (subtitles.size() != static_cast<std::size_t>(zkvStoredEntries(f.subtitleCount)))
        return r.fail("movie.subtitles", "needs subtitleCount - 1 entries");
    for (std::size_t k = 0; k < sounds.size(); ++k) {
        const std::string where = "sounds[" + std::to_string(k) + "]";
        if (!sounds[k].is_object()) return r.fail(where, "is not an object");
        ZkvSoundEntry s;
        if (!r.text(sounds[k], "name", s.name, where) || !r.text(sounds[k], "file", s.file, where)) return false;
        f.sounds.push_back(s);
    }
    for (std::size_t k = 0; k < subtitles.size(); ++k) {
        // Reader::text looks up a member by key, so the bare list element is wrapped in an object.
        // The path in an error therefore ends in ".text", as in subtitles[0].text.
        const json holder = {{"text", subtitles[k]}};
        ZkvText t;
        if (!r.text(holder, "text", t, "subtitles[" + std::to_string(k) + "]")) return false;
        f.subtitles.push_back(t);
    }
    if (!r.integer(j, "reserved", f.reserved, "movie") || !r.text(j, "nextMovie", f.nextMovie, "movie")) return false;
    return r.trailing(j, f.trailing, "movie");
}

}  // namespace

// Overwrites f even when reading fails, so its contents count only after a successful result.
Result zkvFromJson(const json& j, ZkvFile& f) {
    Reader r;
    return r.outcome(readZkvJson(r, j, f));
}

// The frame serves only localFrame; the rest is the item's state as last stored, so the item must
// already have been brought to that frame. Unlike in keyToJson, all six values are written
// whatever the kind.
json movieItemStateToJson(const MovieItem& item, int frame) {
    const MovieValues& v = item.current;
    json j;
    j["kind"] = item.kind;
    j["kindName"] = movieKindName(item.kind);
    j["currentKey"] = item.currentKey;
    j["nextKey"] = item.nextKey;
    j["fraction"] = floatToJson(item.fraction);
    j["current"] = {{"position", floatsToJson(v.position)}, {"target", floatsToJson(v.target)},
                    {"rotation", floatsToJson(v.rotation)}, {"quaternion", floatsToJson(v.quaternion)},
                    {"scale", floatsToJson(v.scale)},       {"colour", floatsToJson(v.colour)}};
    j["localFrame"] = item.localFrameAt(frame);
    return j;
}

}  // namespace qv::tools
