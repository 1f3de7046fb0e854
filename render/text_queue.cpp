/*
 * Formats a line of text and appends it to the engine's queue with its position and the colour and
 * scale set at that moment, so later setting changes leave it as it was. A full queue drops the
 * line.
 */
#include "render/text_queue.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "core/engine.h"

namespace qv {

namespace {
bool isSjisLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
}  // namespace

// Returns the longest prefix that splits no two-byte character: one single byte followed by a
// pair, with maxBytes 2, gives 1.
std::size_t sjisCutLength(const char* text, std::size_t length, std::size_t maxBytes) {
    std::size_t i = 0;
    while (i < length) {
        const std::size_t width = isSjisLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
        if (i + width > maxBytes || i + width > length) break;
        i += width;
    }
    return i;
}

void PrintText(Engine& engine, int x, int y, const char* format, ...) {
    TextQueue& queue = engine.state().textQueue;
    if (queue.count >= kTextQueueCapacity) return;
    auto& record = queue.lines[queue.count];
    if (!record) record = std::make_unique<TextLine>();

    va_list args;
    va_start(args, format);
    va_list copy;
    // The measuring pass uses up its argument list, so it works on a copy and the real pass keeps
    // the original.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (n > 0) {
        // One extra byte for the terminator vsnprintf writes, trimmed off afterwards.
        text.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        text.resize(static_cast<std::size_t>(n));
    }
    va_end(args);

    const std::size_t keep = sjisCutLength(text.data(), text.size(), 255);
    record->text.assign(std::string_view(text.data(), keep));
    record->x = x;
    record->y = y;
    const TextSettings& settings = engine.state().textSettings;
    for (int c = 0; c < 4; ++c) record->colour[c] = settings.colour[c];
    record->scale = settings.scale;
    ++queue.count;
}

}  // namespace qv
