#pragma once
// The main window's own controls drawn with Dear ImGui: the menu bar of menu 141 in a strip above the
// 640 x 480 client area (as a Win32 menu sits outside it), its dropped menus over the scene, and the
// open-file dialog. No ImGui frame is built while the menu is closed and no dialog is open: the closed
// strip is the last frame's drawing, drawn again.
#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/gl_device.h"
#include "base/services.h"
#include "base/ui/menu_state.h"

struct SDL_Window;
union SDL_Event;

namespace qv {

class InspectorUi;

class WindowUi final : public gfx::WindowOverlay, public FileChooser {
public:
    static constexpr int kStripHeight = 20;

    // `showFrame` shows the last presented frame again with this overlay (the device's showLastFrame);
    // false when nothing has been presented yet.
    WindowUi(SDL_Window* window, std::function<bool()> showFrame);
    ~WindowUi() override;
    WindowUi(const WindowUi&) = delete;
    WindowUi& operator=(const WindowUi&) = delete;

    // An event of the window: true when the menu took it. Messages for the program (menu loop, chosen
    // commands) are appended to `out`.
    bool handleEvent(const SDL_Event& event, std::deque<WindowEvent>& out);
    // Full screen has no menu.
    void setMenuShown(bool shown);
    bool menuShown() const { return shown_; }
    bool menuOpen() const { return menu_.inMenuLoop(); }
    // The next draw also reads the whole window back (RGBA rows top to bottom) into `windowPixels`.
    void readNextDraw() { readNext_ = true; }
    const std::vector<std::uint8_t>& windowPixels(int& width, int& height) const {
        width = readWidth_, height = readHeight_;
        return readPixels_;
    }
    // The inspector's panels, drawn under the menu and the dialogs and fed the mouse while open.
    void setInspector(InspectorUi* inspector) { inspector_ = inspector; }
    // ImGui frames built so far (the benchmark and the tests read it).
    long framesBuilt() const { return framesBuilt_; }

    // The width the inspector's panels want beside the picture (0 while it is closed), and the width
    // the window has made room for: the picture lies left of the latter.
    int wantedSideInset() const;
    void setSideInset(int width) { side_ = width; }

    // WindowOverlay
    int topInset() const override { return shown_ ? kStripHeight : 0; }
    int sideInset() const override { return side_; }
    void draw(int windowWidth, int windowHeight) override;

    // FileChooser: a modal dialog with its own event loop, drawn over the last frame.
    std::string choose(const FileChoice& request) override;
    // A message box in the window: 1 for OK or Yes, 0 for No, -1 when it could not be shown (no frame
    // presented yet, or another dialog open).
    int messageBox(const std::string& utf8Text, const std::string& utf8Title, bool question);

private:
    struct Chooser;
    struct MessageBox;
    // Runs the dialog's own event loop until `done`; false when the window was closed meanwhile.
    bool runModal(const std::function<bool()>& done);
    void drawBox(int windowWidth, int windowHeight);
    void drawOwn(int windowWidth, int windowHeight);
    void ensureImGui();
    void buildFrame(int windowWidth, int windowHeight);
    void drawMenu();
    void drawChooser(int windowWidth, int windowHeight);
    int titleAt(int x, int y) const;
    int itemAt(int x, int y) const;
    void afterMenuChange(bool wasOpen, const MenuState::Result& r, std::deque<WindowEvent>& out);

    SDL_Window* window_;
    std::function<bool()> showFrame_;
    bool imguiReady_ = false;
    bool shown_ = true;
    MenuState menu_;
    // The last frame's layout: title boxes in the strip, item boxes of the dropped menu (x0, y0, x1, y1).
    struct Box {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool contains(float x, float y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
    };
    std::vector<Box> titleBoxes_;
    std::vector<Box> itemBoxes_;
    Box dropBox_;
    // The closed strip as last drawn, for the window width it was drawn at.
    bool closedFrameValid_ = false;
    int closedFrameWidth_ = 0;
    long framesBuilt_ = 0;
    int lastDropped_ = -1;  // the title whose menu the last frame dropped
    std::set<int> swallowedKeys_;  // keys whose press the menu took: their release is the menu's too
    std::unique_ptr<Chooser> chooser_;
    std::unique_ptr<MessageBox> box_;
    std::vector<unsigned short> glyphRanges_;
    bool readNext_ = false;
    std::vector<std::uint8_t> readPixels_;
    int readWidth_ = 0, readHeight_ = 0;  // ImWchar ranges of the font
    InspectorUi* inspector_ = nullptr;
    int side_ = 0;
};

}  // namespace qv
