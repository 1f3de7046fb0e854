/*
 * Recognises picture formats by their first bytes, and checks the text header of a PNM file more
 * closely. The tests compare the size before reading, but not the pointer: callers must pass
 * non-null data, as decodeImage ensures.
 */
#include "base/image/image_signatures.h"

#include <cstring>
#include <string_view>

#include "base/image/image.h"

namespace qv::gfx {

namespace {

bool startsWith(const std::uint8_t* data, std::size_t size, std::string_view magic) {
    return size >= magic.size() && std::memcmp(data, magic.data(), magic.size()) == 0;
}

}  // namespace

bool isPng(const std::uint8_t* data, std::size_t size) {
    return size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0;
}

bool isJpeg(const std::uint8_t* data, std::size_t size) {
    return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

// Takes only the binary kinds, P5 and P6, and wants white space after the digit.
bool isPnm(const std::uint8_t* data, std::size_t size) {
    return size >= 3 && data[0] == 'P' && (data[1] == '5' || data[1] == '6') &&
           (data[2] == ' ' || data[2] == '\t' || data[2] == '\n' || data[2] == '\r');
}

// Starts after the two magic bytes, so isPnm must have matched first. Each number call moves i on:
// "P6 640 480 255" yields width, height and largest sample value in turn.
bool validPnmHeader(const std::uint8_t* data, std::size_t size) {
    std::size_t i = 2;
    auto number = [&](std::uint32_t max) -> bool {
        for (;;) {
            while (i < size && (data[i] == ' ' || data[i] == '\t' || data[i] == '\n' || data[i] == '\r' ||
                                data[i] == '\v' || data[i] == '\f'))
                ++i;
            if (i < size && data[i] == '#') {
                while (i < size && data[i] != '\n' && data[i] != '\r') ++i;
                // Goes round again because white space or another comment may follow.
                continue;
            }
            break;
        }
        std::uint32_t value = 0;
        const std::size_t start = i;
        while (i < size && data[i] >= '0' && data[i] <= '9') {
            value = value * 10 + (data[i] - '0');
            // Checking after every digit keeps value at 65535 or less before the next
            // multiplication, so it cannot overflow.
            if (value > max) return false;
            ++i;
        }
        // Fails when no digit was found, or the number is zero.
        return i > start && value > 0;
    };
    return number(kMaxImageSide) && number(kMaxImageSide) && number(65535);
}

bool isGif(const std::uint8_t* data, std::size_t size) {
    return startsWith(data, size, "GIF87a") || startsWith(data, size, "GIF89a");
}

bool isRadiance(const std::uint8_t* data, std::size_t size) {
    return startsWith(data, size, "#?RADIANCE\n") || startsWith(data, size, "#?RGBE\n");
}

bool isPhotoshop(const std::uint8_t* data, std::size_t size) {
    return startsWith(data, size, "8BPS");
}

}  // namespace qv::gfx
