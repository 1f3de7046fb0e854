#pragma once
// The formats `quorvane-tool inspect` reads, by the names of their extensions, and a guess of the
// format from a file's first bytes for a file without an extension.
#include <string>
#include <string_view>
#include <vector>

namespace qv::tools {

enum class InspectKind { Model, Script, Image, Movie, Animation, FlatModel, Effect };

struct InspectFormat {
    const char* name;  // the extension, lower case
    InspectKind kind;
};

// Every format, models first, then scripts, images, movies, 2D animations, flat figures and effects.
const std::vector<InspectFormat>& inspectFormats();
// The format of this name (any letter case), or null.
const InspectFormat* inspectFormatNamed(std::string_view name);
// "zkp, mqo, ... (models); zks (scripts); zki, psd, ... (images); zkv (movies); zka (2D animations);
// zkb (flat figures); fx (effects)"
std::string inspectFormatList();
// The format a file's first bytes show (a signature the reader itself checks, or the text a writer
// always starts with); the name of a known format inspect does not read ("zkv") is given too, so the
// refusal can name it. Empty when nothing fits.
std::string guessFormatFromBytes(std::string_view head);

}  // namespace qv::tools
