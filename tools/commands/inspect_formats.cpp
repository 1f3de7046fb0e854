#include "tools/commands/inspect_formats.h"

#include "world/file_ops.h"

namespace qv::tools {

const std::vector<InspectFormat>& inspectFormats() {
    static const std::vector<InspectFormat> table = {
        {"zkp", InspectKind::Model}, {"mqo", InspectKind::Model}, {"lwo", InspectKind::Model},
        {"dxf", InspectKind::Model}, {"rok", InspectKind::Model}, {"mx", InspectKind::Model},
        {"x", InspectKind::Model},   {"zks", InspectKind::Script}, {"zki", InspectKind::Image},
        {"psd", InspectKind::Image}, {"bmp", InspectKind::Image}, {"png", InspectKind::Image},
        {"jpg", InspectKind::Image}, {"jpeg", InspectKind::Image}, {"tga", InspectKind::Image},
        {"dds", InspectKind::Image}, {"gif", InspectKind::Image}, {"ppm", InspectKind::Image},
        {"pgm", InspectKind::Image}, {"zkv", InspectKind::Movie}, {"zka", InspectKind::Animation},
        {"zkb", InspectKind::FlatModel}, {"fx", InspectKind::Effect},
    };
    return table;
}

const InspectFormat* inspectFormatNamed(std::string_view name) {
    for (const InspectFormat& f : inspectFormats())
        if (equalsIgnoringCase(std::string(name), f.name)) return &f;
    return nullptr;
}

std::string inspectFormatList() {
    std::string out;
    const char* groupNames[] = {"models", "scripts", "images", "movies", "2D animations", "flat figures", "effects"};
    for (int kind = 0; kind < 7; ++kind) {
        std::string group;
        for (const InspectFormat& f : inspectFormats()) {
            if (static_cast<int>(f.kind) != kind) continue;
            if (!group.empty()) group += ", ";
            group += f.name;
        }
        if (!out.empty()) out += "; ";
        out += group + " (" + groupNames[kind] + ")";
    }
    return out;
}

namespace {
// The first line of a text, without leading blanks and its line end.
std::string_view firstLine(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
    std::size_t end = start;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    return text.substr(start, end - start);
}
std::string_view afterFirstLine(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] != '\r' && text[i] != '\n') ++i;
    while (i < text.size() && (text[i] == '\r' || text[i] == '\n')) ++i;
    return text.substr(i);
}
}  // namespace

std::string guessFormatFromBytes(std::string_view head) {
    struct Signature {
        std::string_view bytes;
        const char* format;
    };
    static constexpr Signature kSignatures[] = {
        {"ZKP", "zkp"},         {"ZKS", "zks"},   {"ZKV", "zkv"},        {"ZKA", "zka"},
        {"ZKB", "zkb"},         {"xof ", "x"},    {"Metasequoia Document", "mqo"},
        {"8BPS", "psd"},        {"\x89PNG", "png"}, {"\xFF\xD8\xFF", "jpg"}, {"BM", "bmp"},
        {"GIF8", "gif"},        {"DDS ", "dds"},  {"RIFF", "wav"},       {"MThd", "mid"},
    };
    if (head.size() >= 12 && head.substr(0, 4) == "FORM" &&
        (head.substr(8, 4) == "LWOB" || head.substr(8, 4) == "LWO2" || head.substr(8, 4) == "LWO3"))
        return "lwo";
    for (const Signature& s : kSignatures)
        if (head.substr(0, s.bytes.size()) == s.bytes) return s.format;
    // A DXF drawing is pairs of lines, a group code and a value: "  0" then "SECTION", or a comment (999).
    const std::string_view code = firstLine(head);
    if (code == "999" || (code == "0" && firstLine(afterFirstLine(head)) == "SECTION")) return "dxf";
    if (code == "rok") return "rok";
    return {};
}

}  // namespace qv::tools
