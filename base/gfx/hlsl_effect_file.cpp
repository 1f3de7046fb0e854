/*
 * Reads an effect file into its parameters, samplers, functions and techniques, and leaves behind
 * the shader code the compiler is to see. Includes and conditionals are resolved first into a list
 * of lines, which is joined into one string and cut into tokens; the parser walks these and notes
 * which stretches of the string to remove or replace. The edits are applied only at the end,
 * because tokens hold offsets into the unchanged string. Each line remembers the file and line it
 * came from, so messages and the compiler's #line numbers point at the source.
 */
#include "base/gfx/hlsl_effect_file.h"

#include "base/text/floating_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

#include "base/text/ascii_case.h"

namespace qv::gfx {

namespace {

// Where one line of the flattened text came from; the preprocessor counts lines from 1.
struct Origin {
    int file = 0;  // index into the file names
    int line = 0;
};

// The text after #include and the conditionals: one line per entry, with where it came from.
struct Source {
    // One entry per file read, so a file included twice is listed twice.
    std::vector<std::string> files;
    std::vector<std::string> lines;
    // Same length and order as `lines`: origins[i] belongs to lines[i].
    std::vector<Origin> origins;
    // Read by tokenize after the whole text is through, so a name defined twice has its last value
    // there, and one removed by #undef is not expanded. `#define X` is held with an empty value.
    std::map<std::string, std::string, std::less<>> macros;  // object-like #defines, for the effect's own parts
};

// Returns a view into the same characters. '\r' counts as blank, so lines ending in "\r\n" are
// read like others.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool identStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool identChar(char c) { return identStart(c) || (c >= '0' && c <= '9'); }

// Makes a name fit for a #line directive: backslashes become '/', quotes and control characters
// '_'. The cast matters where char is signed, as bytes above 0x7F would otherwise be negative and
// count as control characters.
std::string quoted(std::string_view name) {
    std::string q = "\"";
    for (char c : name) q += c == '\\' ? '/' : (c == '"' || static_cast<unsigned char>(c) < 0x20) ? '_' : c;
    return q + "\"";
}

// Flattens a file and its includes into `out`, keeping only the branches whose #ifdef or #ifndef
// holds. It does not expand macros: #define lines are passed on for the compiler, and their names
// are only recorded. The macro tables and the byte count are shared by the nested runs.
class Preprocessor {
public:
    // Keeps references, so the reader and the source must outlive this object.
    Preprocessor(const HlslIncludeReader& includes, Source& out) : includes_(includes), out_(out) {}
    // Set whenever run returns false.
    std::string failure;

