/*
 * Builds nlohmann::json snapshots of the script store, of the point its program has reached, and
 * of single object and model slots, reading the state through const references. Texts go through
 * textJson and reals through realJson. The four snapshot functions do not depend on each other and
 * may be called in any order.
 */
#include "tools/json/script_json.h"

#include <cmath>

#include "base/text/sjis.h"
#include "script/zks_syntax.h"
#include "world/engine_state.h"
#include "world/model_slot.h"

namespace qv::tools {

using nlohmann::json;

// nlohmann's dump writes a number that is not finite as null, losing which kind it was. A consumer
// of this JSON must therefore accept a string where it expects a real.
json realJson(float value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    return value;
}

std::string textJson(const char* sjis) { return sjisToUtf8(sjis); }

namespace {

json vec(float x, float y, float z) { return json::array({realJson(x), realJson(y), realJson(z)}); }

// Looks the form up through a temporary ZksInstruction; the instruction's text and extra operands
// take no part. Returns nullptr when formOf finds no form, which storeJson writes as null.
const char* mnemonicOf(const ScriptInstruction& in) {
    ZksInstruction z;
    z.opcode = in.opcode;
    z.values = in.values;
    z.varRefs = in.varRefs;
    const zks::OpcodeForm* form = zks::formOf(z);
    return form ? form->mnemonic : nullptr;
}

}  // namespace

json storeJson(const ScriptStore& store) {
    json j;
    j["variableCount"] = store.variableCount;
    json vars = json::array();
    // Stops at the capacity even when the stored count is larger, while "variableCount" above
    // still shows the count as stored.
    for (int i = 0; i < store.variableCount && i < kScriptVariableCapacity; ++i) {
        json v;
        v["index"] = i;
        v["name"] = textJson(store.variableNames[i].c_str());
        v["type"] = store.variableTypes[i];
        // A variable of neither type gets neither key, so check "type" before asking for "value"
        // or "text".
        if (store.variableTypes[i] == ScriptNumber) v["value"] = realJson(store.variables[i]);
        if (store.variableTypes[i] == ScriptText) v["text"] = textJson(store.variableTexts[i].c_str());
        vars.push_back(v);
    }
    j["variables"] = vars;
    j["functionCount"] = store.functionCount;
    json fns = json::array();
    for (std::size_t f = 0; f < store.functions.size(); ++f) {
        const ScriptFunction* fn = store.functions[f].get();
        // Empty entries are skipped, so an item's place in the array is not its function number:
        // with entries 0 and 2 filled, the two items carry "index" 0 and 2.
        if (!fn) continue;
        json jf;
        jf["index"] = f;
        jf["name"] = textJson(fn->name.c_str());
        jf["instructionCount"] = fn->instructionCount;
        json code = json::array();
        for (const ScriptInstruction& in : fn->instructions) {
            json ji;
            ji["opcode"] = in.opcode;
            const char* m = mnemonicOf(in);
            ji["mnemonic"] = m ? json(m) : json(nullptr);
            json values = json::array(), refs = json::array(), extra = json::array();
            for (int k = 0; k < kScriptOperandCount; ++k) {
                values.push_back(realJson(in.values[k]));
                refs.push_back(in.varRefs[k]);
                extra.push_back(in.extra[k]);
            }
            ji["values"] = values;
            ji["varRefs"] = refs;
            ji["text"] = textJson(in.text.c_str());
            ji["extra"] = extra;
            code.push_back(ji);
        }
        jf["instructions"] = code;
        fns.push_back(jf);
    }
    j["functions"] = fns;
    j["requestCount"] = store.requestCount;
    return j;
}

json runtimeJson(const ScriptStore& store) {
    const ScriptRuntime& rt = store.runtime;
    json j;
    j["function"] = rt.currentFunction;
    const ScriptFunction* fn = store.function(rt.currentFunction);
    // When the current number matches no function, the number is still written and the name is
    // null.
    j["functionName"] = fn ? json(textJson(fn->name.c_str())) : json(nullptr);
    j["position"] = rt.position;
    j["callDepth"] = rt.callDepth;
    j["ended"] = rt.ended;
    return j;
}

// The index must be valid for both objectSlots and objectTransforms; an empty slot gives just
// "index" and "present": false.
json objectJson(const EngineState& st, int i) {
    json j;
    j["index"] = i;
    const ObjectSlot* o = st.objectSlots[i].get();
    if (!o) {
        j["present"] = false;
        return j;
    }
    j["present"] = true;
    j["shown"] = o->shown;
    j["model"] = o->modelIndex;
    j["position"] = vec(o->position.x, o->position.y, o->position.z);
    j["rotation"] = vec(o->rotation.x, o->rotation.y, o->rotation.z);
    j["orientation"] = json::array({realJson(o->orientation.x), realJson(o->orientation.y),
                                    realJson(o->orientation.z), realJson(o->orientation.w)});
    j["scale"] = vec(o->scale.x, o->scale.y, o->scale.z);
    const ObjectTransform* t = st.objectTransforms[i].get();
    // The transform is a record of its own and may be missing while the object is present; 0 is
    // written then.
    j["useQuaternion"] = t ? t->useQuaternion : 0;
    return j;
}

json modelJson(const EngineState& st, int i) {
    json j;
    j["slot"] = i;
    const ModelSlot* m = st.modelSlots[i].get();
    if (!m) {
        j["present"] = false;
        return j;
    }
    j["present"] = true;
    j["fileName"] = textJson(m->fileName.c_str());
    j["faceCount"] = m->faceCount;
    j["motionCount"] = m->motionCount;
    j["lighting"] = m->lighting;
    j["shadingType"] = storedValue(m->shadingType);
    j["rebuild"] = m->rebuild;
    j["animated"] = m->animated;
    j["currentMotion"] = m->currentMotion;
    j["currentFrame"] = m->currentFrame;
    j["motionFinished"] = m->motionFinished;
    return j;
}

}  // namespace qv::tools
