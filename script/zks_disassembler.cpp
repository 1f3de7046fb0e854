// Program.ZKS fields as text, exactly enough that assembling the text gives the same bytes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "script/zks_disassembler.h"
#include "script/zks_syntax.h"

namespace qv {

namespace {

using zks::SlotKind;

// The non-negative integer a real stands for exactly (+0 for 0), or -1.
int exactIndex(float v, int limit) {
    // The negated comparison also catches NaN, and signbit catches -0, which passes v >= 0 but has
    // other bits than the +0 an index stands for. So 3.0 gives 3, while 3.5, -0 and NaN give -1
    // and are written as plain reals. The limit itself is allowed.
    if (!(v >= 0) || v > static_cast<float>(limit) || std::signbit(v) || v != std::floor(v)) return -1;
    return static_cast<int>(v);
}

// Bare names that stand for exactly one record.
std::vector<std::string> uniqueNames(const std::vector<const ZksText*>& names) {
    std::map<std::string, int> seen;
    std::vector<std::string> bare;
    for (const ZksText* n : names) bare.push_back(zks::bareName(*n));
    for (const std::string& b : bare)
        if (!b.empty()) ++seen[b];
    // A shared name would be ambiguous, so all its holders lose it: "a", "b", "a" becomes "", "b",
    // "". The entries stay in place, which keeps index i meaning record i; an empty entry tells
    // callers to fall back to the number.
    for (std::string& b : bare)
        if (!b.empty() && seen[b] != 1) b.clear();
    return bare;
}

// Name tables are built once in the constructor; after that functionLines only reads them, so one
// function can be listed without writing the whole file. run appends to out_ and is meant for a
// single call. The file is held by reference and must outlive the object.
class Disassembler {
public:
    explicit Disassembler(const ZksFile& file) : f_(file) {
        // After a cut the last record is only partly read, and its bytes are in the tail from its
        // first byte on. Leaving it out keeps those bytes from being written twice: a file that
        // ends inside its third variable has three entries here, two of them complete.
        completeVariables_ = file.variables.size() - (file.cut == ZksCut::Variables ? 1 : 0);
        completeFunctions_ = file.functions.size() - (file.cut == ZksCut::Functions ? 1 : 0);
        std::vector<const ZksText*> names;
        for (std::size_t i = 0; i < completeVariables_; ++i) names.push_back(&file.variables[i].name);
        variableNames_ = uniqueNames(names);
        names.clear();
        for (std::size_t i = 0; i < completeFunctions_; ++i) names.push_back(&file.functions[i].name);
        functionNames_ = uniqueNames(names);
    }

    std::string run() {
        // With the header cut, the tail holds the file from its first byte, so nothing else needs
        // writing.
        if (f_.cut == ZksCut::Header) {
            out_ += ".no-header\n";
            writeTail();
            return out_;
        }
        char line[64];
        std::snprintf(line, sizeof line, ".signature %02x%02x%02x%02x\n", f_.signature[0], f_.signature[1],
                      f_.signature[2], f_.signature[3]);
        out_ += line;
        out_ += ".version " + std::to_string(f_.version) + "\n";
        // After a cut the declared count is higher than the number of var lines, so it has to be
        // spelled out: 5 declared with 2 whole records gives two var lines and ".variable-count
        // 5". The function count below is treated the same way.
        if (f_.cut == ZksCut::Variables) out_ += ".variable-count " + std::to_string(f_.variableCount) + "\n";
        for (std::size_t i = 0; i < completeVariables_; ++i) writeVariable(f_.variables[i]);
        if (f_.cut == ZksCut::Variables || f_.cut == ZksCut::FunctionCount) {
            if (f_.cut == ZksCut::FunctionCount) out_ += ".no-function-count\n";
            writeTail();
            return out_;
        }
        if (f_.cut == ZksCut::Functions) out_ += ".function-count " + std::to_string(f_.functionCount) + "\n";
        for (std::size_t i = 0; i < completeFunctions_; ++i) writeFunction(f_.functions[i]);
        writeTail();
        return out_;
    }

private:
    // The type decides what follows the name, matching what readVariable takes from the file; a
    // type other than number or text has no value to write, just its own number.
    void writeVariable(const ZksVariable& v) {
        out_ += "var " + zks::nameForm(v.name);
        if (v.type == ScriptNumber)
            out_ += " number " + zks::formatFloat(v.value);
        else if (v.type == ScriptText)
            out_ += " text " + zks::textLiteral(v.text);
        else
            out_ += " type " + std::to_string(v.type);
        out_ += "\n";
    }

