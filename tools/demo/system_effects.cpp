/*
 * Walks the effect slots in order and writes each built-in text to that slot's file, skipping
 * slots that lack a text or a file name.
 */
#include "tools/demo/system_effects.h"

#include <filesystem>

#include "platform/fs/safe_write.h"
#include "render/effect_slots.h"
#include "tools/demo/content_file.h"

namespace qv::tools {

Result writeSystemEffects(const std::string& dataFolder) {
    for (int slot = 0; slot < kEffectSlotCount; ++slot) {
        const std::string_view text = builtInEffectText(slot);
        std::string file(effectSlotFile(slot));
        if (text.empty() || file.empty()) continue;
        // Outside Windows std::filesystem takes a backslash as part of a name, not as a separator.
        for (char& c : file)
            if (c == '\\') c = '/';
        const std::filesystem::path path = std::filesystem::path(dataFolder) / file;
        if (Result written = writeContentFile(path, text); !written) return written;
    }
    return Result::success();
}

}  // namespace qv::tools