    // Processes one file and calls itself for each #include. The stack of conditions is local to
    // the call, so an #ifdef must be closed in the file that opened it.
    bool run(std::string_view text, std::string_view name, std::uint32_t depth) {
        const int file = int(out_.files.size());
        out_.files.emplace_back(name);
        struct Cond {
            // `active` says whether the current branch is kept, `taken` whether some branch
            // already was, so that #else can choose.
            bool active, taken;
        };
        std::vector<Cond> conds;
        // A line is kept only if all enclosing conditions are on; a true #ifdef inside a branch
        // that is off stays off.
        auto active = [&] {
            for (const Cond& c : conds)
                if (!c.active) return false;
            return true;
        };
        int lineNo = 0;
        std::size_t pos = 0;
        // The <= gives the text behind the last line break a turn too, even when empty: "a\n" is
        // read as "a" and an empty line. An empty file thus still yields one line.
        while (pos <= text.size()) {
            const std::size_t end = std::min(text.find('\n', pos), text.size());
            std::string line(text.substr(pos, end - pos));
            pos = end + 1;
            ++lineNo;
            // A backslash at the end joins the next line (kept as blank lines so numbers hold).
            while (!line.empty() && line.back() == '\\' && pos <= text.size()) {
                line.pop_back();
                const std::size_t e2 = std::min(text.find('\n', pos), text.size());
                line += std::string(text.substr(pos, e2 - pos));
                pos = e2 + 1;
                emit("", file, lineNo);
                ++lineNo;
            }
            if (line.find('\0') != std::string::npos) return fail(name, lineNo, "the line holds a NUL byte");
            const std::string_view t = trimmed(line);
            if (t.empty() || t[0] != '#') {
                // Lines in a branch that is off are kept as blanks, so the line numbers hold.
                emit(active() ? line : std::string(), file, lineNo);
                continue;
            }
            std::string_view d = trimmed(t.substr(1));
            std::size_t w = 0;
            while (w < d.size() && identChar(d[w])) ++w;
            const std::string_view word = d.substr(0, w), rest = trimmed(d.substr(w));
            if (word == "ifdef" || word == "ifndef") {
                const bool defined = out_.macros.count(std::string(rest)) != 0 || defines_.count(std::string(rest)) != 0;
                const bool on = word == "ifdef" ? defined : !defined;
                // Pushed even inside a branch that is off, since the matching #endif will pop it.
                // For the same reason the conditionals are handled before the test of active().
                conds.push_back({on, on});
                emit("", file, lineNo);
            } else if (word == "else") {
                if (conds.empty()) return fail(name, lineNo, "#else without #ifdef");
                // With the name defined, #ifdef pushes {true, true} and #else turns the branch
                // off; undefined, it pushes {false, false} and #else turns it on.
                conds.back().active = !conds.back().taken;
                conds.back().taken = true;
                emit("", file, lineNo);
            } else if (word == "endif") {
                if (conds.empty()) return fail(name, lineNo, "#endif without #ifdef");
                conds.pop_back();
                emit("", file, lineNo);
            } else if (word == "if" || word == "elif") {
                // Refused even in a branch that is off, as this test comes before the one for
                // active().
                return fail(name, lineNo, "#" + std::string(word) + " is not supported (use #ifdef and #ifndef)");
            } else if (!active()) {
                emit("", file, lineNo);
            } else if (word == "include") {
                if (rest.size() < 2 || !((rest.front() == '"' && rest.back() == '"') || (rest.front() == '<' && rest.back() == '>')))
                    return fail(name, lineNo, "expected #include \"file\"");
                const std::string_view inc = rest.substr(1, rest.size() - 2);
                // Stops a file that includes itself. The top file has depth 0, so at most
                // kMaxHlslIncludeDepth files are open at once.
                if (depth + 1 >= kMaxHlslIncludeDepth) return fail(name, lineNo, "#include nested too deeply");
                std::string body;
                // An empty reader means that the caller allows no includes.
                if (!includes_) return fail(name, lineNo, "#include \"" + std::string(inc) + "\": no file can be included here");
                if (Result r = includes_(inc, body); !r) return fail(name, lineNo, "#include: " + r.message);
                // Counts all included text together, so many small or repeated includes meet the
                // same limit as one large file.
                total_ += body.size();
                if (total_ > kMaxEffectFileBytes) return fail(name, lineNo, "the included files are larger than an effect may be (1 MiB)");
                emit("#line 1 " + quoted(inc), file, lineNo);
                // The nested run has already put its own file and line into `failure`.
                if (!run(body, inc, depth + 1)) return false;
                emit("#line " + std::to_string(lineNo + 1) + " " + quoted(name), file, lineNo);
            } else if (word == "define") {
                std::size_t n = 0;
                while (n < rest.size() && identChar(rest[n])) ++n;
                const std::string macro(rest.substr(0, n));
                if (macro.empty()) return fail(name, lineNo, "expected #define NAME");
                // Only a bracket right behind the name makes a macro function-like: `#define A
                // (1)` has a space there and defines A as "(1)".
                if (n < rest.size() && rest[n] == '(')
                    defines_[macro] = true;  // a function-like macro: for the shader code only
                else
                    out_.macros[macro] = std::string(trimmed(rest.substr(n)));
                // The directive itself stays in the text, as the compiler expands the macros in
                // the shader code.
                emit(line, file, lineNo);
            } else if (word == "undef") {
                out_.macros.erase(std::string(rest));
                defines_.erase(std::string(rest));
                emit(line, file, lineNo);
            } else if (word == "pragma" || word == "line") {
                // Dropped: a #line of the file's own would move the compiler's numbers away from
                // the markers written here.
                emit("", file, lineNo);
            } else {
                // Other directives go to the compiler as written.
                emit(line, file, lineNo);
            }
        }
        if (!conds.empty()) return fail(name, lineNo, "#ifdef without #endif");
        return true;
    }

private:
    // The one place where lines and origins grow, which keeps their indexes equal.
    void emit(std::string line, int file, int lineNo) {
        out_.lines.push_back(std::move(line));
        out_.origins.push_back({file, lineNo});
    }
    bool fail(std::string_view name, int line, const std::string& why) {
        failure = std::string(name) + "(" + std::to_string(line) + "): " + why;
        return false;
    }
    const HlslIncludeReader& includes_;
    Source& out_;
    // Names of function-like macros. Only their presence matters, for #ifdef; tokenize does not
    // see them.
    std::map<std::string, bool, std::less<>> defines_;
    std::size_t total_ = 0;
};

// Punct is a single character, so "<=" arrives as two tokens.
enum class Tok : std::uint8_t { Ident, Number, String, Punct, End };

struct Token {
    Tok kind = Tok::End;
    std::string text;
    // Half-open: `end` is one past the last character. For a token out of a macro they span the
    // macro's name, so `text` is not what the code holds there.
    std::size_t begin = 0, end = 0;  // in the joined code
    int line = 0;                    // index into the source lines
};

// Tokens of the joined code, comments and directive lines skipped, object-like macros expanded
// (a macro's tokens carry the place of its name).
bool tokenize(const std::string& code, const std::vector<std::size_t>& lineStarts, const Source& src,
              std::vector<Token>& out, int& badLine) {
    std::size_t i = 0;
    int line = 0;
    auto lineAt = [&](std::size_t at) {
        while (std::size_t(line + 1) < lineStarts.size() && lineStarts[std::size_t(line) + 1] <= at) ++line;
        return line;
    };
    std::uint32_t expansions = 0;
    std::vector<Token> toks;
    while (i < code.size()) {
        const char c = code[i];
        if (c == '\n' || c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
            continue;
        }
        // Skipping to the line break keeps the names inside #define and #line from becoming
        // tokens.
        if (c == '#' ) {  // a directive line kept for the compiler
            const std::size_t e = code.find('\n', i);
            i = e == std::string::npos ? code.size() : e;
            continue;
        }
        if (code.compare(i, 2, "//") == 0) {
            const std::size_t e = code.find('\n', i);
            i = e == std::string::npos ? code.size() : e;
            continue;
        }
        if (code.compare(i, 2, "/*") == 0) {
            const std::size_t e = code.find("*/", i + 2);
            if (e == std::string::npos) {
                badLine = lineAt(i);
                return false;
            }
            i = e + 2;
            continue;
        }
        Token t;
        t.begin = i;
        t.line = lineAt(i);
        if (identStart(c)) {
            while (i < code.size() && identChar(code[i])) ++i;
            t.kind = Tok::Ident;
        } else if ((c >= '0' && c <= '9') || (c == '.' && i + 1 < code.size() && code[i + 1] >= '0' && code[i + 1] <= '9')) {
            // A sign belongs to the number only right after e or E: "1.5e-3f" is one token, "2-1"
            // is three. The suffix stays in the text and is removed where the value is read.
            while (i < code.size() && (identChar(code[i]) || code[i] == '.' ||
                                       ((code[i] == '-' || code[i] == '+') && (code[i - 1] == 'e' || code[i - 1] == 'E'))))
                ++i;
            t.kind = Tok::Number;
        } else if (c == '"') {
            ++i;
            while (i < code.size() && code[i] != '"' && code[i] != '\n') ++i;
            // A string must end on its own line. Its quotes remain part of the token's text.
            if (i >= code.size() || code[i] != '"') {
                badLine = t.line;
                return false;
            }
            ++i;
            t.kind = Tok::String;
        } else {
            ++i;
            t.kind = Tok::Punct;
        }
        t.end = i;
        t.text = code.substr(t.begin, t.end - t.begin);
        if (t.kind == Tok::Ident) {
            auto m = src.macros.find(t.text);
            // A macro with an empty value is not expanded; its name remains as an identifier.
            if (m != src.macros.end() && !m->second.empty()) {
                // One level of expansion is what effect parts use (#define NAME value).
                if (++expansions > 100000) {
                    badLine = t.line;
                    return false;
                }
                std::vector<Token> inner;
                std::vector<std::size_t> starts{0};
                Source none;
                int bad = 0;
                // `none` holds no macros, so names inside the value stay as they are: with A
                // defined as B and B as 1, A gives the token B. It also keeps the recursion to one
                // step.
                if (!tokenize(m->second, starts, none, inner, bad)) {
                    badLine = t.line;
                    return false;
                }
                for (Token& x : inner) {
                    // The inner end marker must not get into the list, where the parser would take
                    // it for the end of the file.
                    if (x.kind == Tok::End) continue;
                    // The offsets found inside the macro's value mean nothing in the joined code;
                    // those of the name let an edit cut the right place.
                    x.begin = t.begin;
                    x.end = t.end;
                    x.line = t.line;
                    toks.push_back(std::move(x));
                }
                continue;
            }
        }
        toks.push_back(std::move(t));
    }
    // The list ends with an End token, on which the parser relies to look ahead without running
    // out.
    Token end;
    end.begin = end.end = code.size();
    end.line = int(lineStarts.size()) - 1;
    toks.push_back(end);
    out = std::move(toks);
    return true;
}

struct TypeInfo {
    const char* name;
    ParameterType type;
    HlslGlobalKind storage;
    std::uint32_t floats;  // floats a start value gives
};

// The types a parameter may have, with half stored as float. `vector` and `matrix` without
// arguments mean float4 and float4x4. Constants of the code may have other types, since only the
// compiler reads them.
constexpr TypeInfo kTypes[] = {
    {"bool", ParameterType::Bool, HlslGlobalKind::Bool, 1},
    {"int", ParameterType::Int, HlslGlobalKind::Int, 1},
    {"float", ParameterType::Float, HlslGlobalKind::Float, 1},
    {"half", ParameterType::Float, HlslGlobalKind::Float, 1},
    {"float1", ParameterType::Float, HlslGlobalKind::Float, 1},
    {"float2", ParameterType::Vector, HlslGlobalKind::Vector, 2},
    {"float3", ParameterType::Vector, HlslGlobalKind::Vector, 3},
    {"float4", ParameterType::Vector, HlslGlobalKind::Vector, 4},
    {"half2", ParameterType::Vector, HlslGlobalKind::Vector, 2},
    {"half3", ParameterType::Vector, HlslGlobalKind::Vector, 3},
    {"half4", ParameterType::Vector, HlslGlobalKind::Vector, 4},
    {"vector", ParameterType::Vector, HlslGlobalKind::Vector, 4},
    {"float4x4", ParameterType::Matrix, HlslGlobalKind::Matrix, 16},
    {"matrix", ParameterType::Matrix, HlslGlobalKind::Matrix, 16},
    {"float4x3", ParameterType::Matrix, HlslGlobalKind::Matrix, 12},
    {"float3x4", ParameterType::Matrix, HlslGlobalKind::Matrix, 12},
    {"float3x3", ParameterType::Matrix, HlslGlobalKind::Matrix, 9},
};

// Compares exactly, case included, and returns null for an unknown type. The entry is in a
// constant table, so the pointer stays valid.
const TypeInfo* typeNamed(std::string_view s) {
    for (const TypeInfo& t : kTypes)
        if (s == t.name) return &t;
    return nullptr;
}

bool isTextureType(std::string_view s) { return s == "texture" || s == "texture2D" || s == "Texture" || s == "Texture2D"; }
bool isSamplerType(std::string_view s) { return s == "sampler" || s == "sampler2D"; }
// Recognised only to give a clear refusal, save for "string", which topLevel reads and drops.
bool isUnsupportedObject(std::string_view s) {
    return s == "samplerCUBE" || s == "sampler3D" || s == "sampler1D" || s == "textureCUBE" || s == "texture3D" ||
           s == "texture1D" || s == "TextureCube" || s == "Texture3D" || s == "SamplerState" || s == "string" ||
           s == "technique10" || s == "technique11" || s == "cbuffer" || s == "tbuffer" || s == "Buffer";
}
// Of these, only static and const change how a declaration is treated; the others are skipped.
bool isQualifier(std::string_view s) {
    return s == "static" || s == "uniform" || s == "extern" || s == "const" || s == "shared" || s == "volatile" ||
           s == "row_major" || s == "column_major" || s == "inline";
}

// Walks the tokens once from the top, one method per construct, filling `out` and collecting
// edits. A method that returns false has set `failure`, and its callers just pass the false on.
// The source, the code and the tokens are held by reference and must stay unchanged while it runs.
class Parser {
public:
    Parser(const Source& src, const std::string& code, std::vector<Token>& toks, HlslEffectFile& out)
        : src_(src), code_(code), t_(toks), out_(out) {}
    std::string failure;
    FailureKind failureKind = FailureKind::BadFormat;
    // Replaces the characters from `begin` up to, not including, `end` of the joined code by
    // `text`; an empty text removes them.
    struct Edit {
        std::size_t begin, end;
        std::string text;
    };
    std::vector<Edit> edits;

