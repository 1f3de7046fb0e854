#include "script/zks_file.h"

#include <cstring>

#include "base/bytes/byte_reader.h"
#include "base/bytes/checked_parse.h"

namespace qv {

namespace {

// An index of -1 means the place has no such part, and refusalAt leaves it out of the message.
struct ZksPlace {
    int variable = -1, function = -1, instruction = -1;
};

// The limits a file can go beyond. The refusal's message is the clause the message box shows after
// the file name (the record, the value and the limit).
enum class ZksLimit { VariableCount, FunctionCount, InstructionCount, TextLength, VariableReference, CountBeyondFile };

Result refusalAt(ZksLimit limit, std::int64_t value, std::int64_t bound, const ZksPlace& where) {
    std::string place;
    if (where.variable >= 0) place = "変数 " + std::to_string(where.variable) + " の";
    if (where.function >= 0) place = "関数 " + std::to_string(where.function) + " の";
    // Appended, not assigned, so that an instruction is named within its function: function 2,
    // instruction 5 gives "関数 2 の命令 5 の".
    if (where.instruction >= 0) place += "命令 " + std::to_string(where.instruction) + " の";
    const std::string v = std::to_string(value);
    const std::string b = std::to_string(bound);
    // A negative count or a reference out of range is damage; the rest go beyond a limit of the format.
    FailureKind kind = value < 0 ? FailureKind::BadFormat : FailureKind::TooLarge;
    std::string what;
    switch (limit) {
        case ZksLimit::VariableCount: what = "変数の数 " + v + " が上限の " + b + " を超えています"; break;
        case ZksLimit::FunctionCount: what = "関数の数 " + v + " が上限の " + b + " を超えています"; break;
        case ZksLimit::InstructionCount: what = place + "命令の数 " + v + " が上限の " + b + " を超えています"; break;
        case ZksLimit::TextLength:
            what = place + "文字列の長さ " + v + " バイトが上限の " + b + " バイトを超えています";
            break;
        case ZksLimit::VariableReference:
            what = place + "変数参照 " + v + " が -1 から " + b + " の範囲を外れています";
            kind = FailureKind::BadFormat;
            break;
        case ZksLimit::CountBeyondFile:
            what = place + "数 " + v + " がファイルの残り " + b + " バイトに収まりません";
            kind = FailureKind::Truncated;
            break;
    }
    return Result::failure(kind, std::move(what));
}

// Walks the file field by field. A field that runs past the end leaves the reader failed and the file
// short (what it holds is kept); a field beyond a limit of the format is the parse's recorded failure.
class ZksParser : CheckedParse {
public:
    explicit ZksParser(std::string_view bytes) : CheckedParse(bytes.data(), bytes.size()) {}

    // The refusal of a file beyond a limit of the format; success for a whole or a short file.
    Result refusal() const { return failureRecorded() ? result(false) : Result::success(); }
    std::size_t position() const { return in_.position(); }
    std::size_t remaining() const { return in_.remaining(); }
    bool stopped() const { return in_.failed() || failureRecorded(); }

