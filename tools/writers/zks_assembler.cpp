// Assembling the text form of a script program into Program.ZKS fields.
#include <cctype>
#include <map>

#include "base/text/sjis.h"
#include "tools/writers/zks_assembler.h"
#include "script/zks_syntax.h"
#include "tools/writers/zks_writer.h"

namespace qv::tools {

namespace {

using zks::SlotKind;

// Returns a view into the same bytes, so the text behind it must outlive the result. The carriage
// return of a Windows line ending counts as a blank and goes too.
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Splits at `sep` (or at blanks when sep is ' ') outside double quotes and parentheses.
std::vector<std::string_view> split(std::string_view s, char sep) {
    // The parts are trimmed views into s. With ',' an empty part is kept, so "1,,2" gives three
    // parts and the caller can report the gap; with ' ' a run of blanks adds none.
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    int depth = 0;
    bool quoted = false;
    // Goes one step past the end with the separator as a made-up character, so the last part is
    // closed by the same code as the others.
    for (std::size_t i = 0; i <= s.size(); ++i) {
        const bool atEnd = i == s.size();
        const char c = atEnd ? sep : s[i];
        if (quoted) {
            // A backslash escapes the next byte; one at the very end escapes nothing, so the last part
            // is still taken.
            if (c == '\\' && i + 1 < s.size()) ++i;
            else if (c == '"') quoted = false;
            // Nothing separates inside quotes; only the end of the input goes on, so that an
            // unclosed text still comes back as a part.
            if (!atEnd) continue;
        }
        if (c == '"') quoted = true;
        else if (c == '(') ++depth;
        else if (c == ')') --depth;
        const bool separator = sep == ' ' ? std::isspace(static_cast<unsigned char>(c)) != 0 : c == sep;
        // The depth keeps a bracketed list together: "extra(1,2,3,4,5), $2" split at ',' is two
        // parts.
        if (atEnd || (separator && depth == 0)) {
            const std::string_view part = trim(s.substr(start, i - start));
            if (!part.empty() || sep != ' ') parts.push_back(part);
            start = i + 1;
        }
    }
    // An empty input means no parts, not one empty part. Without this an instruction with no
    // operands would be refused for an empty one.
    if (parts.size() == 1 && parts[0].empty()) parts.clear();
    return parts;
}

// The line without its comment (";" outside a text).
std::string_view stripComment(std::string_view line) {
    // Quotes are tracked so that a ";" within a text stays: of "a;b" ; note only the note is lost.
    // A backslash skips the next byte, so an escaped quote does not close the text.
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (quoted) {
            if (line[i] == '\\') ++i;
            else if (line[i] == '"') quoted = false;
        } else if (line[i] == '"') {
            quoted = true;
        } else if (line[i] == ';') {
            return line.substr(0, i);
        }
    }
    return line;
}

// Length of the identifier at the front of s, 0 if there is none. Bytes from 0x80 up count as
// letters, so UTF-8 names are taken whole. A digit may not come first: "x1:" gives 2, "1x" gives
// 0.
std::size_t identifierLength(std::string_view s) {
    std::size_t n = 0;
    while (n < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[n]);
        const bool ok = c >= 0x80 || c == '_' || std::isalpha(c) || (n > 0 && std::isdigit(c));
        if (!ok) break;
        ++n;
    }
    return n;
}

// An instruction as the first pass leaves it. Its operands are still text, because a label,
// variable or function they name may come later in the source; the line is kept for errors found
// in the second pass.
struct PendingInstruction {
    int line = 0;
    std::string mnemonic;
    std::vector<std::string> items;
};

// A function between the two passes: the record has its name, and gets its instructions once all
// names are known. Each label maps to an instruction index and is known only within its function.
struct PendingFunction {
    ZksFunction record;
    std::vector<PendingInstruction> code;
    std::map<std::string, int> labels;
};

