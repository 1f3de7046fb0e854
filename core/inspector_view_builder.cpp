// The inspector's view of the movie, the slots and the memory the content holds, read from the state
// as it stands; nothing here changes the engine.
#include <algorithm>

#include "audio/sound_device.h"
#include "core/engine.h"
#include "core/inspector_session.h"
#include "base/text/sjis.h"
#include "base/gfx/texture_names.h"
#include "script/script_store.h"
#include "world/engine_state.h"
#include "world/animation_slot.h"
#include "world/flat_model_slot.h"
#include "world/model_slot.h"

namespace qv {

namespace {

// These words go into the view as text, so colour items are named here although slotOf gives them
// no slot. A kind outside the list reads "unknown" instead of failing.
const char* kindName(int kind) {
    switch (kind) {
        case MoviePicture: return "picture";
        case MovieAnimation: return "2D animation";
        case MovieFlatModel: return "ZKB figure";
        case MovieModel: return "model";
        case MovieCamera: return "camera";
        case MovieColour: return "colour";
        case MovieSound: return "sound";
        case MovieSubtitle: return "subtitle";
        default: return "unknown";
    }
}

// The slot a movie item of this kind drives (movie item i drives slot i of its kind).
std::string slotOf(int kind, int index) {
    // The item's own index is the slot number, so model item 3 reads "model 3, object 3".
    // Animation and ZKB slots have their own counts, and an index at or past the count gives an
    // empty string because there is no slot to name. Camera, sounds and subtitles carry no number.
    switch (kind) {
        case MoviePicture: return "picture " + std::to_string(index);
        case MovieAnimation: return index < kAnimationSlotCount ? "2D animation " + std::to_string(index) : "";
        case MovieFlatModel: return index < kZkbSlotCount ? "ZKB " + std::to_string(index) : "";
        case MovieModel: return "model " + std::to_string(index) + ", object " + std::to_string(index);
        case MovieCamera: return "camera";
        case MovieSound: return "sounds";
        case MovieSubtitle: return "subtitles";
        default: return "";
    }
}

// Serves both a stored key and an item's current values, so the two types must keep the same field
// names. Quaternion and colour take four numbers, the others three.
template <class Key>
inspector::Values valuesOf(const Key& k) {
    inspector::Values v;
    std::copy_n(k.position, 3, v.position.begin());
    std::copy_n(k.target, 3, v.target.begin());
    std::copy_n(k.rotation, 3, v.rotation.begin());
    std::copy_n(k.quaternion, 4, v.quaternion.begin());
    std::copy_n(k.scale, 3, v.scale.begin());
    std::copy_n(k.colour, 4, v.colour.begin());
    return v;
}

// Content names are held in Shift-JIS while the view carries UTF-8, so a name that skips this
// conversion would show garbled.
std::string utf8(const std::string& sjis) { return sjisToUtf8(sjis); }

}  // namespace

// The header fields are filled in even with no movie loaded; the item list is then left empty.
// Clearing the items first keeps those of an earlier movie out of a view that is used again.
void buildMovieView(Engine& engine, inspector::MovieView& out) {
    const EngineState& st = engine.state();
    const MovieHeader& h = st.movie;
    out.playing = st.movieState == MoviePlaying;
    out.name = utf8(h.movieName);
    out.currentFrame = h.currentFrame;
    out.endFrame = h.endFrame;
    out.paused = h.paused;
    out.items.clear();
    if (!h.movieLoaded) return;
    // The count comes from the movie header, so it is capped at the array's size before it indexes
    // anything; a negative count runs no pass. Empty items are skipped, which is why the index is
    // stored: with items 0 and 2 present, the second entry in the list has index 2.
    for (int i = 0; i < std::min(h.itemCount, kMovieItemCount); ++i) {
        const MovieItem* item = st.movieItems[static_cast<std::size_t>(i)].get();
        if (!item) continue;
        inspector::MovieItemView v;
        v.index = i;
        v.kind = item->kind;
        v.kindName = kindName(item->kind);
        v.name = sjisToUtf8(item->name.view());
        v.slot = slotOf(item->kind, i);
        // A negative key count reads no keys and one that is too large stops at the array's end.
        const int keys = std::clamp(item->keyCount, 0, kMovieKeysPerItem);
        for (int k = 0; k < keys; ++k) {
            const MovieKey& key = item->keys[static_cast<std::size_t>(k)];
            v.keys.push_back({key.startFrame, key.value, key.visible != 0, valuesOf(key)});
        }
        // The current key, the fraction and the current values are copied as the item holds them,
        // not worked out again from the keys. The key number is not clamped to the keys listed
        // above.
        v.currentKey = item->currentKey;
        v.fraction = item->fraction;
        v.current = valuesOf(item->current);
        out.items.push_back(std::move(v));
    }
}

void buildSlotsView(Engine& engine, inspector::SlotsView& out) {
    EngineState& st = engine.state();
    gfx::TextureNames* textureNames = engine.platform().textureNames;
    // Starts from an empty view, so slots freed since the last call vanish and the early return
    // further down leaves sounds and channels empty.
    out = {};
    for (int i = 0; i < kModelSlotCount; ++i) {
        const ModelSlot* m = st.modelSlots[static_cast<std::size_t>(i)].get();
        if (!m) continue;
        inspector::ModelView v;
        v.index = i;
        v.file = utf8(m->fileName);
        v.version = m->version;
        v.positions = m->positionCount;
        v.faces = m->faceCount;
        v.groups = m->groupCount;
        v.textures = m->textureCount;
        v.bones = m->boneCount;
        v.motions = m->motionCount;
        v.currentMotion = m->currentMotion;
        v.currentFrame = m->currentFrame;
        v.shadingType = static_cast<int>(m->shadingType);
        v.shown = m->shown != 0;
        v.animated = m->animated != 0;
        out.models.push_back(std::move(v));
    }
    // Objects are listed apart from models because an object refers to its model by index; that
    // index is passed on without looking the model up.
    for (int i = 0; i < kObjectSlotCount; ++i) {
        const ObjectSlot* o = st.objectSlots[static_cast<std::size_t>(i)].get();
        if (!o) continue;
        out.objects.push_back({i, o->modelIndex, {o->position.x, o->position.y, o->position.z}, o->shown != 0});
    }
    for (int i = 0; i < kAnimationSlotCount; ++i) {
        const AnimationSlot* a = st.animationSlots[static_cast<std::size_t>(i)].get();
        // Two separate marks are read: the slot's own loaded flag and the state's entry for the
        // same number. Either one is enough to list the slot, and both are shown, so a slot with
        // loaded 0 and an entry of 1 appears as not loaded but played. A slot with neither is left
        // out.
        const bool played = st.animationLoaded[static_cast<std::size_t>(i)] == 1;
        if (!a || (!a->loaded && !played)) continue;
        out.animations.push_back({i, utf8(a->fileName), a->version, a->layerCount, a->motionCount, a->currentMotion,
                                  a->currentFrame, {a->screenX, a->screenY}, a->loaded != 0, played});
    }
    for (int i = 0; i < kZkbSlotCount; ++i) {
        const FlatModelSlot* f = st.zkbSlots[static_cast<std::size_t>(i)].get();
        const bool played = st.zkbLoaded[static_cast<std::size_t>(i)] == 1;
        if (!f || (!f->loaded && !played)) continue;
        out.figures.push_back({i, utf8(f->fileName), f->version, f->boneCount(), f->motionCount, f->currentMotion,
                               f->currentFrame, {f->displayX, f->displayY}, f->loaded != 0, played});
    }
    // Cache entries are plain values, not pointers, so inUse tells a live entry from a free one.
    // With no table of texture names the name is given as 0.
    for (int i = 0; i < kTextureCacheSize; ++i) {
        const TextureCacheEntry& e = st.textureCache.entries[static_cast<std::size_t>(i)];
        if (!e.inUse) continue;
        out.textures.push_back({i, utf8(e.fileName), static_cast<int>(e.width), static_cast<int>(e.height),
                                textureNames ? textureNames->nameOf(e.texture) : 0u});
    }
    if (!st.audio) return;  // no sound device was opened: no sounds and no channels
    // Reached only when audio exists, so parts of the view that don't need a sound device belong
    // above this point.
    SoundDevice& sound = soundDeviceOf(engine);
    const MovieHeader& h = st.movie;
    // Names are looked up in a table with its own length, so a sound number outside it gives an
    // empty name instead of reading past the end.
    auto soundName = [&](int n) { return n >= 0 && n < kMovieTextEntries ? utf8(h.soundNames[static_cast<std::size_t>(n)].str()) : std::string(); };
    for (int i = 0; i < kMovieSoundCount; ++i) {
        const MovieSoundEntry& s = sound.movieSounds[static_cast<std::size_t>(i)];
        if (!s.loaded) continue;
        const std::string file = i < kMovieTextEntries ? utf8(h.soundFiles[static_cast<std::size_t>(i)].str()) : std::string();
        out.sounds.push_back({i, soundName(i), file, true});
    }
    // Silent channels are listed too, with an empty description, so the list has one entry per
    // mixer channel.
    for (int c = 0; c < kMixerChannelCount; ++c) {
        inspector::ChannelView ch;
        ch.index = c;
        ch.playing = sound.mixer.channelPlaying(c);
        if (ch.playing) {
            // A channel is matched to a movie sound by comparing sample pointers, not contents.
            // The first loaded entry with the same pointer wins: entry 4 reads "movie sound 4",
            // followed by its name if it has one. Without a match the text set beforehand stays.
            const MixFrames* frames = sound.mixer.channelSamples(c);
            ch.what = "a sound effect";
            for (int i = 0; i < kMovieSoundCount; ++i) {
                const MovieSoundEntry& s = sound.movieSounds[static_cast<std::size_t>(i)];
                if (s.loaded && s.sound.converted.get() == frames) {
                    ch.what = "movie sound " + std::to_string(i) + (soundName(i).empty() ? "" : " " + soundName(i));
                    break;
                }
            }
        }
        out.channels.push_back(std::move(ch));
    }
}

// Sums are built in local totals and assigned at the end, so a repeated call replaces the figures
// instead of adding to them. Other fields of the frame view are left alone.
void measureContent(Engine& engine, inspector::FrameView& out) {
    EngineState& st = engine.state();
    std::uint64_t models = 0;
    for (const auto& m : st.modelSlots) {
        if (!m) continue;
        // Capacity is used instead of size because a vector keeps its whole allocation. A vector
        // added to ModelSlot is not counted until it is added here.
        models += sizeof(ModelSlot) + m->positions.capacity() * sizeof(Vec3) + m->normals.capacity() * sizeof(Vec3) +
                  m->colours.capacity() * sizeof(Vec4) + m->uvs.capacity() * sizeof(Vec2) +
                  m->weights.capacity() * sizeof(VertexWeight) + m->faces.capacity() * sizeof(Face) +
                  m->skinnedPositions.capacity() * sizeof(Vec3) + m->smoothNormals.capacity() * sizeof(Vec3);
    }
    std::uint64_t textures = 0;
    // Counts four bytes a pixel, so a 256 by 256 texture adds 262144. Negative sides count as 0,
    // since converting a negative float to an unsigned type is undefined.
    for (const TextureCacheEntry& e : st.textureCache.entries)
        if (e.inUse) textures += static_cast<std::uint64_t>(std::max(0.0f, e.width) * std::max(0.0f, e.height)) * 4;
    std::uint64_t animations = 0;
    for (const auto& a : st.animationSlots) {
        if (!a) continue;
        animations += sizeof(AnimationSlot);
        // The width is widened to 64 bits before multiplying, so large images don't overflow an
        // int.
        for (const AnimationImage& image : a->images)
            animations += static_cast<std::uint64_t>(std::max(0, image.width)) * std::max(0, image.height) * 4;
    }
    // Flat figures go into the same total as the 2D animations; there is no separate figure for
    // them.
    for (const auto& f : st.zkbSlots) {
        if (!f) continue;
        animations += sizeof(FlatModelSlot) + f->positions.capacity() * sizeof(Vec2) * 3 + f->faces.capacity() * sizeof(FlatFace);
    }
    std::uint64_t movie = 0;
    for (const auto& item : st.movieItems)
        if (item) movie += sizeof(MovieItem) + item->localFrames.capacity() * sizeof(std::int32_t);
    std::uint64_t script = 0;
    // Without a script store the script total stays 0. Otherwise the store itself is counted, then
    // its functions with their instructions, skipping empty entries.
    if (const ScriptStore* store = scriptStoreOf(st)) {
        script = sizeof(ScriptStore);
        for (const auto& fn : store->functions)
            if (fn) script += sizeof(ScriptFunction) + fn->instructions.capacity() * sizeof(ScriptInstruction);
    }
    out.modelBytes = models;
    out.textureBytes = textures;
    out.animationBytes = animations;
    out.movieBytes = movie;
    out.scriptBytes = script;
}

}  // namespace qv
