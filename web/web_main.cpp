// quorvane in a web page: the page hands the options of its address as the command line, then the
// browser runs one step of the main loop per animation frame.
#include <emscripten.h>

#include <memory>
#include <string>
#include <vector>

#include "core/command_line.h"
#include "web/page_options.h"
#include "web/web_app.h"
#include "web/web_page.h"

namespace {

void runFrame(void* app) {
    if (!static_cast<qv::web::WebApp*>(app)->tick()) emscripten_cancel_main_loop();
}

}  // namespace

extern "C" {
// The page's menu bar: command `id` of menu 141, with the file the page's chooser wrote (or "").
EMSCRIPTEN_KEEPALIVE void qv_command(qv::web::WebApp* app, int id, const char* path) {
    if (app) app->command(id, path ? path : "");
}
// A folder the page wrote into the file system (chosen or dropped) plays from the next frame on.
EMSCRIPTEN_KEEPALIVE void qv_open_folder(qv::web::WebApp* app, const char* folder) {
    if (app && folder && *folder) app->openFolder(folder);
}
}

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    qv::web::PageOptions page = qv::web::takePageOptions(args);
    qv::ParsedArguments parsed = qv::parseArguments(args);
    if (!page.error.empty() || !parsed.error.empty()) {
        qv::web::showInPage("message", page.error.empty() ? parsed.error : page.error);
        qv::web::reportStopped(page.error.empty() ? parsed.error : page.error);
        return 2;
    }
    // The page runs until it is closed; the app lives as long as the main loop calls it.
    auto* app = new qv::web::WebApp(std::move(parsed), std::move(page));
    EM_ASM({ Module.qvApp = $0; }, app);
    if (!app->start()) return 1;
    emscripten_set_main_loop_arg(runFrame, app, 0, 0);
    return 0;
}