// Assembles in two passes. The first walks the lines, puts directives and variables straight into
// the file and collects functions with their labels; the second turns operands into numbers.
// Helpers that parse a statement or operand return false after leaving a reason through bad(), and
// run() turns that into a Result with fail(), which adds the current line.
class Assembler {
public:
    Result run(std::string_view source, ZksFile& file) {
        // The file is filled while reading, so after a failure it may hold part of the program.
        file = ZksFile{};
        bool explicitVariableCount = false, explicitFunctionCount = false;
        int lineNumber = 0;
        std::size_t pos = 0;
        // The "<=" lets an empty source, or a last line without a newline, pass through once; pos
        // then ends up beyond the size and the loop stops.
        while (pos <= source.size()) {
            std::size_t end = source.find('\n', pos);
            if (end == std::string_view::npos) end = source.size();
            std::string_view line = trim(stripComment(source.substr(pos, end - pos)));
            pos = end + 1;
            ++lineNumber;
            line_ = lineNumber;
            if (line.empty()) continue;

            // Directives are accepted inside a function as well, since nothing here looks at
            // current_.
            if (line.front() == '.') {
                if (!directive(line, file, explicitVariableCount, explicitFunctionCount)) return fail();
                continue;
            }
            const std::size_t id = identifierLength(line);
            // Code may follow a label on the same line, in which case the rest is handled as a
            // statement below. Only one label per line is recognised.
            if (id > 0 && id < line.size() && line[id] == ':') {
                if (!current_) return fail("a label outside a function");
                const std::string label(line.substr(0, id));
                if (current_->labels.count(label)) return fail("label " + label + " defined twice");
                // The index of the next instruction to be added: a label after three instructions
                // is 3, and one right before `end` equals the function's instruction count.
                current_->labels[label] = static_cast<int>(current_->code.size());
                line = trim(line.substr(id + 1));
                if (line.empty()) continue;
            }
            const std::vector<std::string_view> words = split(line, ' ');
            const std::string_view head = words[0];
            // "var", "function" and "end" are taken here, before a mnemonic is looked up.
            if (head == "var") {
                if (current_) return fail("variables are declared outside functions");
                if (!variable(words, file)) return fail();
            } else if (head == "function") {
                if (current_) return fail("function inside a function (missing end)");
                if (words.size() != 2) return fail("function takes one name");
                functions_.emplace_back();
                // Growing functions_ may move its elements, but this pointer stays valid: no
                // function can be added until `end` has cleared it.
                current_ = &functions_.back();
                if (!name(words[1], current_->record.name)) return fail();
            } else if (head == "end") {
                if (!current_ || words.size() != 1) return fail("end without a function");
                current_ = nullptr;
            } else {
                if (!current_) return fail("an instruction outside a function");
                PendingInstruction in;
                in.line = lineNumber;
                in.mnemonic = std::string(head);
                // Only the mnemonic ends at a blank. The operands are split again from the rest of
                // the line at commas, so blanks inside an operand survive.
                for (std::string_view item : split(trim(line.substr(head.size())), ','))
                    in.items.emplace_back(item);
                current_->code.push_back(std::move(in));
            }
        }
        if (current_) return fail("the last function has no end");

        // Names are gathered only after the whole source is read, so operands can refer to later
        // declarations. They are copied before the second pass, which moves the function records
        // away.
        for (const ZksVariable& v : file.variables) variableNames_.push_back(v.name.bytes);
        for (const PendingFunction& f : functions_) functionNames_.push_back(f.record.name.bytes);
        for (PendingFunction& f : functions_) {
            // literal() finds labels through current_ and fail() reports line_, so both must
            // follow the instruction being resolved.
            current_ = &f;
            for (const PendingInstruction& p : f.code) {
                line_ = p.line;
                ZksInstruction in;
                if (!instruction(p, in)) return fail();
                f.record.instructions.push_back(in);
            }
            file.functions.push_back(std::move(f.record));
        }

        // A count given by a directive is left as it is, even when it differs from the number of
        // records declared.
        if (!explicitVariableCount) file.variableCount = static_cast<std::int32_t>(file.variables.size());
        if (!explicitFunctionCount) file.functionCount = static_cast<std::int32_t>(file.functions.size());
        // From here on an error concerns the whole program, so fail() leaves out the line.
        line_ = 0;
        if (file.cut == ZksCut::Header && (!file.variables.empty() || !file.functions.empty()))
            return fail(".no-header leaves no room for variables or functions");
        if ((file.cut == ZksCut::Variables || file.cut == ZksCut::FunctionCount) && !file.functions.empty())
            return fail("a program cut before its functions has no functions");

        // Nothing the reader would refuse leaves the assembler.
        ZksFile check;
        // Writing the program and reading it back applies the reader's own limits without
        // repeating them here. A Result is true on success, so !refusal is the failing case, and
        // its kind is passed on to the caller.
        if (const Result refusal = parseZks(writeZks(file), check); !refusal)
            return fail("the program goes beyond the file format: " + refusalMessage(refusal, "Program.ZKS"),
                        refusal.kind);
        return Result::success();
    }

private:
    // The refusal at the current line: `reason`, or the one the last helper recorded.
    Result fail(const std::string& reason = {}, FailureKind kind = FailureKind::BadFormat) {
        const std::string why = reason.empty() ? reason_ : reason;
        return Result::failure(kind, line_ > 0 ? "line " + std::to_string(line_) + ": " + why : why);
    }
    bool bad(const std::string& reason) {
        reason_ = reason;
        return false;
    }

