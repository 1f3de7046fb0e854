/*
 * Turns the text of an effect file into an EffectFile description and maps render state names and
 * values to and from their constants. readEffectFile first checks the magic, then hands the text
 * to a Reader, which goes through it once, line by line, and appends parameters, code blocks and
 * techniques straight into the caller's EffectFile. Whatever a line refers to must therefore stand
 * above it. The first line refused ends the read with a message holding file name and line number,
 * and the half-filled result is emptied. The state functions at the end share the reader's two
 * tables, so names mean the same in both places.
 */
#include "base/gfx/effect_file.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "base/gfx/device_state.h"
#include "base/text/floating_text.h"

namespace qv::gfx {

namespace {

constexpr std::string_view kMagic = "QVFX";
// The messages in run() and readEffectFile spell this number out as text, so a new version means
// changing those strings too.
constexpr std::uint32_t kVersion = 1;

// Chooses which names of kValues a state accepts. Number and Float have no names there: Number
// goes straight to parseUnsigned, Float to parseFloat.
enum class ValueKind : std::uint8_t { Bool, Number, Float, Cmp, Blend, Cull, Fill, Shade, StencilOp, BlendOp };

// One settable state. A state left out of kStates is refused on a pass line and unknown to the
// three public lookup functions, so a new state is enabled by adding its row. Names and states
// must each stay unique, since the lookups run in both directions.
struct StateName {
    const char* name;
    RenderState state;
    ValueKind kind;
};

// The states a pass may set: the ones the devices honour for every draw.
constexpr StateName kStates[] = {
    {"ZEnable", RenderState::ZEnable, ValueKind::Bool},
    {"ZWriteEnable", RenderState::ZWriteEnable, ValueKind::Bool},
    {"ZFunc", RenderState::ZFunc, ValueKind::Cmp},
    {"CullMode", RenderState::CullMode, ValueKind::Cull},
    {"FillMode", RenderState::FillMode, ValueKind::Fill},
    {"ShadeMode", RenderState::ShadeMode, ValueKind::Shade},
    {"AlphaBlendEnable", RenderState::AlphaBlendEnable, ValueKind::Bool},
    {"SrcBlend", RenderState::SrcBlend, ValueKind::Blend},
    {"DestBlend", RenderState::DestBlend, ValueKind::Blend},
    {"BlendOp", RenderState::BlendOp, ValueKind::BlendOp},
    {"AlphaTestEnable", RenderState::AlphaTestEnable, ValueKind::Bool},
    {"AlphaRef", RenderState::AlphaRef, ValueKind::Number},
    {"AlphaFunc", RenderState::AlphaFunc, ValueKind::Cmp},
    {"StencilEnable", RenderState::StencilEnable, ValueKind::Bool},
    {"StencilFunc", RenderState::StencilFunc, ValueKind::Cmp},
    {"StencilRef", RenderState::StencilRef, ValueKind::Number},
    {"StencilMask", RenderState::StencilMask, ValueKind::Number},
    {"StencilWriteMask", RenderState::StencilWriteMask, ValueKind::Number},
    {"StencilFail", RenderState::StencilFail, ValueKind::StencilOp},
    {"StencilZFail", RenderState::StencilZFail, ValueKind::StencilOp},
    {"StencilPass", RenderState::StencilPass, ValueKind::StencilOp},
    {"ColorWriteEnable", RenderState::ColorWriteEnable, ValueKind::Number},
    {"Lighting", RenderState::Lighting, ValueKind::Bool},
    {"SpecularEnable", RenderState::SpecularEnable, ValueKind::Bool},
    {"PointSize", RenderState::PointSize, ValueKind::Float},
    {"TextureFactor", RenderState::TextureFactor, ValueKind::Number},
};

// A value name counts only together with its kind: "Zero" stands under both Blend and StencilOp,
// each with its own constant.
struct ValueName {
    ValueKind kind;
    const char* name;
    std::uint32_t value;
};

// Searched from the top by parseStateValue, which takes the first row whose kind and name both
// match, so a name may occur once per kind.
constexpr ValueName kValues[] = {
    {ValueKind::Bool, "TRUE", 1}, {ValueKind::Bool, "FALSE", 0},
    {ValueKind::Cmp, "Never", CmpNever}, {ValueKind::Cmp, "Less", CmpLess}, {ValueKind::Cmp, "Equal", CmpEqual},
    {ValueKind::Cmp, "LessEqual", CmpLessEqual}, {ValueKind::Cmp, "Greater", CmpGreater},
    {ValueKind::Cmp, "NotEqual", CmpNotEqual}, {ValueKind::Cmp, "GreaterEqual", CmpGreaterEqual},
    {ValueKind::Cmp, "Always", CmpAlways},
    {ValueKind::Blend, "Zero", BlendZero}, {ValueKind::Blend, "One", BlendOne},
    {ValueKind::Blend, "SrcColor", BlendSrcColor}, {ValueKind::Blend, "InvSrcColor", BlendInvSrcColor},
    {ValueKind::Blend, "SrcAlpha", BlendSrcAlpha}, {ValueKind::Blend, "InvSrcAlpha", BlendInvSrcAlpha},
    {ValueKind::Blend, "DestAlpha", BlendDestAlpha}, {ValueKind::Blend, "InvDestAlpha", BlendInvDestAlpha},
    {ValueKind::Blend, "DestColor", BlendDestColor}, {ValueKind::Blend, "InvDestColor", BlendInvDestColor},
    {ValueKind::Blend, "SrcAlphaSat", BlendSrcAlphaSat},
    {ValueKind::Cull, "None", CullNone}, {ValueKind::Cull, "CW", CullCW}, {ValueKind::Cull, "CCW", CullCCW},
    {ValueKind::Fill, "Point", FillPoint}, {ValueKind::Fill, "Wireframe", FillWireframe},
    {ValueKind::Fill, "Solid", FillSolid},
    {ValueKind::Shade, "Flat", ShadeFlat}, {ValueKind::Shade, "Gouraud", ShadeGouraud},
    {ValueKind::StencilOp, "Keep", StencilKeep}, {ValueKind::StencilOp, "Zero", StencilZero},
    {ValueKind::StencilOp, "Replace", StencilReplace}, {ValueKind::StencilOp, "IncrSat", StencilIncrSat},
    {ValueKind::StencilOp, "DecrSat", StencilDecrSat}, {ValueKind::StencilOp, "Invert", StencilInvert},
    {ValueKind::StencilOp, "Incr", StencilIncr}, {ValueKind::StencilOp, "Decr", StencilDecr},
    {ValueKind::BlendOp, "Add", BlendOpAdd}, {ValueKind::BlendOp, "Subtract", BlendOpSubtract},
    {ValueKind::BlendOp, "RevSubtract", BlendOpRevSubtract}, {ValueKind::BlendOp, "Min", BlendOpMin},
    {ValueKind::BlendOp, "Max", BlendOpMax},
};

// Folds ASCII letters only and so does not depend on the locale; other bytes must match exactly.
// The length check comes first because the loop indexes b by the size of a.
bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// '\n' is left out because run() cuts lines there. '\r' is in, so files with CRLF line ends split
// into the same words as those with LF.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// The words of a line outside the code blocks, up to a "//" comment.
struct Words {
    // The 20 words are "parameter", the type, the name, "=" and 16 numbers.
    static constexpr int kMax = 24;  // a matrix's start value takes 20
    // Views into the file's text, not copies: they stay good when the reader moves on to the next
    // line, but not beyond the life of the text.
    std::string_view word[kMax];
    int count = 0;
    // Set when a word beyond kMax begins. The words stored by then are incomplete, so run()
    // refuses the line before it looks at them.
    bool tooMany = false;
};

// Cuts at white space alone, so "=" is a word of its own only with spaces around it: "state ZFunc
// = Less" gives four words, "state ZFunc=Less" gives two.
Words split(std::string_view line) {
    Words w;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isSpace(line[i])) ++i;
        if (i >= line.size()) break;
        // compare() clamps its length at the end of the line, so a single '/' as the last
        // character is compared as one character and does not count as a comment.
        if (line.compare(i, 2, "//") == 0) break;
        // A comment ends a word even without a space before it: "end//x" gives the word "end". The
        // checks above ensure that j moves on by at least one character, so no word is empty and
        // the outer loop always advances.
        std::size_t j = i;
        while (j < line.size() && !isSpace(line[j]) && line.compare(j, 2, "//") != 0) ++j;
        if (w.count == Words::kMax) {
            w.tooMany = true;
            break;
        }
        w.word[w.count++] = line.substr(i, j - i);
        i = j;
    }
    return w;
}