    bool run() {
        while (peek().kind != Tok::End) {
            if (!topLevel()) return false;
        }
        if (out_.techniques.empty()) return fail(peek(), "the file has no technique");
        // Checked after the whole file, because a technique may stand above the functions it
        // compiles.
        if (!entriesDefined()) return false;
        std::uint32_t floats = 0;
        for (const HlslParameter& p : out_.parameters)
            if (p.type != ParameterType::Texture)
                floats += (p.storage == HlslGlobalKind::Matrix ? 16u : p.storage == HlslGlobalKind::Vector ? 4u : 1u) *
                          std::max<std::uint32_t>(p.elements, 1);
        if (floats > kMaxHlslConstantFloats)
            return unsupported(peek(), "the parameters take " + std::to_string(floats) + " floats; at most " +
                                           std::to_string(kMaxHlslConstantFloats) + " fit the device's constants");
        return true;
    }

private:
    // Looking past the end gives the End token again.
    const Token& peek(std::size_t ahead = 0) const { return t_[std::min(pos_ + ahead, t_.size() - 1)]; }
    // Does not move past End, so a loop that takes tokens must test for End itself. The reference
    // stays valid, as the token list does not change.
    const Token& take() {
        const Token& t = t_[pos_];
        if (pos_ + 1 < t_.size()) ++pos_;
        return t;
    }
    // A string token does not match, whatever it holds.
    bool is(std::string_view text, std::size_t ahead = 0) const {
        const Token& t = peek(ahead);
        return t.kind != Tok::End && t.kind != Tok::String && t.text == text;
    }
    bool expect(std::string_view text) {
        if (!is(text)) return fail(peek(), "expected \"" + std::string(text) + "\"" + found());
        take();
        return true;
    }
    std::string found() const {
        const Token& t = peek();
        return t.kind == Tok::End ? " before the end of the file" : " before \"" + t.text + "\"";
    }
    // Turns an index into the flattened lines into the line number in the file it came from.
    int fileLine(int line) const { return src_.origins[std::size_t(std::clamp(line, 0, int(src_.origins.size()) - 1))].line; }
    std::string where(int line) const {
        const Origin o = src_.origins[std::size_t(std::clamp(line, 0, int(src_.origins.size()) - 1))];
        return src_.files[std::size_t(o.file)] + "(" + std::to_string(o.line) + "): ";
    }
    bool fail(const Token& t, const std::string& why) { return failAt(t.line, why); }
    bool failAt(int line, const std::string& why) {
        // The first message wins: it comes from the innermost method, which knows the cause best.
        if (failure.empty()) failure = where(line) + why;
        return false;
    }
    bool unsupported(const Token& t, const std::string& why) {
        failureKind = FailureKind::Unsupported;
        return fail(t, why);
    }
    bool ident(std::string& out, const char* what) {
        if (peek().kind != Tok::Ident) return fail(peek(), std::string("expected ") + what + found());
        out = take().text;
        if (out.size() > kMaxEffectNameLength) return fail(peek(), "the name " + out.substr(0, 16) + "... is too long");
        // These prefixes belong to the names put into the GLSL programs and to GLSL's built-in
        // ones; a parameter named so could collide with them.
        if (out.rfind("qv_", 0) == 0 || out.rfind("gl_", 0) == 0)
            return fail(peek(), "names beginning qv_ or gl_ are reserved");
        return true;
    }
    const HlslParameter* findParameter(std::string_view name, ParameterType type) const {
        for (const HlslParameter& p : out_.parameters)
            if (p.name == name && p.type == type) return &p;
        return nullptr;
    }
    // Parameters and samplers share one set of names, because a sampler without a texture also
    // becomes a parameter under its own name.
    bool nameTaken(std::string_view name) const {
        for (const HlslParameter& p : out_.parameters)
            if (p.name == name) return true;
        for (const HlslSampler& s : out_.samplers)
            if (s.name == name) return true;
        return false;
    }
    // Only notes the cut. Changing the code here would shift the offsets of the tokens still to
    // come.
    void blank(std::size_t begin, std::size_t end, std::string text = {}) { edits.push_back({begin, end, std::move(text)}); }

