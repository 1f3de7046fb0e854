/*
 * Checks that the user's config and cache folders come from the XDG variables when these hold
 * absolute paths, else from HOME, and are empty when neither helps. Each case runs under an
 * Environment, which changes the variables of the whole process, so no other thread may use them
 * meanwhile.
 */
#include "base/fs/user_folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace qv {
namespace {

// Sets (or unsets) the variables for one case and puts them back after it.
class Environment {
public:
    // A null value unsets the variable while "" sets it to empty, so both states can be tried.
    explicit Environment(std::initializer_list<std::pair<const char*, const char*>> values) {
        for (const auto& [name, value] : values) {
            const char* was = std::getenv(name);
            // The value is copied because setenv may invalidate the pointer from getenv. nullopt
            // keeps "was unset" apart from "was empty".
            saved_.push_back({name, was ? std::optional<std::string>(was) : std::nullopt});
            if (value) ::setenv(name, value, 1);
            else ::unsetenv(name);
        }
    }
    ~Environment() {
        for (const auto& [name, value] : saved_) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(UserFolders, FollowTheXdgBaseDirectories) {
    const struct {
        const char* config;
        const char* cache;
        const char* home;
        const char* configFolder;
        const char* cacheFolder;
    } cases[] = {
        {"/c", "/k", "/h", "/c/quorvane", "/k/quorvane"},
        {nullptr, nullptr, "/h", "/h/.config/quorvane", "/h/.cache/quorvane"},
        {"", "", "/h", "/h/.config/quorvane", "/h/.cache/quorvane"},
        // A relative folder is not a base directory: the default stands.
        {"rel", "rel", "/h", "/h/.config/quorvane", "/h/.cache/quorvane"},
        {"/c", nullptr, nullptr, "/c/quorvane", ""},
        {nullptr, nullptr, nullptr, "", ""},
    };
    for (const auto& c : cases) {
        // Destroyed at the end of each round, so every case starts from the original variables.
        const Environment env{{"XDG_CONFIG_HOME", c.config}, {"XDG_CACHE_HOME", c.cache}, {"HOME", c.home}};
        EXPECT_EQ(userConfigFolder(), c.configFolder) << (c.config ? c.config : "(unset)");
        EXPECT_EQ(userCacheFolder(), c.cacheFolder) << (c.cache ? c.cache : "(unset)");
    }
}

}  // namespace
}  // namespace qv
