#pragma once
// The fixed capacities of the engine state's tables, apart from the records they hold so that a unit
// that sizes one table does not compile against every record.

namespace qv {

constexpr int kModelSlotCount = 256;
constexpr int kObjectSlotCount = 512;
constexpr int kPictureSlotCount = 1024;
constexpr int kAnimationSlotCount = 8;
constexpr int kZkbSlotCount = 32;
constexpr int kMovieItemCount = 256;
constexpr int kMovieSoundCount = 100;
constexpr int kKeyCount = 256;

}  // namespace qv
