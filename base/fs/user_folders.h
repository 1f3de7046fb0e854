#pragma once
// The user's own folders of the programs, by the XDG base directories: settings in
// $XDG_CONFIG_HOME/quorvane (else ~/.config/quorvane), caches and logs in $XDG_CACHE_HOME/quorvane
// (else ~/.cache/quorvane). A variable that is not an absolute path is ignored, as the XDG rules say.
#include <string>

namespace qv {

// Empty when neither the variable nor HOME is set.
std::string userConfigFolder();
std::string userCacheFolder();

}  // namespace qv
