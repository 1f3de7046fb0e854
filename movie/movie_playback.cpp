// Playing a movie: one movie frame per rendered frame, the keys in force found, interpolated, and
// pushed into the slots the items drive; at the end the next movie, a repeat, or the end.
#include <algorithm>
#include <cstdint>

#include "assets/animation_loader.h"
#include "assets/flat_model_loader.h"
#include "assets/object_operations.h"
#include "audio/movie_sounds.h"
#include "audio/music_player.h"
#include "movie/movie_player.h"
#include "world/context.h"
#include "world/model_slot.h"
#include "world/engine_state.h"

namespace qv {

namespace {

int usableKeys(const MovieItem& item) { return std::min(item.keyCount, kMovieKeysPerItem); }

void playSound(EngineContext& engine, std::int32_t number) {
    engine.log("movie frame %d: sound %d", engine.state().movie.currentFrame, number);
    if (number >= 0 && number < kMovieSoundCount) playMovieSound(engine, number);
}

void playMusic(EngineContext& engine) {
    engine.log("movie music: %s", engine.state().movie.musicFile.c_str());
    mciPlay(engine, engine.state().movie.musicFile.str(), true);
}

// Pushes every item's values at the current frame into its slot; sounds only when the frame advanced.
void updateItems(EngineContext& engine, bool playSounds) {
    EngineState& st = engine.state();
    MovieHeader& h = st.movie;
    findCurrentKeys(engine);
    const std::int32_t frame = h.currentFrame;
    for (int i = 0; i < h.itemCount && i < kMovieItemCount; ++i) {
        MovieItem* item = st.movieItems[i].get();
        if (!item || usableKeys(*item) < 1 || item->currentKey < 0) continue;
        const MovieKey& key = item->keys[item->currentKey];
        const MovieValues& v = item->current;
        switch (item->kind) {
            case MovieSound:
                if (!playSounds) break;
                if (frame == 1 && item->keys[0].startFrame == 0) playSound(engine, item->keys[0].value);
                if (item->currentKey != h.lastKeys[i]) playSound(engine, key.value);
                break;
            case MovieAnimation:
                if (i < kAnimationSlotCount && animationActive(engine, i)) {
                    setAnimationFrame(engine, i, item->localFrameAt(frame));
                    interpolate(*item, item->currentKey, item->fraction);
                    setAnimationPosition(engine, i, v.position[0], v.position[1]);
                }
                break;
            case MovieFlatModel:
                if (i < kZkbSlotCount && flatModelActive(engine, i)) {
                    setFlatModelFrame(engine, i, item->localFrameAt(frame));
                    interpolate(*item, item->currentKey, item->fraction);
                    setFlatModelPlacement(engine, i, v.position[0], v.position[1], v.rotation[2], v.scale[0], v.scale[1]);
                }
                break;
            case MovieModel:
                if (ModelSlot* model = st.modelSlots[i].get()) {
                    model->currentFrame = item->localFrameAt(frame);
                    if (model->currentMotion != key.value) selectMotion(engine, i, key.value);
                    interpolate(*item, item->currentKey, item->fraction);
                    model->shown = key.visible;
                    setObjectPosition(engine, i, v.position[0], v.position[1], v.position[2]);
                    setObjectQuaternion(engine, i, v.quaternion[0], v.quaternion[1], v.quaternion[2], v.quaternion[3]);
                    setObjectScale(engine, i, v.scale[0], v.scale[1], v.scale[2]);
                }
                break;
            case MovieCamera:
                interpolate(*item, item->currentKey, item->fraction);
                // The eye's z is half the interpolated z.
                engine.setEye(v.position[0], v.position[1], v.position[2] * 0.5f);
                engine.setTarget(v.target[0], v.target[1], v.target[2]);
                break;
            default: break;  // pictures and subtitles are read by the renderer; the colour has no effect
        }
    }
}

void rememberKeys(EngineState& st) {
    for (int i = 0; i < kMovieItemCount; ++i)
        if (const MovieItem* item = st.movieItems[i].get()) st.movie.lastKeys[i] = item->currentKey;
}

}  // namespace

void findCurrentKeys(EngineContext& engine) {
    EngineState& st = engine.state();
    const std::int64_t frame = st.movie.currentFrame;
    for (int i = 0; i < st.movie.itemCount && i < kMovieItemCount; ++i) {
        MovieItem* item = st.movieItems[i].get();
        if (!item) continue;
        const int n = usableKeys(*item);
        if (n < 1) {
            // A keyless item has no key in force; -1 keeps every reader of its keys away.
            item->currentKey = item->nextKey = -1;
            item->fraction = 0;
            continue;
        }
        // The key after the last one in use is never in force: the last key holds to the end and also
        // before key 0's start.
        int current = n - 1, next = n - 1;
        for (int j = 0; j + 1 < n; ++j) {
            if (item->keys[j].startFrame <= frame && frame < item->keys[j + 1].startFrame) {
                current = j;
                next = j + 1;
                break;
            }
        }
        item->currentKey = current;
        item->nextKey = next;
        const std::int64_t from = item->keys[current].startFrame, to = item->keys[next].startFrame;
        item->fraction = to == from ? 0.0f : static_cast<float>(frame - from) / static_cast<float>(to - from);
    }
}

void advanceMovie(EngineContext& engine) {
    EngineState& st = engine.state();
    MovieHeader& h = st.movie;
    if (st.movieState != MoviePlaying) return;
    const float rate = st.clock.rate;
    if (rate == 1.0f || h.paused) {
        advanceMovieFrame(engine);
        return;
    }
    // Another playback rate: the frames this pass earned, or the frame stands again.
    h.frameBank = std::min(h.frameBank + std::max(rate, 0.0f), 8.0f);
    if (h.frameBank < 1.0f) {
        updateItems(engine, false);
        return;
    }
    while (h.frameBank >= 1.0f && st.movieState == MoviePlaying) {
        h.frameBank -= 1.0f;
        advanceMovieFrame(engine);
    }
}

void advanceMovieFrame(EngineContext& engine) {
    EngineState& st = engine.state();
    MovieHeader& h = st.movie;
    if (st.movieState != MoviePlaying) return;
    if (h.paused) {
        if (h.framesToStep <= 0) {
            // The frame stands: its values are pushed again so the slots keep showing it.
            updateItems(engine, false);
            return;
        }
        --h.framesToStep;
    }
    rememberKeys(st);
    if (h.currentFrame >= h.endFrame) return;
    ++h.currentFrame;
    updateItems(engine, true);
    if (h.currentFrame < h.endFrame) return;

    if (!h.nextMovie.empty()) {
        const std::string next = h.nextMovie.str();
        loadMovie(engine, next);
        h.currentFrame = 0;
    } else if (st.movieRepeat) {
        h.currentFrame = 0;
        if (h.musicFlag == 1) playMusic(engine);
    } else {
        st.movieState = MovieEnded;
    }
    engine.resetClock();
}

void seekMovie(EngineContext& engine, int frame) {
    EngineState& st = engine.state();
    MovieHeader& h = st.movie;
    if (st.movieState != MoviePlaying) return;
    frame = std::clamp(frame, 0, std::max(h.endFrame, 0));
    // Models play the motion of the key in force there already, as they do when the movie has played
    // there: selecting it on the frame itself would restart it at its frame 0.
    h.currentFrame = frame;
    findCurrentKeys(engine);
    for (int i = 0; i < h.itemCount && i < kMovieItemCount; ++i) {
        const MovieItem* item = st.movieItems[i].get();
        if (item && item->kind == MovieModel && st.modelSlots[i] && item->currentKey >= 0)
            selectMotion(engine, i, item->keys[item->currentKey].value);
    }
    // Playing, the next pass advances to `frame`; paused, it shows `frame` again.
    h.currentFrame = h.paused ? frame : std::max(frame - 1, 0);
    h.framesToStep = 0;
    h.frameBank = 0;
    findCurrentKeys(engine);
    rememberKeys(st);
}

void setMoviePaused(EngineContext& engine, bool paused) {
    engine.state().movie.paused = paused;
    engine.state().movie.framesToStep = 0;
}

void stepMovieFrame(EngineContext& engine) {
    MovieHeader& h = engine.state().movie;
    if (h.paused && h.framesToStep < 1000) ++h.framesToStep;
}

}  // namespace qv