// A name has 1 to kMaxEffectNameLength characters: ASCII letters, digits and '_', with no digit
// first. Techniques, passes, named blocks and parameters all go through this check.
bool isIdentifier(std::string_view s) {
    if (s.empty() || s.size() > kMaxEffectNameLength) return false;
    const auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (!alpha(s[0])) return false;
    for (char c : s)
        if (!alpha(c) && !(c >= '0' && c <= '9')) return false;
    return true;
}

// Names the shaders cannot declare: GLSL's own and the effect layer's.
bool isReservedName(std::string_view s) {
    // substr() clamps, so names shorter than three characters are fine here. The two prefixes
    // count only at the start, the double underscore anywhere. Only parameters are checked against
    // this, not the names of blocks, techniques or passes.
    return s.substr(0, 3) == "gl_" || s.substr(0, 3) == "qv_" || s.find("__") != std::string_view::npos;
}

// Takes decimal or 0x hexadecimal digits and nothing else: "0x1F" gives 31, while a sign, a value
// over 32 bits or trailing text fails. On failure out may already be written ("12a" leaves 12 in
// it), so callers must go by the result.
bool parseUnsigned(std::string_view s, std::uint32_t& out) {
    int base = 10;
    // The size test keeps a bare "0x" in decimal, where reading stops at the 'x' and the
    // whole-word check below refuses it.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        s.remove_prefix(2);
        base = 16;
    }
    if (s.empty()) return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out, base);
    return r.ec == std::errc{} && r.ptr == s.data() + s.size();
}

