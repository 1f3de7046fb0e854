#pragma once
// The model record every loader fills, the animation animates and the renderer draws,
// with its companion record of device resources; the object records that place models.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "world/draw_modes.h"
#include "world/pose_working_set.h"
#include "world/fixed_text.h"
#include "base/math/math_types.h"
#include "world/table_capacities.h"

namespace qv {
namespace gfx {
class VertexBuffer;
class IndexBuffer;
class Texture;
class Resource;
}  // namespace gfx

struct WeldedVertexSet;
struct BonePairSet;

constexpr int kMaxTextures = 128;
constexpr int kMaxGroups = 128;
constexpr int kMaxMotions = 100;
constexpr int kMaxGroupKeys = 16;
constexpr int kFullFaceCapacity = 65000;
constexpr int kFullPoolCapacity = 4 * kFullFaceCapacity;  // 260000
// Shading types naming no drawing that one model tells of, each once.
constexpr int kToldShadingTypes = 8;

struct Corner {
    std::int32_t position = 0, normal = 0, colour = 0, uv = 0;
};

struct Face {
    std::uint8_t cornerCount = 0;
    std::array<Corner, 4> corners{};
    std::int32_t group = 0;
    Vec3 normal{};
};

// What a record is made from when its reader writes every byte of it at once: nothing is written first.
struct UnwrittenRecord {
    // Some standard libraries ask that a record be constructible from what the iterator gives before they
    // hand the making to the allocator; it is (as a zero record), though RecordAllocator writes nothing.
    template <typename T>
    explicit operator T() const {
        static_assert(std::is_trivially_copyable_v<T>);
        return T{};
    }
};

// std::allocator, except that a record made from UnwrittenRecord is left as the storage holds it, so a
// reader that fills a large array does not write zeros over it first.
template <typename T>
struct RecordAllocator {
    using value_type = T;
    RecordAllocator() = default;
    template <typename U>
    RecordAllocator(const RecordAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return std::allocator<T>{}.allocate(n); }
    void deallocate(T* p, std::size_t n) noexcept { std::allocator<T>{}.deallocate(p, n); }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <typename U>
    void construct(U*, UnwrittenRecord) noexcept {
        static_assert(std::is_trivially_copyable_v<U> && std::is_trivially_destructible_v<U>);
    }
    friend bool operator==(const RecordAllocator&, const RecordAllocator&) { return true; }
};

struct VertexWeight {
    std::uint16_t primaryBone = 0;
    std::uint16_t secondaryBone = 0;
    float primaryWeight = 0;
    std::int32_t autoBind = 0;
};

// The faces of a model; its reader makes them without zeros (see RecordAllocator).
using FaceArray = std::vector<Face, RecordAllocator<Face>>;

struct TextureEntry {
    std::int32_t inUse = 0;
    std::string fileName;
    std::int32_t width = 0, height = 0;
};

// A group's name. A new record's groups are named "グループ n" when the name is first read, so making a
// model does not format 128 names that it may never show.
class GroupName {
public:
    void setDefault(int index) { defaultIndex_ = index; }
    void assign(std::string_view s) {
        text_.assign(s);
        defaultIndex_ = -1;
    }
    GroupName& operator=(std::string_view s) {
        assign(s);
        return *this;
    }
    const Text256& text() const {
        if (defaultIndex_ >= 0) makeDefault();
        return text_;
    }
    const char* c_str() const { return text().c_str(); }
    std::size_t size() const { return text().size(); }
    bool empty() const { return text().empty(); }
    std::string str() const { return text().str(); }
    std::string_view view() const { return text().view(); }
    bool operator==(std::string_view s) const { return view() == s; }

private:
    void makeDefault() const;
    mutable Text256 text_;
    mutable int defaultIndex_ = -1;
};

struct Group {
    GroupName name;
    std::int32_t textureIndex = 0;
    float colour[4] = {200, 200, 200, 255};
    DisplayMode displayMode = DisplayMode::Smooth;
    std::uint8_t reservedByte = 0;
    std::int32_t reserved0 = 0, reserved1 = 0;
    float reserved2 = 1.0f, reserved3 = 1.0f;
    std::int32_t doubleSided = 0;
    std::int32_t reserved4 = 4;
    std::int32_t mirror = 0;
    std::int32_t specular = 0;
    std::int32_t specularColour[3] = {64, 64, 64};
};

struct GroupKey {
    std::int32_t frame = 0;
    std::uint16_t value0 = 0;
    std::uint16_t textureIndex = 0;  // the texture the group shows from this key on
    float values[4] = {1, 1, 1, 1};
};

struct GroupTrack {
    std::array<GroupKey, kMaxGroupKeys> keys{};
    std::int32_t keyCount = 0;
    // runtime state of playback
    std::int32_t currentKey = 0;
    float fraction = 0;
};

struct Motion {
    std::int32_t defined = 0;
    // One track per group; empty until a track exists, so a model with no texture
    // animation costs no track pointers. track(g) is null for a group without one.
    std::vector<std::unique_ptr<GroupTrack>> groupTracks;
    Text256 name;
    std::int32_t length = 60;

