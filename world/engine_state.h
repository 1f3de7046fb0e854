#pragma once
// The one engine state record: every table with its fixed capacity and initial value.
#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "base/fs/content_lookup.h"
#include "world/movie_records.h"
#include "world/texture_records.h"
#include "world/texture_handle.h"
#include "base/math/math_types.h"
#include "base/media/video_image.h"
#include "world/subsystem_record.h"
#include "world/table_capacities.h"
#include "world/text_queue.h"

namespace qv {

// The slot records are only held through pointers here: a unit that reaches one table includes that
// record's header, not all of them.
struct AnimationSlot;
struct FlatModelSlot;
struct ModelRuntime;
struct ModelSlot;
struct ObjectSlot;
struct ObjectTransform;

// Window caption and the title of every message box (UTF-8).
inline constexpr const char kProductTitle[] = " Quorvane β版 0106";

enum RunMode : std::int32_t { RunNothing = 0, RunScript = 1, RunAnimation = 3, RunMovie = 4 };
enum MovieState : std::int32_t { MovieIdle = 0, MoviePlaying = 1, MovieEnded = 2 };

struct FrameClock {
    double lastTime = 0;     // ms, from the 32-bit timer
    float stepBank = 0;      // steps earned, not yet run
    float stepLength = 0;    // steps earned by the last pass
    // The inspector's playback rate (0.25 to 4): elapsed time is scaled by it, and the movie and the 2D
    // animations advance this many frames per rendered frame. 1 leaves the clock as the timer gives it.
    float rate = 1.0f;
};

struct MouseState {
    std::int32_t left = 0, middle = 0, right = 0;
};

struct EngineState {
    // Out of line, where the slot records are complete.
    EngineState();
    ~EngineState();

    std::int32_t runMode = RunNothing;
    std::int32_t movieState = MovieIdle;
    bool movieRepeat = false;
    // A video file plays in the media window: animations and the movie stand still.
    bool isVideo = false;
    VideoImage videoImage;  // its current picture, drawn over the whole back buffer

    std::array<std::int32_t, kKeyCount> keyDown{};
    MouseState mouse;

    Vec3 eye{0, 0, -15}, target{0, 0, 0}, up{0, 1, 0};
    float cameraDistance = 2.5f;
    Matrix view{};

    Vec3 lightPosition{0, 0, 0};
    Vec3 lightColour{1, 1, 1};
    Vec3 ambient{0, 0, 0};
    std::array<std::int32_t, 3> clearColour{0, 0, 0};

    float fade = 0, fadeSpeed = 0.03f;
    float renderFade = -1;

    FrameClock clock;

    // Slot tables; an empty slot holds null.
    std::array<std::unique_ptr<ModelSlot>, kModelSlotCount> modelSlots;
    std::array<std::unique_ptr<ModelRuntime>, kModelSlotCount> modelRuntimes;
    std::array<std::unique_ptr<ObjectSlot>, kObjectSlotCount> objectSlots;
    std::array<std::unique_ptr<ObjectTransform>, kObjectSlotCount> objectTransforms;
    // One-shot: the next model record created may grow to the full capacity.
    bool fullCapacityNext = false;
    // Per model slot, the subdivided and displaced copy that shading type 7 draws (null until built).
    std::array<std::unique_ptr<ModelSlot>, kModelSlotCount> displacedModels;

    // 2D animations and flat bone figures with their active flags (1 = played and drawn).
    std::array<std::unique_ptr<AnimationSlot>, kAnimationSlotCount> animationSlots;
    std::array<std::int32_t, kAnimationSlotCount> animationLoaded{};
    std::array<std::unique_ptr<FlatModelSlot>, kZkbSlotCount> zkbSlots;
    std::array<std::int32_t, kZkbSlotCount> zkbLoaded{};

    std::array<TextureHandle, kPictureSlotCount> pictureSlots{};
    // Movie items, made on first use and kept for the rest of the run; the loaded movie's header.
    std::array<std::unique_ptr<MovieItem>, kMovieItemCount> movieItems;
    MovieHeader movie;
    TextureCache textureCache;
    ToonImage toon;
    // Made on first use by their subsystems.
    std::unique_ptr<SubsystemRecord> script;

    TextQueue textQueue;
    TextSettings textSettings;
    std::unique_ptr<SubsystemRecord> skinningScratch;
    // The next ModelSlot::cacheStamp to give (never 0).
    std::uint32_t nextCacheStamp = 1;
    std::unique_ptr<SubsystemRecord> renderer;
    // The effect path's render targets and clocks.
    std::unique_ptr<SubsystemRecord> effectPath;
    // The sound-effect device, the movie's sounds and both music players.
    std::unique_ptr<SubsystemRecord> audio;
    // The display device framework: settings, pause counter, lost flag.
    std::unique_ptr<SubsystemRecord> deviceFramework;

    std::int32_t shaderLevel = 0;
    bool shadowCapable = false;
    std::int32_t windowsVersion = 0;

    std::int32_t maxVertices = 65000;

    bool useStencil = false, useToon = false, useEffects = false, useBloom = false;

    std::int32_t screenWidth = 640, screenHeight = 480;

    std::string dataFolder;   // Linux path of the data folder
    std::string programPath;  // full path of the running program
    std::string lastDialogFolder;  // where the file chooser starts; empty until a file was chosen
    // The folders content may read inside, and the folder of the movie whose names are being loaded.
    ContentPlaces contentPlaces;
    // Content files already said to be left out, so each is said once.
    std::set<std::string> droppedContentSaid;
    std::string productTitle = kProductTitle;
};

}  // namespace qv
