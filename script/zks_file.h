#pragma once
// Program.ZKS as it lies in the file: every field as stored, so the reader, the disassembler and the
// writer share one picture of it. A short file keeps what it holds and its unread rest as raw bytes.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "script/script_store.h"

namespace qv {

// A counted text: the stored length (0 or less: no bytes follow) and its bytes.
struct ZksText {
    std::int32_t length = 0;
    std::string bytes;
};

struct ZksVariable {
    ZksText name;
    std::int32_t type = ScriptNumber;  // 0 number, 1 text, any other value has no value field
    float value = 0;
    ZksText text;
};

struct ZksInstruction {
    std::int32_t opcode = 0;
    std::array<float, kScriptOperandCount> values{};
    ZksText text;
    std::array<std::int32_t, kScriptOperandCount> extra{};
    std::array<std::int32_t, kScriptOperandCount> varRefs{-1, -1, -1, -1, -1};
};

struct ZksFunction {
    ZksText name;
    bool nameRead = true;  // false when the file ended before the name
    std::vector<ZksInstruction> instructions;  // the stored count of entries
};

// Where a short file stopped.
enum class ZksCut {
    None,           // every record is whole; `tail` holds bytes after the last function
    Header,         // signature, version or variable count incomplete; `tail` is the whole file
    Variables,      // inside a variable record (the last of `variables` is partial)
    FunctionCount,  // after the variables, inside the function count
    Functions,      // inside a function record (the last of `functions` is partial)
};

struct ZksFile {
    std::array<std::uint8_t, 4> signature{'Z', 'K', 'S', 0};
    std::int32_t version = kScriptVersion;
    std::int32_t variableCount = 0;  // as stored; equals variables.size() unless cut inside them
    std::vector<ZksVariable> variables;
    std::int32_t functionCount = 0;  // as stored; equals functions.size() unless cut inside them
    std::vector<ZksFunction> functions;
    ZksCut cut = ZksCut::None;
    std::string tail;  // raw bytes from the cut record on, or after the end of a whole file
};

// Fills `file` from the bytes. A file that goes beyond a limit of the format is refused whole; the
// refusal's message is the Japanese clause the message box shows (the record, the value, the limit).
// A short file is accepted: what it holds is kept.
Result parseZks(std::string_view bytes, ZksFile& file);

// The user's message for a refused file (UTF-8), naming the file and the limit.
std::string refusalMessage(const Result& refusal, const std::string& utf8FileName);

// Smallest size of each record in the file, used to refuse counts the rest of a file cannot hold.
constexpr std::size_t kZksMinVariableRecord = 8;      // name length, type
constexpr std::size_t kZksMinFunctionRecord = 8;      // name length, instruction count
constexpr std::size_t kZksMinInstructionRecord = 68;  // opcode, 5 values, text length, 5 extra, 5 references

}  // namespace qv
