#pragma once
// Where a name that content gives (a movie's item, its next movie, a texture, a sound, music) is read
// from. Content was made on another machine and is played from wherever the user put it: a name is
// looked up as named (the working folder), then in the data folder, then in the folder of the file that
// named it, and it never reaches outside the content's own folders.
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct ContentPlaces {
    // Folders content may read inside (absolute); empty: no bound (a tool reading one file).
    std::vector<std::string> roots;
    std::string dataFolder;    // absolute; empty when there is none
    std::string namingFolder;  // folder of the file that named this one (the movie); may be empty
};

enum class ContentWhere {
    AsNamed,              // in the working folder, or the absolute name inside a root
    DataFolder,           // the name under the data folder
    NamingFolder,         // the name under the folder of the file that named it
    LastPartInDataFolder, // an absolute or escaping name, found by its file name in the data folder
    Missing,              // nowhere; path is the name as named, so the reader says it cannot be opened
    Refused,              // an absolute or escaping name with nothing of its file name in the data folder
};

struct ContentFound {
    std::string path;  // the Linux path to read; empty when refused
    ContentWhere where = ContentWhere::Missing;
};

ContentFound lookUpContent(std::string_view contentName, const ContentPlaces& places);

// True when the path (existing or not) lies inside one of the roots, links followed; always true
// without roots.
bool insideContentRoots(const std::string& linuxPath, const std::vector<std::string>& roots);

// Adds a folder to the roots (made absolute), unless one of them holds it already.
void addContentRoot(std::vector<std::string>& roots, const std::string& folder);

// What the lookup took, for the log: "the data folder", "the movie's folder" and so on.
const char* contentWhereText(ContentWhere where);

}  // namespace qv
