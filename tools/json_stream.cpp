#include "tools/json_stream.h"

namespace qv::tool {

namespace {

void put(std::FILE* out, const std::string& text) { std::fwrite(text.data(), 1, text.size(), out); }

// dump(2) of a value placed two levels deep: every line after the first moves right by four spaces.
std::string nested(const nlohmann::json& value) {
    const std::string text = value.dump(2);
    std::string shifted;
    shifted.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        shifted.push_back(c);
        if (c == '\n') shifted.append("    ");
    }
    return shifted;
}

}  // namespace

StreamedJsonObject::StreamedJsonObject(std::FILE* out, const nlohmann::json& head, std::string arrayKey) : out_(out) {
    std::string text = head.empty() ? std::string("{") : head.dump(2);
    if (!head.empty()) {
        text.resize(text.size() - 2);  // the closing "\n}"
        text += ",";
    }
    put(out_, text + "\n  " + nlohmann::json(arrayKey).dump() + ": [");
}

void StreamedJsonObject::push(const nlohmann::json& item) {
    put(out_, std::string(items_++ ? "," : "") + "\n    " + nested(item));
}

void StreamedJsonObject::finish() {
    if (finished_) return;
    finished_ = true;
    put(out_, items_ ? "\n  ]\n}\n" : "]\n}\n");
}

}  // namespace qv::tool
