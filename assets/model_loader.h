#pragma once
#include <string>

namespace qv {
class EngineContext;
// Loads a model file (Shift-JIS content path) into model slot `slot`, choosing the reader by the
// file's extension (dxf, lwo, mqo, mx, rok, x, zkp, in any letter case); then builds the rest-pose
// bone matrices, binds the model's vertices to its bones and restarts the frame clock.
// An empty name or a file that cannot be opened is reported with a message (the slot is emptied for
// the latter); any other extension loads nothing and leaves the slot as it was.
// True when the reader read the file.
bool loadModelByExtension(EngineContext& engine, int slot, const std::string& sjisFileName);

// The same load with the reader of `format` (an extension without its dot, any letter case) whatever
// the file's own extension, for tools that are told the format. With bindBones false the load stops
// before the bind matrices and the automatic binding: the model as the file gave it.
bool loadModelAs(EngineContext& engine, int slot, const std::string& sjisFileName, const std::string& format,
                 bool bindBones = true);
}  // namespace qv
