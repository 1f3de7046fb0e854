#pragma once
// Every file the programs read goes through one opening: it must be a plain file (a folder, FIFO,
// device or socket is refused by what it is, and opening never waits on a FIFO), and it must be no
// larger than the most its format can hold, said with its size before a byte is allocated. The bytes
// are read in pieces straight into the one buffer, which is never held twice.
#include <cstdint>
#include <memory>
#include <string>

#include "base/result.h"

namespace qv {

// The largest file each kind of input can be (docs/reliability.md gives the reasoning).
namespace input_limits {
// 256 items of 16 keys, 256 file entries, 15 sounds and 15 subtitles, texts of 255 bytes: under 1 MB.
constexpr std::uint64_t kMovie = 2ull << 20;
// 100 functions of 1000 instructions, each with its 256-byte text field.
constexpr std::uint64_t kScript = 64ull << 20;
// Models (ours and the imported ones), 2D animations, flat figures: every pool at its capacity with
// room for texts and motions.
constexpr std::uint64_t kModel = 256ull << 20;
constexpr std::uint64_t kAnimation = 64ull << 20;
// An image file: an uncompressed 8192 x 8192 picture of 4 bytes a pixel with its header.
constexpr std::uint64_t kImage = (256ull << 20) + (1ull << 20);
// A sound effect is held decoded whole: 25 minutes of CD sound.
constexpr std::uint64_t kSound = 256ull << 20;
// A MIDI song is a list of events: far below this.
constexpr std::uint64_t kMidi = 16ull << 20;
// Any other file content names (a playlist, a text) and the default of the content reader.
constexpr std::uint64_t kContent = (256ull << 20) + (1ull << 20);
// The user's settings: a handful of "key = value" lines.
constexpr std::uint64_t kSettings = 64ull << 10;
// An input recording: two million messages of about 30 bytes.
constexpr std::uint64_t kRecording = 64ull << 20;
// The JSON that pack reads back and the assembler's text: a movie or program in words.
constexpr std::uint64_t kAuthoringText = 256ull << 20;
}  // namespace input_limits

// An opened input: its descriptor (closed with the object) and its size when opened.
class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    int fd() const { return fd_; }
    std::uint64_t size() const { return size_; }
    // Hands the descriptor over (the caller closes it).
    int release();

private:
    friend Result openInputFile(const std::string&, const std::string&, std::uint64_t, InputFile&);
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// Opens `path` for reading; `shownName` is how messages name it. NotFound when nothing has the name,
// Unreadable for what is not a plain file or cannot be opened, TooLarge past `maxBytes`.
Result openInputFile(const std::string& path, const std::string& shownName, std::uint64_t maxBytes, InputFile& out);

// A whole file in a buffer that was never filled with anything but the file (no zeros written first).
struct FileBytes {
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t size = 0;
};

// Reads a whole input as openInputFile opens it; out of memory is a TooLarge failure naming the file.
Result readInputFile(const std::string& path, const std::string& shownName, std::uint64_t maxBytes, FileBytes& bytes);
Result readInputFile(const std::string& path, const std::string& shownName, std::uint64_t maxBytes, std::string& bytes);
// The first `count` bytes of an input of any size (what kind of file it is), opened as above.
Result readInputHead(const std::string& path, const std::string& shownName, std::size_t count, std::string& head);

}  // namespace qv
