#include "script/zks_file.h"

#include <cstring>

#include "platform/bytes/byte_reader.h"

namespace qv {

namespace {

struct ZksPlace {
    int variable = -1, function = -1, instruction = -1;
};

ZksRefusal refusalAt(ZksRefusal::Kind kind, std::int64_t value, std::int64_t limit, const ZksPlace& where) {
    ZksRefusal r;
    r.kind = kind;
    r.value = value;
    r.limit = limit;
    r.variable = where.variable;
    r.function = where.function;
    r.instruction = where.instruction;
    return r;
}

// Walks the file field by field. `shortFile` is set when a field runs past the end; `refusal` when a
// field goes beyond a limit of the format.
class ZksParser {
public:
    explicit ZksParser(std::string_view bytes) : in_(bytes) {}

    std::optional<ZksRefusal> refusal;
    bool shortFile = false;

    std::size_t position() const { return in_.position(); }
    std::size_t remaining() const { return in_.remaining(); }
    bool stopped() const { return shortFile || refusal.has_value(); }

    bool readInt(std::int32_t& out) {
        if (stopped()) return false;
        if (remaining() < 4) return fail();
        out = in_.i32();
        return true;
    }
    bool readFloat(float& out) {
        if (stopped()) return false;
        if (remaining() < 4) return fail();
        out = in_.f32();
        return true;
    }
    bool readText(ZksText& out, const ZksPlace& where) {
        std::int32_t length = 0;
        if (!readInt(length)) return false;
        if (length >= static_cast<std::int32_t>(sizeof(Text256::bytes)))
            return refuse(refusalAt(ZksRefusal::TextLength, length, 255, where));
        if (length > 0 && !in_.holds(static_cast<std::size_t>(length), 1)) return fail();
        out.length = length;
        if (length > 0) {
            out.bytes.assign(reinterpret_cast<const char*>(in_.pointer()), static_cast<std::size_t>(length));
            in_.skip(static_cast<std::size_t>(length));
        }
        return true;
    }
    // A count of records: within 0..capacity, and no more records than the rest of the file can hold.
    bool readCount(std::int32_t& out, ZksRefusal::Kind kind, int capacity, std::size_t minRecord,
                   const ZksPlace& where) {
        if (!readInt(out)) return false;
        if (out < 0 || out > capacity) return refuse(refusalAt(kind, out, capacity, where));
        if (!in_.holds(static_cast<std::uint64_t>(out), minRecord))
            return refuse(refusalAt(ZksRefusal::CountBeyondFile, out, static_cast<std::int64_t>(remaining()), where));
        return true;
    }
    bool readReference(std::int32_t& out, const ZksPlace& where) {
        if (!readInt(out)) return false;
        if (out < -1 || out >= kScriptVariableCapacity) return refuse(refusalAt(ZksRefusal::VariableReference, out, 99, where));
        return true;
    }

private:
    bool fail() {
        shortFile = true;
        return false;
    }
    bool refuse(ZksRefusal r) {
        refusal = std::move(r);
        return false;
    }

