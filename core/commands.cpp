// The commands of menu 141.
#include "audio/direct_music.h"
#include "audio/music_player.h"
#include "core/engine.h"
#include "core/user_settings.h"
#include "movie/movie_player.h"
#include "base/text/sjis.h"
#include "base/ui/menu_resource.h"
#include "world/file_chooser.h"
#include "world/file_ops.h"
#include "world/engine_state.h"

namespace qv {

namespace {

constexpr const char kAskExit[] = "終了しても、よろしいですか？";
constexpr const char kChooseMovieTitle[] = "読み込むムービーファイル( ZKV )を選択して下さい";
constexpr const char kChooseMidiTitle[] = "読み込む MIDI ファイルを選択して下さい";
constexpr const char kNoWebPage[] =
    "ウェブページのアドレスが設定されていません。\n"
    "--web-page URL で起動するか、設定ファイル（~/.config/quorvane/settings）に web-page = URL と書いて下さい。";
constexpr const char kBadWebPage[] = "ウェブページのアドレスは http:// か https:// で始めて下さい。";

}  // namespace

void Engine::runCommand(int command) {
    auto& st = state();
    switch (command) {
        case kCommandExit:
            if (platform_.messages && platform_.messages->ask(kAskExit, st.productTitle)) closeWindow();
            resetClock();
            break;
        case kCommandWebPage: openWebPage(); break;
        case kCommandOpenMovie: {
            const std::string name = chooseFile(*this, "ZKV", kChooseMovieTitle);
            if (!name.empty()) (void)playMovieForViewer(*this, name);  // its box has said what failed
            resetClock();
            break;
        }
        case kCommandMidiMci: {
            const std::string path = chooseMusic();
            if (!path.empty()) {
                dmStop(*this);
                mciPlay(*this, path, true);
            }
            resetClock();
            break;
        }
        case kCommandMidiDirectMusic: {
            const std::string path = chooseMusic();
            if (!path.empty()) {
                mciStop(*this);
                dmPlay(*this, path, true);
            }
            resetClock();
            break;
        }
        default: break;
    }
}

std::string Engine::chooseMusic() {
    // The dialog leaves the working folder in the chosen file's folder, where the playing movie's next
    // movie and its items are not: music is played by its whole path and the folder is put back.
    const std::string before = workingFolder();
    const std::string name = chooseFile(*this, "MID", kChooseMidiTitle);
    if (name.empty()) return {};
    const std::string path = state().lastDialogFolder == "/" ? "/" + name : state().lastDialogFolder + "/" + name;
    changeFolder(before);
    log("music chosen: %s", path.c_str());
    return path;
}

bool Engine::openWebPage() {
    const std::string address = options_.webPage.empty() ? userSetting("web-page") : options_.webPage;
    if (address.empty()) {
        showMessage(kNoWebPage);
        return false;
    }
    // The address comes from outside: it goes to xdg-open as one argument, and only a web address does.
    if (!isOpenableWebAddress(address)) {
        showMessage(kBadWebPage);
        return false;
    }
    if (!platform_.launcher) {
        notice("the web browser could not be started for %s: this program cannot start other programs", address.c_str());
        return false;
    }
    if (!platform_.launcher->launch({"xdg-open", address})) {
        notice("the web browser could not be started for %s", address.c_str());
        return false;
    }
    return true;
}

}  // namespace qv
