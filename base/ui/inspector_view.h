#pragma once
// What the inspector shows and what it asks for, as plain records: the engine side fills an
// InspectorView before each frame it draws, the panels read it and write an InspectorRequests, which
// the engine carries out before its next pass. Texts are UTF-8; nothing here knows the engine.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qv::inspector {

// ----- the movie
struct Values {
    std::array<float, 3> position{}, target{}, rotation{}, scale{};
    std::array<float, 4> quaternion{}, colour{};
};

struct MovieKeyView {
    int startFrame = 0;
    int value = 0;  // motion, sound or subtitle number
    bool visible = false;
    Values values;
};

struct MovieItemView {
    int index = 0;
    int kind = 0;
    std::string kindName;  // "model", "camera", ...
    std::string name;
    std::string slot;      // the slot it drives ("model 3"), empty when none
    std::vector<MovieKeyView> keys;
    int currentKey = -1;
    float fraction = 0;
    Values current;        // interpolated at the current frame
};

struct MovieView {
    bool playing = false;
    std::string name;
    int currentFrame = 0;
    int endFrame = 0;
    bool paused = false;
    std::vector<MovieItemView> items;
    std::vector<int> frameBreakpoints;
};

// ----- the script machine
struct ListingLine {
    int instruction = -1;  // -1: the head, a label or "end"
    std::string text;
};

struct FunctionView {
    int index = 0;
    std::string name;
    std::vector<ListingLine> lines;
};

struct VariableView {
    int index = 0;
    std::string name;  // empty past the declared ones
    int type = 0;      // 0 number, 1 text, other values as declared
    float value = 0;
    std::string text;
};

struct CallView {
    int function = 0;  // the caller
    int position = 0;  // its call instruction
    std::string functionName;
};

struct ScriptView {
    bool loaded = false;
    bool ended = false;
    bool stopped = false;  // a step stands cut short before the current instruction
    int currentFunction = 0;
    int position = 0;
    int budgetUsed = 0;  // instructions the last (or the cut-short) step counted
    int budget = 0;
    int variableCount = 0;
    long long breakpointHits = 0;
    const std::vector<FunctionView>* functions = nullptr;  // the listing, kept by the engine side
    std::vector<VariableView> variables;  // all 100
    std::vector<CallView> callStack;      // oldest first
    std::vector<std::pair<int, int>> breakpoints;  // (function, instruction)
};

// ----- the slots
struct ModelView {
    int index = 0;
    std::string file;
    int version = 0;
    int positions = 0, faces = 0, groups = 0, textures = 0, bones = 0, motions = 0;
    int currentMotion = 0, currentFrame = 0;
    int shadingType = 0;
    bool shown = false, animated = false;
};

struct ObjectView {
    int index = 0;
    int model = 0;
    std::array<float, 3> position{};
    bool shown = false;
};

struct AnimationView {  // a 2D animation or a ZKB figure
    int index = 0;
    std::string file;
    int version = 0;
    int parts = 0;  // layers or bones
    int motions = 0, currentMotion = 0, currentFrame = 0;
    std::array<float, 2> position{};
    bool shown = false;   // drawn (its record is loaded)
    bool played = false;  // advanced each frame (its slot is active)
};

struct TextureView {
    int index = 0;
    std::string file;
    int width = 0, height = 0;
    std::uint32_t glName = 0;  // 0: no picture to show
};

struct SoundView {
    int index = 0;
    std::string name, file;
    bool loaded = false;
};

struct ChannelView {
    int index = 0;
    bool playing = false;
    std::string what;
};

struct SlotsView {
    std::vector<ModelView> models;
    std::vector<ObjectView> objects;
    std::vector<AnimationView> animations, figures;
    std::vector<SoundView> sounds;
    std::vector<TextureView> textures;
    std::vector<ChannelView> channels;
};

// ----- the frame
struct PassTimes {  // milliseconds
    float steps = 0, animation = 0, skinning = 0, render = 0, present = 0;
};

struct FrameView {
    std::vector<PassTimes> history;  // oldest first
    std::uint64_t drawCalls = 0, vertices = 0;
    std::uint64_t modelBytes = 0, textureBytes = 0, animationBytes = 0, movieBytes = 0, scriptBytes = 0;
    float uiMs = 0;  // the inspector's own cost in the last frame
};

struct InspectorView {
    MovieView movie;
    ScriptView script;
    SlotsView slots;
    FrameView frame;
    bool halted = false;     // the engine stands at a breakpoint: no steps, frames still drawn
    std::string haltReason;  // "breakpoint main:3", "movie frame 120", ...
    float rate = 1;          // the clock's playback rate
};

// What the panels ask for; carried out by the engine before its next pass.
struct InspectorRequests {
    std::optional<int> seekFrame;
    std::optional<bool> pause;
    bool stepFrame = false;
    std::optional<float> rate;
    std::optional<std::pair<int, int>> toggleBreakpoint;  // (function, instruction)
    std::optional<int> toggleFrameBreakpoint;
    bool resume = false;          // continue
    bool stepInstruction = false; // run one instruction, then stand again
    bool stepEngine = false;      // run one engine step (and its frame), then stand again
    bool any() const {
        return seekFrame || pause || stepFrame || rate || toggleBreakpoint || toggleFrameBreakpoint || resume ||
               stepInstruction || stepEngine;
    }
};

// Where the panels draw: set by the program, read by the engine side each frame it is open.
class InspectorSurface {
public:
    virtual ~InspectorSurface() = default;
    // The view the next frame's panels show (kept until the next call).
    virtual void show(const InspectorView& view) = 0;
    // What the panels asked for since the last call.
    virtual InspectorRequests takeRequests() = 0;
    // False: closed; the surface draws nothing and builds no UI frame.
    virtual void setOpen(bool open) = 0;
    // Milliseconds the last UI frame took to build and draw.
    virtual float lastFrameMs() const = 0;
};

}  // namespace qv::inspector