    // A field the short file ends inside leaves `out` as it was.
    bool readInt(std::int32_t& out) {
        if (stopped()) return false;
        const std::int32_t value = in_.i32();
        if (in_.failed()) return false;
        out = value;
        return true;
    }
    bool readFloat(float& out) {
        if (stopped()) return false;
        const float value = in_.f32();
        if (in_.failed()) return false;
        out = value;
        return true;
    }
    bool readText(ZksText& out, const ZksPlace& where) {
        std::int32_t length = 0;
        if (!readInt(length)) return false;
        if (length >= static_cast<std::int32_t>(sizeof(Text256::bytes)))
            return refuse(refusalAt(ZksLimit::TextLength, length, 255, where));
        if (length > 0 && !in_.holds(static_cast<std::size_t>(length), 1)) return in_.fail(), false;
        out.length = length;
        if (length > 0) {
            out.bytes.assign(reinterpret_cast<const char*>(in_.pointer()), static_cast<std::size_t>(length));
            in_.skip(static_cast<std::size_t>(length));
        }
        return true;
    }
    // A count of records: within 0..capacity, and no more records than the rest of the file can hold.
    bool readCount(std::int32_t& out, ZksLimit kind, int capacity, std::size_t minRecord,
                   const ZksPlace& where) {
        if (!readInt(out)) return false;
        if (out < 0 || out > capacity) return refuse(refusalAt(kind, out, capacity, where));
        if (!in_.holds(static_cast<std::uint64_t>(out), minRecord))
            return refuse(refusalAt(ZksLimit::CountBeyondFile, out, static_cast<std::int64_t>(remaining()), where));
        return true;
    }
    bool readReference(std::int32_t& out, const ZksPlace& where) {
        if (!readInt(out)) return false;
        if (out < -1 || out >= kScriptVariableCapacity) return refuse(refusalAt(ZksLimit::VariableReference, out, 99, where));
        return true;
    }

private:
    bool refuse(Result r) { return firstFailure().record(std::move(r)); }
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
    // Lets the loader tell a name that was read, even an empty one, from a name the file never
    // reached.
    fn.nameRead = false;
    if (!p.readText(fn.name, where)) return false;
    fn.nameRead = true;
    std::int32_t count = 0;
    if (!p.readCount(count, ZksLimit::InstructionCount, kScriptInstructionCapacity, kZksMinInstructionRecord, where))
        return false;
    // Sized before reading, so after a cut the vector still has the declared length and the
    // entries not reached keep their initial values.
    fn.instructions.resize(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < fn.instructions.size(); ++i)
        if (!readInstruction(p, fn.instructions[i], ZksPlace{-1, static_cast<int>(number), static_cast<int>(i)})) return false;
    return true;
}

// The type decides how long the record is: a number takes 4 more bytes, a text its length and
// bytes, and other types end after the type field.
bool readVariable(ZksParser& p, ZksVariable& var, std::size_t number) {
    const ZksPlace where{static_cast<int>(number), -1, -1};
    if (!p.readText(var.name, where)) return false;
    if (!p.readInt(var.type)) return false;
    if (var.type == ScriptNumber) return p.readFloat(var.value);
    if (var.type == ScriptText) return p.readText(var.text, where);
    return true;  // any other type carries no value
}

}  // namespace

Result parseZks(std::string_view bytes, ZksFile& file) {
    file = ZksFile{};
    ZksParser p(bytes);
    std::size_t recordStart = 0;
    const auto cutHere = [&](ZksCut cut) -> Result {
        if (Result refusal = p.refusal(); !refusal) return refusal;
        file.cut = cut;
        file.tail.assign(bytes.substr(recordStart));
        return Result::success();
    };

    std::int32_t signature = 0;
    if (!p.readInt(signature) || !p.readInt(file.version) ||
        !p.readCount(file.variableCount, ZksLimit::VariableCount, kScriptVariableCapacity, kZksMinVariableRecord,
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
    if (!p.readCount(file.functionCount, ZksLimit::FunctionCount, kScriptFunctionCapacity, kZksMinFunctionRecord,
                     ZksPlace{}))
        return cutHere(ZksCut::FunctionCount);

    file.functions.reserve(static_cast<std::size_t>(file.functionCount));
    for (std::int32_t f = 0; f < file.functionCount; ++f) {
        recordStart = p.position();
        file.functions.emplace_back();
        if (!readFunction(p, file.functions.back(), static_cast<std::size_t>(f))) return cutHere(ZksCut::Functions);
    }

    file.tail.assign(bytes.substr(p.position()));
    return Result::success();
}

}  // namespace qv

namespace qv {

// The refusal's message is a clause without a full stop, so the closing one is added here.
std::string refusalMessage(const Result& refusal, const std::string& utf8FileName) {
    return utf8FileName + " を読み込めません。" + refusal.message + "。";
}

}  // namespace qv
