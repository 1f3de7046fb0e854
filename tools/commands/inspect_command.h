#pragma once
// `quorvane-tool inspect` for models (ZKP and every imported format) and images (zki, PSD and every
// type the image loader hands to the device layer).
#include <string>

#include "tools/commands/commands.h"

namespace qv::tools {

// How the dispatcher chose the format: by name (--format), by the extension, or guessed from the bytes.
struct InspectAs {
    std::string format;  // empty: by the file's extension
    bool guessed = false;
};

// True for the extensions these inspectors take (models and images; not scripts or movies).
bool isModelExtension(const std::string& extension);
// inspect FILE [--pose MOTION:FRAME] [--raw]: the loaded model as JSON on stdout.
int inspectModelCommand(const Args& args, const ToolServices& services, const InspectAs& as = {});
// inspect FILE [--texels OUT.png]: the image's own size, the texture the loader made for it and how it
// was read; --texels writes the texture's texels as a PNG.
int inspectImageCommand(const Args& args, const ToolServices& services, const InspectAs& as = {});

// inspect FILE.zka|FILE.zkb [--frame MOTION:FRAME]: the 2D animation or flat figure as JSON; with
// --frame, every layer's values and world matrix, or every bone's matrices and the deformed positions.
int inspectAnimationCommand(const Args& args, const ToolServices& services);
int inspectFlatModelCommand(const Args& args, const ToolServices& services);

}  // namespace qv::tools