bool parseFloat(std::string_view s, float& out) {
    if (s.empty()) return false;
    // The whole word must be used up and the value finite, so neither a number with text after it
    // nor an infinity or NaN gets into the description.
    const FloatingRead r = readFloating(s.data(), s.data() + s.size(), out);
    return r.end == s.data() + s.size() && !r.outOfRange && std::isfinite(out);
}

// Tries the names of the kind first, then a number, so names work in any letter case. The meaning
// of out depends on the kind: a named constant, the bits of a float or a plain number.
bool parseStateValue(ValueKind kind, std::string_view s, std::uint32_t& out) {
    for (const ValueName& v : kValues)
        if (v.kind == kind && equalsNoCase(s, v.name)) {
            out = v.value;
            return true;
        }
    if (kind == ValueKind::Float) {
        float f = 0;
        if (!parseFloat(s, f)) return false;
        // States carry a 32-bit integer whatever their kind, so a float travels as its bit
        // pattern. Converting it to an integer instead would lose the fraction of a PointSize such
        // as 1.5.
        out = floatBits(f);
        return true;
    }
    // Every other state also takes its Direct3D number.
    return parseUnsigned(s, out);
}

bool parseType(std::string_view s, ParameterType& out) {
    struct TypeName {
        const char* name;
        ParameterType type;
    };
    // Type names are matched with their letter case, unlike state names and values. "float4" and
    // "vector" are two spellings of one type, as are "float4x4" and "matrix".
    static constexpr TypeName kTypes[] = {
        {"bool", ParameterType::Bool},     {"int", ParameterType::Int},         {"float", ParameterType::Float},
        {"float4", ParameterType::Vector}, {"vector", ParameterType::Vector},   {"float4x4", ParameterType::Matrix},
        {"matrix", ParameterType::Matrix}, {"texture", ParameterType::Texture},
    };
    for (const TypeName& t : kTypes)
        if (s == t.name) {
            out = t.type;
            return true;
        }
    return false;
}