    bool directive(std::string_view line, ZksFile& file, bool& explicitVariables, bool& explicitFunctions) {
        const std::vector<std::string_view> w = split(line, ' ');
        const std::string_view d = w[0];
        const std::string_view arg = w.size() > 1 ? w[1] : std::string_view();
        if (w.size() > 2) return bad("a directive takes at most one value");
        if (d == ".signature") {
            std::string bytes;
            // hex() accepts an empty string, so the size test also catches a missing value.
            if (!hex(arg, bytes) || bytes.size() != 4) return bad(".signature takes 8 hexadecimal digits");
            for (int i = 0; i < 4; ++i) file.signature[i] = static_cast<std::uint8_t>(bytes[i]);
        } else if (d == ".version") {
            if (!zks::parseInt(arg, file.version)) return bad(".version takes an integer");
        } else if (d == ".variable-count") {
            if (!zks::parseInt(arg, file.variableCount)) return bad(".variable-count takes an integer");
            explicitVariables = true;
            // Each directive that sets the cut overwrites the one before: .variable-count followed
            // by .function-count leaves ZksCut::Functions.
            file.cut = ZksCut::Variables;
        } else if (d == ".function-count") {
            if (!zks::parseInt(arg, file.functionCount)) return bad(".function-count takes an integer");
            explicitFunctions = true;
            file.cut = ZksCut::Functions;
        } else if (d == ".no-function-count" && arg.empty()) {
            file.cut = ZksCut::FunctionCount;
        } else if (d == ".no-header" && arg.empty()) {
            file.cut = ZksCut::Header;
        } else if (d == ".tail") {
            std::string bytes;
            if (!hex(arg, bytes)) return bad(".tail takes hexadecimal bytes");
            // Appended, so a long tail can be spread over several .tail lines.
            file.tail += bytes;
        } else {
            return bad("unknown directive " + std::string(d));
        }
        return true;
    }

    // Appends two digits as one byte: "0aFF" adds 0A and FF. An odd length fails at once, but a
    // bad digit further on leaves the bytes before it in `out`, so callers pass a temporary
    // string. No reason is recorded here; the caller words it.
    static bool hex(std::string_view s, std::string& out) {
        if (s.size() % 2) return false;
        for (std::size_t i = 0; i < s.size(); i += 2) {
            int v = 0;
            for (int k = 0; k < 2; ++k) {
                const char c = s[i + k];
                const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                              : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                              : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                                          : -1;
                if (d < 0) return false;
                v = v * 16 + d;
            }
            out.push_back(static_cast<char>(v));
        }
        return true;
    }

    // Takes either a text literal or a bare identifier. The identifier is converted from UTF-8 to
    // Shift-JIS, and the length counts the converted bytes, not the characters typed.
    bool name(std::string_view word, ZksText& out) {
        if (!word.empty() && (word.front() == '"' || word.rfind("empty(", 0) == 0)) {
            if (Result r = zks::parseTextLiteral(word, out); !r) return bad(r.message);
            return true;
        }
        if (!zks::isIdentifier(word)) return bad("not a name: " + std::string(word));
        out.bytes = utf8ToSjis(word);
        out.length = static_cast<std::int32_t>(out.bytes.size());
        return true;
    }

