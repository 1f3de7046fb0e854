/*
 * Turns the bytes of an .x model, text or binary, plain or MSZIP-compressed, into a single XMesh.
 * The entry point at the end checks the 16-byte header and inflates the body if needed; tokens
 * from the body are parsed into a tree of objects, and that tree is then flattened into vertices,
 * triangles and materials. Token texts and object names are views into the body, so the input
 * bytes or the inflated buffer must stay alive and unmoved until the tree has been collected.
 * Parsing and collecting record their errors in one shared FirstFailure, and a failed read leaves
 * the output mesh empty.
 */
#include "assets/import/x_file_reader.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "base/bytes/byte_reader.h"
#include "base/bytes/bit_copy.h"
#include "base/bytes/checked_parse.h"
#include "base/compress/mszip.h"
#include "base/text/floating_text.h"
#include "world/file_ops.h"

namespace qv {
namespace {

// ---------------------------------------------------------------------------------------------
// Tokens, the same for the text and the binary form. Separators (commas, semicolons) and the
// template member syntax carry nothing the mesh needs and come out as Other or not at all.

enum class Tok : std::uint8_t { End, Name, String, Number, Guid, OBrace, CBrace, Template, Other, Bad };

// A token owns nothing: text points into the scanned bytes, and number has a meaning for Number
// alone. Guid and Template tokens carry text in the text form but come out with an empty text from
// the binary form.
struct Token {
    Tok kind = Tok::End;
    std::string_view text;
    double number = 0;
};

// Byte classes of the text form: 0 a word byte, 1 a separator, 2 a byte of its own meaning.
constexpr std::array<std::uint8_t, 256> makeClasses() {
    std::array<std::uint8_t, 256> t{};
    // Control characters and the space all count as separators, so line ends and zero bytes in the
    // text form need no handling of their own.
    for (int c = 0; c <= 32; ++c) t[c] = 1;
    t[','] = t[';'] = t[127] = 1;
    for (char c : std::string_view("{}<>\"()[]#/")) t[static_cast<unsigned char>(c)] = 2;
    return t;
}
constexpr std::array<std::uint8_t, 256> kClass = makeClasses();
// '#' and '/' can open a comment at the start of a token but do not end a word already begun. That
// keeps "a/b" one name, and it lets number() see the whole of "1.#QNAN0" instead of stopping at
// the '#'.
bool endsWord(unsigned char c) { return kClass[c] != 0 && c != '#' && c != '/'; }

// Powers of ten up to 1e22 are exact in a double, so multiplying an exact mantissa by one of them
// rounds once. Entry i is 10 to the i, and number() relies on the table reaching exactly 22.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// Indexed by the negated scale. Most of these entries are already rounded, which is why fractions
// may be off in the last place.
constexpr double kPow10Negative[] = {1e0,   1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,
                                     1e-8,  1e-9,  1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15,
                                     1e-16, 1e-17, 1e-18, 1e-19, 1e-20, 1e-21, 1e-22};

// Holds two cursors over the same bytes: the text form advances p_, the binary form advances in_,
// and binary_ decides for the whole life of the object which of them moves.
class Tokenizer {
public:
    Tokenizer(const std::uint8_t* data, std::size_t size, bool binary, bool doubles)
        : p_(data), end_(data + size), in_(data, size), binary_(binary), doubles_(doubles) {}

    Token next() { return binary_ ? nextBinary() : nextText(); }

    // The rest of a binary number list, appended at once.
    void drainList(std::vector<double>& out) {
        // The count is zero for the text form, for a lone integer token and after the last item of
        // a list, so the parser may call this after any number it takes.
        if (listLeft_ == 0) return;
        const std::size_t n = listLeft_;
        const std::size_t at = out.size();
        out.resize(at + n);
        double* d = out.data() + at;
        // The list's length was checked against the file when it began.
        const std::uint8_t* p = in_.pointer();
        // The reader moves past the list here while p still points at its first unread item, so
        // the loops below decode from memory without a bounds check per number.
        in_.skip(n * listItemBytes());
        // Integer items are unsigned 32-bit values, which a double holds exactly.
        if (!listFloat_) {
            for (std::size_t i = 0; i < n; ++i, p += 4) d[i] = ByteReader::u32at(p);
        } else if (doubles_) {
            // Copied byte by byte because an item can start at any offset in the file and need not
            // be aligned for a double.
            for (std::size_t i = 0; i < n; ++i, p += 8) std::memcpy(&d[i], p, 8);
        } else {
            for (std::size_t i = 0; i < n; ++i, p += 4) d[i] = bitsAs<float>(ByteReader::u32at(p));
        }
        // Without this reset next() would go on taking list items from bytes that already belong
        // to the following token.
        listLeft_ = 0;
    }

private:
    Token nextText() {
        for (;;) {
            while (p_ < end_ && kClass[*p_] == 1) ++p_;
            if (p_ >= end_) return {Tok::End, {}, 0};
            const unsigned char c = *p_;
            if (kClass[c] == 2) {
                // A comment runs up to the line end and scanning starts over from there; one
                // without a line end runs to the end of the data. A lone '/' is no comment and
                // falls through to Other.
                if (c == '#' || (c == '/' && end_ - p_ > 1 && p_[1] == '/')) {
                    const void* eol = std::memchr(p_, '\n', static_cast<std::size_t>(end_ - p_));
                    p_ = eol ? static_cast<const std::uint8_t*>(eol) : end_;
                    continue;
                }
                if (c == '{') { ++p_; return {Tok::OBrace, {}, 0}; }
                if (c == '}') { ++p_; return {Tok::CBrace, {}, 0}; }
                if (c == '<' || c == '"') {
                    const unsigned char close = c == '<' ? '>' : '"';
                    const std::uint8_t* start = ++p_;
                    const void* hit = std::memchr(start, close, static_cast<std::size_t>(end_ - start));
                    // An unclosed quote or guid has no end to resume from, so it is reported as
                    // damage and not read as a word.
                    if (!hit) return {Tok::Bad, {}, 0};
                    p_ = static_cast<const std::uint8_t*>(hit) + 1;
                    return {c == '<' ? Tok::Guid : Tok::String, view(start, p_ - 1), 0};
                }
                ++p_;
                return {Tok::Other, {}, 0};
            }
            const std::uint8_t* start = p_;
            // These bytes may also begin a name. "3dmesh" fails in number(), because the digits do
            // not fill the word, and is then read again from its start as a Name.
            if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.') {
                Token t{Tok::Number, {}, 0};
                if (number(t.number)) return t;
                p_ = start;
            }
            while (p_ < end_ && !endsWord(*p_)) ++p_;
            const std::string_view word = view(start, p_);
            if (word == "template") return {Tok::Template, word, 0};
            return {Tok::Name, word, 0};
        }
    }

