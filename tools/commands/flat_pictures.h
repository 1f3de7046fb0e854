#pragma once
// Whether every picture a render wrote is one flat colour: nothing drawn shows, which a user otherwise
// finds out only by opening the files (a model out of view, a fade still dark, an empty scene).
#include <cstdint>
#include <string>
#include <vector>

namespace qv::tools {

class FlatPictures {
public:
    // A picture as RGBA rows.
    void add(const std::vector<std::uint8_t>& rgba);
    // What to tell the user when every picture added was one and the same flat colour; empty otherwise
    // or when none was added. `fadeDark`: the start-up fade still covered the last frame.
    std::string verdict(bool fadeDark) const;

private:
    long pictures_ = 0;
    bool allFlat_ = true;
    std::uint8_t colour_[3] = {};
};

}  // namespace qv::tools
