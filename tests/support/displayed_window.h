#pragma once
// A window on a display that hands out no messages: tests derive from it to stand for the display's
// side of a present (paceFrame) without the rest of a window.
#include <optional>
#include <string>

#include "base/services.h"

namespace qv::test {

class DisplayedWindow : public Window {
public:
    std::optional<WindowEvent> poll() override { return std::nullopt; }
    std::optional<WindowEvent> wait() override { return std::nullopt; }
    void setCaption(const std::string&) override {}
    std::string caption() const override { return {}; }
    void close() override {}
    bool headless() const override { return false; }
};

}  // namespace qv::test