    // Skips a balanced group from an opening bracket; false at the end of the file.
    bool skipGroup(char open, char close) {
        // Must be called with the opening bracket as the next token. Brackets of the same kind
        // nest: "{ { } }" goes to depth 2 and returns after the last one.
        const Token& first = peek();
        int depth = 0;
        do {
            if (peek().kind == Tok::End) return fail(first, std::string("\"") + open + "\" is never closed");
            const Token& t = take();
            if (t.kind == Tok::Punct && t.text[0] == open) ++depth;
            if (t.kind == Tok::Punct && t.text[0] == close) --depth;
        } while (depth > 0);
        return true;
    }

    bool topLevel() {
        if (is(";")) {
            take();
            return true;
        }
        if (is("technique")) return technique();
        if (is("struct")) {
            // A struct stays in the code for the compiler; its body is skipped so that its members
            // are not read as parameters. The ';' must follow the brace directly, so a variable
            // declared there is refused.
            take();
            while (!is("{") && peek().kind != Tok::End) take();
            if (!skipGroup('{', '}')) return false;
            return expect(";");
        }
        if (peek().kind == Tok::Ident && isUnsupportedObject(peek().text)) {
            if (peek().text == "string") return stringGlobal();
            return unsupported(peek(), "\"" + peek().text + "\" is not supported by this device (2D textures only, Direct3D 9 syntax)");
        }
        return declaration();
    }

    // A string global (a name for tools) is kept as a parameter of no type; it holds no value here.
    bool stringGlobal() {
        // Nothing is added to the parameters: the declaration is only read past and cut from the
        // compiler's text.
        const std::size_t begin = peek().begin;
        while (!is(";") && peek().kind != Tok::End) {
            if (is("<")) {
                if (!skipGroup('<', '>')) return false;
            } else {
                take();
            }
        }
        // Taken before expect moves on, so the cut includes the ';'.
        const std::size_t end = peek().end;
        if (!expect(";")) return false;
        blank(begin, end);
        return true;
    }

    // Reads an optional < ... > block; null means that the entries are not wanted. Each entry's
    // tokens are joined by single spaces and stored at its ';', so <float UIMin = 0;> gives "float
    // UIMin = 0".
    bool annotations(std::vector<std::string>* out) {
        if (!is("<")) return true;
        const Token& open = take();
        std::string current;
        while (!is(">")) {
            if (peek().kind == Tok::End) return fail(open, "the annotations are never closed");
            const Token& t = take();
            if (t.text == ";") {
                if (out && !current.empty()) out->push_back(current);
                current.clear();
            } else {
                if (!current.empty()) current += ' ';
                current += t.text;
            }
        }
        take();
        return true;
    }

