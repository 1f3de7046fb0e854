#pragma once
// A window in front of another: every call goes to the inner window unless the one in front overrides
// it (a recording, a replay or a stop on a signal changes only the messages it hands out).
#include "base/services.h"

namespace qv {

class ForwardingWindow : public Window {
public:
    explicit ForwardingWindow(Window& inner) : inner_(inner) {}
    std::optional<WindowEvent> poll() override { return inner_.poll(); }
    std::optional<WindowEvent> wait() override { return inner_.wait(); }
    void setCaption(const std::string& c) override { inner_.setCaption(c); }
    std::string caption() const override { return inner_.caption(); }
    void close() override { inner_.close(); }
    bool headless() const override { return inner_.headless(); }
    bool outerRect(int& x, int& y, int& w, int& h) const override { return inner_.outerRect(x, y, w, h); }
    void moveOuter(int x, int y, int w, int h) override { inner_.moveOuter(x, y, w, h); }
    bool clientSize(int& w, int& h) const override { return inner_.clientSize(w, h); }
    void setFullscreen(bool f, int w, int h) override { inner_.setFullscreen(f, w, h); }
    void clipCursor(bool c) override { inner_.clipCursor(c); }
    void showCursor(bool s) override { inner_.showCursor(s); }
    void paceFrame() override { inner_.paceFrame(); }

protected:
    Window& inner_;
};

}  // namespace qv
