#pragma once
// The open-file dialog as the engine uses it: one "%s Files (*.%s)" filter, starting in the folder of
// the last chosen file or the data folder.
#include <string>

namespace qv {

class EngineContext;

// The filter's display text and pattern for an extension: "ZKV Files (*.ZKV)" and "*.ZKV".
std::string chooserFilterText(const std::string& extension);
std::string chooserPattern(const std::string& extension);
// True when the file name's extension equals the filter's ignoring letter case.
bool chooserFilterAccepts(const std::string& extension, const std::string& fileName);

// Shows the dialog. On success the working folder is the chosen file's folder (remembered as the next
// dialog's start) and the file's name without its folder is returned; empty when cancelled.
std::string chooseFile(EngineContext& engine, const std::string& extension, const std::string& utf8Title);

}  // namespace qv
