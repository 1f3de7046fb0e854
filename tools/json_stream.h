#pragma once
// A JSON object whose last member is a long array, written as its items are produced so that memory
// does not grow with the output: the text is exactly what nlohmann's dump(2) gives for the whole
// object (members in key order, two-space indents), so readers of the output see no difference.
#include <cstdio>
#include <string>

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

}  // namespace qv::tool