// How many numbers a start value of the type takes, for one element. The return after the switch
// covers values outside the enumeration; leaving out a default lets compilers warn when a new type
// is not handled.
constexpr std::uint32_t floatsOf(ParameterType t) {
    switch (t) {
        case ParameterType::Bool:
        case ParameterType::Int:
        case ParameterType::Float: return 1;
        case ParameterType::Vector: return 4;
        case ParameterType::Matrix: return 16;
        case ParameterType::Texture: return 0;
    }
    return 0;
}

// A single-use parser. It keeps a view of the name and a reference to the result, so both must
// outlive it, and it does not undo what it has added when a line fails; readEffectFile clears the
// result then.
class Reader {
public:
    Reader(std::string_view name, EffectFile& out) : name_(name), out_(out) {}

    // Returns false so that a caller can record the message and leave in one statement, "return
    // fail(...)". A failure must be passed up at once, as a later call would replace the message.
    bool fail(int line, const std::string& why) {
        failure_ = std::string(name_) + "(" + std::to_string(line) + "): " + why;
        return false;
    }
    const std::string& failure() const { return failure_; }

    // Keeps its place in the nesting with two pointers: both null at file level, technique set
    // inside a technique, and both set inside a pass. Each line is judged by the innermost open
    // level, which is why "end" closes a pass before its technique.
    bool run(std::string_view text) {
        int lineNo = 0;
        std::size_t pos = 0;
        std::string_view line;
        auto next = [&]() {
            // The lineNo test lets an empty text still yield one empty line, so the first-line
            // check always has something to refuse. After that, a final '\n' does not produce an
            // extra empty line.
            if (pos >= text.size() && lineNo > 0) return false;
            const std::size_t end = text.find('\n', pos);
            line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
            // Without a further '\n' the position goes past the end, which makes the following
            // call return false. substr() above is never reached with such a position.
            pos = end == std::string_view::npos ? text.size() + 1 : end + 1;
            ++lineNo;
            return true;
        };
        // The first line names the format and its version.
        next();
        {
            // split() drops comments, so "QVFX 1 // note" is accepted as well.
            const Words w = split(line);
            std::uint32_t version = 0;
            if (w.count != 2 || w.word[0] != kMagic || !parseUnsigned(w.word[1], version))
                return fail(lineNo, "the first line must be \"QVFX 1\"");
            if (version != kVersion)
                return fail(lineNo, "format version " + std::to_string(version) + " is not supported (this runtime reads 1)");
            out_.version = version;
        }
        // These point into vectors of out_. They stay valid because a technique is added only
        // while none is open, and a pass only while no pass is open; adding one at any other time
        // could move the elements under the pointer.
        EffectFileTechnique* technique = nullptr;
        EffectFilePass* pass = nullptr;
        while (next()) {
            // Checked before splitting, so a NUL is refused even inside a comment.
            if (line.find('\0') != std::string_view::npos) return fail(lineNo, "the line holds a NUL byte");
            const Words w = split(line);
            if (w.tooMany) return fail(lineNo, "too many words");
            if (w.count == 0) continue;
            const std::string_view key = w.word[0];
            if (pass) {
                if (key == "end" && w.count == 1) {
                    pass = nullptr;
                } else if (key == "program") {
                    if (!readProgram(w, lineNo, *pass)) return false;
                } else if (key == "state") {
                    if (!readState(w, lineNo, *pass)) return false;
                } else {
                    return fail(lineNo, "a pass holds \"program\", \"state\" and \"end\" lines, not \"" + std::string(key) + "\"");
                }
            } else if (technique) {
                if (key == "end" && w.count == 1) {
                    // This makes each finished technique hold at least one pass. A pass itself may
                    // be empty: it needs neither a program nor a state.
                    if (technique->passes.empty()) return fail(lineNo, "technique " + technique->name + " has no pass");
                    technique = nullptr;
                } else if (key == "pass") {
                    if (w.count != 2 || !isIdentifier(w.word[1])) return fail(lineNo, "expected \"pass <name>\"");
                    if (technique->passes.size() >= kMaxEffectPasses) return fail(lineNo, "too many passes");
                    pass = &technique->passes.emplace_back();
                    pass->name = w.word[1];
                    pass->line = lineNo;
                } else {
                    return fail(lineNo, "a technique holds \"pass\" blocks and \"end\", not \"" + std::string(key) + "\"");
                }
            } else if (key == "parameter") {
                if (!readParameter(w, lineNo)) return false;
            } else if (key == "technique") {
                if (w.count != 2 || !isIdentifier(w.word[1])) return fail(lineNo, "expected \"technique <name>\"");
                if (out_.techniques.size() >= kMaxEffectTechniques) return fail(lineNo, "too many techniques");
                // Unlike techniques, which must differ in name across the file, passes are not
                // compared with each other.
                for (const auto& t : out_.techniques)
                    if (t.name == w.word[1]) return fail(lineNo, "technique " + t.name + " is declared twice");
                technique = &out_.techniques.emplace_back();
                technique->name = w.word[1];
                technique->line = lineNo;
            } else if (key == "common" || key == "vertex" || key == "fragment") {
                // Built apart from out_ and added only once its "end" is found, so findBlock never
                // sees an unfinished block.
                EffectFileBlock block;
                block.kind = key == "common" ? EffectBlockKind::Common
                                             : key == "vertex" ? EffectBlockKind::Vertex : EffectBlockKind::Fragment;
                if (block.kind == EffectBlockKind::Common) {
                    if (w.count != 1) return fail(lineNo, "expected \"common\" alone on its line");
                } else {
                    if (w.count != 2 || !isIdentifier(w.word[1]))
                        return fail(lineNo, "expected \"" + std::string(key) + " <name>\"");
                    // Vertex and fragment blocks are searched by kind, so one of each may share a
                    // name. Common blocks have no name and may occur repeatedly.
                    if (findBlock(block.kind, w.word[1]) >= 0)
                        return fail(lineNo, std::string(key) + " block " + std::string(w.word[1]) + " is declared twice");
                    block.name = w.word[1];
                }
                if (out_.blocks.size() >= kMaxEffectBlocks) return fail(lineNo, "too many code blocks");
                // lineNo runs on while the code is read, so the opening line is kept for the
                // message about a missing "end".
                const int start = lineNo;
                block.firstLine = lineNo + 1;
                bool closed = false;
                while (next()) {
                    // The line is compared raw, not split into words: "end // done" closes a pass
                    // or technique but is ordinary code here. It also means a code line holding
                    // only "end" cannot be part of a block.
                    if (trim(line) == "end") {
                        closed = true;
                        break;
                    }
                    if (line.find('\0') != std::string_view::npos) return fail(lineNo, "the line holds a NUL byte");
                    block.code.append(line);
                    // Each code line is stored with exactly one '\n', so line n of the code,
                    // counted from 0, is file line firstLine + n. The '\r' of a CRLF file is
                    // dropped. An empty line finds the previous '\n' at the back and removes
                    // nothing; the empty() test covers a first line with no characters, where
                    // back() would be undefined.
                    if (!block.code.empty() && block.code.back() == '\r') block.code.pop_back();
                    block.code.push_back('\n');
                }
                if (!closed) return fail(start, "the code block has no \"end\" line");
                out_.blocks.push_back(std::move(block));
            } else {
                return fail(lineNo, "unknown line \"" + std::string(key) + "\"");
            }
        }
        // An open pass implies an open technique, so testing technique is enough. The message
        // names the innermost block left open and the line where it began.
        if (technique)
            return fail(pass ? pass->line : technique->line,
                        std::string(pass ? "pass " + pass->name : "technique " + technique->name) + " has no \"end\"");
        if (out_.techniques.empty()) return fail(lineNo, "the file has no technique");
        return true;
    }

private:
    // Returns the index in out_.blocks, or -1. Indices are stored rather than pointers because
    // later blocks may make the vector reallocate; blocks are only appended, so an index keeps its
    // meaning.
    int findBlock(EffectBlockKind kind, std::string_view name) const {
        for (std::size_t i = 0; i < out_.blocks.size(); ++i)
            if (out_.blocks[i].kind == kind && out_.blocks[i].name == name) return int(i);
        return -1;
    }