    // Tells functions, textures, samplers and plain parameters apart by the type and the token
    // after the name. Functions stay in the code, texture and sampler declarations are cut or
    // rewritten whole, and parameters lose only what follows their name.
    bool declaration() {
        const Token& first = peek();
        // Taken before the qualifiers, so that cutting `shared texture T;` removes the qualifier
        // as well.
        const std::size_t begin = first.begin;
        bool isStatic = false;
        while (peek().kind == Tok::Ident && isQualifier(peek().text)) {
            // static and const mark constants of the code. They stay in the compiler's text and do
            // not become parameters.
            if (peek().text == "static" || peek().text == "const") isStatic = true;
            take();
        }
        if (peek().kind != Tok::Ident) return fail(peek(), "expected a declaration" + found());
        const Token typeTok = take();
        const std::string type = typeTok.text;
        // Generic forms (vector<float, 3>, matrix<float, 4, 4>) are not taken.
        if (is("<") && (type == "vector" || type == "matrix"))
            return unsupported(typeTok, "write " + type + "<...> as float4 or float4x4");
        // A function: kept for the compiler as written.
        if (peek().kind == Tok::Ident && is("(", 1)) {
            HlslFunction f;
            const Token& nameTok = take();
            f.name = nameTok.text;
            f.line = fileLine(nameTok.line);
            // The source text from the type up to the name, trailing blank included; qualifiers
            // before the type are not part of it.
            f.returnType = code_.substr(typeTok.begin, nameTok.begin - typeTok.begin);
            // A prototype is recorded like a definition, here and in the function list.
            functions_.push_back(f.name);
            if (!functionParameters(f)) return false;
            const std::size_t afterParameters = peek().begin;
            while (!is("{") && !is(";") && peek().kind != Tok::End) take();
            // All the text between the parameter list and the body, for example ": COLOR ". A
            // wrapper made for an entry with arguments repeats it as it stands.
            f.semantic = code_.substr(afterParameters, peek().begin - afterParameters);
            // Past this limit only the name is kept, which is still enough for entriesDefined.
            if (out_.functions.size() < 4096) out_.functions.push_back(std::move(f));
            if (is(";")) {
                take();
                return true;
            }
            return skipGroup('{', '}');
        }
        if (isTextureType(type)) return textureDeclaration(begin, typeTok);
        if (isSamplerType(type)) return samplerDeclaration(begin, typeTok);
        const TypeInfo* info = typeNamed(type);
        // One turn per name in a list such as `float a = 1, b[2];`.
        for (;;) {
            HlslParameter p;
            p.typeName = type;
            p.line = fileLine(peek().line);
            if (!ident(p.name, "a name")) return false;
            if (is("[")) {
                take();
                // Macros are expanded by now, so `float w[N]` works after `#define N 8`; an
                // expression does not.
                const Token& n = take();
                std::uint32_t bound = 0;
                const auto r = std::from_chars(n.text.data(), n.text.data() + n.text.size(), bound);
                if (n.kind != Tok::Number || r.ec != std::errc{} || bound == 0)
                    return fail(n, "an array bound is a whole number above 0");
                if (bound > kMaxEffectArrayBound)
                    return unsupported(n, "an array of " + n.text + " elements; at most " + std::to_string(kMaxEffectArrayBound));
                p.elements = bound;
                if (!expect("]")) return false;
            }
            // Start of what the compiler must not see. `float gain : GAIN <float UIMin = 0;> =
            // 1.5;` is left as `float gain ;`, while the semantic, the annotation and 1.5 go into
            // the parameter.
            std::size_t extraBegin = peek().begin;
            if (is(":")) {
                take();
                if (peek().kind != Tok::Ident) return fail(peek(), "expected a semantic" + found());
                p.semantic = take().text;
                if (is("(")) {
                    if (!skipGroup('(', ')')) return false;  // register(c0): the device places constants itself
                }
            }
            if (!annotations(&p.annotations)) return false;
            std::vector<float> values;
            if (is("=")) {
                take();
                if (isStatic) {
                    // A constant of the code: the compiler reads its value.
                    int depth = 0;
                    // Counts brackets so that the comma in `float2(1, 2)` does not end the value;
                    // one outside brackets starts the next name.
                    while (!(depth == 0 && (is(";") || is(",")))) {
                        if (peek().kind == Tok::End) return fail(typeTok, "the declaration has no \";\"");
                        const Token& t = take();
                        if (t.text == "{" || t.text == "(") ++depth;
                        if (t.text == "}" || t.text == ")") --depth;
                    }
                } else if (!initializer(values)) {
                    return false;
                }
            }
            // Start of the ',' or ';', which stays in the code.
            const std::size_t extraEnd = peek().begin;
            if (!isStatic) {
                if (!info) {
                    return unsupported(typeTok, "a parameter of type \"" + type + "\" is not supported (bool, int, float, "
                                                "float2 to float4, float3x3, float4x3, float3x4, float4x4, texture, sampler)");
                }
                // Leaves arrays of float, int, float4 and float4x4; float3 w[4], for one, is
                // refused.
                if (p.elements && (info->storage == HlslGlobalKind::Bool ||
                                   (info->storage == HlslGlobalKind::Vector && info->floats != 4) ||
                                   (info->storage == HlslGlobalKind::Matrix && info->floats != 16)))
                    return unsupported(typeTok, "arrays of " + type + " are not supported (arrays of float, int, float4 and float4x4)");
                if (nameTaken(p.name)) return fail(typeTok, "parameter " + p.name + " is declared twice");
                if (out_.parameters.size() >= kMaxEffectParameters) return unsupported(typeTok, "too many parameters");
                p.type = info->type;
                p.storage = info->storage;
                if (!values.empty()) {
                    // Either as many numbers as the type has, or a single one that storedValue
                    // spreads: `float4 c = 0.5` is taken, two numbers for a float4 are not.
                    if (values.size() != info->floats && !(values.size() == 1 && info->floats > 1))
                        return fail(typeTok, "a start value of " + type + " has " + std::to_string(info->floats) + " numbers");
                    p.initial = storedValue(*info, values);
                }
                // The compiler sees the name and its type; the rest is the effect's.
                blank(extraBegin, extraEnd);
                out_.parameters.push_back(std::move(p));
            }
            if (is(",")) {
                take();
                continue;
            }
            return expect(";");
        }
        (void)begin;
    }

    // The parameter list from its "(": each parameter's text, its name and whether it is uniform.
    bool functionParameters(HlslFunction& f) {
        // Splits the list at the commas directly inside its brackets, so the one in `float2 uv =
        // float2(0, 0)` does not separate parameters. `first` and `last` bound the text of the
        // current parameter.
        const Token& open = take();
        int depth = 1;
        std::size_t first = 0, last = 0;
        HlslFunctionParameter p;
        bool named = false, any = false;
        auto finish = [&] {
            // Nothing was read since the last separator, as with an empty list "()".
            if (!any) return;
            p.text = code_.substr(first, last - first);
            f.parameters.push_back(p);
            p = HlslFunctionParameter{};
            named = any = false;
        };
        while (depth > 0) {
            if (peek().kind == Tok::End) return fail(open, "the parameter list is never closed");
            const Token& t = take();
            if (t.text == "(" || t.text == "[" || t.text == "{") ++depth;
            if (t.text == ")" || t.text == "]" || t.text == "}") --depth;
            // The closing bracket ends the list before it could be counted into the last
            // parameter's text.
            if (depth == 0) break;
            if (depth == 1 && t.text == ",") {
                finish();
                continue;
            }
            if (!any) first = t.begin;
            any = true;
            last = t.end;
            // From here on identifiers belong to a semantic or a default value and must not
            // replace the name.
            if (depth == 1 && (t.text == ":" || t.text == "=")) named = true;
            if (t.text == "uniform") p.isUniform = true;
            // The last identifier before ':' or '=' wins: for `uniform float k` the name goes from
            // uniform to float to k. An array bound in brackets is at depth 2 and does not count.
            if (!named && depth == 1 && t.kind == Tok::Ident) p.name = t.text;
        }
        finish();
        return true;
    }

    // A start value as the stored floats: vectors fill their first components, matrices their rows.
    static std::vector<float> storedValue(const TypeInfo& info, const std::vector<float>& v) {
        std::vector<float> all = v;
        // A single number fills all components: 0.5 for a float3 becomes 0.5, 0.5, 0.5, and the
        // resize below adds a 0 as the fourth float.
        if (all.size() == 1) all.assign(info.floats, v[0]);
        if (info.storage == HlslGlobalKind::Vector) {
            all.resize(4, 0.0f);
            return all;
        }
        if (info.storage != HlslGlobalKind::Matrix) return all;
        // Twelve numbers fit both float4x3 and float3x4, so only the name can tell 4 rows from 3.
        const int rows = info.floats == 16 ? 4 : info.floats == 9 ? 3 : std::string_view(info.name) == "float4x3" ? 4 : 3;
        const int cols = int(info.floats) / rows;
        std::vector<float> m(16, 0.0f);
        // Starts from the identity, whose values remain in the cells the type lacks. For a
        // float4x3 the number at index 9 is row 3, column 0 and goes to m[12], while m[15] stays
        // 1.
        for (int d = 0; d < 4; ++d) m[std::size_t(d * 5)] = 1.0f;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) m[std::size_t(r * 4 + c)] = all[std::size_t(r * cols + c)];
        return m;
    }

