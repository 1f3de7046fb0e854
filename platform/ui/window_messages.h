#pragma once
// Message boxes drawn in the main window with the menu's toolkit (SDL's own box needs a window
// manager to be seen); before the first frame is shown, or without the window's controls, the
// fallback sink shows them.
#include "base/services.h"

namespace qv {

class WindowUi;

class WindowMessageSink final : public MessageSink {
public:
    WindowMessageSink(WindowUi* ui, MessageSink& fallback) : ui_(ui), fallback_(fallback) {}
    void show(const std::string& utf8Text, const std::string& title) override;
    bool ask(const std::string& utf8Text, const std::string& title) override;

private:
    WindowUi* ui_;
    MessageSink& fallback_;
};

}  // namespace qv
