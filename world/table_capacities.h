#pragma once
// The fixed capacities of the engine state's tables that are not kept beside their record's type.

namespace qv {

constexpr int kPictureSlotCount = 1024;
constexpr int kAnimationSlotCount = 8;
constexpr int kZkbSlotCount = 32;
constexpr int kMovieItemCount = 256;
constexpr int kMovieSoundCount = 100;
constexpr int kKeyCount = 256;

}  // namespace qv