    // Numbers, true/false, { ... } lists and constructor calls (float4(...)), flattened.
    bool initializer(std::vector<float>& out) {
        int depth = 0;
        while (true) {
            const Token& t = peek();
            if (t.kind == Tok::End) return fail(t, "the start value is not closed");
            // The ',' or ';' outside brackets is left for declaration to read.
            if (depth == 0 && (is(";") || is(","))) break;
            take();
            if (t.text == "{" || t.text == "(") {
                ++depth;
            } else if (t.text == "}" || t.text == ")") {
                if (--depth < 0) return fail(t, "unbalanced brackets in the start value");
            } else if (t.text == ",") {
            } else if (t.kind == Tok::Number) {
                std::string_view s = t.text;
                // Removes the suffix of a float or half literal, which the number reader would
                // leave unread.
                if (!s.empty() && (s.back() == 'f' || s.back() == 'F' || s.back() == 'h' || s.back() == 'H')) s.remove_suffix(1);
                float f = 0;
                const FloatingRead r = readFloating(s.data(), s.data() + s.size(), f);
                // The whole text must be a finite number; a rest behind it or a value out of range
                // is an error.
                if (r.outOfRange || r.end != s.data() + s.size() || !std::isfinite(f))
                    return fail(t, "\"" + t.text + "\" is not a number");
                if (negate_) f = -f;
                negate_ = false;
                out.push_back(f);
            } else if (t.text == "-") {
                // Remembered until the next number, which takes the sign: `{ -1, 2 }` gives -1 and
                // 2. Two minus signs in a row cancel out.
                negate_ = !negate_;
            } else if (t.text == "+") {
            } else if (t.text == "true" || t.text == "TRUE" || t.text == "false" || t.text == "FALSE") {
                out.push_back(t.text == "true" || t.text == "TRUE" ? 1.0f : 0.0f);
            } else if (t.kind == Tok::Ident && typeNamed(t.text) && is("(")) {
            } else {
                return unsupported(t, "a start value is numbers (\"" + t.text + "\" is not taken)");
            }
            // Sixteen is the size of the largest type, float4x4.
            if (out.size() > 16) return fail(t, "a start value has at most 16 numbers");
        }
        return true;
    }

    // A texture becomes a parameter, and its declaration is cut whole, as the shader code reads it
    // through a sampler.
    bool textureDeclaration(std::size_t begin, const Token& typeTok) {
        HlslParameter p;
        p.typeName = typeTok.text;
        p.type = ParameterType::Texture;
        p.line = fileLine(typeTok.line);
        if (!ident(p.name, "a texture name")) return false;
        if (is(":")) {
            take();
            if (peek().kind == Tok::Ident) p.semantic = take().text;
        }
        if (!annotations(&p.annotations)) return false;
        if (is("=")) {  // a file name for tools: the engine sets its textures itself
            while (!is(";") && peek().kind != Tok::End) take();
        }
        const std::size_t end = peek().end;
        if (!expect(";")) return false;
        if (nameTaken(p.name)) return fail(typeTok, "parameter " + p.name + " is declared twice");
        // Starts at 1 to count the texture being declared.
        std::uint32_t textures = 1;
        for (const HlslParameter& q : out_.parameters) textures += q.type == ParameterType::Texture;
        if (textures > kMaxEffectTextures)
            return unsupported(typeTok, "at most " + std::to_string(kMaxEffectTextures) + " textures");
        blank(begin, end);
        out_.parameters.push_back(std::move(p));
        return true;
    }

    // Reads a sampler and leaves only `sampler2D name;` in the code. It reads the texture it
    // names, or the device stage of its register, or, with neither, a texture parameter created
    // under its own name.
    bool samplerDeclaration(std::size_t begin, const Token& typeTok) {
        HlslSampler s;
        s.line = fileLine(typeTok.line);
        if (!ident(s.name, "a sampler name")) return false;
        if (is(":")) {
            take();
            // Looks four tokens ahead for exactly register(s0) or register(s1). For s1 the digit
            // gives '1' - '0' = 1. Any other register is skipped and leaves `stage` as it was.
            if (is("register") && is("(", 1) && (is("s0", 2) || is("s1", 2)) && is(")", 3)) {
                s.stage = peek(2).text[1] - '0';
                for (int k = 0; k < 4; ++k) take();
            } else {
                if (peek().kind == Tok::Ident) take();
                if (is("(") && !skipGroup('(', ')')) return false;
            }
        }
        if (!annotations(nullptr)) return false;
        if (is("=")) {
            take();
            if (!is("sampler_state")) return fail(peek(), "a sampler is set from sampler_state { ... }" + found());
            take();
            if (!expect("{")) return false;
            while (!is("}")) {
                if (peek().kind == Tok::End) return fail(typeTok, "sampler_state is never closed");
                if (!samplerState(s)) return false;
            }
            take();
        }
        const std::size_t end = peek().end;
        if (!expect(";")) return false;
        if (nameTaken(s.name)) return fail(typeTok, s.name + " is declared twice");
        // Only textures read so far are found, so the texture must stand above its sampler.
        if (!s.texture.empty() && !findParameter(s.texture, ParameterType::Texture))
            return fail(typeTok, "sampler " + s.name + " reads \"" + s.texture + "\", which is not a texture declared above it");
        if (out_.samplers.size() >= kMaxHlslSamplers)
            return unsupported(typeTok, "at most " + std::to_string(kMaxHlslSamplers) + " samplers");
        if (s.texture.empty() && s.stage < 0) {
            // A sampler without a texture is set by the engine itself, as a texture parameter of its name.
            HlslParameter p;
            p.name = s.name;
            p.typeName = "sampler";
            p.type = ParameterType::Texture;
            p.line = s.line;
            // The texture made for the sampler counts toward the same limit as the declared ones.
            std::uint32_t textures = 1;
            for (const HlslParameter& q : out_.parameters) textures += q.type == ParameterType::Texture;
            if (textures > kMaxEffectTextures)
                return unsupported(typeTok, "at most " + std::to_string(kMaxEffectTextures) + " textures");
            out_.parameters.push_back(std::move(p));
        }
        blank(begin, end, "sampler2D " + s.name + ";");
        out_.samplers.push_back(std::move(s));
        return true;
    }