    // A number that fills a whole word; "1.#QNAN0" and its kin (written for invalid floats) read as 0.
    // Plain decimals are composed from their digits (whole numbers exactly, fractions within a unit of
    // the last double place, far finer than the floats they become); anything longer goes through
    // readFloating.
    bool number(double& value) {
        const std::uint8_t* q = p_;
        const bool negative = *q == '-';
        if (*q == '-' || *q == '+') ++q;
        const std::uint8_t* digitsStart = q;
        std::uint64_t mantissa = 0;
        int digits = 0, scale = 0;
        bool any = false;
        for (; q < end_ && *q >= '0' && *q <= '9'; ++q) {
            any = true;
            // Nineteen decimal digits always fit 64 bits. Leading zeros are not counted, since
            // digits grows only once the mantissa is non-zero. A whole-number digit beyond the
            // nineteenth is dropped but still raises the scale, so the magnitude stays right.
            if (digits < 19) {
                mantissa = mantissa * 10 + (*q - '0');
                if (mantissa) ++digits;
            } else {
                ++scale;
            }
        }
        if (q < end_ && *q == '.') {
            ++q;
            for (; q < end_ && *q >= '0' && *q <= '9'; ++q) {
                any = true;
                // Each fraction digit taken lowers the scale by one: "12.50" gives mantissa 1250
                // and scale -2, hence 12.5, and "0.001" gives mantissa 1 and scale -3. Digits past
                // the nineteenth change neither value.
                if (digits < 19) {
                    mantissa = mantissa * 10 + (*q - '0');
                    if (mantissa) ++digits;
                    --scale;
                }
            }
        }
        // A bare sign or point is not a number and is left for the caller to read as a word.
        if (!any) return false;
        if (q < end_ && *q == '#') {  // 1.#QNAN0, -1.#IND00, 1.#INF00
            while (q < end_ && !endsWord(*q)) ++q;
            value = 0;
            p_ = q;
            return true;
        }
        if (q < end_ && (*q == 'e' || *q == 'E')) {
            ++q;
            bool expNegative = false;
            if (q < end_ && (*q == '-' || *q == '+')) expNegative = *q++ == '-';
            int e = 0;
            bool expDigits = false;
            for (; q < end_ && *q >= '0' && *q <= '9'; ++q) {
                expDigits = true;
                // The exponent stops growing once it reaches 100000, so a long run of digits
                // cannot overflow the int, while the value is still far outside what a double can
                // hold for ordinary mantissas.
                if (e < 100000) e = e * 10 + (*q - '0');
            }
            if (!expDigits) return false;
            scale += expNegative ? -e : e;
        }
        // The number must reach a separator, a brace or the end of the data; "12abc" is refused
        // here and becomes a Name.
        if (q < end_ && !endsWord(*q)) return false;
        // Below 2^53 the mantissa converts to a double without rounding, and the scale must lie
        // inside the two tables. "2.5e3" has mantissa 25 and scale -1 + 3 = 2, so it becomes 25 *
        // 100 = 2500.
        if (mantissa < (1ull << 53) && scale >= -22 && scale <= 22) {
            const double m = static_cast<double>(mantissa);
            value = scale < 0 ? m * kPow10Negative[-scale] : m * kPow10[scale];
            if (negative) value = -value;
        } else {
            // The fallback reads the original characters again, so digits dropped from the
            // mantissa above do not matter. It starts after the sign, which is applied separately
            // below.
            const char* b = reinterpret_cast<const char*>(digitsStart);
            const FloatingRead r = readFloating(b, reinterpret_cast<const char*>(q), value);
            if (!r.end) return false;
            // A number reported as out of range is replaced by 0, as the '#' forms are, so it does
            // not fail the file.
            if (r.outOfRange) value = 0;
            if (negative) value = -value;
        }
        p_ = q;
        return true;
    }

    // The file's float size applies to float lists alone; integers take four bytes even in a file
    // with 64-bit floats.
    std::size_t listItemBytes() const { return listFloat_ && doubles_ ? 8 : 4; }