    ByteReader in_;
};


bool readInstruction(ZksParser& p, ZksInstruction& in, const ZksPlace& where) {
    if (!p.readInt(in.opcode)) return false;
    for (float& v : in.values)
        if (!p.readFloat(v)) return false;
    if (!p.readText(in.text, where)) return false;
    for (std::int32_t& e : in.extra)
        if (!p.readInt(e)) return false;
    for (std::int32_t& r : in.varRefs)
        if (!p.readReference(r, where)) return false;
    return true;
}

bool readFunction(ZksParser& p, ZksFunction& fn, std::size_t number) {
    const ZksPlace where{-1, static_cast<int>(number), -1};
    fn.nameRead = false;
    if (!p.readText(fn.name, where)) return false;
    fn.nameRead = true;
    std::int32_t count = 0;
    if (!p.readCount(count, ZksRefusal::InstructionCount, kScriptInstructionCapacity, kZksMinInstructionRecord, where))
        return false;
    fn.instructions.resize(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < fn.instructions.size(); ++i)
        if (!readInstruction(p, fn.instructions[i], ZksPlace{-1, static_cast<int>(number), static_cast<int>(i)})) return false;
    return true;
}

bool readVariable(ZksParser& p, ZksVariable& var, std::size_t number) {
    const ZksPlace where{static_cast<int>(number), -1, -1};
    if (!p.readText(var.name, where)) return false;
    if (!p.readInt(var.type)) return false;
    if (var.type == ScriptNumber) return p.readFloat(var.value);
    if (var.type == ScriptText) return p.readText(var.text, where);
    return true;  // any other type carries no value
}

}  // namespace

std::optional<ZksRefusal> parseZks(std::string_view bytes, ZksFile& file) {
    file = ZksFile{};
    ZksParser p(bytes);
    std::size_t recordStart = 0;
    const auto cutHere = [&](ZksCut cut) -> std::optional<ZksRefusal> {
        if (p.refusal) return p.refusal;
        file.cut = cut;
        file.tail.assign(bytes.substr(recordStart));
        return std::nullopt;
    };

    std::int32_t signature = 0;
    if (!p.readInt(signature) || !p.readInt(file.version) ||
        !p.readCount(file.variableCount, ZksRefusal::VariableCount, kScriptVariableCapacity, kZksMinVariableRecord,
                     ZksPlace{}))
        return cutHere(ZksCut::Header);
    std::memcpy(file.signature.data(), bytes.data(), 4);

    file.variables.reserve(static_cast<std::size_t>(file.variableCount));
    for (std::int32_t i = 0; i < file.variableCount; ++i) {
        recordStart = p.position();
        file.variables.emplace_back();
        if (!readVariable(p, file.variables.back(), static_cast<std::size_t>(i))) return cutHere(ZksCut::Variables);
    }

    recordStart = p.position();
    if (!p.readCount(file.functionCount, ZksRefusal::FunctionCount, kScriptFunctionCapacity, kZksMinFunctionRecord,
                     ZksPlace{}))
        return cutHere(ZksCut::FunctionCount);

    file.functions.reserve(static_cast<std::size_t>(file.functionCount));
    for (std::int32_t f = 0; f < file.functionCount; ++f) {
        recordStart = p.position();
        file.functions.emplace_back();
        if (!readFunction(p, file.functions.back(), static_cast<std::size_t>(f))) return cutHere(ZksCut::Functions);
    }

    file.tail.assign(bytes.substr(p.position()));
    return std::nullopt;
}

}  // namespace qv

namespace qv {

std::string refusalMessage(const ZksRefusal& r, const std::string& utf8FileName) {
    std::string place;
    if (r.variable >= 0) place = "変数 " + std::to_string(r.variable) + " の";
    if (r.function >= 0) place = "関数 " + std::to_string(r.function) + " の";
    if (r.instruction >= 0) place += "命令 " + std::to_string(r.instruction) + " の";
    const std::string value = std::to_string(r.value);
    const std::string limit = std::to_string(r.limit);
    std::string what;
    switch (r.kind) {
        case ZksRefusal::VariableCount: what = "変数の数 " + value + " が上限の " + limit + " を超えています"; break;
        case ZksRefusal::FunctionCount: what = "関数の数 " + value + " が上限の " + limit + " を超えています"; break;
        case ZksRefusal::InstructionCount:
            what = place + "命令の数 " + value + " が上限の " + limit + " を超えています";
            break;
        case ZksRefusal::TextLength:
            what = place + "文字列の長さ " + value + " バイトが上限の " + limit + " バイトを超えています";
            break;
        case ZksRefusal::VariableReference:
            what = place + "変数参照 " + value + " が -1 から " + limit + " の範囲を外れています";
            break;
        case ZksRefusal::CountBeyondFile:
            what = place + "数 " + value + " がファイルの残り " + limit + " バイトに収まりません";
            break;
    }
    return utf8FileName + " を読み込めません。" + what + "。";
}

}  // namespace qv
