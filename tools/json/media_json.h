#pragma once
// The JSON forms of a media file as the platform's media service reads it, of an ASX playlist's
// entries, of an effect file as its reader takes it, and of an input recording.
#include <deque>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "audio/asx_playlist.h"
#include "base/gfx/effect_file.h"
#include "base/media/video_file.h"
#include "core/input_record.h"

namespace qv::tools {

nlohmann::json mediaInfoToJson(const MediaInfo& info);
nlohmann::json asxEntriesToJson(const std::vector<AsxEntry>& entries);
nlohmann::json effectFileToJson(const gfx::EffectFile& effect);
// `lines`: the file's lines; `failedLine`: the first that does not read (0: none).
nlohmann::json inputRecordingToJson(const std::deque<RecordedEvent>& events, long lines, long failedLine);

}  // namespace qv::tools