    bool readProgram(const Words& w, int lineNo, EffectFilePass& pass) {
        if (w.count != 3) return fail(lineNo, "expected \"program <vertex block> <fragment block>\"");
        // vertexBlock starts at -1 and is 0 or more after an accepted program line, so it doubles
        // as the mark that a program was given.
        if (pass.vertexBlock >= 0) return fail(lineNo, "the pass has a program already");
        pass.vertexBlock = findBlock(EffectBlockKind::Vertex, w.word[1]);
        pass.fragmentBlock = findBlock(EffectBlockKind::Fragment, w.word[2]);
        if (pass.vertexBlock < 0) return fail(lineNo, "no vertex block " + std::string(w.word[1]) + " above this line");
        if (pass.fragmentBlock < 0)
            return fail(lineNo, "no fragment block " + std::string(w.word[2]) + " above this line");
        return true;
    }

    // Finds the state first, since its kind decides which values are allowed: "Less" suits ZFunc
    // but is refused for CullMode.
    bool readState(const Words& w, int lineNo, EffectFilePass& pass) {
        if (w.count != 4 || w.word[2] != "=") return fail(lineNo, "expected \"state <name> = <value>\"");
        const StateName* state = nullptr;
        for (const StateName& s : kStates)
            if (equalsNoCase(w.word[1], s.name)) state = &s;
        if (!state) return fail(lineNo, "a pass cannot set the state \"" + std::string(w.word[1]) + "\"");
        std::uint32_t value = 0;
        if (!parseStateValue(state->kind, w.word[3], value))
            return fail(lineNo, "\"" + std::string(w.word[3]) + "\" is not a value of " + state->name);
        // The search for an earlier line comes before the limit, so setting a state again is still
        // accepted when the pass already holds kMaxEffectPassStates different ones.
        for (EffectFileState& s : pass.states)
            if (s.state == state->state) {
                s.value = value;  // the last line for a state holds
                return true;
            }
        if (pass.states.size() >= kMaxEffectPassStates) return fail(lineNo, "too many states in the pass");
        pass.states.push_back({state->state, value});
        return true;
    }

