/*
 * Writes large JSON documents to a FILE without holding their long arrays as text.
 * StreamedJsonObject handles one array: the constructor opens it, push adds items, and finish must
 * be called to close the text, since no destructor does so. writeJsonWithArrays handles many:
 * streamedArrayMarker puts strings into an ordinary document, and the dumped text is cut at those
 * strings to insert the arrays. fillStreamedArrays builds the same content in memory.
 */
#include "tools/json_stream.h"

#include <charconv>
#include <cmath>

namespace qv::tool {

namespace {

void put(std::FILE* out, std::string_view text) { std::fwrite(text.data(), 1, text.size(), out); }

// dump(2) of a value placed two levels deep: every line after the first moves right by four spaces.
std::string nested(const nlohmann::json& value) {
    // This dump throws on invalid UTF-8, unlike dumpForOutput, so the texts in an item must
    // already be valid.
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
    // An empty head needs its own case because it dumps as "{}", with no line break before the
    // brace to cut off.
    if (!head.empty()) {
        text.resize(text.size() - 2);  // the closing "\n}"
        text += ",";
    }
    put(out_, text + "\n  " + nlohmann::json(arrayKey).dump() + ": [");
}

void StreamedJsonObject::push(const nlohmann::json& item) {
    put(out_, std::string(items_++ ? "," : "") + "\n    " + nested(item));
}

void StreamedJsonObject::finish(const nlohmann::json& tail) {
    // A repeated call writes nothing. No push may follow, as its text would land after the closing
    // brace.
    if (finished_) return;
    finished_ = true;
    std::string text = items_ ? "\n  ]" : "]";
    if (tail.is_object() && !tail.empty()) {
        // The tail's own dump without its braces: its members at the object's indent.
        const std::string members = tail.dump(2);
        // For {"n": 3} the dump has 12 characters; leaving out the first and the last two keeps
        // the 9 of the line break, indent and member.
        text += "," + members.substr(1, members.size() - 3);
    }
    put(out_, text + "\n}\n");
}

namespace {

// The leading control character keeps ordinary texts from being taken for markers.
constexpr char kMarkerPrefix[] = "\x01qv-streamed-array-";
// How the marker reads in dump()'s text: the control character escaped.
constexpr char kMarkerText[] = "\"\\u0001qv-streamed-array-";

std::string dumpForOutput(const nlohmann::json& value) {
    return value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

void appendJsonFloat(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // Whole numbers (most of a model's normals and colours) as dump writes them, "-2.0", without its
    // shortest-digits search; dump writes whole numbers of up to 15 digits this way.
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        // Testing the sign bit rather than value < 0 keeps negative zero as "-0.0".
        if (std::signbit(value)) out += '-';
        appendJsonInteger(out, static_cast<long long>(std::fabs(value)));
        out += ".0";
        return;
    }
    char text[64];
    out.append(text, nlohmann::detail::to_chars(text, text + sizeof text, value));
}

void appendJsonInteger(std::string& out, long long value) {
    char text[24];
    out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

nlohmann::json streamedArrayMarker(std::size_t index) {
    return std::string(kMarkerPrefix) + std::to_string(index) + "\x01";
}

void writeJsonWithArrays(std::FILE* out, const nlohmann::json& document, const std::vector<StreamedArray>& arrays) {
    const std::string text = dumpForOutput(document);
    // Everything before this position has been written or replaced.
    std::size_t at = 0;
    for (;;) {
        const std::size_t marker = text.find(kMarkerText, at);
        if (marker == std::string::npos) break;
        const std::size_t numberAt = marker + sizeof kMarkerText - 1;
        const std::size_t end = text.find('"', numberAt);
        // The piece still ends with the escaped control character; stoul stops at its backslash.
        const std::size_t index = std::stoul(text.substr(numberAt, end - numberAt));
        put(out, std::string_view(text).substr(at, marker - at));
        at = end + 1;
        // The array's items sit two spaces right of the line that names it.
        const std::size_t lineStart = text.rfind('\n', marker) + 1;
        // dump escapes line breaks inside strings, so the one found belongs to the layout. If
        // there is none, npos + 1 wraps to 0, the start of the text. A key indented by 2 gets
        // items at 4 and its closing bracket at 2.
        std::size_t indent = 0;
        while (text[lineStart + indent] == ' ') ++indent;
        // An index without an array makes at() throw, after the text before the marker has been
        // written.
        const StreamedArray& array = arrays.at(index);
        if (array.count == 0) {
            put(out, "[]");
            continue;
        }
        const std::string itemIndent(indent + 2, ' ');
        put(out, "[");
        if (array.text) {
            std::string items;
            for (std::size_t i = 0; i < array.count; ++i) {
                items += i ? ",\n" : "\n";
                items += itemIndent;
                array.text(items, i, itemIndent);
                // Items are gathered into blocks to save writes; the buffer holds at most about 64
                // KiB plus one item.
                if (items.size() >= 64 * 1024) put(out, items), items.clear();
            }
            put(out, items);
            put(out, "\n" + std::string(indent, ' ') + "]");
            continue;
        }
        for (std::size_t i = 0; i < array.count; ++i) {
            std::string item = dumpForOutput(array.item(i));
            std::string shifted = (i ? ",\n" : "\n") + itemIndent;
            for (char c : item) {
                shifted.push_back(c);
                if (c == '\n') shifted += itemIndent;
            }
            put(out, shifted);
        }
        put(out, "\n" + std::string(indent, ' ') + "]");
    }
    put(out, std::string_view(text).substr(at));
    put(out, "\n");
}

// Walks the document recursively and replaces marker strings. Items are inserted as made, so a
// marker inside an item stays a string, as it does in writeJsonWithArrays.
nlohmann::json fillStreamedArrays(nlohmann::json document, const std::vector<StreamedArray>& arrays) {
    if (document.is_string()) {
        const std::string& s = document.get_ref<const std::string&>();
        if (s.rfind(kMarkerPrefix, 0) == 0) {
            const StreamedArray& array = arrays.at(std::stoul(s.substr(sizeof kMarkerPrefix - 1)));
            nlohmann::json filled = nlohmann::json::array();
            for (std::size_t i = 0; i < array.count; ++i) filled.push_back(array.item(i));
            return filled;
        }
    } else if (document.is_structured()) {
        // Moving the child out and assigning the result back avoids copying whole subtrees at each
        // level.
        for (auto& child : document) child = fillStreamedArrays(std::move(child), arrays);
    }
    return document;
}

}  // namespace qv::tool
