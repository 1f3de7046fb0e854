#pragma once
// The formats `quorvane-tool inspect` reads, by the names of their extensions, and a guess of the
// format from a file's first bytes for a file without an extension.
#include <string>
#include <string_view>
#include <vector>

#include "core/content_kind.h"

namespace qv::tools {

enum class InspectKind { Model, Script, Image, Movie, Animation, FlatModel, Sound, Music, Media, Playlist, Effect, InputRecording };

struct InspectFormat {
    const char* name;  // the extension, lower case
    InspectKind kind;
};

// Every format, models first, then scripts, images, movies, 2D animations, flat figures, sounds,
// music, media, playlists, effects and input recordings.
const std::vector<InspectFormat>& inspectFormats();
// The format of this name (any letter case), or null.
const InspectFormat* inspectFormatNamed(std::string_view name);
// "zkp, mqo, ... (models); zks (scripts); zki, psd, ... (images); zkv (movies); zka (2D animations);
// zkb (flat figures); wav (sounds); ..."
std::string inspectFormatList();
// The format a file's first bytes show, and whether they read as an input recording: the runtime's
// (core/content_kind.h), shared by every command.
using qv::guessFormatFromBytes;
using qv::looksLikeInputRecording;

}  // namespace qv::tools