    bool variable(const std::vector<std::string_view>& w, ZksFile& file) {
        // split() keeps a quoted text in one piece, so a value with blanks in it still makes four
        // words.
        if (w.size() != 4) return bad("var NAME number|text|type VALUE");
        ZksVariable v;
        if (!name(w[1], v.name)) return false;
        if (w[2] == "number") {
            v.type = ScriptNumber;
            if (!zks::parseFloat(w[3], v.value)) return bad("not a number: " + std::string(w[3]));
        } else if (w[2] == "text") {
            v.type = ScriptText;
            if (Result r = zks::parseTextLiteral(w[3], v.text); !r) return bad(r.message);
        } else if (w[2] == "type") {
            // Types 0 and 1 carry a value and have keywords of their own, so they are refused
            // here; other types are stored without a value.
            if (!zks::parseInt(w[3], v.type) || v.type == ScriptNumber || v.type == ScriptText)
                return bad("type takes an integer other than 0 and 1 (use number or text)");
        } else {
            return bad("var NAME number|text|type VALUE");
        }
        file.variables.push_back(std::move(v));
        return true;
    }

    // The single record whose name is this (a bare name or a text literal).
    bool lookup(std::string_view word, const std::vector<std::string>& names, const char* what, int& index) {
        // Converted the same way as the declared names, so the comparison is between Shift-JIS
        // bytes on both sides.
        ZksText wanted;
        if (!name(word, wanted)) return false;
        index = -1;
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i] != wanted.bytes) continue;
            // Several records may share a name, so the search goes on after the first match; a
            // second one makes the name ambiguous.
            if (index >= 0) return bad(std::string(what) + " " + std::string(word) + " is declared twice; use its number");
            index = static_cast<int>(i);
        }
        if (index < 0) return bad(std::string("no ") + what + " " + std::string(word));
        return true;
    }

    // Turns an operand's literal into the float that is stored. The slot's kind decides what is
    // allowed besides a number: an operator or comparison symbol, an @ name or a label. Numbers
    // are tried before @ names and labels, so a slot of any kind can also be given its raw number.
    bool literal(std::string_view item, SlotKind kind, float& value) {
        if (kind == SlotKind::Selector) {
            // Operators count from 1, so "*" is stored as 3, while the comparisons below count
            // from 0, so "<" is 2. The return assigns the value first and then yields true.
            static const std::string_view symbols[] = {"+", "-", "*", "/", "%"};
            for (int i = 0; i < 5; ++i)
                if (item == symbols[i]) return value = static_cast<float>(i + 1), true;
        }
        if (kind == SlotKind::Compare) {
            static const std::string_view symbols[] = {"==", ">", "<"};
            for (int i = 0; i < 3; ++i)
                if (item == symbols[i]) return value = static_cast<float>(i), true;
        }
        if (zks::parseFloat(item, value)) return true;
        if (!item.empty() && item.front() == '@' && (kind == SlotKind::VarIndex || kind == SlotKind::Function)) {
            int index = 0;
            const bool isVariable = kind == SlotKind::VarIndex;
            // lookup() has already recorded why it failed, so no new reason is set.
            if (!lookup(item.substr(1), isVariable ? variableNames_ : functionNames_, isVariable ? "variable" : "function",
                        index))
                return false;
            value = static_cast<float>(index);
            return true;
        }
        if (kind == SlotKind::Label) {
            const auto it = current_->labels.find(std::string(item));
            if (it == current_->labels.end()) return bad("no label " + std::string(item) + " in this function");
            value = static_cast<float>(it->second);
            return true;
        }
        return bad("not a value: " + std::string(item));
    }

    // Fills slot k with a value and a variable reference. "_" leaves 0 and -1, meaning no
    // variable; a plain literal sets only the value; "$3=1.5" sets reference 3 and value 1.5.
    bool slot(std::string_view item, SlotKind kind, ZksInstruction& in, int k) {
        in.values[k] = 0;
        in.varRefs[k] = -1;
        if (item == "_") return true;
        if (item.empty()) return bad("an empty operand");
        if (item.front() != '$') return literal(item, kind, in.values[k]);
        std::string_view ref = item.substr(1), lit;
        // The literal after '=' is stored too (an instruction may read the literal of a variable slot).
        std::size_t eq = std::string_view::npos;
        // The "=" is sought outside quotes, because a quoted variable name may contain one. The
        // first one found separates: "$x===" in a comparison slot is variable x with the literal
        // "==".
        bool quoted = false;
        for (std::size_t i = 0; i < ref.size(); ++i) {
            if (quoted) {
                if (ref[i] == '\\') ++i;
                else if (ref[i] == '"') quoted = false;
            } else if (ref[i] == '"') {
                quoted = true;
            } else if (ref[i] == '=') {
                eq = i;
                break;
            }
        }
        if (eq != std::string_view::npos) {
            lit = ref.substr(eq + 1);
            ref = ref.substr(0, eq);
            if (!literal(lit, kind, in.values[k])) return false;
        }
        // A leading digit means a variable number, and it need not belong to a declared variable;
        // only the capacity limits it. Anything else is looked up as a name.
        if (!ref.empty() && std::isdigit(static_cast<unsigned char>(ref.front()))) {
            if (!zks::parseInt(ref, in.varRefs[k]) || in.varRefs[k] >= kScriptVariableCapacity)
                return bad("a variable number is 0..99");
            return true;
        }
        int index = 0;
        if (!lookup(ref, variableNames_, "variable", index)) return false;
        in.varRefs[k] = index;
        return true;
    }

    bool instruction(const PendingInstruction& p, ZksInstruction& in) {
        // A copy, since the "opcode" form takes its number off the front.
        std::vector<std::string> items = p.items;
        const zks::OpcodeForm* form = nullptr;
        // "opcode N" stores the number without looking it up. There is then no form, so operands
        // must be numbered with #0= to #4=, and symbols, @ names and labels are not understood in
        // them.
        if (p.mnemonic == "opcode") {
            if (items.empty() || !zks::parseInt(items.front(), in.opcode)) return bad("opcode takes its number first");
            items.erase(items.begin());
        } else {
            form = zks::formByMnemonic(p.mnemonic);
            if (!form) return bad("unknown mnemonic " + p.mnemonic);
            in.opcode = form->opcode;
            // Set before the operands are read, so an operand for the same slot replaces the
            // preset.
            if (form->presetSlot >= 0) in.values[form->presetSlot] = form->presetValue;
        }
        std::size_t positional = 0;
        bool hasText = false, hasExtra = false;
        for (const std::string& item : items) {
            if (item.empty()) return bad("an empty operand");
            if (item.front() == '"' || item.rfind("empty(", 0) == 0) {
                if (hasText) return bad("an instruction has one text");
                if (Result r = zks::parseTextLiteral(item, in.text); !r) return bad(r.message);
                hasText = true;
            } else if (item.rfind("extra(", 0) == 0 && item.back() == ')') {
                // "extra(" is 6 characters and the closing bracket makes 7: of the 16 in
                // extra(1,2,3,4,5) the middle 9 are split.
                const auto values = split(std::string_view(item).substr(6, item.size() - 7), ',');
                if (hasExtra || values.size() != kScriptOperandCount) return bad("extra takes five integers");
                for (int k = 0; k < kScriptOperandCount; ++k)
                    if (!zks::parseInt(values[k], in.extra[k])) return bad("extra takes five integers");
                hasExtra = true;
            } else if (item.front() == '#') {
                // Three characters are enough to pass; "#0=" with nothing after it is refused by
                // slot() as an empty operand.
                if (item.size() < 3 || item[1] < '0' || item[1] > '4' || item[2] != '=')
                    return bad("a numbered operand is #0= to #4=");
                const int k = item[1] - '0';
                SlotKind kind = SlotKind::Plain;
                // The kind is taken from the mnemonic's form, so symbols and labels also work in
                // numbered operands. A slot the form does not list stays plain.
                if (form)
                    for (const zks::SlotForm& s : form->slots)
                        if (s.slot == k) kind = s.kind;
                if (!slot(std::string_view(item).substr(3), kind, in, k)) return false;
            } else {
                // Only unnumbered operands advance `positional`, so a text, extra(...) or #k= may
                // stand anywhere among them.
                if (!form || positional >= form->slots.size())
                    return bad("too many operands for " + p.mnemonic);
                const zks::SlotForm& s = form->slots[positional++];
                if (!slot(item, s.kind, in, s.slot)) return false;
            }
        }
        // Fewer operands than the form has slots is no error here; the remaining slots keep their
        // preset or default.
        return true;
    }

    // Source line named in messages; 0 means the message gets no line.
    int line_ = 0;
    std::string reason_;
    std::vector<PendingFunction> functions_;
    // The function being read in the first pass or resolved in the second; null outside functions
    // while reading.
    PendingFunction* current_ = nullptr;
    // Names in record order, as Shift-JIS bytes: a name's position is the index an operand stores.
    std::vector<std::string> variableNames_, functionNames_;
};

}  // namespace

// A new Assembler for each call, because run() does not clear the functions and names it has
// gathered.
Result assembleZks(std::string_view source, ZksFile& file) { return Assembler().run(source, file); }

}  // namespace qv::tools
