#pragma once
// `quorvane-tool inspect` for sounds (WAV), music (MIDI, RMI), media files and ASX playlists, effect
// files and input recordings: each read by the reader the runtime uses, printed as JSON on stdout.
#include <string>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "tools/commands/commands.h"
#include "tools/commands/inspect_command.h"

namespace qv::tools {

int inspectSoundCommand(const Args& args, const ToolServices& services, const InspectAs& as);
int inspectMusicCommand(const Args& args, const ToolServices& services, const InspectAs& as);
int inspectMediaCommand(const Args& args, const ToolServices& services, const InspectAs& as);
int inspectPlaylistCommand(const Args& args, const ToolServices& services, const InspectAs& as);
int inspectEffectCommand(const Args& args, const ToolServices& services, const InspectAs& as);
int inspectInputRecordingCommand(const Args& args, const ToolServices& services, const InspectAs& as);

// What the runtime's effect loader does with a file that is not in our effect format (an HLSL effect of
// old content): the members "loader" (in words), "slot" and "builtIn" for the slot whose file it is.
nlohmann::json foreignEffectToJson(const std::string& file, const std::string& text, const Result& why);

}  // namespace qv::tools
