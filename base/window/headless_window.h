#pragma once
// A window that is not there: no messages but those queued by hand, a caption kept for inspection.
#include <deque>

#include "base/services.h"

namespace qv {

class HeadlessWindow final : public Window {
public:
    std::optional<WindowEvent> poll() override {
        if (events_.empty()) return std::nullopt;
        WindowEvent e = events_.front();
        events_.pop_front();
        return e;
    }
    std::optional<WindowEvent> wait() override { return poll(); }
    void setCaption(const std::string& caption) override { caption_ = caption; }
    std::string caption() const override { return caption_; }
    void close() override { events_.push_back(WindowEvent{WindowEvent::Kind::Quit}); }
    bool headless() const override { return true; }
    void push(const WindowEvent& e) { events_.push_back(e); }

private:
    std::deque<WindowEvent> events_;
    std::string caption_;
};

}  // namespace qv
