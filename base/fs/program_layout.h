#pragma once
// Where the programs find the files the build puts beside them. In a build tree everything lies in
// the programs' own folder; installed, the programs are in PREFIX/bin, their helpers (the full tool,
// the tool's modules) in PREFIX/lib/quorvane and the content in PREFIX/share/quorvane. Both are found
// from the program's own path, never from a path fixed at build time or from the environment.
#include <string>

namespace qv {

// The installed places, relative to the prefix (the install rules use the same names).
inline constexpr const char* kHelperFolder = "lib/quorvane";
inline constexpr const char* kContentFolder = "share/quorvane";

enum class InstalledPlace { Helpers, Content };

// The running program's own file (/proc/self/exe); empty when it cannot be read.
std::string ownProgramPath();

// The prefix of an installed program: the folder above PREFIX/bin or PREFIX/lib/quorvane that holds
// the program; empty when the program is not in such a folder.
std::string installPrefixOf(const std::string& programPath);

// The file `name` for the program at `programPath`: beside the program when it is there, else in its
// installed place under the program's prefix when it is there, else the path beside the program (so a
// failure names where it was looked for first).
std::string programFile(const std::string& programPath, const std::string& name, InstalledPlace place);

}  // namespace qv
