#pragma once
// The engine a fuzzed importer runs in, and the check that the model it leaves is consistent.
#include <cstdlib>

#include "assets/slot_operations.h"
#include "core/engine.h"
#include "base/clock/clock.h"
#include "base/messages.h"
#include "base/result.h"
#include "world/model_slot.h"

namespace qv::fuzz {

struct ImportHarness {
    FixedClock clock{16.667};
    RecordingMessageSink messages;
    Engine engine{Platform{nullptr, nullptr, &clock, &messages, nullptr}};

    // Aborts when a refused file does not say why.
    static void checkRefusal(const Result& read) {
        if (!read && read.message.empty()) std::abort();
    }
    // Aborts when a face names an entry outside the pools or a group outside the table.
    void checkModel(int slot) {
        const ModelSlot* m = modelAt(engine, slot);
        if (!m) std::abort();
        if (m->faceCount > kFullFaceCapacity || m->positionCount > kFullPoolCapacity) std::abort();
        if (m->groupCount < 0 || m->groupCount > kMaxGroups || m->textureCount < 1 || m->textureCount > kMaxTextures)
            std::abort();
        if (static_cast<int>(m->faces.size()) < m->faceCount || static_cast<int>(m->positions.size()) < m->positionCount)
            std::abort();
        for (int i = 0; i < m->faceCount; ++i) {
            const Face& f = m->faces[i];
            if (f.cornerCount > 4 || f.group < 0 || f.group >= kMaxGroups) std::abort();
            for (int k = 0; k < f.cornerCount; ++k) {
                const Corner& c = f.corners[k];
                if (c.position < 0 || c.position >= m->positionCount) std::abort();
                if (c.colour < 0 || (m->colourCount > 0 && c.colour >= m->colourCount)) std::abort();
                if (c.uv < 0 || (m->uvCount > 0 && c.uv >= m->uvCount)) std::abort();
                if (c.normal < 0 || (m->normalCount > 0 && c.normal >= m->normalCount)) std::abort();
            }
        }
        if (!messages.shown.empty()) std::abort();  // importers fail without a message
    }
};

}  // namespace qv::fuzz
