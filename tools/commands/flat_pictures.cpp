/*
 * Keeps one running answer over a whole render: each picture is compared with the colour held from
 * the earlier ones, and the first mismatch settles the answer, so add() then returns at once and
 * verdict() gives an empty string.
 */
#include "tools/commands/flat_pictures.h"

#include <cstdio>

namespace qv::tools {

void FlatPictures::add(const std::vector<std::uint8_t>& rgba) {
    if (!allFlat_ || rgba.size() < 4) return;
    const std::uint8_t first[3] = {rgba[0], rgba[1], rgba[2]};
    if (pictures_ > 0 && (first[0] != colour_[0] || first[1] != colour_[1] || first[2] != colour_[2])) {
        allFlat_ = false;
        return;
    }
    // Alpha is left out of the comparison: pixels (9, 9, 9, 0) and (9, 9, 9, 255) count as the
    // same colour.
    for (std::size_t i = 4; i + 3 < rgba.size(); i += 4) {
        if (rgba[i] != first[0] || rgba[i + 1] != first[1] || rgba[i + 2] != first[2]) {
            allFlat_ = false;
            return;
        }
    }
    for (int c = 0; c < 3; ++c) colour_[c] = first[c];
    ++pictures_;
}

std::string FlatPictures::verdict(bool fadeDark) const {
    if (!allFlat_ || pictures_ == 0) return {};
    char text[200];
    std::snprintf(text, sizeof text, "%s one flat colour, RGB (%d, %d, %d): nothing drawn shows%s",
                  pictures_ == 1 ? "the picture is" : "every picture is", colour_[0], colour_[1], colour_[2],
                  fadeDark ? " (the start-up fade had not yet lifted: more --frames)" : "");
    return text;
}

}  // namespace qv::tools
