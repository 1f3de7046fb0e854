// Files and folders dropped on the window open as the menu would open them.
#include <filesystem>

#include "audio/direct_music.h"
#include "audio/music_player.h"
#include "base/text/printable.h"
#include "core/engine.h"
#include "core/open_target.h"
#include "movie/movie_player.h"
#include "world/content_names.h"
#include "world/engine_state.h"
#include "world/file_ops.h"

namespace qv {

namespace {

constexpr const char kDropsOpen[] =
    "ウィンドウに落として開けるのは、ZKV ムービー、MIDI・動画ファイル、"
    "Movie.ZKV・Start.ZKA・Program.ZKS のあるフォルダです。";

}  // namespace

void Engine::openDropped(const std::string& linuxPath) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(linuxPath, ec);
    const std::string path = ec ? linuxPath : absolute.lexically_normal().string();
    const OpenTarget target = openTargetOf(path, true);
    const std::string shown = printableText(path, false);
    log("dropped: %s", shown.c_str());
    switch (target.kind) {
        case OpenKind::Movie:
            // As the ZKV command: the movie's folder becomes the working folder, and it repeats.
            (void)openMovie(path);  // its box has said what failed
            break;
        case OpenKind::Media:
            // As the MCI command: the music plays by its whole path, the working folder stays.
            addOpenedFolder(*this, folderOf(path));
            dmStop(*this);
            mciPlay(*this, path, true);
            break;
        case OpenKind::DataFolder: {
            // A new data folder: what played stops, and its start file plays as at start-up. A start file
            // that fails here is said in its box; the run's exit status stays the start's.
            auto& st = state();
            mciStop(*this);
            dmStop(*this);
            newMovie(*this);
            st.runMode = RunNothing;
            st.dataFolder = path;
            addOpenedFolder(*this, folderOf(path));
            addOpenedFolder(*this, path);
            changeFolder(path);
            beginStartUp();
            const bool failedBefore = startFailed_;
            playStartFiles();
            startFailed_ = failedBefore;
            break;
        }
        case OpenKind::Missing: showMessage(shown + " を開くことができませんでした。"); break;
        default: showMessage(shown + "\nこのファイルは開くことができません（" + target.why + "）。\n" + kDropsOpen); break;
    }
    resetClock();
}

}  // namespace qv
