/*
 * Offers each message to the window's own box and hands it to the fallback sink when there is no
 * window UI or messageBox() returns a negative value; messages answered in the window are also
 * written to stderr.
 */
#include "platform/ui/window_messages.h"

#include <cstdio>

#include "base/text/printable.h"
#include "platform/ui/window_ui.h"

namespace qv {

void WindowMessageSink::show(const std::string& text, const std::string& title) {
    if (ui_ && ui_->messageBox(text, title, false) >= 0) {
        std::fprintf(stderr, "[%s] %s\n", title.c_str(), printableText(text).c_str());
        return;
    }
    fallback_.show(text, title);
}

bool WindowMessageSink::ask(const std::string& text, const std::string& title) {
    if (ui_) {
        const int answer = ui_->messageBox(text, title, true);
        // Zero is a real answer, no, and must not reach the fallback.
        if (answer >= 0) {
            std::fprintf(stderr, "[%s] %s (%s)\n", title.c_str(), printableText(text).c_str(), answer ? "yes" : "no");
            return answer == 1;
        }
    }
    return fallback_.ask(text, title);
}

}  // namespace qv
