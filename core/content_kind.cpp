#include "core/content_kind.h"

#include <cstdio>

#include "world/file_ops.h"

namespace qv {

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


std::string headOfFile(const std::string& linuxPath, std::size_t count) {
    std::FILE* f = std::fopen(linuxPath.c_str(), "rb");
    if (!f) return {};
    std::string head(count, '\0');
    head.resize(std::fread(head.data(), 1, count, f));
    std::fclose(f);
    return head;
}

std::string formatOfFile(const std::string& linuxPath) {
    const std::string head = headOfFile(linuxPath);
    // RIFF holds sounds, MIDI songs and videos alike: its form type tells which.
    if (head.size() >= 12 && head.compare(0, 4, "RIFF") == 0) {
        if (head.compare(8, 4, "RMID") == 0) return "rmi";
        if (head.compare(8, 4, "AVI ") == 0) return "avi";
    }
    if (head.size() >= 4 && head.compare(0, 3, std::string("\x00\x00\x01", 3)) == 0 &&
        (static_cast<unsigned char>(head[3]) == 0xBA || static_cast<unsigned char>(head[3]) == 0xB3))
        return "mpg";
    if (head.size() >= 4 && head.compare(0, 4, "\x30\x26\xB2\x75") == 0) return "wmv";  // an ASF stream
    if (std::string byBytes = guessFormatFromBytes(head); !byBytes.empty()) return byBytes;
    std::string extension = extensionOf(fileNameOf(linuxPath));
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return extension;
}

std::string describeFormat(const std::string& format) {
    struct Name {
        const char* format;
        const char* text;
    };
    static constexpr Name kNames[] = {
        {"zkp", "a ZKP model"},        {"zks", "a ZKS script program"}, {"zkv", "a ZKV movie"},
        {"zka", "a ZKA 2D animation"}, {"zkb", "a ZKB flat figure"},    {"zki", "a zki image"},
        {"mqo", "a Metasequoia model"}, {"lwo", "a LightWave model"},   {"dxf", "a DXF drawing"},
        {"rok", "a ROK model"},        {"mx", "an MX model"},           {"x", "a DirectX X model"},
        {"psd", "a PSD image"},        {"png", "a PNG image"},          {"jpg", "a JPEG image"},
        {"jpeg", "a JPEG image"},      {"bmp", "a BMP image"},          {"gif", "a GIF image"},
        {"dds", "a DDS image"},        {"tga", "a TGA image"},          {"wav", "a RIFF file (a WAV sound)"},
        {"mid", "a MIDI file"},        {"rmi", "a MIDI file"},          {"avi", "a video"},
        {"mpg", "a video"},            {"wmv", "a video"},              {"asx", "a video playlist"},
    };
    for (const Name& n : kNames)
        if (format == n.format) return n.text;
    if (format.empty()) return "a file whose first bytes and extension name no format";
    return "a ." + format + " file";
}

}  // namespace qv
