/*
 * Turns four sorts of plain records into JSON trees: probed media, playlist entries, a parsed
 * effect and a recorded input session. The functions share no state and do not call each other;
 * each walks its record, builds small objects and returns the finished tree. A value that is
 * unknown or does not apply is mostly written as null so that its key stays present, while keys
 * tied to one sort of entry, such as a texture's sampler, are left out elsewhere.
 */
#include "tools/json/media_json.h"

#include <map>

#include "base/text/sjis.h"

namespace qv::tools {

namespace {

using nlohmann::json;

// A negative value counts as unknown and becomes null, as does a NaN, for which the comparison
// fails. Zero stays a number.
json orNull(double value) { return value >= 0 ? json(value) : json(nullptr); }

const char* parameterTypeName(gfx::ParameterType t) {
    switch (t) {
        case gfx::ParameterType::Bool: return "bool";
        case gfx::ParameterType::Int: return "int";
        case gfx::ParameterType::Float: return "float";
        case gfx::ParameterType::Vector: return "vector";
        case gfx::ParameterType::Matrix: return "matrix";
        case gfx::ParameterType::Texture: return "texture";
    }
    // Reached only by a value outside the enumerators above.
    return "float";
}

}  // namespace

json mediaInfoToJson(const MediaInfo& info) {
    json streams = json::array();
    for (std::size_t i = 0; i < info.streams.size(); ++i) {
        const MediaStreamInfo& s = info.streams[i];
        json j = {{"index", i}, {"type", s.type}, {"codec", s.codec}, {"decodable", s.decodable}, {"seconds", orNull(s.seconds)}};
        if (s.type == "video") {
            j["width"] = s.width;
            j["height"] = s.height;
            // Unlike the seconds, a rate of 0 also becomes null.
            j["framesPerSecond"] = s.framesPerSecond > 0 ? json(s.framesPerSecond) : json(nullptr);
        } else if (s.type == "audio") {
            j["sampleRate"] = s.sampleRate;
            j["channels"] = s.channels;
        }
        streams.push_back(std::move(j));
    }
    return {{"container", info.container}, {"seconds", orNull(info.seconds)}, {"streams", streams}};
}

json asxEntriesToJson(const std::vector<AsxEntry>& entries) {
    json out = json::array();
    for (const AsxEntry& e : entries) {
        // Only the ref is converted from Shift-JIS; the path goes in as it is and must be UTF-8
        // already, which nlohmann's dump requires by default.
        json j = {{"ref", sjisToUtf8(e.ref)}, {"path", e.path.empty() ? json(nullptr) : json(e.path)}};
        if (!e.skipped.empty()) j["skipped"] = e.skipped;
        out.push_back(std::move(j));
    }
    return out;
}

json effectFileToJson(const gfx::EffectFile& effect) {
    json parameters = json::array();
    for (const gfx::EffectFileParameter& p : effect.parameters) {
        json j = {{"name", p.name}, {"type", parameterTypeName(p.type)}, {"line", p.line}};
        // A bound is the array's element count; single values have none.
        j["elements"] = p.elements ? json(p.elements) : json(nullptr);
        j["initial"] = p.initial.empty() ? json(nullptr) : json(p.initial);
        if (p.type == gfx::ParameterType::Texture)
            j["sampler"] = {{"minFilter", p.sampler.minFilter}, {"magFilter", p.sampler.magFilter},
                            {"mipFilter", p.sampler.mipFilter}, {"addressU", p.sampler.addressU},
                            {"addressV", p.sampler.addressV}};
        parameters.push_back(std::move(j));
    }
    // Resolves a pass's block index to the block's name. With two blocks, 0 and 1 give names,
    // while -1 and 2 give null.
    auto blockName = [&](int index) -> json {
        if (index < 0 || static_cast<std::size_t>(index) >= effect.blocks.size()) return nullptr;
        return effect.blocks[static_cast<std::size_t>(index)].name;
    };
    json techniques = json::array();
    for (const gfx::EffectFileTechnique& t : effect.techniques) {
        json passes = json::array();
        for (const gfx::EffectFilePass& p : t.passes) {
            json states = json::array();
            for (const gfx::EffectFileState& s : p.states)
                states.push_back({{"state", std::string(gfx::effectStateName(s.state))}, {"value", s.value}});
            passes.push_back({{"name", p.name}, {"line", p.line}, {"vertex", blockName(p.vertexBlock)},
                              {"fragment", blockName(p.fragmentBlock)}, {"states", states}});
        }
        techniques.push_back({{"name", t.name}, {"line", t.line}, {"passes", passes}});
    }
    json blocks = json::array();
    for (const gfx::EffectFileBlock& b : effect.blocks) {
        const char* kind = b.kind == gfx::EffectBlockKind::Vertex     ? "vertex"
                           : b.kind == gfx::EffectBlockKind::Fragment ? "fragment"
                                                                      : "common";
        long lines = 0;
        // Counts newline characters, so two lines without a newline at the end give 1.
        for (char c : b.code) lines += c == '\n';
        blocks.push_back({{"kind", kind}, {"name", b.name}, {"firstLine", b.firstLine}, {"lines", lines}});
    }
    return {{"version", effect.version}, {"parameters", parameters}, {"techniques", techniques}, {"blocks", blocks}};
}

json inputRecordingToJson(const std::deque<RecordedEvent>& events, long lines, long failedLine) {
    std::map<std::string, long> byKind;
    // A kind seen for the first time starts from 0; kinds that do not occur get no entry.
    for (const RecordedEvent& e : events) ++byKind[windowEventKindName(e.event.kind)];
    // Taking the two ends of the queue relies on the events being in pass order. The 0 for an
    // empty recording is replaced by null for both passes but still gives 0 seconds; a last pass
    // of 120 gives 2 seconds.
    const long first = events.empty() ? 0 : events.front().pass;
    const long last = events.empty() ? 0 : events.back().pass;
    return {{"lines", lines},
            {"events", events.size()},
            {"byKind", byKind},
            {"firstPass", events.empty() ? json(nullptr) : json(first)},
            {"lastPass", events.empty() ? json(nullptr) : json(last)},
            // Passes of a --fixed-step 16.667 session, the way recordings are replayed.
            {"seconds", last / 60.0},
            {"badLine", failedLine ? json(failedLine) : json(nullptr)}};
}

}  // namespace qv::tools
