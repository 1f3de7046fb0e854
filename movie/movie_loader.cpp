// Loading a movie: the fresh two-item movie, the ZKV file read over it, the item files loaded into the
// slots with the items' numbers, the sounds, the music and the motion-frame tables.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "world/content_names.h"
#include "assets/animation_loader.h"
#include "assets/flat_model_loader.h"
#include "assets/model_loader.h"
#include "assets/slot_operations.h"
#include "assets/texture_cache.h"
#include "audio/movie_sounds.h"
#include "audio/music_player.h"
#include "movie/movie_player.h"
#include "movie/zkv_file.h"
#include "base/fs/path_resolver.h"
#include "base/text/printable.h"
#include "base/text/sjis.h"
#include "world/content_names.h"
#include "world/context.h"
#include "world/model_slot.h"
#include "world/engine_state.h"
#include "world/file_ops.h"

namespace qv {

namespace {

// The error_code overload reports a failure instead of throwing, and "." then keeps the name
// usable as a relative folder.
std::string currentFolder() {
    std::error_code ec;
    const std::filesystem::path here = std::filesystem::current_path(ec);
    return ec ? std::string(".") : here.string();
}

// The version is a whole number of thousandths: 2004050 is shown as "Ver 2004.050". Only the name
// is expected in UTF-8 already; text is put before it as it stands.
std::string versionMessage(const char* text, const std::string& utf8Name, std::int32_t version) {
    char number[64];
    std::snprintf(number, sizeof number, "%4.3f", version * 0.001);
    return std::string(text) + utf8Name + "  Ver " + number;
}

// The item as a fresh movie holds it: one visible key at frame 0, no file.
void makeFreshItem(MovieItem& item, std::int32_t kind) {
    // Resetting the whole item first leaves every key but the first at its defaults, and drops the
    // five keys that ensureItem counts in a new item.
    item = MovieItem{};
    item.kind = kind;
    for (std::int32_t& r : item.reserved) r = 1;
    item.keyCount = 1;
    MovieKey& key = item.keys[0];
    key.visible = 1;
    // A camera key is given a place and a point to look at; every other kind gets full size and
    // 255 in each colour channel instead.
    if (kind == MovieCamera) {
        key.position[0] = 0, key.position[1] = 15, key.position[2] = -128;
        key.target[0] = 0, key.target[1] = 10, key.target[2] = -5;
    } else {
        std::fill(std::begin(key.scale), std::end(key.scale), 1.0f);
        std::fill(std::begin(key.colour), std::end(key.colour), 255.0f);
    }
}

// Puts a file that was read into the movie world. Every member of a reused item is set afresh, so
// nothing of an earlier movie survives that this file does not give (the quaternion of a 2004050 key
// stays zero, a camera key has no scale).
void applyFile(EngineContext& engine, const ZkvFile& file) {
    EngineState& st = engine.state();
    MovieHeader& h = st.movie;
    h.version = file.version;
    // Only the 2004050 layout is capped at 180 frames: there 500 becomes 180, while a later layout
    // keeps 500. Zero or a negative count becomes 1 in both, so a movie that was read has at least
    // one frame.
    h.frameCount = file.version == kZkv2004050 ? std::clamp(file.frameCount, 1, 180) : std::max(file.frameCount, 1);
    h.itemCount = static_cast<std::int32_t>(file.items.size());
    for (int i = 0; i < h.itemCount; ++i) {
        const ZkvItemRecord& record = file.items[i];
        MovieItem* item = ensureItem(engine, i);
        // ensureItem gives null for an index past the item table, and that record is dropped.
        if (!item) continue;
        item->name = record.trailerName.bytes;
        item->keyCount = static_cast<std::int32_t>(record.keys.size());
        item->kind = record.kind;
        std::copy(std::begin(record.reserved), std::end(record.reserved), item->reserved);
        // std::copy returns the place after the last key written, so with three keys in the record
        // the fill clears from index 3 to the end.
        const auto unused = std::copy(record.keys.begin(), record.keys.end(), item->keys.begin());
        std::fill(unused, item->keys.end(), MovieKey{});
        item->folder = record.folder.bytes;
        item->fileName = record.fileName.bytes;
        item->extraText = record.extraText.bytes;
        item->style = record.trailerStyle;
        item->currentKey = item->nextKey = 0;
        item->fraction = 0;
        // The table is only emptied here. It depends on the motion lengths of the loaded models,
        // so startMovie has it computed after the item files are in.
        item->localFrames.clear();
        item->current = MovieValues{};
    }
    h.musicFlag = file.musicFlag;
    h.musicName = file.musicName.bytes;
    h.musicFile = file.musicFile.bytes;
    h.soundCount = file.soundCount;
    // The file's list counts from 0 and the header's from 1: sounds[0] goes to soundNames[1], and
    // entry 0 stays as newMovie left it. The bound is on k + 1 for that reason. The subtitles
    // below are shifted the same way.
    for (std::size_t k = 0; k < file.sounds.size() && k + 1 < kMovieTextEntries; ++k) {
        h.soundNames[k + 1] = file.sounds[k].name.bytes;
        h.soundFiles[k + 1] = file.sounds[k].file.bytes;
    }
    h.subtitleCount = file.subtitleCount;
    for (std::size_t k = 0; k < file.subtitles.size() && k + 1 < kMovieTextEntries; ++k)
        h.subtitles[k + 1] = file.subtitles[k].bytes;
    h.reservedHeader = file.reserved;
    h.nextMovie = file.nextMovie.bytes;
}

// Reads the file over the fresh movie; false when nothing was read (the user has been told).
Result readMovieFile(EngineContext& engine, const std::string& sjisFileName, const std::string& bytes) {
    const std::string utf8Name = sjisToUtf8(sjisFileName);
    std::int32_t version = 0;
    // The magic was checked by the caller: what can fail here is a file that ends before its version.
    const Result header = readZkvVersion(bytes.data(), bytes.size(), version);
    if (!header) {
        engine.notice("%s: %s; the movie is not read", utf8Name.c_str(), header.message.c_str());
        return header;
    }
    // The file is read into a local description, so a refusal at any point below leaves the fresh
    // movie untouched.
    ZkvFile file;
    const Result read = readZkv(bytes.data(), bytes.size(), file);
    // The version is judged before the outcome of the read, so that a file of an older or newer
    // layout gets the box naming its version and not the reader's own reason.
    switch (zkvRevisionOf(version)) {
        case ZkvRevision::TooOld:
            engine.showMessage(versionMessage("ＺＫＶ形式のバージョンが古いので\n読み込むことができません。\n\n",
                                              utf8Name, version));
            return read;
        case ZkvRevision::TooNew:
            engine.showMessage(versionMessage(
                "ZKV形式のバージョンが新しいので\n読み込むことができません。\n最新版へバージョンアップして下さい。\n\n",
                utf8Name, version));
            return read;
        case ZkvRevision::Unknown:
            engine.log("%s: version %d names no ZKV layout; the movie is not read", utf8Name.c_str(), version);
            return read;
        case ZkvRevision::Readable: break;
    }
    if (!read) {
        engine.notice("%s is refused: %s", utf8Name.c_str(), read.message.c_str());
        return read;
    }
    applyFile(engine, file);
    return read;
}

// An item's index is also the number of the slot its file goes into. The kinds have tables of
// different sizes, so item 8 can be a picture but not a 2D animation; such an item is logged and
// the rest of the movie still loads.
void loadItemFile(EngineContext& engine, int i, const MovieItem& item) {
    const std::string name = item.fileName.str();
    switch (item.kind) {
        case MoviePicture: loadIntoCache(engine, engine.state().pictureSlots[i], name); break;
        case MovieAnimation:
            if (i < kAnimationSlotCount) loadAnimation(engine, i, name);
            else engine.log("movie item %d: 2D animations have slots 0..7 only; %s is not loaded", i, item.fileName.c_str());
            break;
        case MovieFlatModel:
            if (i < kZkbSlotCount) loadFlatModel(engine, i, name);
            else engine.log("movie item %d: flat figures have slots 0..31 only; %s is not loaded", i, item.fileName.c_str());
            break;
        case MovieModel:
            if (Model3_Init(engine, i)) {
                loadModelByExtension(engine, i, name);
                // The style is set after the load so that the item's choice is the one that stays.
                // The slot is looked up again and may be empty.
                if (ModelSlot* model = engine.state().modelSlots[i].get()) model->drawStyle = fromStored<DrawStyle>(item.style);
            }
            break;
        default: break;
    }
}

}  // namespace

// Items are made on first use and owned by the engine state. An item that exists is returned with
// its old contents, so a caller that wants it fresh must reset it; an index outside the table
// gives null.
MovieItem* ensureItem(EngineContext& engine, int index) {
    if (index < 0 || index >= kMovieItemCount) return nullptr;
    auto& slot = engine.state().movieItems[index];
    if (!slot) {
        slot = std::make_unique<MovieItem>();
        slot->keyCount = 5;
        ObjectInit(engine, index);
    }
    return slot.get();
}

// Drops what the previous movie loaded and leaves the two-item movie that startMovie reads a file
// over. It must run before startMovie, which does not clear anything itself when the file is
// refused.
void newMovie(EngineContext& engine) {
    EngineState& st = engine.state();
    MovieHeader& h = st.movie;
    h.movieLoaded = false;
    st.movieState = MovieIdle;
    clearAnimationsLoaded(engine);
    releaseFlatModels(engine);
    releaseAllModels(engine);

    h.version = kZkv2006060;
    h.movieFolder = st.dataFolder;
    h.movieName = "\x90\x56\x8B\x4B.ZKV";  // 新規.ZKV in Shift-JIS
    h.currentFrame = 0;
    h.frameBank = 0;
    h.frameCount = 180;
    h.endFrame = 180;

    // Items made for a longer movie stay allocated beyond this count, and applyFile overwrites
    // them when they are needed again.
    h.itemCount = 2;
    makeFreshItem(*ensureItem(engine, 0), MovieColour);
    makeFreshItem(*ensureItem(engine, 1), MovieCamera);

    h.musicFlag = 0;
    h.musicName = "";
    h.musicFile = "";
    h.soundCount = 0;
    // All entries are emptied, since applyFile writes only as many as the file has and older names
    // would otherwise remain after them.
    for (Text256& t : h.soundNames) t = "";
    for (Text256& t : h.soundFiles) t = "";
    h.subtitleCount = 0;
    for (Text256& t : h.subtitles) t = "";
    h.reservedHeader = 0;
    h.nextMovie = "";
    computeLocalFrames(engine);
}

Result loadMovieFile(EngineContext& engine, const std::string& sjisFileName) {
    EngineState& st = engine.state();
    // This check comes before newMovie, so an empty name leaves the current movie as it was. Any
    // later failure has already replaced it.
    if (sjisFileName.empty()) {
        engine.showMessage("ファイル名が指定されていません。");
        return Result::failure(FailureKind::NotFound, "no file name is given");
    }
    newMovie(engine);
    std::string bytes;
    const std::string path = findContent(engine, sjisFileName);
    if (path.empty() || !readContentFile(path, bytes, input_limits::kMovie)) {
        // The box is the original's; the line says why (a folder, a file larger than a movie can be).
        if (!path.empty())
            if (Result why = checkContentFile(path, input_limits::kMovie); !why) engine.notice("%s", why.message.c_str());
        engine.showMessage(sjisToUtf8(sjisFileName) + " を開くことができませんでした。");
        st.movieState = MovieEnded;
        return Result::failure(FailureKind::NotFound, "the file cannot be opened");
    }
    // The names this movie gives are looked up beside it last (a chain of movies in one folder).
    setNamingFile(engine, path);
    engine.log("movie %s", printableText(sjisToUtf8(sjisFileName), false).c_str());
    return startMovie(engine, sjisFileName, bytes);
}

// Starts a movie from bytes already in memory. Without the ZKV magic it returns at once and
// nothing starts. If the magic is right but the rest is refused, it carries on with the fresh
// movie and still returns the refusal, so a failure here does not mean that nothing is playing.
Result startMovie(EngineContext& engine, const std::string& sjisFileName, const std::string& bytes) {
    EngineState& st = engine.state();
    MovieHeader& h = st.movie;
    if (Result magic = checkZkvMagic(bytes.data(), bytes.size()); !magic) {
        engine.showMessage(sjisToUtf8(sjisFileName) + "\nこのファイルは、ＺＫＶ形式ではありません。");
        return magic;
    }
    const Result read = readMovieFile(engine, sjisFileName, bytes);

    // This has to be set before computeLocalFrames is called below, which does nothing while no
    // movie is loaded.
    h.movieLoaded = true;
    h.movieFolder = currentFolder();
    h.movieName = sjisFileName;
    // Every item file resolves from the movie's folder, whatever folder the loader before it left; the
    // folder matters only to an item that loads a file.
    for (int i = 0; i < h.itemCount; ++i) {
        const MovieItem* item = st.movieItems[i].get();
        if (!item) continue;
        if (item->keyCount < 1) {
            // No key says where, when or whether it shows: its file is not loaded and it plays nothing.
            engine.log("movie item %d (%s, kind %d) has no keys; it is skipped", i,
                       sjisToUtf8(item->name.view()).c_str(), item->kind);
            continue;
        }
        if (item->fileName.empty()) continue;
        changeFolder(h.movieFolder);
        loadItemFile(engine, i, *item);
    }
    // The last item's loader may have changed the folder, and the sounds and music are to be found
    // from the movie's own.
    changeFolder(h.movieFolder);
    // Entry 0 is not used, so a soundCount of 3 loads entries 1 and 2.
    for (int k = 1; k < h.soundCount && k < kMovieTextEntries; ++k) loadMovieSound(engine, k, h.soundFiles[k].str());

    st.movieRepeat = false;
    h.endFrame = h.frameCount;
    h.currentFrame = 0;
    st.movieState = MoviePlaying;
    if (h.musicFlag == 1) {
        engine.log("movie music: %s", h.musicFile.c_str());
        mciPlay(engine, h.musicFile.str(), true);
    }
    // Must follow the item files: the tables wrap at the lengths of the motions just loaded.
    computeLocalFrames(engine);
    engine.resetClock();
    return read;
}

Result playMovieForViewer(EngineContext& engine, const std::string& sjisFileName) {
    Result loaded = loadMovieFile(engine, sjisFileName);
    EngineState& st = engine.state();
    // Set after the load because startMovie turns repeat off. The state is set whatever the load
    // returned, replacing the MovieEnded of a file that could not be opened; the caller learns of
    // the failure from the result.
    st.movieRepeat = true;
    st.movieState = MoviePlaying;
    st.runMode = RunMovie;
    engine.resetClock();
    return loaded;
}

// Fills, for each flat figure or model, a table from movie frame to frame within the motion then
// playing. A counter runs along the movie, returns to 0 when the key's value changes and wraps at
// the motion's length: a motion of 30 frames gives 0 to 29, then 0 again at movie frame 30.
void computeLocalFrames(EngineContext& engine) {
    EngineState& st = engine.state();
    const MovieHeader& h = st.movie;
    if (!h.movieLoaded) return;
    const int frames = std::clamp(h.frameCount, 0, kMovieMaxFrames);
    for (int i = 0; i < h.itemCount && i < kMovieItemCount; ++i) {
        MovieItem* item = st.movieItems[i].get();
        if (!item) continue;
        if (item->kind != MovieFlatModel && item->kind != MovieModel) {
            item->localFrames.clear();
            continue;
        }
        // The table is sized before the keys are counted, so an item without keys still has a zero
        // for every frame.
        item->localFrames.assign(static_cast<std::size_t>(frames), 0);
        const int n = std::min(item->keyCount, kMovieKeysPerItem);
        if (n < 1) continue;
        const ModelSlot* model = item->kind == MovieModel ? st.modelSlots[i].get() : nullptr;
        const bool figure = item->kind == MovieFlatModel && i < kZkbSlotCount && flatModelActive(engine, i);
        std::int32_t previous = item->keys[0].value;
        std::int32_t counter = 0;
        for (int j = 0; j < frames; ++j) {
            int l = 0;
            for (; l < n; ++l) {
                const std::int32_t from = item->keys[l].startFrame;
                const std::int32_t next = l + 1 < n ? item->keys[l + 1].startFrame : kMovieMaxFrames;
                // A key holds until the next one starts. The last key, or one whose successor does
                // not start later, holds to the end: with starts 0, 40, 0 the first covers frames
                // 0 to 39 and the second everything from 40.
                const std::int32_t to = next > from ? next : kMovieMaxFrames;
                if (from <= j && j < to) break;
            }
            // No key covers a frame before the first start, so key 0 stands in: with a first start
            // of 10, frame 5 takes its value.
            if (l == n) l = 0;
            const std::int32_t value = item->keys[l].value;
            // Values are compared, not keys, so two keys in a row with the same value let the
            // motion run on without a restart.
            if (value != previous) counter = 0;
            item->localFrames[j] = counter;
            ++counter;
            // A value that names no motion has no length to wrap at.
            if (figure) {
                const int length = flatModelMotionLength(engine, i, value);
                if (length > 0 && counter >= length) counter = 0;
            } else if (model && value >= 0 && value < model->motionCount && value < kMaxMotions) {
                // A model motion of length 0 stays at frame 0, whereas a figure with no positive
                // length counts on without wrapping.
                if (counter >= model->motions[value].length) counter = 0;
            }
            previous = value;
        }
    }
}

// Unloads as newMovie does but builds no fresh movie: the header and items keep their contents,
// and only movieLoaded marks them as not in use.
void resetMovieWorld(EngineContext& engine) {
    EngineState& st = engine.state();
    st.movie.movieLoaded = false;
    st.movieState = MovieIdle;
    clearAnimationsLoaded(engine);
    releaseFlatModels(engine);
    releaseAllModels(engine);
}

}  // namespace qv
