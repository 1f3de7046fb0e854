#pragma once
// The bundled 2D demo pieces: a layered character (ZKA: body, head, two arms on pivots, a colour fade
// on the body and a blink by image switch) and a banner on a chain of bones (ZKB) that waves.
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"

namespace qv {
struct AnimationSlot;
struct FlatModelSlot;
}

namespace qv::tools {

// An RGBA picture, rows top first.
struct DemoPicture {
    std::string name;  // file name, written beside the content
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

// The character's images; `folder` is the content path prefix the animation names them with ("Demo\").
std::vector<DemoPicture> demoCharacterPictures();
// The character, 2004050 layout: its origin is the middle of its body.
void buildDemoCharacter(AnimationSlot& animation, const std::string& folder);

// The banner's texture.
DemoPicture demoBannerPicture();
// The banner, 240 x 60 design units around its origin, hanging from a pole on its left edge.
void buildDemoBanner(FlatModelSlot& figure, const std::string& folder);

// Writes Demo/character.zka, Demo/banner.zkb and their pictures under `dataDir` and, when `startDir` is not
// empty, a data folder of its own there whose Start.ZKA is the character. Stops at the first file that
// cannot be written.
Result writeDemoAnim2dContent(const std::string& dataDir, const std::string& startDir);

}  // namespace qv::tools
