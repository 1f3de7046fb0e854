#pragma once
// A JSON object with a long array, written as its items are produced so that memory does not grow
// with the output. The text is what nlohmann's dump(2) gives (two-space indents, members in key order),
// except that members known only once the array is done (`tail`) follow the array.
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace qv::tool {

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
// `text` (may be empty) appends the item at an index as dump(2) writes item(index), every line after
// the first starting with `indent`: the long arrays are written without a JSON value per item.
struct StreamedArray {
    std::size_t count = 0;
    std::function<nlohmann::json(std::size_t)> item;
    std::function<void(std::string& out, std::size_t index, std::string_view indent)> text;
};

// Pieces of dump()'s text for the `text` writers: a number stored as a JSON float or integer, and an
// array of numbers whose first line is already written, with its other lines at `indent`.
void appendJsonFloat(std::string& out, double value);
void appendJsonInteger(std::string& out, long long value);
template <typename T>
void appendJsonNumbers(std::string& out, const T* values, int count, std::string_view indent) {
    if (count <= 0) {
        out += "[]";
        return;
    }
    out += '[';
    for (int i = 0; i < count; ++i) {
        out += i ? ",\n" : "\n";
        out += indent;
        out += "  ";
        if constexpr (std::is_floating_point_v<T>) appendJsonFloat(out, values[i]);
        else appendJsonInteger(out, values[i]);
    }
    out += '\n';
    out += indent;
    out += ']';
}

// The stand-in for arrays[index] in a document given to writeJsonWithArrays or fillStreamedArrays.
nlohmann::json streamedArrayMarker(std::size_t index);

// Writes `document` exactly as dump(2) (invalid UTF-8 replaced) would write it with every marker
// replaced by its array; only one item of an array is in memory at a time.
void writeJsonWithArrays(std::FILE* out, const nlohmann::json& document, const std::vector<StreamedArray>& arrays);

// The whole document in memory, markers replaced by their arrays.
nlohmann::json fillStreamedArrays(nlohmann::json document, const std::vector<StreamedArray>& arrays);

}  // namespace qv::tool