    Token nextBinary() {
        for (;;) {
            // List items follow each other without token ids, so while any are left the next bytes
            // are a number and must not be read as an id. The reads need no check, because the
            // whole length was verified when the list began.
            if (listLeft_ > 0) {
                --listLeft_;
                Token t{Tok::Number, {}, 0};
                if (!listFloat_)
                    t.number = in_.u32();
                else if (doubles_)
                    t.number = in_.f64();
                else
                    t.number = in_.f32();
                return t;
            }
            // The data ends properly only when every byte is consumed and no earlier read failed;
            // a single byte left over is damage.
            if (in_.remaining() < 2) return {in_.atEnd() && !in_.failed() ? Tok::End : Tok::Bad, {}, 0};
            const std::uint16_t id = in_.u16();
            switch (id) {
            case 1:  // name
            case 2: {  // string (its terminator comes as a token of its own)
                const std::uint32_t n = in_.u32();
                // The length comes from the file, so it is checked against the remaining bytes
                // before a view of that size is formed.
                if (!in_.holds(n, 1)) return {Tok::Bad, {}, 0};
                std::string_view s(reinterpret_cast<const char*>(in_.pointer()), n);
                in_.skip(n);
                while (!s.empty() && s.back() == '\0') s.remove_suffix(1);
                return {id == 1 ? Tok::Name : Tok::String, s, 0};
            }
            case 3: {  // integer
                const std::uint32_t v = in_.u32();
                if (in_.failed()) return {Tok::Bad, {}, 0};
                return {Tok::Number, {}, static_cast<double>(v)};
            }
            // The sixteen bytes are passed over unread, since nothing in the parser compares
            // guids.
            case 5:  // guid
                if (!in_.skip(16)) return {Tok::Bad, {}, 0};
                return {Tok::Guid, {}, 0};
            case 6:    // integer list
            case 7: {  // float list
                const std::uint32_t n = in_.u32();
                // Must be set before listItemBytes() is asked, which depends on it: a list of 10
                // floats in a file with 64-bit floats needs 80 bytes, a list of 10 integers needs
                // 40.
                listFloat_ = id == 7;
                if (!in_.holds(n, listItemBytes())) return {Tok::Bad, {}, 0};
                listLeft_ = n;
                // Going round again hands out the first item. An empty list yields no token at
                // all, and the loop reads the id after it.
                continue;
            }
            case 0x0a: return {Tok::OBrace, {}, 0};
            case 0x0b: return {Tok::CBrace, {}, 0};
            case 0x1f: return {Tok::Template, {}, 0};
            default:
                // punctuation (0x0c..0x14) and the member types of templates (0x28..0x34)
                if ((id >= 0x0c && id <= 0x14) || (id >= 0x28 && id <= 0x34)) return {Tok::Other, {}, 0};
                // An unknown id gives no hint of how many bytes follow it, so reading cannot
                // continue from here.
                return {Tok::Bad, {}, 0};
            }
        }
    }

    static std::string_view view(const std::uint8_t* b, const std::uint8_t* e) {
        return {reinterpret_cast<const char*>(b), static_cast<std::size_t>(e - b)};
    }

    // The text form is scanned byte by byte; the binary form is read through the bounded reader.
    const std::uint8_t* p_;
    const std::uint8_t* end_;
    ByteReader in_;
    bool binary_;
    bool doubles_;
    // Items of the current binary list not yet handed out, by next() or by drainList().
    std::uint32_t listLeft_ = 0;
    bool listFloat_ = false;
};

// ---------------------------------------------------------------------------------------------
// Data objects. Only the kinds a mesh is built from keep their data; every other object is
// skipped by its braces, children and all.

struct XObject {
    // Empty for a reference, so a lookup by type has to leave references out. Type and name both
    // point into the body.
    std::string_view type;
    std::string_view name;
    bool reference = false;  // "{ Name }" standing for an object given elsewhere
    // All numbers of the body in file order, with the separators gone. The counts stored among
    // them are what gives the list its structure back; see readBlock and readFaces.
    std::vector<double> values;
    std::vector<std::string_view> strings;
    std::vector<XObject> children;
};

// Decides what the parser stores. An object of any other type is passed over together with
// everything nested in it, so a kind must be listed here before the collector can find it.
bool keptKind(std::string_view type) {
    static constexpr std::string_view kKept[] = {"Frame",    "FrameTransformMatrix", "Mesh",           "MeshNormals",
                                                 "MeshTextureCoords", "MeshMaterialList", "Material",
                                                 "TextureFilename",   "FVFData"};
    for (std::string_view k : kKept)
        if (equalsIgnoringCase(type, k)) return true;
    return false;
}

// Bounds the recursion of parseObject and parseBody, and with it that of the collector, which
// walks the same tree. Objects at the top have depth 0, so 128 levels are accepted. Skipped
// objects are passed by counting braces and use no recursion.
constexpr int kMaxDepth = 128;

// Recursive descent over the tokens with up to two tokens of lookahead, needed because a name may
// start an object or be a stray word.
class Parser {
public:
    Parser(Tokenizer& tokens, FirstFailure& failure) : tokens_(tokens), failure_(failure) {}

