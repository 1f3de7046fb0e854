/*
 * Turns the loaded movie into a JSON tree, from header to sounds, subtitles and items, and leaves
 * the long per-frame tables out of it. For such a table the tree holds a marker, while callbacks
 * that can produce its entries are added to the caller's list. Those callbacks read the items when
 * the JSON is written, not while the tree is built. Counts are written as stored, but loops run
 * over clamped ones, so a list can be shorter than the count beside it.
 */
#include <algorithm>
#include <string>

#include "base/text/sjis.h"
#include "movie/zkv_file.h"
#include "tools/json/json_text.h"
#include "tools/json/loaded_json.h"
#include "tools/json/movie_json.h"
#include "world/engine_state.h"

namespace qv::tools {

namespace {

using nlohmann::json;

// The length comes from the array's type, so a pointer is not accepted and no count can disagree
// with the field.
template <std::size_t N>
json reals(const float (&v)[N]) {
    json a = json::array();
    for (float f : v) a.push_back(shortestDecimal(f));
    return a;
}

// The number is written beside this name, so a state shown as "unknown" can still be identified.
const char* movieStateName(std::int32_t state) {
    switch (state) {
        case MovieIdle: return "idle";
        case MoviePlaying: return "playing";
        case MovieEnded: return "ended";
        default: return "unknown";
    }
}

// Every field of the key, whatever the file stored for the item's kind: what the file leaves out is
// what the item holds (zero for a fresh or reused item, the fresh movie's values for its two items).
json keyJson(const MovieKey& k) {
    return {{"startFrame", k.startFrame}, {"visible", k.visible},        {"value", k.value},
            {"position", reals(k.position)}, {"rotation", reals(k.rotation)}, {"quaternion", reals(k.quaternion)},
            {"scale", reals(k.scale)},     {"colour", reals(k.colour)},     {"target", reals(k.target)}};
}

// The entries 1..count-1 of a sound or subtitle table, as playback numbers them.
int entriesInPlay(std::int32_t count) { return std::clamp(count - 1, 0, kMovieTextEntries - 1); }

}  // namespace

// New tables are appended to `arrays`, which may already hold others: markers take their index
// from its size, so entries must not be removed or reordered before writing.
json loadedMovieToJson(const EngineState& st, std::vector<StreamedArray>& arrays) {
    const MovieHeader& h = st.movie;
    json out;
    out["version"] = h.version;
    out["frameCount"] = h.frameCount;
    out["endFrame"] = h.endFrame;
    out["currentFrame"] = h.currentFrame;
    out["movieState"] = st.movieState;
    out["movieStateName"] = movieStateName(st.movieState);
    out["movieLoaded"] = h.movieLoaded;
    out["movieRepeat"] = st.movieRepeat;
    out["movieName"] = sjisToUtf8(h.movieName);
    out["itemCount"] = h.itemCount;
    out["musicFlag"] = h.musicFlag;
    out["musicName"] = sjisToUtf8(h.musicName.view());
    out["musicFile"] = sjisToUtf8(h.musicFile.view());
    out["soundCount"] = h.soundCount;
    json sounds = json::array();
    // Entry 0 is never listed. A soundCount of 3 gives entries 1 and 2; a count of 0 or 1 gives an
    // empty array.
    for (int k = 1; k <= entriesInPlay(h.soundCount); ++k)
        sounds.push_back({{"number", k},
                          {"name", sjisToUtf8(h.soundNames[k].view())},
                          {"file", sjisToUtf8(h.soundFiles[k].view())}});
    out["sounds"] = std::move(sounds);
    out["subtitleCount"] = h.subtitleCount;
    json subtitles = json::array();
    for (int k = 1; k <= entriesInPlay(h.subtitleCount); ++k)
        subtitles.push_back({{"number", k}, {"text", sjisToUtf8(h.subtitles[k].view())}});
    out["subtitles"] = std::move(subtitles);
    out["reservedHeader"] = h.reservedHeader;
    out["nextMovie"] = sjisToUtf8(h.nextMovie.view());

    json items = json::array();
    const int inPlay = std::clamp(h.itemCount, 0, kMovieItemCount);
    for (int i = 0; i < inPlay; ++i) {
        const MovieItem* item = st.movieItems[static_cast<std::size_t>(i)].get();
        // An empty slot still gets an entry, so an item's position in the list stays equal to its
        // number.
        if (!item) {
            items.push_back({{"item", i}, {"missing", true}});
            continue;
        }
        json j;
        j["item"] = i;
        j["name"] = sjisToUtf8(item->name.view());
        j["kind"] = item->kind;
        j["kindName"] = movieKindName(item->kind);
        j["keyCount"] = item->keyCount;
        // The size one key of this kind takes in a file of the movie's revision.
        j["keyBytes"] = zkvKeyBytes(h.version, item->kind);
        j["reserved"] = {item->reserved[0], item->reserved[1], item->reserved[2]};
        json keys = json::array();
        // A negative keyCount writes no keys and one above the capacity stops at
        // kMovieKeysPerItem, while "keyCount" above keeps the stored value.
        for (int k = 0; k < std::clamp(item->keyCount, 0, kMovieKeysPerItem); ++k)
            keys.push_back(keyJson(item->keys[static_cast<std::size_t>(k)]));
        j["keys"] = std::move(keys);
        j["folder"] = sjisToUtf8(item->folder.view());
        j["fileName"] = sjisToUtf8(item->fileName.view());
        j["extraText"] = sjisToUtf8(item->extraText.view());
        j["style"] = item->style;
        // The frame count is clamped before the cast to unsigned: -1 gives an empty table, where a
        // direct cast would give a huge length.
        if (item->kind == MovieModel || item->kind == MovieFlatModel) {
            // One entry per movie frame, as playback reads it: frames past the table show 0.
            const std::size_t frames = static_cast<std::size_t>(std::clamp(h.frameCount, 0, kMovieMaxFrames));
            // Two ways to the same entries: one returns a single frame as a JSON value, the other
            // writes a range of frames straight into text. Both must read localFrameAt alike or
            // the outputs would differ. The item pointer is captured by value because the local
            // variable is gone when they run.
            arrays.push_back({frames, [item](std::size_t f) { return json(item->localFrameAt(static_cast<std::int32_t>(f))); },
                              [item](JsonText& text, std::size_t begin, std::size_t end, int) {
                                  appendLineItems(text, begin, end, kMaxNumberChars, [item](char* p, std::size_t f) {
                                      return writeJsonInteger(p, item->localFrameAt(static_cast<std::int32_t>(f)));
                                  });
                              },
                              true});
            // Taken after the push, so the index is that of the table just added: 0 for the first
            // in an empty list, 1 for the next.
            j["localFrames"] = streamedArrayMarker(arrays.size() - 1);
        }
        items.push_back(std::move(j));
    }
    out["items"] = std::move(items);
    return out;
}

}  // namespace qv::tools
