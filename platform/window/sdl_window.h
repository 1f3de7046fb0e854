#pragma once
// The main window on SDL2: a 640 x 480 client area, messages as the window procedure saw them,
// and message boxes on it.
#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/window/frame_pacer.h"

struct SDL_Window;

namespace qv {

class SdlWindow final : public Window {
public:
    // Null (with the reason in *error) when no display can be opened. The window is made for OpenGL.
    static std::unique_ptr<SdlWindow> create(const std::string& utf8Title, int clientWidth, int clientHeight,
                                             std::string* error);
    ~SdlWindow() override;

    std::optional<WindowEvent> poll() override;
    std::optional<WindowEvent> wait() override;
    void setCaption(const std::string& utf8Caption) override;
    std::string caption() const override { return caption_; }
    void close() override;
    bool headless() const override { return false; }
    // Waits out the rest of the refresh period of the display the window is on (60 Hz when unknown).
    void paceFrame() override;

    SDL_Window* handle() const { return window_; }

private:
    SdlWindow(SDL_Window* window, double refreshHz) : window_(window), pacer_(refreshHz) {}
    SDL_Window* window_;
    FramePacer pacer_;
    std::string caption_;
};

// Message boxes on the main window, and every message also as a line on stderr.
class SdlMessageSink final : public MessageSink {
public:
    explicit SdlMessageSink(const SdlWindow* window) : window_(window) {}
    void show(const std::string& utf8Text, const std::string& title) override;
    bool ask(const std::string& utf8Text, const std::string& title) override;

private:
    const SdlWindow* window_;
};

}  // namespace qv