    bool parseFile(std::vector<XObject>& top) {
        for (;;) {
            const Token t = take();
            switch (t.kind) {
            case Tok::End: return true;
            case Tok::Bad: return fail("damaged token");
            case Tok::Template:
                if (!skipTemplate()) return false;
                break;
            case Tok::Name: {
                XObject obj;
                bool isObject = false;
                if (!parseObject(t, obj, 0, isObject)) return false;
                // An object of an unkept type was still consumed up to its closing brace, so the
                // loop continues at the token behind it.
                if (isObject && keptKind(obj.type)) top.push_back(std::move(obj));
                break;
            }
            case Tok::OBrace:
                if (!skipBraces(1)) return false;
                break;
            default: break;
            }
        }
    }

private:
    // Queued tokens come first, so a token seen through peek() is later taken in its original
    // order.
    Token take() {
        if (queued_ > 0) {
            const Token t = queue_[0];
            queue_[0] = queue_[1];
            --queued_;
            return t;
        }
        return tokens_.next();
    }
    // k may be 0 or 1, as the queue has two slots. The reference points into the queue and changes
    // its content with the next take().
    const Token& peek(int k) {
        while (queued_ <= k) queue_[queued_++] = tokens_.next();
        return queue_[k];
    }

    bool fail(const char* why, FailureKind kind = FailureKind::BadFormat) { return failure_.record(kind, why); }

    // After `template`: its name, then everything up to the matching brace.
    bool skipTemplate() {
        for (;;) {
            const Token t = take();
            if (t.kind == Tok::OBrace) return skipBraces(1);
            if (t.kind == Tok::End || t.kind == Tok::Bad || t.kind == Tok::CBrace) return fail("damaged template");
        }
    }

    // depth is the number of braces already opened and not yet closed by the caller.
    bool skipBraces(int depth) {
        while (depth > 0) {
            const Token t = take();
            if (t.kind == Tok::OBrace) ++depth;
            else if (t.kind == Tok::CBrace) --depth;
            else if (t.kind == Tok::End) return fail("file ends inside an object", FailureKind::Truncated);
            else if (t.kind == Tok::Bad) return fail("damaged token");
        }
        return true;
    }

    // `typeToken` was just taken. An object is "Type [Name] {"; a name not followed by that is a stray
    // word in the data and is dropped (isObject stays false).
    bool parseObject(const Token& typeToken, XObject& obj, int depth, bool& isObject) {
        isObject = false;
        std::string_view name;
        // The second token is looked at only after a name, so no more is queued than the decision
        // needs. The caller's type token is its own copy and is not disturbed when the queue
        // shifts.
        if (peek(0).kind == Tok::Name && peek(1).kind == Tok::OBrace) {
            name = take().text;
        } else if (peek(0).kind != Tok::OBrace) {
            // The tokens looked at stay queued and the caller takes them next, so a number or
            // brace after a stray word is not lost.
            return true;
        }
        take();  // the brace
        isObject = true;
        obj.type = typeToken.text;
        obj.name = name;
        if (depth >= kMaxDepth) return fail("objects nested too deep");
        // isObject is already true here although nothing was stored, which is why both callers ask
        // keptKind again before keeping the object.
        if (!keptKind(obj.type)) return skipBraces(1);
        return parseBody(obj, depth);
    }

    bool parseBody(XObject& obj, int depth) {
        for (;;) {
            const Token t = take();
            switch (t.kind) {
            case Tok::Number:
                obj.values.push_back(t.number);
                // drainList reads directly from the tokenizer and bypasses the queue. With a token
                // still queued, the rest of the list would be stored ahead of it, so the shortcut
                // is taken only when the queue is empty.
                if (queued_ == 0) tokens_.drainList(obj.values);
                break;
            case Tok::String: obj.strings.push_back(t.text); break;
            case Tok::CBrace: return true;
            case Tok::End: return fail("file ends inside an object", FailureKind::Truncated);
            case Tok::Bad: return fail("damaged token");
            case Tok::Template:
                if (!skipTemplate()) return false;
                break;
            case Tok::OBrace: {  // a reference: "{ Name }", "{ Name <guid> }" or "{ <guid> }"
                XObject ref;
                ref.reference = true;
                for (;;) {
                    const Token r = take();
                    if (r.kind == Tok::CBrace) break;
                    // The first name wins and a guid is ignored. A reference by guid alone keeps
                    // an empty name, which matches no material because unnamed materials are not
                    // indexed.
                    if (r.kind == Tok::Name && ref.name.empty()) ref.name = r.text;
                    else if (r.kind == Tok::OBrace) {
                        if (!skipBraces(1)) return false;
                    } else if (r.kind == Tok::End || r.kind == Tok::Bad) {
                        return fail("damaged reference");
                    }
                }
                obj.children.push_back(std::move(ref));
                break;
            }
            case Tok::Name: {
                XObject child;
                bool isObject = false;
                if (!parseObject(t, child, depth + 1, isObject)) return false;
                if (isObject && keptKind(child.type)) obj.children.push_back(std::move(child));
                break;
            }
            default: break;
            }
        }
    }

