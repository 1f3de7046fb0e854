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
        {"zkb", InspectKind::FlatModel}, {"wav", InspectKind::Sound}, {"mid", InspectKind::Music},
        {"midi", InspectKind::Music}, {"rmi", InspectKind::Music}, {"avi", InspectKind::Media},
        {"mpg", InspectKind::Media}, {"mpeg", InspectKind::Media}, {"wmv", InspectKind::Media},
        {"asf", InspectKind::Media}, {"mp4", InspectKind::Media}, {"mkv", InspectKind::Media},
        {"webm", InspectKind::Media}, {"mp3", InspectKind::Media}, {"ogg", InspectKind::Media},
        {"wma", InspectKind::Media}, {"mov", InspectKind::Media}, {"m1v", InspectKind::Media},
        {"ps", InspectKind::Media},
        {"asx", InspectKind::Playlist}, {"fx", InspectKind::Effect}, {"input", InspectKind::InputRecording},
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
    const char* groupNames[] = {"models", "scripts", "images", "movies", "2D animations", "flat figures",
                                "sounds", "music", "media", "playlists", "effects", "input recordings"};
    constexpr int kKinds = static_cast<int>(InspectKind::InputRecording) + 1;
    static_assert(sizeof groupNames / sizeof groupNames[0] == kKinds);
    for (int kind = 0; kind < kKinds; ++kind) {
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
        {"GIF8", "gif"},        {"DDS ", "dds"},  {"RIFX", "wav"},       {"MThd", "mid"},
        {"QVFX", "fx"},         {"\x30\x26\xB2\x75\x8E\x66\xCF\x11", "asf"},
        {std::string_view("\0\0\x01\xBA", 4), "mpg"}, {std::string_view("\0\0\x01\xB3", 4), "mpg"},
        {"\x1A\x45\xDF\xA3", "mkv"}, {"ID3", "mp3"}, {"OggS", "ogg"},
    };
    // RIFF says its form at 8: a sound, music, or video.
    if (head.size() >= 12 && head.substr(0, 4) == "RIFF") {
        const std::string_view form = head.substr(8, 4);
        if (form == "RMID") return "rmi";
        if (form == "AVI ") return "avi";
        return "wav";
    }
    if (head.size() >= 8 && head.substr(4, 4) == "ftyp") return "mp4";
    if (head.size() >= 12 && head.substr(0, 4) == "FORM" &&
        (head.substr(8, 4) == "LWOB" || head.substr(8, 4) == "LWO2" || head.substr(8, 4) == "LWO3"))
        return "lwo";
    for (const Signature& s : kSignatures)
        if (head.substr(0, s.bytes.size()) == s.bytes) return s.format;
    // A DXF drawing is pairs of lines, a group code and a value: "  0" then "SECTION", or a comment (999).
    const std::string_view code = firstLine(head);
    if (code == "999" || (code == "0" && firstLine(afterFirstLine(head)) == "SECTION")) return "dxf";
    if (code == "rok") return "rok";
    std::size_t at = 0;
    while (at < head.size() && (head[at] == ' ' || head[at] == '\t' || head[at] == '\r' || head[at] == '\n')) ++at;
    std::string lowered(head.substr(at, 4));
    for (char& c : lowered) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (lowered == "<asx") return "asx";
    if (looksLikeInputRecording(head)) return "input";
    return {};
}

bool looksLikeInputRecording(std::string_view head) {
    while (!head.empty()) {
        const std::string_view line = firstLine(head);
        head = afterFirstLine(head);
        if (line.empty() || line[0] == '#') continue;
        // "pass kind code x y": a whole number, then a kind's name (lower-case letters and '-').
        std::size_t i = 0;
        while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
        if (i == 0 || i >= line.size() || line[i] != ' ') return false;
        std::size_t j = ++i;
        while (j < line.size() && ((line[j] >= 'a' && line[j] <= 'z') || line[j] == '-')) ++j;
        return j > i && j < line.size() && line[j] == ' ';
    }
    return false;
}

}  // namespace qv::tools