    // Handles one word such as "filter=linear", split at its first '=' and so written without
    // spaces. The key must be in lower case, the value may be in any case. When a key is repeated
    // on the line, the last word holds.
    bool readSampler(std::string_view word, int lineNo, ShaderSampler& s) {
        const std::size_t eq = word.find('=');
        if (eq == std::string_view::npos) return fail(lineNo, "expected filter=<point|linear> or address=<wrap|clamp|mirror>");
        const std::string_view key = word.substr(0, eq), value = word.substr(eq + 1);
        if (key == "filter") {
            std::uint32_t f;
            if (equalsNoCase(value, "point"))
                f = FilterPoint;
            else if (equalsNoCase(value, "linear"))
                f = FilterLinear;
            else
                return fail(lineNo, "filter is point or linear");
            // One filter word sets all three filters, and one address word below sets both U and
            // V; the format has no separate settings for them.
            s.minFilter = s.magFilter = s.mipFilter = f;
        } else if (key == "address") {
            std::uint32_t a;
            if (equalsNoCase(value, "wrap"))
                a = AddressWrap;
            else if (equalsNoCase(value, "clamp"))
                a = AddressClamp;
            else if (equalsNoCase(value, "mirror"))
                a = AddressMirror;
            else
                return fail(lineNo, "address is wrap, clamp or mirror");
            s.addressU = s.addressV = a;
        } else {
            return fail(lineNo, "a texture parameter takes filter= and address=, not \"" + std::string(key) + "\"");
        }
        return true;
    }

