#pragma once
// What the engine needs of the machine, handed to the Engine when it is built.
// Tests build these with a RecordingDevice, a FixedClock and recording sinks.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/clock/clock.h"

namespace qv {
namespace gfx {
class Device;
}
class FontService;

// User-visible messages: a message box on the main window (and a line on stderr).
class MessageSink {
public:
    virtual ~MessageSink() = default;
    // utf8Text and title are UTF-8.
    virtual void show(const std::string& utf8Text, const std::string& title) = 0;
    // A Yes/No question; true for Yes.
    virtual bool ask(const std::string& utf8Text, const std::string& title) = 0;
};

// The diagnostic log; lines are UTF-8 without a trailing newline.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void line(const std::string& utf8Line) = 0;
};

// Window messages as the engine's window procedure receives them.
struct WindowEvent {
    enum class Kind { Quit, KeyDown, KeyUp, MouseDown, MouseUp, MouseMove, Activate, Command, Size };
    Kind kind = Kind::Quit;
    int code = 0;  // virtual-key code, mouse button (0 left, 1 middle, 2 right), menu command id
    int x = 0, y = 0;
};

class Window {
public:
    virtual ~Window() = default;
    // Next waiting message without waiting, or none.
    virtual std::optional<WindowEvent> poll() = 0;
    // Wait for the next message (used while paused).
    virtual std::optional<WindowEvent> wait() = 0;
    virtual void setCaption(const std::string& utf8Caption) = 0;
    virtual std::string caption() const = 0;
    // Ask the window to close: a Quit message follows.
    virtual void close() = 0;
    virtual bool headless() const = 0;
    // After a frame was presented: waits out what is left of the display's refresh period. A window
    // without a display does not wait.
    virtual void paceFrame() {}
};

// The bundle of platform services; the Engine does not own them.
struct Platform {
    gfx::Device* device = nullptr;
    Window* window = nullptr;
    Clock* clock = nullptr;
    MessageSink* messages = nullptr;
    LogSink* log = nullptr;       // the verbose log; null drops its lines
    LogSink* notices = nullptr;   // lines the user always sees (what is not built, refusals); null: stderr
    FontService* font = nullptr;  // the overlay font; texts are not drawn without one
};

}  // namespace qv
