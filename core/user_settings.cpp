/*
 * Finds the settings file, reads its text and picks single values out of it. userSetting runs the
 * whole chain (path, bounded read, line scan) on each call and keeps nothing between calls. The
 * last two functions judge a value they are handed and touch no file.
 */
#include "core/user_settings.h"

#include <cstdlib>
#include <sstream>

#include "base/fs/input_file.h"
#include "base/fs/user_folders.h"

namespace qv {

namespace {

// Blank-only text returns early, since substr would throw on npos.
std::string trimmed(const std::string& s) {
    const std::size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const std::size_t last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

}  // namespace

std::string userSettingsPath() {
    const std::string folder = userConfigFolder();
    return folder.empty() ? folder : folder + "/settings";
}

std::string settingValue(const std::string& text, const std::string& key) {
    std::istringstream in(text);
    std::string line, value;
    while (std::getline(in, line)) {
        const std::string t = trimmed(line);
        if (t.empty() || t[0] == '#') continue;
        // Only the first '=' splits: "a = b=c" gives key "a" and value "b=c".
        const std::size_t eq = t.find('=');
        if (eq == std::string::npos) continue;
        // Assigning and reading on lets a later line win; a later "key =" resets the value to
        // empty.
        if (trimmed(t.substr(0, eq)) == key) value = trimmed(t.substr(eq + 1));
    }
    return value;
}

Result readUserSettings(std::string& text) {
    text.clear();
    const std::string path = userSettingsPath();
    if (path.empty()) return Result::success();
    Result read = readInputFile(path, path, input_limits::kSettings, text);
    if (read.kind == FailureKind::NotFound) return Result::success();
    // userSetting ignores the Result, so a failed read must leave no partial text.
    if (!read) text.clear();
    return read;
}

std::string userSetting(const std::string& key) {
    std::string text;
    // Unreadable settings read as none here; why is said where the start reads them.
    (void)readUserSettings(text);
    return settingValue(text, key);
}

std::optional<bool> switchValue(const std::string& value) {
    std::string v;
    // Folds A to Z by arithmetic, independent of the locale.
    for (char c : value) v += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (v == "on" || v == "1" || v == "true" || v == "yes") return true;
    if (v == "off" || v == "0" || v == "false" || v == "no") return false;
    return std::nullopt;
}

bool isOpenableWebAddress(const std::string& address) {
    const bool web = address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0;
    if (!web || address.size() > 2048) return false;
    for (unsigned char c : address)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

}  // namespace qv