    Tokenizer& tokens_;
    FirstFailure& failure_;
    Token queue_[2];
    int queued_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Collapsing the meshes into one.

// Frame transforms in doubles, not the engine's single-precision matrix operations: the file's numbers
// are read as doubles and a vertex is placed by the whole chain of frames before it is rounded to a
// float once. Rounding every frame product and every placed coordinate to float instead changes the
// last bits of the vertices and normals of framed files (tiny.x, airplane 2.x, seafloor.x, arrow.x and
// others), so the models would no longer be bit for bit the ones imported so far.
using Matrix4 = std::array<double, 16>;  // row by row, points are row vectors, translation in row 4
constexpr Matrix4 kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

Matrix4 multiply(const Matrix4& a, const Matrix4& b) {  // a applied first
    Matrix4 r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0;
            // With row vectors the product applies a and then b. If a moves by 1 in x and b
            // doubles, r[12] is 1 * 2 + 1 * 0 = 2: the point is moved first and the movement is
            // doubled with it.
            for (int k = 0; k < 4; ++k) s += a[i * 4 + k] * b[k * 4 + j];
            r[i * 4 + j] = s;
        }
    return r;
}

// A count or index stored in the data: a whole number that fits 32 bits.
bool asIndex(double v, std::uint32_t& out) {
    // Written as a negated test so that NaN, for which both comparisons are false, is refused
    // before the cast.
    if (!(v >= 0 && v <= 4294967295.0)) return false;
    out = static_cast<std::uint32_t>(v);
    // Catches fractions: 2.5 is cut to 2, which differs from 2.5. By then out has been written, so
    // its value means nothing when false is returned.
    return static_cast<double>(out) == v;
}

// Reads "count; count × width numbers" at `at`; false when the count does not fit what follows.
bool readBlock(const std::vector<double>& v, std::size_t& at, std::size_t width, std::uint32_t& count) {
    if (at >= v.size() || !asIndex(v[at], count)) return false;
    // The product is formed in 64 bits because a 32-bit count times the width could wrap and pass
    // the test. With width 3, the values "2" and six numbers give 2 * 3 = 6 against 7 - 0 - 1 = 6
    // and fit.
    if (static_cast<std::uint64_t>(count) * width > v.size() - at - 1) return false;
    at += 1;
    return true;
}

// Face lists "n; n × (k; k indices)": the offsets of each face's corner count.
bool readFaces(const std::vector<double>& v, std::size_t& at, std::uint32_t indexLimit, std::vector<std::size_t>& faces) {
    std::uint32_t n = 0;
    // Each face takes at least one number, its corner count, so n cannot exceed what is left.
    // Testing this before the reserve keeps a damaged count from asking for a huge allocation.
    if (at >= v.size() || !asIndex(v[at], n) || n > v.size() - at - 1) return false;
    ++at;
    faces.clear();
    faces.reserve(n);
    for (std::uint32_t f = 0; f < n; ++f) {
        std::uint32_t k = 0;
        if (at >= v.size() || !asIndex(v[at], k) || k > v.size() - at - 1) return false;
        // For the values 2, 3,0,1,2, 4,0,1,2,3 the offsets stored are 1 and 5, and at ends at 10,
        // just behind the list.
        faces.push_back(at);
        for (std::uint32_t c = 1; c <= k; ++c) {
            std::uint32_t index = 0;
            // Every corner is proven to be a whole number below the limit here; addMesh casts the
            // same values later without testing them again.
            if (!asIndex(v[at + c], index) || index >= indexLimit) return false;
        }
        at += 1 + k;
    }
    return true;
}

const XObject* firstChild(const XObject& obj, std::string_view type) {
    for (const XObject& c : obj.children)
        if (!c.reference && equalsIgnoringCase(c.type, type)) return &c;
    return nullptr;
}

// The test follows the narrowing, so a finite double too large for a float, such as 1e300, also
// becomes 0.
float finiteOrZero(double v) {
    const float f = static_cast<float>(v);
    return std::isfinite(f) ? f : 0.0f;
}

// Walks the object tree and appends each mesh to the shared output, placed by its chain of frames.
// The material index holds pointers into the tree, so the tree must not change or go away while
// collecting.
class MeshCollector {
public:
    MeshCollector(XMesh& out, const XReadLimits& limits, FirstFailure& failure)
        : out_(out), limits_(limits), failure_(failure) {}

    bool collect(const std::vector<XObject>& top) {
        // Materials are indexed in a pass of their own, because a mesh may refer to one that is
        // given later in the file or inside another mesh.
        for (const XObject& o : top) indexMaterials(o, 0);
        for (const XObject& o : top) {
            if (equalsIgnoringCase(o.type, "Mesh")) {
                if (!addMesh(o, kIdentity)) return false;
            } else if (equalsIgnoringCase(o.type, "Frame")) {
                if (!addFrame(o, kIdentity)) return false;
            }
        }
        if (meshes_ == 0) return fail("no mesh in the file");
        if (out_.indices.empty()) return fail("no triangle in the file");
        return true;
    }

private:
    bool fail(const char* why, FailureKind kind = FailureKind::BadFormat) { return failure_.record(kind, why); }

    // Named materials, found wherever they are given; the first of a name wins.
    void indexMaterials(const XObject& o, int depth) {
        if (o.reference) return;
        // Material names are matched exactly, whereas type names are compared without regard to
        // case.
        if (equalsIgnoringCase(o.type, "Material") && !o.name.empty()) materials_.try_emplace(o.name, &o);
        for (const XObject& c : o.children) indexMaterials(c, depth + 1);
    }

    bool addFrame(const XObject& frame, const Matrix4& parent) {
        Matrix4 local = kIdentity;
        // A frame without a matrix, or with fewer than 16 numbers in it, stays at identity and so
        // takes its parent's placement.
        if (const XObject* m = firstChild(frame, "FrameTransformMatrix"); m && m->values.size() >= 16)
            for (int i = 0; i < 16; ++i) local[i] = m->values[i];
        const Matrix4 world = multiply(local, parent);
        for (const XObject& c : frame.children) {
            if (c.reference) continue;
            if (equalsIgnoringCase(c.type, "Mesh")) {
                if (!addMesh(c, world)) return false;
            } else if (equalsIgnoringCase(c.type, "Frame")) {
                if (!addFrame(c, world)) return false;
            }
        }
        return true;
    }

