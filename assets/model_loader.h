#pragma once
#include <string>

#include "base/result.h"

namespace qv {
class EngineContext;
// Loads a model file (Shift-JIS content path) into model slot `slot`, choosing the reader by the
// file's extension (dxf, lwo, mqo, mx, rok, x, zkp, in any letter case); then builds the rest-pose
// bone matrices, binds the model's vertices to its bones and restarts the frame clock.
// An empty name or a file that cannot be opened is reported with a message (the slot is emptied for
// the latter); any other extension loads nothing and leaves the slot as it was.
// The result says whether and why not the reader read the file (what the user saw, or for the
// importers only the log, is already said).
Result loadModelFile(EngineContext& engine, int slot, const std::string& sjisFileName);

// The same load with the reader of `format` (an extension without its dot, any letter case) whatever
// the file's own extension, for tools that are told the format. With bindBones false the load stops
// before the bind matrices and the automatic binding: the model as the file gave it.
Result loadModelFileAs(EngineContext& engine, int slot, const std::string& sjisFileName, const std::string& format,
                       bool bindBones = true);

// The same two, true when the reader read the file.
inline bool loadModelByExtension(EngineContext& engine, int slot, const std::string& sjisFileName) {
    return loadModelFile(engine, slot, sjisFileName).ok();
}
inline bool loadModelAs(EngineContext& engine, int slot, const std::string& sjisFileName, const std::string& format,
                        bool bindBones = true) {
    return loadModelFileAs(engine, slot, sjisFileName, format, bindBones).ok();
}
}  // namespace qv
