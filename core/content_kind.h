#pragma once
// What a file is, by its first bytes before its extension: the runtime's command line, files dropped on
// its window and the tool's commands all take content this way.
#include <string>
#include <string_view>

namespace qv {

// The format a file's first bytes show (a signature the reader itself checks, or the text a writer
// always starts with), as the extension that names it ("zkp", "png", "mid"). Empty when nothing fits.
std::string guessFormatFromBytes(std::string_view head);
// True when the first line that is not a comment reads as a line of an input recording
// ("pass kind code x y").
bool looksLikeInputRecording(std::string_view head);

// The first bytes of a file (at most `count`); empty when it cannot be read.
std::string headOfFile(const std::string& linuxPath, std::size_t count = 64);

// The format of a file: its first bytes, else its extension (lower case); empty when neither says.
std::string formatOfFile(const std::string& linuxPath);

// What a format is, for a message: "a PNG image", "a WAV sound", "a MQO model".
std::string describeFormat(const std::string& format);

}  // namespace qv
