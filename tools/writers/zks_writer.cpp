/*
 * Turns a ZksFile back into bytes, front to back: signature, version, variables, then functions
 * with their instructions. The put helpers append each field to one string, lowest byte first, and
 * a picture that was cut short ends with its tail where the fields stop.
 */
#include "tools/writers/zks_writer.h"

#include <cstring>

namespace qv::tools {

namespace {

void putInt(std::string& out, std::int32_t v) {
    std::uint32_t u = 0;
    std::memcpy(&u, &v, 4);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

void putFloat(std::string& out, float v) {
    std::int32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    putInt(out, bits);
}

// The stored length goes out even when it is zero or negative, and then no bytes follow. A
// positive length must equal bytes.size(), or the fields after it shift.
void putText(std::string& out, const ZksText& t) {
    putInt(out, t.length);
    if (t.length > 0) out.append(t.bytes);
}

}  // namespace

std::string writeZks(const ZksFile& file) {
    std::string out;
    if (file.cut == ZksCut::Header) return file.tail;
    out.append(reinterpret_cast<const char*>(file.signature.data()), file.signature.size());
    putInt(out, file.version);
    putInt(out, file.variableCount);
    for (const ZksVariable& v : file.variables) {
        putText(out, v.name);
        putInt(out, v.type);
        if (v.type == ScriptNumber) putFloat(out, v.value);
        if (v.type == ScriptText) putText(out, v.text);
    }
    // Neither cut writes the function count as a number, so any bytes of it must be in tail.
    if (file.cut == ZksCut::Variables || file.cut == ZksCut::FunctionCount) return out + file.tail;
    putInt(out, file.functionCount);
    for (const ZksFunction& f : file.functions) {
        putText(out, f.name);
        putInt(out, static_cast<std::int32_t>(f.instructions.size()));
        for (const ZksInstruction& in : f.instructions) {
            putInt(out, in.opcode);
            for (float v : in.values) putFloat(out, v);
            putText(out, in.text);
            for (std::int32_t e : in.extra) putInt(out, e);
            for (std::int32_t r : in.varRefs) putInt(out, r);
        }
    }
    return out + file.tail;
}

}  // namespace qv::tools
