#pragma once
// The main window on SDL2: a 640 x 480 client area, messages as the window procedure saw them,
// and message boxes on it.
#include <deque>
#include <memory>
#include <string>

#include "base/result.h"
#include "base/services.h"
#include "base/window/frame_pacer.h"

struct SDL_Window;

namespace qv {

class WindowUi;

class SdlWindow final : public Window {
public:
    // NoDevice (with SDL's reason) when no display can be opened. The window is made for OpenGL.
    static Result create(const std::string& utf8Title, int clientWidth, int clientHeight,
                         std::unique_ptr<SdlWindow>& out);
    ~SdlWindow() override;

    std::optional<WindowEvent> poll() override;
    std::optional<WindowEvent> wait() override;
    void setCaption(const std::string& utf8Caption) override;
    std::string caption() const override { return caption_; }
    void close() override;
    bool headless() const override { return false; }
    bool outerRect(int& x, int& y, int& width, int& height) const override;
    void moveOuter(int x, int y, int width, int height) override;
    bool clientSize(int& width, int& height) const override;
    void setFullscreen(bool fullscreen, int width, int height) override;
    void clipCursor(bool clip) override;
    void showCursor(bool show) override;
    // Waits for the next 1/60 s boundary of the steady clock, whatever the display's rate.
    void paceFrame() override;

    SDL_Window* handle() const { return window_; }
    // The smallest the user may make the window (its outer size, as Windows measures it).
    void setMinimumOuterSize(int width, int height);
    // The menu bar and dialogs drawn in this window: it sees every event first. Null detaches it.
    void attachUi(WindowUi* ui) { ui_ = ui; }

    // Windows' frame around our window as the 4:3 rule measures it: borders left and right, the
    // caption and the borders above and below (the menu strip is inside our window).
    static constexpr int kFrameWidth = 8;
    static constexpr int kFrameHeight = 34;

private:
    explicit SdlWindow(SDL_Window* window);
    std::optional<WindowEvent> next(bool wait);
    int stripHeight() const;
    int sideWidth() const;
    void followSidePanels();
    void keepOnDisplay(int width);
    void coverDisplay();

    SDL_Window* window_;
    FramePacer pacer_;
    std::string caption_;
    WindowUi* ui_ = nullptr;
    std::deque<WindowEvent> pending_;
    int windowedWidth_ = 0, windowedHeight_ = 0;  // the size to come back to from full screen
    int windowedX_ = 0, windowedY_ = 0;  // and the place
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