    GroupTrack* track(int group) const {
        return group >= 0 && group < static_cast<int>(groupTracks.size()) ? groupTracks[group].get() : nullptr;
    }
    // Creates the track of a group (0..127) when missing.
    GroupTrack* ensureTrack(int group);
};

struct BoneRest {
    std::int32_t reserved = 0;
    Vec3 position{};
    Quat rotation{};
    Vec3 scale{1, 1, 1};
};

struct BoneKey {
    std::int32_t frame = 0;
    Vec3 position{};
    Quat rotation{};
    Vec3 scale{1, 1, 1};
};

struct BoneKeyTable {
    std::int32_t keyCount = 0;
    std::vector<BoneKey> keys;  // keys.size() is the key capacity
    std::int32_t capacity() const { return static_cast<std::int32_t>(keys.size()); }
};

// Per-bone runtime pose state of motion evaluation.
struct BonePoseState {
    std::int32_t currentKey = 0;
    float fraction = 0;
    Vec3 keyOffset{};  // position interpolated from the keys
    Vec3 position{};   // world position of the joint in the current pose
    Quat rotation{};
    Vec3 scale{1, 1, 1};
};

struct Bone {
    Text256 name;
    std::int32_t parent = 0;
    // One entry per motion (bone key capacity entries).
    std::vector<BoneKeyTable> keyTables;
    BonePoseState pose;
};

struct ModelSlot {
    std::int32_t version = 2006000;
    std::string fileName;
    std::int32_t positionCount = 0, normalCount = 0, colourCount = 0, uvCount = 0;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec4> colours;  // R, G, B, A each 0..255
    std::vector<Vec2> uvs;
    std::vector<VertexWeight> weights;
    std::int32_t faceCount = 0;
    FaceArray faces;
    std::int16_t textureCount = 1;
    std::array<TextureEntry, kMaxTextures> textures{};
    std::int16_t displacementTexture = 0;
    float displacementScale = 1.0f;
    std::int32_t groupCount = 1;
    std::array<Group, kMaxGroups> groups{};
    std::int16_t subdivisionLevel = 4;
    float modelColour[4] = {255, 255, 255, 255};
    std::int32_t motionCount = 1;
    std::array<Motion, kMaxMotions> motions{};
    std::int32_t boneKeyCapacity = 0;
    std::int32_t lighting = 1;
    std::int32_t vertexColours = 0;
    std::int32_t simplePass = 0;
    float simplePassInflation = 1.0f;
    std::int32_t boneCount = 2;
    std::array<BoneRest, kMaxBones> boneRests{};
    std::array<Bone, kMaxBones> bones{};
    DrawStyle drawStyle = DrawStyle::Plain;
    float shadowHeightOffset = -0.01f;
    float shadowSize = 1.0f;
    Vec3 shadowDirection{0, 1.0f, 0};
    std::int32_t slotIndex = 0;
    std::uint8_t shown = 1;
    ShadingType shadingType = ShadingType::Expanded;
    std::int32_t rebuild = 0;
    std::int32_t animated = 0;
    std::array<Vec3, kMaxBones> boneCentres{};
    std::array<std::int32_t, kMaxBones> boneCentreCounts{};
    std::vector<Vec3> skinnedPositions;
    std::vector<Vec3> smoothNormals;
    FillStyle fillMode = FillStyle::Solid;
    std::int32_t currentFrame = 0;
    float playbackValue = 0;
    std::int32_t currentMotion = 0;
    std::uint8_t motionFinished = 0;
    // Deformation switches of the skinning pass (1 = skin; method 0 = face-average normals).
    std::int32_t deformationEnabled = 1;
    std::int32_t deformationMethod = 0;

