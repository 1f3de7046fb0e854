#pragma once
// The runtime's few settings of its own, in $XDG_CONFIG_HOME/quorvane/settings (else
// ~/.config/quorvane/settings): lines "key = value", "#" starts a comment line.
#include <string>

namespace qv {

// The settings file's path; empty when neither XDG_CONFIG_HOME nor HOME is set.
std::string userSettingsPath();
// The value of `key` in a settings text; empty when absent. The last line naming the key wins.
std::string settingValue(const std::string& text, const std::string& key);
// The value of `key` in the settings file; empty when the file or the key is missing.
std::string userSetting(const std::string& key);

// A switch setting's value: on, yes, true or 1; off, no, false or 0 (any case). False for anything else.
bool parseSwitchValue(const std::string& value, bool& on);
// A render setting fixed before initialisation: the command line's choice (1 or 0) when it made one,
// else the settings file's `key`, else off. A value the file cannot mean is reported and read as off.
bool renderSwitch(int commandLineChoice, const std::string& key, std::string* badValue = nullptr);

// An address the browser may be started with: http:// or https:// and no control characters. Anything
// else (an option-like "-..." or a local program) is refused.
bool isOpenableWebAddress(const std::string& address);

}  // namespace qv