    void writeFunction(const ZksFunction& fn) {
        out_ += "\n";
        for (const ZksListingLine& line : functionLines(fn)) out_ += line.text + "\n";
    }

public:
    // The lines of one function: its head, a label before each instruction a jump names, the
    // instructions (indented), "end".
    std::vector<ZksListingLine> functionLines(const ZksFunction& fn) const {
        const int count = static_cast<int>(fn.instructions.size());
        // Targets are collected before any line is written, because a jump may point backwards to
        // an instruction already listed. The instruction count itself is a valid target: in a
        // function of 3 instructions a jump to 3 puts "L3:" just before "end", while a jump to 7
        // gets no label and stays a real.
        std::set<int> labels;
        for (const ZksInstruction& in : fn.instructions) {
            const zks::OpcodeForm* form = zks::formOf(in);
            if (!form) continue;
            for (const zks::SlotForm& s : form->slots)
                if (s.kind == SlotKind::Label) {
                    const int target = exactIndex(in.values[s.slot], count);
                    if (target >= 0) labels.insert(target);
                }
        }
        std::vector<ZksListingLine> lines;
        lines.push_back({-1, "function " + zks::nameForm(fn.name)});
        for (int i = 0; i < count; ++i) {
            if (labels.count(i)) lines.push_back({-1, "L" + std::to_string(i) + ":"});
            lines.push_back({i, "    " + instruction(fn.instructions[static_cast<std::size_t>(i)], count)});
        }
        if (labels.count(count)) lines.push_back({-1, "L" + std::to_string(count) + ":"});
        lines.push_back({-1, "end"});
        return lines;
    }

private:
    // Each case returns a symbol only when the value is exactly one the symbol stands for;
    // everything else breaks out to formatFloat, so an odd operand keeps its value in the text.
    std::string literal(float v, SlotKind kind, int count) const {
        switch (kind) {
            case SlotKind::VarIndex: {
                const int i = exactIndex(v, kScriptVariableCapacity);
                if (i >= 0 && static_cast<std::size_t>(i) < variableNames_.size() && !variableNames_[i].empty())
                    return "@" + variableNames_[i];
                break;
            }
            case SlotKind::Function: {
                const int i = exactIndex(v, kScriptFunctionCapacity);
                if (i >= 0 && static_cast<std::size_t>(i) < functionNames_.size() && !functionNames_[i].empty())
                    return "@" + functionNames_[i];
                break;
            }
            case SlotKind::Label: {
                const int i = exactIndex(v, count);
                if (i >= 0) return "L" + std::to_string(i);
                break;
            }
            case SlotKind::Selector: {
                static const char* symbols[] = {"+", "-", "*", "/", "%"};
                // Selectors count from 1, so 1 is "+" and 5 is "%"; 0 falls through to the plain
                // number. Comparisons below count from 0.
                const int i = exactIndex(v, 5);
                if (i >= 1) return symbols[i - 1];
                break;
            }
            case SlotKind::Compare: {
                static const char* symbols[] = {"==", ">", "<"};
                const int i = exactIndex(v, 2);
                if (i >= 0) return symbols[i];
                break;
            }
            case SlotKind::Plain: break;
        }
        return zks::formatFloat(v);
    }

    // An operand can carry a variable reference and a value of its own at once. A reference to
    // unnamed variable 3 over +0 is "$3"; over any other bits, -0 included, "=" and the literal
    // follow, so the hidden value is not lost.
    std::string slot(const ZksInstruction& in, int k, SlotKind kind, int count) const {
        const std::int32_t ref = in.varRefs[k];
        const std::string lit = literal(in.values[k], kind, count);
        if (ref < 0) return lit;
        std::string s = "$";
        s += static_cast<std::size_t>(ref) < variableNames_.size() && !variableNames_[ref].empty()
                 ? variableNames_[ref]
                 : std::to_string(ref);
        if (!zks::sameBits(in.values[k], 0.0f)) s += "=" + lit;
        return s;
    }

