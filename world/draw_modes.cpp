/*
 * Checks whether a stored int32 names a mode of one of the four drawing enums. Each function
 * converts the number with fromStored, which keeps any value, and lets a switch without a default
 * sort it: named values return the mode, the rest fall out to an empty result. Callers can thus
 * tell an unknown value from a real mode.
 */
#include "world/draw_modes.h"

namespace qv {

// Each switch names every mode, so a mode added to an enum and forgotten here fails the build.

std::optional<ShadingType> namedShadingType(std::int32_t value) {
    // The cast is defined for any int32 because the enum's underlying type is fixed; 8 passes
    // through it, matches no case and ends as nullopt.
    const auto mode = fromStored<ShadingType>(value);
    switch (mode) {
        case ShadingType::Expanded:
        case ShadingType::GroupBuffers:
        case ShadingType::Welded:
        case ShadingType::BonePairs:
        case ShadingType::EffectSkinned:
        case ShadingType::NormalMapTeapot:
        case ShadingType::NormalMapGround:
        case ShadingType::Displaced: return mode;
    }
    return std::nullopt;
}

std::optional<DisplayMode> namedDisplayMode(std::int32_t value) {
    const auto mode = fromStored<DisplayMode>(value);
    switch (mode) {
        // Hidden is a named mode, so 0 gives a filled optional; test for presence, not for a
        // nonzero mode.
        case DisplayMode::Hidden:
        case DisplayMode::Points:
        case DisplayMode::Wireframe:
        case DisplayMode::Flat:
        case DisplayMode::Smooth:
        case DisplayMode::Curved: return mode;
    }
    return std::nullopt;
}

std::optional<FillStyle> namedFillStyle(std::int32_t value) {
    const auto mode = fromStored<FillStyle>(value);
    switch (mode) {
        case FillStyle::Points:
        case FillStyle::Wireframe:
        case FillStyle::Solid:
        // Returned as itself, not folded into Solid, so the stored 3 is kept.
        case FillStyle::SolidToo: return mode;
    }
    return std::nullopt;
}

std::optional<DrawStyle> namedDrawStyle(std::int32_t value) {
    // The named values have gaps: 11 gives BlobShadowToo, while 12 gives nothing.
    const auto mode = fromStored<DrawStyle>(value);
    switch (mode) {
        case DrawStyle::Plain:
        case DrawStyle::BlobShadow:
        case DrawStyle::BlobShadowToo:
        case DrawStyle::FlatShadow:
        case DrawStyle::FlatShadowToo:
        case DrawStyle::ShadowVolume: return mode;
    }
    return std::nullopt;
}

}  // namespace qv
