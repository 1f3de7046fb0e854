#pragma once
// The page as the engine's window: the canvas's keys, mouse, focus and visibility, and the HTML menu's
// commands, queued as window messages. A page cannot wait: while paused, wait() returns what is there.
#include <deque>
#include <string>

#include "base/services.h"

namespace qv::web {

class WebWindow final : public Window {
public:
    // Listens on the canvas `canvasSelector` and on the page; the listeners go with the window.
    explicit WebWindow(std::string canvasSelector);
    ~WebWindow() override;
    WebWindow(const WebWindow&) = delete;
    WebWindow& operator=(const WebWindow&) = delete;

    std::optional<WindowEvent> poll() override;
    std::optional<WindowEvent> wait() override { return poll(); }
    void setCaption(const std::string& utf8Caption) override;
    std::string caption() const override { return caption_; }
    void close() override { push(WindowEvent{WindowEvent::Kind::Quit}); }
    bool headless() const override { return false; }
    bool clientSize(int& width, int& height) const override;

    void push(const WindowEvent& event) { events_.push_back(event); }
    // The canvas's CSS size against its drawing size, for mouse positions in the device's pixels.
    void canvasPoint(double cssX, double cssY, int& x, int& y) const;
    bool hidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }

private:
    void listen(WebWindow* owner);
    std::string selector_;
    std::deque<WindowEvent> events_;
    std::string caption_;
    bool hidden_ = false;
};

}  // namespace qv::web