    std::string instruction(const ZksInstruction& in, int count) const {
        const zks::OpcodeForm* form = zks::formOf(in);
        std::vector<std::string> items;
        std::string head;
        bool shown[kScriptOperandCount] = {};
        if (form) {
            head = form->mnemonic;
            for (const zks::SlotForm& s : form->slots) {
                items.push_back(slot(in, s.slot, s.kind, count));
                shown[s.slot] = true;
            }
            if (form->presetSlot >= 0) shown[form->presetSlot] = true;  // formOf matched its value
        } else {
            head = "opcode " + std::to_string(in.opcode);
        }
        for (int k = 0; k < kScriptOperandCount; ++k) {
            // Slots the form did not show are written by number unless they hold the defaults, no
            // reference and +0. This is how leftovers in unused operands, and all operands of an
            // opcode without a form, reach the text.
            if (shown[k] || (in.varRefs[k] == -1 && zks::sameBits(in.values[k], 0.0f))) continue;
            items.push_back("#" + std::to_string(k) + "=" + slot(in, k, SlotKind::Plain, count));
        }
        // Tests for nonzero rather than positive, so a negative stored length is handed on to
        // textLiteral too.
        if (in.text.length != 0) items.push_back(zks::textLiteral(in.text));
        bool anyExtra = false;
        for (std::int32_t e : in.extra) anyExtra = anyExtra || e != 0;
        // One nonzero entry brings out all five, since the values in the list are told apart by
        // position alone.
        if (anyExtra) {
            std::string e = "extra(";
            for (int k = 0; k < kScriptOperandCount; ++k) e += (k ? ", " : "") + std::to_string(in.extra[k]);
            items.push_back(e + ")");
        }
        std::string line = head;
        // A mnemonic is followed by a space, an opcode number by a comma; later items are
        // separated by commas in both forms.
        for (std::size_t i = 0; i < items.size(); ++i) line += (i ? ", " : (form ? " " : ", ")) + items[i];
        return line;
    }

    void writeTail() {
        static const char* digits = "0123456789abcdef";
        // Each line takes 32 bytes at most: a tail of 70 bytes gives lines of 32, 32 and 6, and an
        // empty tail gives none.
        for (std::size_t i = 0; i < f_.tail.size(); i += 32) {
            out_ += ".tail ";
            for (std::size_t k = i; k < f_.tail.size() && k < i + 32; ++k) {
                // Without the unsigned cast, a byte of 0x80 or more could be negative and index
                // outside digits.
                const unsigned char c = static_cast<unsigned char>(f_.tail[k]);
                out_.push_back(digits[c >> 4]);
                out_.push_back(digits[c & 15]);
            }
            out_ += "\n";
        }
    }

    const ZksFile& f_;
    std::size_t completeVariables_ = 0, completeFunctions_ = 0;
    std::vector<std::string> variableNames_, functionNames_;
    std::string out_;
};

}  // namespace

std::string disassembleZks(const ZksFile& file) { return Disassembler(file).run(); }

std::vector<ZksListingLine> disassembleFunction(const ZksFile& file, std::size_t function) {
    // A function the file was cut in still has an entry and is listed here, although run leaves
    // its bytes to the tail.
    if (function >= file.functions.size()) return {};
    return Disassembler(file).functionLines(file.functions[function]);
}

namespace {
ZksText storedText(const Text256& text) {
    ZksText t;
    t.bytes = text.str();
    t.length = static_cast<std::int32_t>(t.bytes.size());
    return t;
}
}  // namespace

ZksFile fileOfStore(const ScriptStore& store) {
    ZksFile file;
    // The clamp keeps the loop inside the fixed arrays whatever count the store holds.
    const int variables = std::clamp(store.variableCount, 0, kScriptVariableCapacity);
    file.variableCount = variables;
    for (int i = 0; i < variables; ++i) {
        ZksVariable v;
        v.name = storedText(store.variableNames[static_cast<std::size_t>(i)]);
        v.type = store.variableTypes[static_cast<std::size_t>(i)];
        v.value = store.variables[static_cast<std::size_t>(i)];
        v.text = storedText(store.variableTexts[static_cast<std::size_t>(i)]);
        file.variables.push_back(std::move(v));
    }
    // Every slot up to the last function held, so that function numbers stay the file's numbers.
    for (std::size_t f = 0; f < store.functions.size(); ++f) {
        ZksFunction zf;
        if (const ScriptFunction* fn = store.functions[f].get()) {
            zf.name = storedText(fn->name);
            // Bounded by the vector's real size, so an instructionCount that is too high cannot
            // read past it.
            const int count = std::clamp(fn->instructionCount, 0, static_cast<int>(fn->instructions.size()));
            for (int i = 0; i < count; ++i) {
                const ScriptInstruction& in = fn->instructions[static_cast<std::size_t>(i)];
                ZksInstruction z;
                z.opcode = in.opcode;
                z.values = in.values;
                z.text = storedText(in.text);
                z.extra = in.extra;
                z.varRefs = in.varRefs;
                zf.instructions.push_back(std::move(z));
            }
        }
        file.functions.push_back(std::move(zf));
    }
    // Taken from the table rather than from store.functionCount, which keeps the declared number
    // after a cut: 10 declared with the file ending in the fourth gives 4 here.
    file.functionCount = static_cast<std::int32_t>(file.functions.size());
    return file;
}

}  // namespace qv