    void addMaterials(const XObject& list) {
        for (const XObject& c : list.children) {
            const XObject* material = nullptr;
            if (c.reference) {
                auto it = materials_.find(c.name);
                if (it == materials_.end()) continue;
                material = it->second;
            } else if (equalsIgnoringCase(c.type, "Material")) {
                material = &c;
            } else {
                continue;
            }
            std::string name;
            if (const XObject* tex = firstChild(*material, "TextureFilename"); tex && !tex->strings.empty())
                name.assign(tex->strings.front());
            // A name is added even when the material has no texture, since textureNames and
            // materialColours share one index and must grow together.
            out_.textureNames.push_back(std::move(name));
            Vec4 colour{1, 1, 1, 1};
            if (material->values.size() >= 4)
                colour = Vec4{finiteOrZero(material->values[0]), finiteOrZero(material->values[1]),
                              finiteOrZero(material->values[2]), finiteOrZero(material->values[3])};
            out_.materialColours.push_back(colour);
        }
    }

    // Texture coordinates carried in an FVFData block (used when the mesh has no MeshTextureCoords).
    static void uvsFromFvfData(const XObject& fvf, std::uint32_t vertexCount, std::vector<Vec2>& uvs) {
        const auto& v = fvf.values;
        std::uint32_t format = 0, words = 0;
        // This and each later early return leaves uvs empty, and addMesh then keeps the default
        // coordinates for all vertices.
        if (vertexCount == 0 || v.size() < 2 || !asIndex(v[0], format) || !asIndex(v[1], words)) return;
        if (words > v.size() - 2 || words % vertexCount != 0) return;
        // The data is one run of 32-bit words, divided evenly among the vertices: 40 words for 8
        // vertices make a stride of 5.
        const std::uint32_t stride = words / vertexCount;
        const std::uint32_t sets = (format >> 8) & 0xF;
        if (sets == 0 || sets > 8) return;  // a vertex format names at most 8 sets
        // Floats per coordinate set, looked up by the set's two-bit code in the format, starting
        // at bit 16 for the first set; code 0 is the usual pair.
        static constexpr std::uint32_t kSetSize[4] = {2, 3, 4, 1};
        std::uint32_t texWords = 0;
        for (std::uint32_t s = 0; s < sets; ++s) texWords += kSetSize[(format >> (16 + 2 * s)) & 3];
        const std::uint32_t extras = ((format & 0x20) ? 1 : 0) + ((format & 0x40) ? 1 : 0) + ((format & 0x80) ? 1 : 0);
        std::uint32_t before = extras;
        // The block may or may not hold the three words announced by bit 0x10, so the stride
        // decides. Format 0x112 has one set of 2 words: stride 5 gives 3 + 2 and before = 3,
        // stride 2 gives before = 0, and any other stride is refused.
        if (before + texWords + ((format & 0x10) ? 3 : 0) == stride) before += (format & 0x10) ? 3 : 0;
        else if (before + texWords != stride) return;
        const std::uint32_t size0 = kSetSize[(format >> 16) & 3];
        uvs.assign(vertexCount, Vec2{});
        for (std::uint32_t i = 0; i < vertexCount; ++i) {
            // The 2 passes the format and the word count at the front. With stride 5 and before 3,
            // vertex 1 starts its coordinates at 2 + 5 + 3 = 10.
            const std::size_t at = 2 + static_cast<std::size_t>(i) * stride + before;
            std::uint32_t u = 0, w = 0;
            // The words were stored as integers but hold the bit patterns of floats: 1065353216 is
            // 1.0f. A one-float set has no second word, so its second coordinate is 0.
            asIndex(v[at], u);
            if (size0 >= 2) asIndex(v[at + 1], w);
            uvs[i] = Vec2{finiteOrZero(bitsAs<float>(u)), size0 >= 2 ? finiteOrZero(bitsAs<float>(w)) : 0.0f};
        }
    }

