#pragma once
// The runtime's few settings of its own, in $XDG_CONFIG_HOME/quorvane/settings (else
// ~/.config/quorvane/settings): lines "key = value", "#" starts a comment line.
#include <optional>
#include <string>

#include "base/result.h"

namespace qv {

// The settings file's path; empty when neither XDG_CONFIG_HOME nor HOME is set.
std::string userSettingsPath();
// The value of `key` in a settings text; empty when absent. The last line naming the key wins.
std::string settingValue(const std::string& text, const std::string& key);
// The settings file's text; empty (and success) when there is none. A folder, FIFO or device in its
// place, or a file over the small bound of a settings file, is refused and read as empty.
Result readUserSettings(std::string& text);
// The value of `key` in the settings file; empty when the file or the key is missing or refused.
std::string userSetting(const std::string& key);

// A switch's value: "on", "1", "true", "yes" are on; "off", "0", "false", "no" are off (any letter
// case). Anything else (or nothing) is neither: the caller keeps its default.
std::optional<bool> switchValue(const std::string& value);

// An address the browser may be started with: http:// or https:// and no control characters. Anything
// else (an option-like "-..." or a local program) is refused.
bool isOpenableWebAddress(const std::string& address);

}  // namespace qv
