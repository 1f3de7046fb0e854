/*
 * Formats printed text into the queue, cut at a character boundary. Each line copies the colour
 * and scale set at print time, so later changes leave waiting lines alone.
 */
#include "world/text_queue.h"

#include <cstdarg>
#include <cstdio>
#include <algorithm>
#include <string_view>

#include "world/context.h"
#include "world/engine_state.h"
#include "base/text/sjis.h"

namespace qv {

std::size_t sjisCutLength(const char* text, std::size_t length, std::size_t maxBytes) {
    std::size_t i = 0;
    while (i < length) {
        const std::size_t width = isSjisLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
        // With maxBytes 255, a lead byte at index 254 needs 254 + 2 = 256, so the cut is 254; a
        // lead byte ending the text is dropped too.
        if (i + width > maxBytes || i + width > length) break;
        i += width;
    }
    return i;
}

void PrintText(EngineContext& engine, int x, int y, const char* format, ...) {
    TextQueue& queue = engine.state().textQueue;
    if (queue.count >= kTextQueueCapacity) return;
    auto& record = queue.lines[queue.count];
    if (!record) record = std::make_unique<TextLine>();

    // Only the first 255 bytes can be kept, so the formatting needs no more room than this; nothing is
    // allocated per print.
    char text[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // vsnprintf returns the untruncated length, so 600 becomes 511; a negative result (failure)
    // queues an empty line.
    const std::size_t length = n <= 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), sizeof text - 1);
    const std::size_t keep = sjisCutLength(text, length, 255);
    record->text.assign(std::string_view(text, keep));
    record->x = x;
    record->y = y;
    const TextSettings& settings = engine.state().textSettings;
    for (int c = 0; c < 4; ++c) record->colour[c] = settings.colour[c];
    record->scale = settings.scale;
    ++queue.count;
}

}  // namespace qv
