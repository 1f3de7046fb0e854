#pragma once
// The bundled demo movie: an opening that chains to a scene that names itself as its next movie, so the
// scene repeats; a title picture, a chime and a little theme for them.
#include <cstdint>
#include <string>
#include <vector>

#include "movie/zkv_file.h"

namespace qv::tools {

// Movie.ZKV: the camera swoops in, the title fades in, the figure waves, then turns and walks off.
ZkvFile openingMovie();
// Demo\Scene2.ZKV: the figure walks a circle round the raised ground and the curved ball, the camera
// going round with it; it names itself as its next movie, so it plays on when the opening has chained to it.
ZkvFile sceneMovie();
// The title panel: width x height pixels of B, G, R, A, transparent around its rounded corners.
std::vector<std::uint8_t> titlePicture(int& width, int& height);
// A short bell-like chime: 16-bit mono PCM WAV.
std::string chimeWav();
// A looping theme: a standard MIDI file of one track.
std::string themeMidi();

}  // namespace qv::tools