    bool samplerState(HlslSampler& s) {
        const Token& key = peek();
        std::string name;
        if (peek().kind != Tok::Ident) return fail(key, "expected a sampler state" + found());
        name = take().text;
        if (!expect("=")) return false;
        if (equalsIgnoringCase(name, "Texture")) {
            // The texture may be written as <T>, (T) or plain T; a bracket that was opened must be
            // closed by its own kind.
            const bool angle = is("<"), paren = is("(");
            if (angle || paren) take();
            if (peek().kind != Tok::Ident) return fail(peek(), "expected the texture's name" + found());
            s.texture = take().text;
            if ((angle && !expect(">")) || (paren && !expect(")"))) return false;
        } else {
            if (peek().kind != Tok::Ident && peek().kind != Tok::Number) return fail(peek(), "expected a value" + found());
            const Token& value = take();
            std::uint32_t v = 0;
            // Names and values are compared without regard to case. Anisotropic is stored as
            // FilterLinear.
            if (equalsIgnoringCase(name, "MinFilter") || equalsIgnoringCase(name, "MagFilter") ||
                equalsIgnoringCase(name, "MipFilter")) {
                if (equalsIgnoringCase(value.text, "None")) v = FilterNone;
                else if (equalsIgnoringCase(value.text, "Point")) v = FilterPoint;
                else if (equalsIgnoringCase(value.text, "Linear") || equalsIgnoringCase(value.text, "Anisotropic")) v = FilterLinear;
                else return fail(value, "\"" + value.text + "\" is not a filter (None, Point, Linear, Anisotropic)");
                (equalsIgnoringCase(name, "MinFilter") ? s.state.minFilter
                 : equalsIgnoringCase(name, "MagFilter") ? s.state.magFilter : s.state.mipFilter) = v;
            } else if (equalsIgnoringCase(name, "AddressU") || equalsIgnoringCase(name, "AddressV")) {
                if (equalsIgnoringCase(value.text, "Wrap")) v = AddressWrap;
                else if (equalsIgnoringCase(value.text, "Clamp")) v = AddressClamp;
                else if (equalsIgnoringCase(value.text, "Mirror")) v = AddressMirror;
                else
                    return unsupported(value, "address mode \"" + value.text + "\" is not supported (Wrap, Clamp, Mirror)");
                (equalsIgnoringCase(name, "AddressU") ? s.state.addressU : s.state.addressV) = v;
            } else if (equalsIgnoringCase(name, "AddressW") || equalsIgnoringCase(name, "MaxAnisotropy") ||
                       equalsIgnoringCase(name, "MipMapLodBias") || equalsIgnoringCase(name, "MaxMipLevel")) {
                // No effect on 2D textures as our devices sample them.
            } else {
                // An unknown state is an error rather than being ignored, so a misspelt name is
                // noticed.
                return unsupported(key, "sampler state \"" + name + "\" is not supported by this device");
            }
        }
        return expect(";");
    }

    bool technique() {
        const Token& kw = take();
        const std::size_t begin = kw.begin;
        HlslTechnique t;
        t.line = fileLine(kw.line);
        if (peek().kind == Tok::Ident) {
            if (!ident(t.name, "a technique name")) return false;
        } else {
            // An unnamed technique is numbered by its place among all of them: behind two others
            // it becomes "Technique2".
            t.name = "Technique" + std::to_string(out_.techniques.size());
        }
        if (!annotations(nullptr)) return false;
        if (!expect("{")) return false;
        for (const HlslTechnique& o : out_.techniques)
            if (o.name == t.name) return fail(kw, "technique " + t.name + " is declared twice");
        if (out_.techniques.size() >= kMaxEffectTechniques) return unsupported(kw, "too many techniques");
        while (!is("}")) {
            if (peek().kind == Tok::End) return fail(kw, "technique " + t.name + " is never closed");
            if (!is("pass")) return fail(peek(), "a technique holds passes" + found());
            if (t.passes.size() >= kMaxEffectPasses) return unsupported(peek(), "too many passes");
            if (!pass(t)) return false;
        }
        const std::size_t end = take().end;
        if (t.passes.empty()) return fail(kw, "technique " + t.name + " has no pass");
        if (is(";")) take();
        // Cut whole, as the compiler needs only the functions; the shaders to compile are kept in
        // the passes.
        blank(begin, end);
        out_.techniques.push_back(std::move(t));
        return true;
    }

    bool pass(HlslTechnique& t) {
        const Token& kw = take();
        HlslPass p;
        p.line = fileLine(kw.line);
        if (peek().kind == Tok::Ident) {
            if (!ident(p.name, "a pass name")) return false;
        } else {
            // Numbered by its place in the technique, so an unnamed first pass is "P0".
            p.name = "P" + std::to_string(t.passes.size());
        }
        if (!annotations(nullptr)) return false;
        if (!expect("{")) return false;
        while (!is("}")) {
            if (peek().kind == Tok::End) return fail(kw, "pass " + p.name + " is never closed");
            if (!passEntry(p)) return false;
        }
        take();
        t.passes.push_back(std::move(p));
        return true;
    }