    bool addMesh(const XObject& mesh, const Matrix4& world) {
        ++meshes_;
        const auto& v = mesh.values;
        std::size_t at = 0;
        std::uint32_t nv = 0;
        if (!readBlock(v, at, 3, nv)) return fail("mesh vertex count past its data");
        const std::size_t posAt = at;
        at += static_cast<std::size_t>(nv) * 3;
        std::vector<std::size_t> faces;
        if (!readFaces(v, at, nv, faces)) return fail("mesh face list damaged");

        // Normals count only when their face list matches the mesh's face for face.
        const std::vector<double>* nvals = nullptr;
        std::vector<std::size_t> nfaces;
        std::size_t normalsAt = 0;
        if (const XObject* n = firstChild(mesh, "MeshNormals")) {
            std::size_t nat = 0;
            std::uint32_t nn = 0;
            // Damaged normals do not fail the mesh; nvals stays null and the vertices keep their
            // default normal.
            if (readBlock(n->values, nat, 3, nn)) {
                normalsAt = nat;
                nat += static_cast<std::size_t>(nn) * 3;
                bool match = readFaces(n->values, nat, nn, nfaces) && nfaces.size() == faces.size();
                // Equal corner counts are what allow one corner number to index both lists in the
                // triangle loop below.
                for (std::size_t f = 0; match && f < faces.size(); ++f) match = n->values[nfaces[f]] == v[faces[f]];
                if (match) nvals = &n->values;
            }
        }

        std::vector<Vec2> uvs;
        if (const XObject* t = firstChild(mesh, "MeshTextureCoords")) {
            std::size_t tat = 0;
            std::uint32_t nt = 0;
            if (readBlock(t->values, tat, 2, nt)) {
                // Sized by the mesh's vertices, not by the block: missing coordinates stay at the
                // default and surplus ones are ignored.
                uvs.assign(nv, Vec2{});
                for (std::uint32_t i = 0; i < nt && i < nv; ++i)
                    uvs[i] = Vec2{finiteOrZero(t->values[tat + 2 * i]), finiteOrZero(t->values[tat + 2 * i + 1])};
            }
        } else if (const XObject* fvf = firstChild(mesh, "FVFData")) {
            uvsFromFvfData(*fvf, nv, uvs);
        }
        // The mesh's own materials follow those of the meshes before it; each file face names one of them.
        const std::uint32_t firstMaterial = static_cast<std::uint32_t>(out_.textureNames.size());
        std::vector<std::uint32_t> faceMaterials;
        if (const XObject* list = firstChild(mesh, "MeshMaterialList")) {
            addMaterials(*list);
            const std::uint32_t materials = static_cast<std::uint32_t>(out_.textureNames.size()) - firstMaterial;
            const auto& lv = list->values;
            std::uint32_t declared = 0, count = 0;
            if (lv.size() >= 2 && asIndex(lv[0], declared) && asIndex(lv[1], count) && count <= lv.size() - 2) {
                faceMaterials.resize(count);
                for (std::uint32_t f = 0; f < count; ++f) {
                    std::uint32_t m = 0;
                    // An index that is damaged or outside this mesh's own materials falls back to
                    // the first of them.
                    faceMaterials[f] = asIndex(lv[2 + f], m) && m < materials ? firstMaterial + m : firstMaterial;
                }
            }
        }
        std::vector<std::uint32_t> triangleMaterial;  // per triangle of this mesh, before the limits

        // A file vertex keeps the first normal it is used with; each further normal gives it a copy.
        std::vector<std::int64_t> firstNormal(nvals ? nv : 0, -1);
        std::unordered_map<std::uint64_t, std::uint32_t> copies;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> extra;  // (file vertex, normal)
        // Triangles go straight into the output with mesh-local indices; they are moved to the
        // mesh's base once the number of kept vertices is known.
        auto& tris = out_.indices;
        const std::size_t firstTri = tris.size();
        std::vector<std::uint32_t> corners;
        for (std::size_t f = 0; f < faces.size(); ++f) {
            const std::size_t fa = faces[f];
            const std::uint32_t k = static_cast<std::uint32_t>(v[fa]);
            corners.resize(k);
            for (std::uint32_t c = 0; c < k; ++c) {
                std::uint32_t p = static_cast<std::uint32_t>(v[fa + 1 + c]);
                if (nvals) {
                    const std::uint32_t n = static_cast<std::uint32_t>((*nvals)[nfaces[f] + 1 + c]);
                    if (firstNormal[p] < 0) {
                        firstNormal[p] = n;
                    } else if (firstNormal[p] != n) {
                        // Vertex in the high half, normal in the low half. In a mesh of 8
                        // vertices, vertex 3 used first with normal 0 and then with normal 5 gets
                        // copy 8, and extra[0] is (3, 5). The next corner with that pair finds 8
                        // again.
                        const std::uint64_t key = (static_cast<std::uint64_t>(p) << 32) | n;
                        auto [it, added] = copies.try_emplace(key, nv + static_cast<std::uint32_t>(extra.size()));
                        if (added) extra.emplace_back(p, n);
                        p = it->second;
                    }
                }
                corners[c] = p;
            }
            // A fan around the first corner: a quad a b c d gives a b c and a c d. Faces with
            // fewer than three corners give nothing, and concave faces are not treated specially.
            for (std::uint32_t c = 2; c < k; ++c) {
                tris.push_back(corners[0]);
                tris.push_back(corners[c - 1]);
                tris.push_back(corners[c]);
                triangleMaterial.push_back(f < faceMaterials.size() ? faceMaterials[f] : firstMaterial);
            }
        }

        const std::size_t base = out_.positions.size();
        const std::size_t total = static_cast<std::size_t>(nv) + extra.size();
        // Clamped to 0, since the unsigned difference would wrap if the output were already past
        // the limit.
        const std::size_t room = limits_.maxVertices > base ? limits_.maxVertices - base : 0;
        // The kept vertices are a prefix, with the file's own vertices ahead of the copies, so the
        // copies go first when room runs out. With a limit of 10, base 6 and total 7, 4 are kept
        // and 3 counted as dropped.
        const std::size_t kept = std::min(total, room);
        out_.droppedVertices += total - kept;
        out_.positions.resize(base + kept);
        out_.normals.resize(base + kept);
        out_.uvs.resize(base + kept);
        for (std::size_t i = 0; i < kept; ++i) {
            const std::uint32_t p = i < nv ? static_cast<std::uint32_t>(i) : extra[i - nv].first;
            const double x = v[posAt + 3 * p], y = v[posAt + 3 * p + 1], z = v[posAt + 3 * p + 2];
            out_.positions[base + i] = Vec3{finiteOrZero(x * world[0] + y * world[4] + z * world[8] + world[12]),
                                            finiteOrZero(x * world[1] + y * world[5] + z * world[9] + world[13]),
                                            finiteOrZero(x * world[2] + y * world[6] + z * world[10] + world[14])};
            // Negative when the mesh has no normals or no face uses the vertex; its normal then
            // stays at the default.
            const std::int64_t n = i < nv ? (nvals ? firstNormal[i] : -1) : extra[i - nv].second;
            if (n >= 0) {
                const double a = (*nvals)[normalsAt + 3 * n], b = (*nvals)[normalsAt + 3 * n + 1],
                             c = (*nvals)[normalsAt + 3 * n + 2];
                // A direction takes the frame's rotation and scale but not its translation, and is
                // brought back to unit length below because scaling changes it.
                const double tx = a * world[0] + b * world[4] + c * world[8];
                const double ty = a * world[1] + b * world[5] + c * world[9];
                const double tz = a * world[2] + b * world[6] + c * world[10];
                const double len = std::sqrt(tx * tx + ty * ty + tz * tz);
                // A zero vector cannot be normalised, and a NaN length fails the test as well;
                // both leave the default normal.
                if (len > 0)
                    out_.normals[base + i] = Vec3{finiteOrZero(tx / len), finiteOrZero(ty / len), finiteOrZero(tz / len)};
            }
            // Here p is the file vertex even for a copy, so copies share the coordinates of their
            // original.
            if (p < uvs.size()) out_.uvs[base + i] = uvs[p];
        }
        // Triangles are compacted in place. write never runs ahead of t, so no index is
        // overwritten before it has been read, and those before firstTri belong to earlier meshes
        // and already carry their base.
        std::size_t write = firstTri;
        for (std::size_t t = firstTri; t + 2 < tris.size(); t += 3) {
            // write / 3 counts the triangles kept from all meshes so far, so the limit applies to
            // the whole output and not to each mesh.
            const bool fits = write / 3 < limits_.maxTriangles;
            if (!fits || tris[t] >= kept || tris[t + 1] >= kept || tris[t + 2] >= kept) {
                ++out_.droppedTriangles;
                continue;
            }
            // Numbered from t, not from write: triangleMaterial still includes the dropped
            // triangles, while triangleMaterials gains one entry per kept triangle.
            const std::size_t local = (t - firstTri) / 3;
            out_.triangleMaterials.push_back(local < triangleMaterial.size() ? triangleMaterial[local] : 0);
            // The tests above compare mesh-local indices with kept; the base is added only now,
            // after they have passed.
            tris[write++] = static_cast<std::uint32_t>(base + tris[t]);
            tris[write++] = static_cast<std::uint32_t>(base + tris[t + 1]);
            tris[write++] = static_cast<std::uint32_t>(base + tris[t + 2]);
        }
        // Cuts off the leftover indices behind the last kept triangle, so the next mesh starts
        // directly after it.
        tris.resize(write);
        return true;
    }

