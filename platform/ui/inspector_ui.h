#pragma once
// The inspector's panels drawn with Dear ImGui in a context of their own: the movie's timeline, the
// script machine, the slots and the frame's timings, over the window (at the window's size, below the
// menu strip) or into a headless device's frames. Nothing is built or drawn while it is closed.
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/gl_device.h"
#include "base/ui/inspector_view.h"

union SDL_Event;
struct ImGuiContext;
struct ImDrawData;
struct ImDrawList;

namespace qv {

class InspectorUi final : public inspector::InspectorSurface, public gfx::FrameOverlay {
public:
    InspectorUi();
    ~InspectorUi() override;
    InspectorUi(const InspectorUi&) = delete;
    InspectorUi& operator=(const InspectorUi&) = delete;

    // InspectorSurface
    void show(const inspector::InspectorView& view) override;
    inspector::InspectorRequests takeRequests() override;
    void setOpen(bool open) override { open_ = open; }
    float lastFrameMs() const override { return lastFrameMs_; }
    bool isOpen() const { return open_; }

    // A window's mouse event: true when the panels take it (the pointer is over one, or a drag that
    // began on one goes on). Keys are never taken.
    bool handleEvent(const SDL_Event& event);
    // The width of the panels beside the picture in a window.
    static constexpr int kPanelWidth = 640;

    // Draws the panels over the window's framebuffer (GL's rows, bottom first), below `top` pixels.
    void drawOverWindow(int width, int height, int top);
    // Draws the panels in the window's `side` pixels right of the picture, below `top`: the picture
    // is left uncovered.
    void drawBeside(int width, int height, int top, int side);
    // Closed, the copy of the last drawing (a picture of the window's size) is given back; called with
    // the GL context current.
    void releaseWhenClosed();
    // FrameOverlay: into a device frame (rows top first).
    void drawIntoFrame(int width, int height) override;
    // UI frames built so far.
    long framesBuilt() const { return framesBuilt_; }

private:
    struct Input {
        enum Kind { Move, Down, Up, Wheel } kind = Move;
        float x = 0, y = 0;
        int button = 0;
        float wheel = 0;
    };
    void ensureContext();
    void draw(int width, int height, int top, int side, bool rowsTopFirst);
    void feedInput();
    void buildFrame(int width, int height, int top, int side);
    bool ensureCache(int width, int height);
    void releaseCache();
    void mergeLists(ImDrawData* data);
    void drawMoviePanel(float x, float y, float w, float h);
    void drawTimeline(float height);
    void drawKeyDetails();
    void drawScriptPanel(float x, float y, float w, float h);
    void drawSlotsPanel(float x, float y, float w, float h);
    void drawFramePanel(float x, float y, float w, float h);

    ImGuiContext* context_ = nullptr;
    ImDrawList* merged_ = nullptr;  // every window's drawing in one list
    ImDrawList* mergedLists_[1] = {};
    // The last drawing of the panels, copied into the frames between drawings.
    struct PanelBox {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    std::vector<PanelBox> panels_;
    std::uint32_t cacheFramebuffer_ = 0, cacheTexture_ = 0;
    int cacheWidth_ = 0, cacheHeight_ = 0, cacheSide_ = -1;
    bool cacheValid_ = false, cacheRowsTopFirst_ = false;
    bool direct_ = false, tooltipShown_ = false;
    int framesSinceDrawn_ = 0;
    bool open_ = false;
    inspector::InspectorView view_;
    std::vector<inspector::FunctionView> noFunctions_;
    inspector::InspectorRequests requests_;
    std::deque<Input> input_;
    bool wantsMouse_ = false;   // the last frame had the pointer over a panel
    bool dragging_ = false;     // a press the panels took, until its release
    float mouseX_ = -1e9f, mouseY_ = -1e9f;
    bool buttons_[3] = {};
    std::vector<unsigned short> glyphRanges_;
    float lastFrameMs_ = 0;
    long framesBuilt_ = 0;

    // What the user picked in the panels.
    int selectedItem_ = -1, selectedKey_ = -1;
    int shownFunction_ = -1;       // the function the listing shows; -1 follows the current one
    int followedPosition_ = -1;    // scroll the listing when the current instruction moves
    int followedFunction_ = -1;
    bool scrubbing_ = false;
    int lastSeek_ = -1;
    float rate_ = 1;
};

}  // namespace qv
