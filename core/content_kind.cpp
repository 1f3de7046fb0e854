/*
 * Names a file's format by a short lower-case word, from its first bytes or, when those tell
 * nothing, from its extension. formatOfFile reads the head through headOfFile and passes it to
 * guessFormatFromBytes, which tries fixed signatures before the looser text forms. An empty word
 * means that the format is unknown. describeFormat turns the word into a phrase, so its table has
 * to use the same words as the guesses.
 */
#include "core/content_kind.h"

#include <cstdio>

#include "world/file_ops.h"

namespace qv {

namespace {
// The first line of a text, without leading blanks and its line end.
std::string_view firstLine(std::string_view text) {
    // The result is a view into `text` and lives no longer than it does. Blanks before the line
    // end are kept, so "0 " does not equal "0".
    std::size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
    std::size_t end = start;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    return text.substr(start, end - start);
}
// Skips the whole run of line ends, so "\r\n" counts as one and empty lines vanish:
// "0\r\n\r\nSECTION" leaves "SECTION".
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
    // The entries that begin with zero bytes state their length. Measured as a C string they would
    // be empty, and an empty signature matches every head.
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
        // The length test above matters: substr throws when its start lies beyond the end.
        const std::string_view form = head.substr(8, 4);
        if (form == "RMID") return "rmi";
        if (form == "AVI ") return "avi";
        return "wav";
    }
    // In MP4 files the box size takes the first four bytes, so the mark stands at 4.
    if (head.size() >= 8 && head.substr(4, 4) == "ftyp") return "mp4";
    if (head.size() >= 12 && head.substr(0, 4) == "FORM" &&
        (head.substr(8, 4) == "LWOB" || head.substr(8, 4) == "LWO2" || head.substr(8, 4) == "LWO3"))
        return "lwo";
    // A head shorter than a signature is cut at its end and simply differs, so no length test is
    // needed.
    for (const Signature& s : kSignatures)
        if (head.substr(0, s.bytes.size()) == s.bytes) return s.format;
    // A DXF drawing is pairs of lines, a group code and a value: "  0" then "SECTION", or a comment (999).
    const std::string_view code = firstLine(head);
    // "  0\r\nSECTION\r\n" passes: firstLine drops the blanks, and the second line is the value.
    if (code == "999" || (code == "0" && firstLine(afterFirstLine(head)) == "SECTION")) return "dxf";
    if (code == "rok") return "rok";
    // Unlike firstLine this passes line ends too, so a tag after empty lines is found.
    std::size_t at = 0;
    while (at < head.size() && (head[at] == ' ' || head[at] == '\t' || head[at] == '\r' || head[at] == '\n')) ++at;
    std::string lowered(head.substr(at, 4));
    for (char& c : lowered) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (lowered == "<asx") return "asx";
    // Comes last as the loosest test: a number and a word are enough for it.
    if (looksLikeInputRecording(head)) return "input";
    return {};
}

// The first line that is neither empty nor a comment decides alone; "12 key 65 0 0" passes, "12
// Key" does not.
bool looksLikeInputRecording(std::string_view head) {
    while (!head.empty()) {
        const std::string_view line = firstLine(head);
        // Moves on before the test, so that `continue` cannot meet the same line again.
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

std::string headOfFile(const std::string& linuxPath, std::size_t count) {
    std::FILE* f = std::fopen(linuxPath.c_str(), "rb");
    if (!f) return {};
    std::string head(count, '\0');
    // Cuts the buffer to what was read; a short file would otherwise end in zero bytes. An empty
    // file and one that cannot be opened both give an empty head.
    head.resize(std::fread(head.data(), 1, count, f));
    std::fclose(f);
    return head;
}

std::string formatOfFile(const std::string& linuxPath) {
    const std::string head = headOfFile(linuxPath);
    // Bytes win over the name: a PNG image called a.jpg is "png".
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
    // Some words, such as "tga" and "jpeg", come only from extensions, which is why JPEG stands
    // here twice.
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
        {"asf", "a video"},            {"mkv", "a video"},              {"mp4", "a video"},
        {"mp3", "an MP3 sound"},       {"ogg", "an Ogg stream"},        {"fx", "an effect file"},
        {"input", "an input recording"},
    };
    for (const Name& n : kNames)
        if (format == n.format) return n.text;
    if (format.empty()) return "a file whose first bytes and extension name no format";
    // An extension without an entry is shown as it is: "txt" gives "a .txt file".
    return "a ." + format + " file";
}

}  // namespace qv