    XMesh& out_;
    const XReadLimits& limits_;
    FirstFailure& failure_;
    std::unordered_map<std::string_view, const XObject*> materials_;
    int meshes_ = 0;
};

}  // namespace

// Header fields are four characters each: signature, version, format and float size. "xof 0303bin
// 0064" is an uncompressed binary file whose float lists hold 64-bit values. The float size has no
// effect on the text form.
Result readXFile(std::span<const std::uint8_t> bytes, Compression* compression, XMesh& out, const XReadLimits& limits) {
    using enum FailureKind;
    // Cleared before any check, so a caller that reuses a mesh finds no old data in it after a
    // failure.
    out = XMesh{};
    if (bytes.size() < 16 || std::memcmp(bytes.data(), "xof ", 4) != 0)
        return Result::failure(BadFormat, "not an .x file");
    const std::string_view version(reinterpret_cast<const char*>(bytes.data()) + 4, 4);
    const std::string_view format(reinterpret_cast<const char*>(bytes.data()) + 8, 4);
    const std::string_view floats(reinterpret_cast<const char*>(bytes.data()) + 12, 4);
    if (version != "0302" && version != "0303") return Result::failure(Unsupported, "unsupported .x version");
    if (floats != "0032" && floats != "0064") return Result::failure(Unsupported, "unsupported float size");
    const bool doubles = floats == "0064";
    bool binary = false, compressed = false;
    if (format == "txt ") {
    } else if (format == "bin ") {
        binary = true;
    } else if (format == "tzip") {
        compressed = true;
    } else if (format == "bzip") {
        binary = compressed = true;
    } else {
        return Result::failure(Unsupported, "unsupported .x format");
    }

    // Declared outside the branch because body, and through it every token and object name, points
    // into this buffer until collecting is done.
    InflatedBytes inflated;
    std::span<const std::uint8_t> body = bytes.subspan(16);
    if (compressed) {
        // The inflater may be null; that matters for the two compressed formats alone.
        if (!compression) return Result::failure(Unsupported, kNoInflater);
        if (Result r = compression->inflateMsZip(body, inflated); !r) return r;
        body = inflated.bytes();
    }

    Tokenizer tokens(body.data(), body.size(), binary, doubles);
    std::vector<XObject> top;
    FirstFailure failure;
    Parser parser(tokens, failure);
    if (!parser.parseFile(top)) return failure.orElse(BadFormat, "damaged file");
    MeshCollector collector(out, limits, failure);
    if (!collector.collect(top)) {
        // Meshes added before the failing one are already in the output, so it is emptied again.
        out = XMesh{};
        return failure.orElse(BadFormat, "damaged file");
    }
    return Result::success();
}

}  // namespace qv
