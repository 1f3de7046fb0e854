#pragma once
// What a path given to the runtime opens: a path on its command line (`quorvane PATH`) or a file
// dropped on its window. The file's first bytes decide before its extension.
#include <string>

namespace qv {

enum class OpenKind {
    Model,       // a ZKP model: shown as the command line's model
    Movie,       // a ZKV movie: opened as the File menu's ZKV command opens one
    Animation,   // a ZKA file: played in its folder as Start.ZKA is
    Script,      // a ZKS program: run in its folder as Program.ZKS is
    Media,       // MIDI or video: played as the File menu's MCI command plays one (drops only)
    DataFolder,  // a folder: the data folder
    Missing,     // nothing has the name
    Refused,     // anything else; `why` says what it is
};

struct OpenTarget {
    OpenKind kind = OpenKind::Missing;
    std::string format;  // the format the bytes (or the extension) show
    std::string why;     // for Refused: what it is and what the runtime opens (English)
};

// `dropped`: a file dropped on the window, where music and video play and a folder must hold a start file.
OpenTarget openTargetOf(const std::string& linuxPath, bool dropped);

// True when the folder holds Movie.ZKV, Start.ZKA or Program.ZKS (in any letter case).
bool holdsStartFile(const std::string& linuxFolder);

}  // namespace qv