    // Room the pools may grow to: the full capacity for full-capacity records, else what the loader sized.
    bool fullCapacity = false;
    // Counted up by whatever changes the faces or pools in place (same arrays, new contents), so that
    // what was drawn from them and kept is made again.
    std::uint32_t geometryRevision = 0;
    // The mark of a record from which something is kept between frames (expanded faces, the faces of
    // each position), given from the engine's stamp counter; a new record has none (0).
    std::uint32_t cacheStamp = 0;
    // The shading types naming no drawing that the object pass has already said it does not draw.
    std::array<std::int32_t, kToldShadingTypes> toldShadingTypes{};
    std::int32_t toldShadingTypeCount = 0;

    ModelSlot();
};

// The record's cache stamp, given from the engine's counter the first time it is asked for.
inline std::uint32_t cacheStampOf(ModelSlot& model, std::uint32_t& nextStamp) {
    if (model.cacheStamp == 0) {
        model.cacheStamp = nextStamp++;
        if (nextStamp == 0) nextStamp = 1;
    }
    return model.cacheStamp;
}

// True the first time `model` is drawn with `type`, a value that names no shading type; the caller
// says so then, and not again for this model and type. Past kToldShadingTypes values nothing more is
// said, so that a program stepping through values cannot grow the record.
inline bool firstUndrawnType(ModelSlot& model, std::int32_t type) {
    const auto told = model.toldShadingTypes.begin();
    if (std::find(told, told + model.toldShadingTypeCount, type) != told + model.toldShadingTypeCount) return false;
    if (model.toldShadingTypeCount >= kToldShadingTypes) return false;
    model.toldShadingTypes[model.toldShadingTypeCount++] = type;
    return true;
}

struct ModelRuntime {
    std::uint8_t flag = 0;
    PoseWorkingSet pose;
    std::array<gfx::VertexBuffer*, kMaxGroups> vertexBuffers{};
    std::array<gfx::IndexBuffer*, kMaxGroups> indexBuffers{};
    std::array<std::int32_t, kMaxGroups> groupCounts{};
    std::array<gfx::Texture*, kMaxTextures> textures{};
    gfx::Resource* extra = nullptr;
    // Vertex sets of the shading types that need them; each lives until its kind is built again.
    std::shared_ptr<WeldedVertexSet> weldedSet;
    std::shared_ptr<BonePairSet> bonePairSet;
    // Per group, 1 when it has faces of 1 or 2 corners (points and lines); noted at each buffer rebuild.
    std::array<std::uint8_t, kMaxGroups> groupHasPointsOrLines{};
    // Shading type 4 whose bones do not fit the skinning effect: skinned on the processor, drawn as type 0.
    std::uint8_t skinTypeFourOnProcessor = 0;

    // Releases every device handle and sets it to null.
    void releaseDeviceObjects();
    ~ModelRuntime() { releaseDeviceObjects(); }
};

struct ObjectSlot {
    std::uint8_t shown = 1;
    std::int32_t objectIndex = 0;
    std::int32_t modelIndex = 0;
    Vec3 position{};
    Vec3 rotation{};
    Quat orientation{};
    Vec3 scale{1, 1, 1};

    explicit ObjectSlot(int index = 0) : objectIndex(index), modelIndex(index) {}
    virtual ~ObjectSlot() = default;
    // The two operations of the object table; both do nothing.
    virtual void update() {}
    virtual void draw() {}
};

struct ObjectTransform {
    std::uint8_t useQuaternion = 0;
    Matrix world{};
    ObjectTransform() { for (float& v : world.m) v = 0; }
};

}  // namespace qv
