#pragma once
// quorvane-tool web-export DATA_FOLDER OUT_FOLDER: a folder that plays the content on any static web
// server (the page, the engine, the content packed as data.pack); web-pack FOLDER OUT.pack packs alone.
#include <string>
#include <vector>

namespace qv::tools {

int webExportCommand(const std::vector<std::string>& args);
int webPackCommand(const std::vector<std::string>& args);

}  // namespace qv::tools
