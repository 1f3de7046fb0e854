#pragma once
// A JSON object whose last member is a long array, written as its items are produced so that memory
// does not grow with the output: the text is exactly what nlohmann's dump(2) gives for the whole
// object (members in key order, two-space indents), so readers of the output see no difference.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace qv::tool {

class StreamedJsonObject {
public:
    // `head` holds every member but the array, whose key must sort after all of theirs.
    StreamedJsonObject(std::FILE* out, const nlohmann::json& head, std::string arrayKey);
    void push(const nlohmann::json& item);
    // Closes the array and the object.
    void finish();

private:
    std::FILE* out_;
    std::size_t items_ = 0;
    bool finished_ = false;
};

// An array written item by item: its length and the item at an index, made when it is written.
struct StreamedArray {
    std::size_t count = 0;
    std::function<nlohmann::json(std::size_t)> item;
};

// The stand-in for arrays[index] in a document given to writeJsonWithArrays or fillStreamedArrays.
nlohmann::json streamedArrayMarker(std::size_t index);

// Writes `document` exactly as dump(2) (invalid UTF-8 replaced) would write it with every marker
// replaced by its array; only one item of an array is in memory at a time.
void writeJsonWithArrays(std::FILE* out, const nlohmann::json& document, const std::vector<StreamedArray>& arrays);

// The whole document in memory, markers replaced by their arrays.
nlohmann::json fillStreamedArrays(nlohmann::json document, const std::vector<StreamedArray>& arrays);

}  // namespace qv::tool
