#pragma once
// JSON text appended to a plain character buffer, in a model's layout: nlohmann's dump(2) (two-space
// indents, one member a line, members in key order), except that an array holding only numbers (null
// among them, as a float that is no number is written), or only such arrays, is written on one line:
// "[1.5, -2.0, 0.25]", "[[0, 1], [2, 3]]", "[]". Numbers are written with their shortest digits: a
// model's single-precision float reads "0.3", the digits that read back to that float, not the
// "0.30000001192092896" of the double that holds it.
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

namespace qv::tools {

// A growing text. Writers ask for room for what they may write, write through the pointer and
// commit where they stopped: no bounds check and no temporary string per value.
class JsonText {
public:
    JsonText() = default;
    JsonText(JsonText&& other) noexcept { swap(other); }
    JsonText& operator=(JsonText&& other) noexcept {
        swap(other);
        return *this;
    }
    void swap(JsonText& other) noexcept {
        std::swap(storage_, other.storage_);
        std::swap(begin_, other.begin_);
        std::swap(end_, other.end_);
        std::swap(capacity_, other.capacity_);
    }

    char* room(std::size_t chars) {
        if (static_cast<std::size_t>(capacity_ - end_) < chars) grow(chars);
        return end_;
    }
    void commit(char* end) { end_ = end; }
    void append(std::string_view text) {
        char* p = room(text.size());
        std::memcpy(p, text.data(), text.size());
        end_ = p + text.size();
    }
    std::string_view view() const { return {begin_, static_cast<std::size_t>(end_ - begin_)}; }
    std::size_t size() const { return static_cast<std::size_t>(end_ - begin_); }
    void clear() { end_ = begin_; }

private:
    void grow(std::size_t chars);
    std::unique_ptr<char[]> storage_;
    char* begin_ = nullptr;
    char* end_ = nullptr;
    char* capacity_ = nullptr;
};

// The room a number asks for: the most characters one takes ("-1.17549435e-38", "-2147483648",
// "-123456789012345.0") and the few (at most 7) its digit writers may write past its end.
constexpr std::size_t kMaxNumberChars = 24;
// Spaces are written 16 at a time: room for an indent is its width and this much more.
constexpr std::size_t kIndentSlack = 16;

// Writers at a pointer into room asked for beforehand; each returns the end of what it wrote.
inline char* writeSpaces(char* p, int count) {
    static constexpr char kSpaces[17] = "                ";
    for (int written = 0; written < count; written += 16) std::memcpy(p + written, kSpaces, 16);
    return p + count;
}
// A line break and the next line's indent.
inline char* writeNewLine(char* p, int indent) {
    *p++ = '\n';
    return writeSpaces(p, indent);
}
inline char* writeLiteral(char* p, std::string_view text) {
    std::memcpy(p, text.data(), text.size());
    return p + text.size();
}
char* writeJsonInteger(char* p, long long value);
// A float with the float's own shortest digits, shaped as dump shapes a number: "2.0" for whole
// values, "0.0001", "1e-05" and "1e+16" where it changes to an exponent, "null" for NaN and infinities.
char* writeJsonFloat(char* p, float value);
// A double with its shortest digits, in the same shape. The double nearest a float's shortest
// digits (shortestDecimal) is written with exactly the digits writeJsonFloat gives that float.
char* writeJsonDouble(char* p, double value);

// What the JSON of a document holds for a model's float: the double nearest its shortest digits, so
// the whole document in memory writes the float as the streamed text does.
double shortestDecimal(float value);

// Appends `value` as dump(2, ' ', false, replace) writes it when it starts a line indented by
// `indent` spaces, arrays of numbers on one line (see above; numbers with their shortest digits).
// Binary values are no JSON: they stand in for what `onBinary` writes in their place (true when it
// did; without it, or false, dump's own text).
using JsonBinaryWriter = bool (*)(void* context, const nlohmann::json& value, int indent);
// True for an array written on one line: only numbers, nulls and such arrays in it.
bool isNumberArray(const nlohmann::json& value);
void appendJson(JsonText& out, const nlohmann::json& value, int indent = 0, JsonBinaryWriter onBinary = nullptr,
                void* context = nullptr);

}  // namespace qv::tools
