#include "platform/gfx/effect.h"

#include "platform/fs/path_resolver.h"

namespace qv::gfx {

Effect* CreateEffectFromText(Device& device, std::string_view text, std::string_view name, EffectError* error) {
    if (error) *error = EffectError{EffectFailure::NoPrograms, "effects are not built yet"};
    return nullptr;
}

Effect* CreateEffectFromFile(Device& device, std::string_view contentPath, EffectError* error) {
    std::string bytes;
    if (!readContentFile(contentPath, bytes)) {
        if (error) *error = EffectError{EffectFailure::Unreadable, {}};
        return nullptr;
    }
    return CreateEffectFromText(device, bytes, contentPath, error);
}

}  // namespace qv::gfx
