#pragma once
// The first steps every loader of the engine's own formats takes, with their messages: a name given, a
// file that opens, the format's magic and version.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/result.h"

namespace qv {

class EngineContext;

// A message box of `lead`, the file's name (Shift-JIS, shown as UTF-8) and `tail`.
void showWithFileName(EngineContext& engine, const std::string& lead, const std::string& sjisPath,
                      const std::string& tail = {});
// A version outside oldest..newest of the format named in full-width letters is shown to the user
// ("ＺＫＡ形式のバージョンが古いので..." or "...新しいので...") and refused as too old or too new.
Result checkFormatVersion(EngineContext& engine, const char* fullWidthFormat, const std::string& sjisPath,
                          std::int32_t version, std::int32_t oldest, std::int32_t newest);

using HeaderReader = Result (*)(const void* data, std::size_t size, std::int32_t& version);

// Reads the whole file and its header. A failure (no name, a file that cannot be opened, no magic of the
// format) has been shown to the user when it is returned.
Result readFormatFile(EngineContext& engine, const std::string& sjisFileName, const char* fullWidthFormat,
                      HeaderReader readHeader, std::string& bytes, std::int32_t& version);

}  // namespace qv
