#pragma once
// Writes ZKV movies of revisions 2004050, 2006000 and 2006060 from the stored form the reader gives, so
// that a file read and written again is the same file.
#include <string>

#include "movie/zkv_file.h"

namespace qv::tools {

// The file's bytes in the layout of file.version (any version other than 2004050 and 2006000 is
// written with the 2006060 layout). Counts come from the record: the item count is items.size(), the
// key count keys.size() (emptyKeyCount, or 0 when that is above 0, for an item without keys); max(soundCount - 1, 0) sounds and max(subtitleCount - 1, 0) subtitles are
// written, empty ones where the lists are shorter.
std::string writeZkv(const ZkvFile& file);

// A key with every field at its neutral value: visible, scale 1, colour 255, identity quaternion.
MovieKey neutralMovieKey(int startFrame);

}  // namespace qv::tools
