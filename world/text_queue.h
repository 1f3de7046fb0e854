#pragma once
// The per-frame text queue that the script's print instruction fills and the text pass draws.
#include <array>
#include <cstdint>
#include <memory>

#include "world/fixed_text.h"

namespace qv {

class EngineContext;

constexpr int kTextQueueCapacity = 127;

struct TextLine {
    std::int32_t x = 0, y = 0;  // design coordinates
    Text256 text;               // Shift-JIS bytes
    std::int32_t colour[4] = {255, 255, 255, 255};
    float scale = 1.0f;
};

struct TextQueue {
    // Records are made on first use of a position and reused for the rest of the run.
    std::array<std::unique_ptr<TextLine>, kTextQueueCapacity> lines;
    int count = 0;
};

struct TextSettings {
    std::int32_t colour[4] = {255, 255, 255, 255};  // current text colour
    float scale = 1.0f;                              // current text scale
};

// Appends one line (printf-style format over Shift-JIS bytes); nothing happens once 127 lines wait.
void PrintText(EngineContext& engine, int x, int y, const char* format, ...) __attribute__((format(printf, 4, 5)));

// Cuts a Shift-JIS text to at most maxBytes bytes without splitting a two-byte character.
std::size_t sjisCutLength(const char* text, std::size_t length, std::size_t maxBytes);

}  // namespace qv