    // Fills a local parameter and adds it only after all checks, so the searches for duplicates
    // and the texture count see earlier parameters only.
    bool readParameter(const Words& w, int lineNo) {
        if (w.count < 3) return fail(lineNo, "expected \"parameter <type> <name>\"");
        EffectFileParameter p;
        p.line = lineNo;
        if (!parseType(w.word[1], p.type))
            return fail(lineNo, "\"" + std::string(w.word[1]) + "\" is not a parameter type (bool, int, float, float4, "
                                "float4x4, texture)");
        std::string_view name = w.word[2];
        const std::size_t bracket = name.find('[');
        if (bracket != std::string_view::npos) {
            // Requiring ']' at the end also puts it after the '[', which keeps the length computed
            // below from going under zero.
            if (name.back() != ']') return fail(lineNo, "an array is written name[bound]");
            std::uint32_t bound = 0;
            // For "tint[8]" the size is 7 and the bracket is at 4, so one character from position
            // 5 is read: "8". "tint[]" gives an empty string, which parseUnsigned refuses.
            if (!parseUnsigned(name.substr(bracket + 1, name.size() - bracket - 2), bound) || bound == 0 ||
                bound > kMaxEffectArrayBound)
                return fail(lineNo, "an array bound is 1 to " + std::to_string(kMaxEffectArrayBound));
            if (p.type == ParameterType::Texture || p.type == ParameterType::Bool)
                return fail(lineNo, "texture and bool parameters are not arrays");
            // Zero elements means a plain value, so "[1]" stays distinct as an array of one and a
            // bound of 0 is refused.
            p.elements = bound;
            name = name.substr(0, bracket);
        }
        // Only now is the bare name left; with its brackets an array name would not pass as an
        // identifier.
        if (!isIdentifier(name)) return fail(lineNo, "\"" + std::string(name) + "\" is not a name");
        if (isReservedName(name)) return fail(lineNo, "names beginning gl_ or qv_, or holding __, are reserved");
        for (const auto& q : out_.parameters)
            if (q.name == name) return fail(lineNo, "parameter " + q.name + " is declared twice");
        if (out_.parameters.size() >= kMaxEffectParameters) return fail(lineNo, "too many parameters");
        p.name = name;
        int i = 3;
        if (p.type == ParameterType::Texture) {
            // Counting starts at 1 for the texture being declared, which is not in the list yet.
            // With 8 declared already the sum is 9 and the line is refused.
            std::uint32_t textures = 1;
            for (const auto& q : out_.parameters) textures += q.type == ParameterType::Texture;
            if (textures > kMaxEffectTextures)
                return fail(lineNo, "at most " + std::to_string(kMaxEffectTextures) + " texture parameters");
            for (; i < w.count; ++i)
                if (!readSampler(w.word[i], lineNo, p.sampler)) return false;
        } else if (i < w.count) {
            if (w.word[i] != "=") return fail(lineNo, "a start value follows \"=\"");
            ++i;
            // The bound is not multiplied in: a float4 array of 8 still takes four numbers.
            // Textures took the other branch, so this is at least 1 and a lone "=" with nothing
            // after it fails.
            const std::uint32_t want = floatsOf(p.type);
            if (std::uint32_t(w.count - i) != want)
                return fail(lineNo, "a start value of this type has " + std::to_string(want) + " numbers");
            for (; i < w.count; ++i) {
                // All types are stored as floats in initial; for a bool, FALSE simply leaves this
                // 0.
                float f = 0;
                if (p.type == ParameterType::Bool) {
                    if (equalsNoCase(w.word[i], "true"))
                        f = 1;
                    else if (!equalsNoCase(w.word[i], "false"))
                        return fail(lineNo, "a bool starts TRUE or FALSE");
                } else if (p.type == ParameterType::Int) {
                    // Integers are decimal with an optional minus sign. The hexadecimal form that
                    // parseUnsigned knows is not taken here.
                    std::int32_t v = 0;
                    const std::string_view s = w.word[i];
                    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
                    if (r.ec != std::errc{} || r.ptr != s.data() + s.size()) return fail(lineNo, "not an integer");
                    f = float(v);
                } else if (!parseFloat(w.word[i], f)) {
                    return fail(lineNo, "\"" + std::string(w.word[i]) + "\" is not a number");
                }
                p.initial.push_back(f);
            }
            // An array's start value fills element 0.
        }
        out_.parameters.push_back(std::move(p));
        return true;
    }

