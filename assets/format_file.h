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
// "ＺＫＡ形式のバージョンが古いので..." and "...新しいので..." for the format named in full-width letters.
void showVersionTooOld(EngineContext& engine, const char* fullWidthFormat, const std::string& sjisPath);
void showVersionTooNew(EngineContext& engine, const char* fullWidthFormat, const std::string& sjisPath);

using HeaderReader = Result (*)(const void* data, std::size_t size, std::int32_t& version);

// Reads the whole file and its header; false once the reason has been shown (no name, a file that cannot
// be opened, no magic of the format).
bool readFormatFile(EngineContext& engine, const std::string& sjisFileName, const char* fullWidthFormat,
                    HeaderReader readHeader, std::string& bytes, std::int32_t& version);

}  // namespace qv
