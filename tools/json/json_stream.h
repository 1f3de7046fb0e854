#pragma once
// A JSON object with a long array, written as its items are produced so that memory does not grow
// with the output. The text is what nlohmann's dump(2) gives (two-space indents, members in key order),
// except that members known only once the array is done (`tail`) follow the array. (run-script's
// steps: a model's document is written by writeJsonWithArrays below, in json_text.h's layout.)
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/json/json_text.h"

namespace qv::tools {

class StreamedJsonObject {
public:
    // `head`: the members written before the array.
    StreamedJsonObject(std::FILE* out, const nlohmann::json& head, std::string arrayKey);
    void push(const nlohmann::json& item);
    // Closes the array, writes the members of `tail` (an object), and closes the object.
    void finish(const nlohmann::json& tail = nlohmann::json::object());

private:
    std::FILE* out_;
    std::size_t items_ = 0;
    bool finished_ = false;
};

// An array written item by item: its length and the item at an index, made when it is written.
// `text` (may be empty) appends items [begin, end) as appendJson writes them at `indent`, each after
// its separator: ",\n" (or "\n" for the array's first item) and its indent, or for a `oneLine` array
// (its items numbers or arrays of them, see json_text.h) ", " (nothing for the first), as
// appendItems and appendLineItems write them. The long arrays are written without a JSON value per
// item, and pieces of one array can be written on different threads. Without `text` each item is
// made with `item` and written from its JSON.
struct StreamedArray {
    std::size_t count = 0;
    std::function<nlohmann::json(std::size_t)> item;
    std::function<void(JsonText& out, std::size_t begin, std::size_t end, int indent)> text;
    bool oneLine = false;
};

// The room an item writer has for each of its lines, its indent left out (items go at most 8 spaces
// deeper than their own indent): a member's name, a number, ",". A line holding an array of numbers
// takes the room of more.
constexpr std::size_t kMaxItemLineChars = 48;

// Appends items [begin, end), each after its separator and indent; `write(p, index, indent)` writes
// one item at `p` (in the room of at most `lines` lines) and returns its end.
template <typename Write>
void appendItems(JsonText& out, std::size_t begin, std::size_t end, int indent, std::size_t lines, Write&& write) {
    const std::size_t room = lines * (static_cast<std::size_t>(indent) + 8 + kIndentSlack + kMaxItemLineChars);
    for (std::size_t i = begin; i < end; ++i) {
        char* p = out.room(room);
        if (i) *p++ = ',';
        out.commit(write(writeNewLine(p, indent), i, indent));
    }
}

// The same for the items of a one-line array, each after ", " (the first after nothing); `write(p,
// index)` writes one item of at most `chars` characters at `p` and returns its end.
template <typename Write>
void appendLineItems(JsonText& out, std::size_t begin, std::size_t end, std::size_t chars, Write&& write) {
    for (std::size_t i = begin; i < end; ++i) {
        char* p = out.room(chars + 2);
        if (i) p = writeLiteral(p, ", ");
        out.commit(write(p, i));
    }
}

// The longest text writeJsonNumbers writes for `count` numbers.
constexpr std::size_t numbersChars(std::size_t count) { return 2 + count * (kMaxNumberChars + 2); }

// An array of `count` numbers (floats or integers) on one line, its "[" where `p` is.
template <typename T>
char* writeJsonNumbers(char* p, const T* values, int count) {
    *p++ = '[';
    for (int i = 0; i < count; ++i) {
        if (i) p = writeLiteral(p, ", ");
        if constexpr (std::is_floating_point_v<T>) p = writeJsonFloat(p, values[i]);
        else p = writeJsonInteger(p, values[i]);
    }
    *p++ = ']';
    return p;
}

// The stand-in for arrays[index] in a document given to writeJsonWithArrays or fillStreamedArrays.
nlohmann::json streamedArrayMarker(std::size_t index);

// Writes `document` as appendJson lays it out (dump(2)'s form with arrays of numbers on one line,
// invalid UTF-8 replaced, numbers with their shortest digits: see json_text.h) with every marker
// replaced by its array. The arrays are written in pieces of about
// 64 KiB; a large document's pieces are made by up to `threads` threads (0: as many as the machine
// has, at most 8), a few pieces in flight at a time, and written in order: the text is the same for
// any number of threads and memory does not grow with the output.
void writeJsonWithArrays(std::FILE* out, const nlohmann::json& document, const std::vector<StreamedArray>& arrays,
                         unsigned threads = 0);

// The whole document in memory, markers replaced by their arrays.
nlohmann::json fillStreamedArrays(nlohmann::json document, const std::vector<StreamedArray>& arrays);

// The document's text as writeJsonWithArrays writes it (with its final line break), all in memory.
std::string jsonDocumentText(const nlohmann::json& document);

}  // namespace qv::tools