    // Reads one `name = value;` of a pass, which is either a shader to compile or a render state.
    bool passEntry(HlslPass& p) {
        const Token& key = peek();
        if (key.kind != Tok::Ident) return fail(key, "expected a state" + found());
        const std::string name = take().text;
        std::string index;
        if (is("[")) {
            take();
            index = take().text;
            if (!expect("]")) return false;
        }
        if (!expect("=")) return false;
        if (equalsIgnoringCase(name, "VertexShader") || equalsIgnoringCase(name, "PixelShader")) {
            const bool vertex = equalsIgnoringCase(name, "VertexShader");
            HlslShaderCall call;
            call.line = fileLine(key.line);
            // The file comes from the line's origin, since the pass may stand in an included file.
            call.file = src_.files[std::size_t(src_.origins[std::size_t(std::clamp(key.line, 0, int(src_.origins.size()) - 1))].file)];
            // NULL records no shader for the stage.
            if (is("NULL") || is("null")) {
                take();
                return expect(";");
            }
            if (!is("compile")) return unsupported(peek(), name + " is set with compile <profile> <entry>()" + found());
            take();
            if (peek().kind != Tok::Ident) return fail(peek(), "expected a shader profile" + found());
            const Token& profile = take();
            call.profile = profile.text;
            const std::string want = vertex ? "vs_" : "ps_";
            const std::string& pr = call.profile;
            // The size is tested first, which makes the indexed characters valid. In "vs_2_0"
            // pr[3] is the major version and pr[4] the underscore; the last character is not
            // checked, so vs_2_a passes.
            if (pr.size() != 6 || pr.compare(0, 3, want) != 0 || pr[4] != '_' || pr[3] < '1' || pr[3] > '9')
                return fail(profile, "\"" + pr + "\" is not a " + (vertex ? "vertex" : "pixel") + " shader profile (" +
                                         want + "N_M)");
            // A well-formed profile of a higher model gets its own message: ps_4_0 is reported as
            // shader model 4_0.
            if (pr[3] > '3') return unsupported(profile, "shader model " + pr.substr(3) + " is above 3, which this device runs");
            if (peek().kind != Tok::Ident) return fail(peek(), "expected the entry function" + found());
            call.entry = take().text;
            if (!expect("(")) return false;
            // Splits the arguments at commas outside brackets and rebuilds each from its tokens
            // with single spaces. `Main(float2(1, 2), 3)` gives "float2 ( 1 , 2 )" and "3".
            std::string arg;
            int depth = 0;
            while (!(depth == 0 && is(")"))) {
                if (peek().kind == Tok::End) return fail(profile, "the entry's arguments are never closed");
                const Token& a = take();
                if (a.text == "(") ++depth;
                if (a.text == ")") --depth;
                if (depth == 0 && a.text == ",") {
                    call.arguments.push_back(arg);
                    arg.clear();
                } else {
                    arg += (arg.empty() ? "" : " ") + a.text;
                }
            }
            take();
            // The last argument has no comma behind it. Empty brackets add none, and the entry is
            // then compiled without a wrapper.
            if (!arg.empty()) call.arguments.push_back(arg);
            if (vertex) {
                p.hasVertex = true;
                p.vertex = std::move(call);
            } else {
                p.hasPixel = true;
                p.pixel = std::move(call);
            }
            return expect(";");
        }
        if (!index.empty())
            return unsupported(key, "state \"" + name + "[" + index + "]\" is not supported by this device (set textures through parameters)");
        RenderState state{};
        if (!effectStateByName(name, state)) return unsupported(key, "a pass cannot set the state \"" + name + "\" on this device");
        std::string value;
        while (!is(";")) {
            if (peek().kind == Tok::End) return fail(key, "the state has no \";\"");
            // Joined without blanks, so `A | B` reaches effectStateValue as "A|B".
            value += take().text;
        }
        take();
        std::uint32_t v = 0;
        if (!effectStateValue(state, value, v)) return fail(key, "\"" + value + "\" is not a value of " + name);
        // A state set again takes the later value in its old place and does not count toward the
        // limit.
        for (EffectFileState& s : p.states)
            if (s.state == state) {
                s.value = v;
                return true;
            }
        if (p.states.size() >= kMaxEffectPassStates) return unsupported(key, "too many states in the pass");
        p.states.push_back({state, v});
        return true;
    }

    const Source& src_;
    const std::string& code_;
    std::vector<Token>& t_;
    HlslEffectFile& out_;
    // Index of the next token; it stops at the End token.
    std::size_t pos_ = 0;
    bool negate_ = false;
    // Names of the functions read so far, searched by entriesDefined.
    std::vector<std::string> functions_;

public:
    // Runs once all functions are known. An empty entry means the pass does not set that stage.
    bool entriesDefined() {
        for (const HlslTechnique& t : out_.techniques)
            for (const HlslPass& p : t.passes)
                for (const HlslShaderCall* c : {&p.vertex, &p.pixel})
                    if (!c->entry.empty() && std::find(functions_.begin(), functions_.end(), c->entry) == functions_.end()) {
                        // Uses the file and line stored with the call, since the parser has moved
                        // on to the end of the file by now.
                        failure = c->file + "(" + std::to_string(c->line) + "): the entry " + c->entry + " is not a function of the file";
                        return false;
                    }
        return true;
    }
};

}  // namespace

Result readHlslEffectFile(std::string_view text, std::string_view name, const HlslIncludeReader& includes,
                          HlslEffectFile& out) {
    // Stays empty unless the whole read succeeds, as a failure in the parser clears it again
    // below.
    out = HlslEffectFile{};
    if (text.size() > kMaxEffectFileBytes)
        return Result::failure(FailureKind::TooLarge, std::string(name) + ": larger than an effect file may be (1 MiB)");
    // Drops a UTF-8 byte order mark, which would otherwise hide a directive on the first line,
    // since '#' would not be its first character.
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
        static_cast<unsigned char>(text[2]) == 0xBF)
        text.remove_prefix(3);
    Source src;
    Preprocessor pre(includes, src);
    if (!pre.run(text, name, 0)) return Result::failure(FailureKind::BadFormat, pre.failure);
    std::string code;
    std::vector<std::size_t> starts;
    for (const std::string& l : src.lines) {
        // Offset at which each line begins, from which tokenize works out line numbers: the lines
        // "ab", "" and "c" start at 0, 3 and 4.
        starts.push_back(code.size());
        code += l;
        code += '\n';
    }
    std::vector<Token> tokens;
    int bad = 0;
    if (!tokenize(code, starts, src, tokens, bad)) {
        const Origin o = src.origins[std::size_t(std::clamp(bad, 0, int(src.origins.size()) - 1))];
        return Result::failure(FailureKind::BadFormat, src.files[std::size_t(o.file)] + "(" + std::to_string(o.line) +
                                                           "): a comment or a string is never closed (or a macro repeats itself)");
    }
    Parser parser(src, code, tokens, out);
    if (!parser.run()) {
        // The kind and the message are copied out for the result before `out` is cleared.
        const FailureKind kind = parser.failureKind;
        const std::string why = parser.failure;
        out = HlslEffectFile{};
        return Result::failure(kind, why);
    }
    // The compiler's text: the blanked parts become spaces (their lines stay), replacements go first.
    std::sort(parser.edits.begin(), parser.edits.end(), [](const auto& a, const auto& b) { return a.begin < b.begin; });
    std::string result = "#line 1 " + quoted(name) + "\n";
    std::size_t at = 0;
    for (const auto& e : parser.edits) {
        // An edit that starts inside a part already cut is passed over, so `at` does not move
        // backwards.
        if (e.begin < at) continue;
        result.append(code, at, e.begin - at);
        result += e.text;
        for (std::size_t i = e.begin; i < e.end; ++i)
            if (code[i] == '\n') result += '\n';
        at = e.end;
    }
    // Copies what follows the last edit, or the whole code when there was none.
    result.append(code, at, std::string::npos);
    out.code = std::move(result);
    return Result::success();
}

}  // namespace qv::gfx
