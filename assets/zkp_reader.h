#pragma once
// ZKP, the engine's own model format, versions 2004002, 2005000 and 2006000.
#include <cstdint>
#include <string>

#include "base/result.h"

namespace qv {
class EngineContext;
struct ModelSlot;

constexpr std::int32_t kZkp2004 = 2004002;
constexpr std::int32_t kZkp2005 = 2005000;
constexpr std::int32_t kZkp2006 = 2006000;

// Reads a whole ZKP file held in memory into `model`, a new default record, with the layout of
// `version`. Every count and index is checked against the rest of the file and against its table
// before it is used; a failure says what is wrong with a file that breaks them (the record is then
// partly filled and must be dropped).
Result readZkp(const void* data, std::size_t size, std::int32_t version, ModelSlot& model);

// Loads a ZKP file into model slot `slot`; `version` is the one load-by-extension read from the file.
// Too old, too new and broken files are refused with a message and leave the slot holding a new
// default model (the user sees the message; the result says the same for the caller).
// With `bindBones` a load that succeeds ends as load by extension does after its reader: the rest-pose
// bone matrices of every slot built and the model's vertices bound to its bones.
Result loadZkp(EngineContext& engine, int slot, std::int32_t version, const std::string& sjisPath,
               bool bindBones = false);

}  // namespace qv