    std::string_view name_;
    EffectFile& out_;
    std::string failure_;
};

}  // namespace

// Recognises the format without judging the version: "QVFX 2" passes and is refused later with a
// message about its version. A UTF-8 byte order mark may come first, but no space or blank line.
// Since isSpace excludes '\n', the magic directly followed by a line end does not pass.
bool isEffectFormat(std::string_view bytes) {
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
        static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF)
        bytes.remove_prefix(3);
    return bytes.size() > kMagic.size() && bytes.substr(0, kMagic.size()) == kMagic && isSpace(bytes[kMagic.size()]);
}

Result readEffectFile(std::string_view text, std::string_view name, EffectFile& out) {
    // Cleared before any check, so every failure leaves an empty description and nothing from an
    // earlier read survives.
    out = EffectFile{};
    if (!isEffectFormat(text)) {
        // These words only choose the wording of the message; the failure kind is the same either
        // way.
        const bool hlsl = text.find("technique") != std::string_view::npos ||
                          text.find("VertexShader") != std::string_view::npos ||
                          text.find("float4x4") != std::string_view::npos;
        return Result::failure(kForeignEffectFormat,
                               std::string(name) + (hlsl ? ": an HLSL effect, not a QVFX effect file"
                                                         : ": not a QVFX effect file (it does not begin \"QVFX 1\")"));
    }
    // Comes after the format check, so a large file of another format is still reported as
    // foreign. The size includes a byte order mark, and the message states the limit as text.
    if (text.size() > kMaxEffectFileBytes)
        return Result::failure(FailureKind::BadFormat, std::string(name) + ": larger than an effect file may be (1 MiB)");
    // The first byte is enough here: isEffectFormat accepted the text, and a text starting with
    // 0xEF passes it only with the complete mark.
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF) text.remove_prefix(3);
    Reader reader(name, out);
    if (!reader.run(text)) {
        out = EffectFile{};
        return Result::failure(FailureKind::BadFormat, reader.failure());
    }
    return Result::success();
}

// Leaves out untouched when the name is not in kStates.
bool effectStateByName(std::string_view name, RenderState& out) {
    for (const StateName& s : kStates)
        if (equalsNoCase(name, s.name)) {
            out = s.state;
            return true;
        }
    return false;
}

// The view points at a string literal of the table, so it stays valid for the whole run of the
// program.
std::string_view effectStateName(RenderState state) {
    for (const StateName& s : kStates)
        if (s.state == state) return s.name;
    return {};
}

// Looks up the kind of the state and then follows the same path as a "state" line, so both accept
// the same spellings. When it returns false, out may have been changed.
bool effectStateValue(RenderState state, std::string_view value, std::uint32_t& out) {
    for (const StateName& s : kStates)
        if (s.state == state) return parseStateValue(s.kind, value, out);
    return false;
}

}  // namespace qv::gfx
