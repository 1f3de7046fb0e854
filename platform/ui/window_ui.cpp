/*
 * Lays a menu strip, a file dialog and message boxes over the program's picture with Dear ImGui.
 * handleEvent() feeds keys and mouse into the menu state and queues the resulting events, while
 * buildFrame() draws that state and records the boxes the next hit tests use. choose() and
 * messageBox() are modal: they set up their state and run an event loop in runModal(), and the
 * answer is written by drawChooser() or drawBox() during drawing. showFrame_ therefore has to lead
 * back to draw() for an answer to arrive.
 */
#include "platform/ui/window_ui.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include "platform/ui/folder_listing.h"
#include "platform/ui/inspector_ui.h"
#include "platform/ui/message_box_layout.h"
#include "platform/ui/ui_font.h"
#include "platform/window/virtual_keys.h"
#include "platform/signals/stop_signals.h"

namespace qv {

namespace {

constexpr int kVkAlt = 0x12, kVkF10 = 0x79;
const ImVec4 kMenuBack{0.94f, 0.94f, 0.94f, 1.0f};
const ImVec4 kMenuText{0.0f, 0.0f, 0.0f, 1.0f};
const ImVec4 kHighlight{0.19f, 0.41f, 0.77f, 1.0f};
const ImVec4 kHighlightText{1.0f, 1.0f, 1.0f, 1.0f};

constexpr ImGuiWindowFlags kFixedWindow = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                          ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoNav |
                                          ImGuiWindowFlags_NoFocusOnAppearing;

}  // namespace

// The file dialog's state, which lives only while choose() runs. A non-null chooser_ is what marks
// the dialog as open for drawing and for the menu.
struct WindowUi::Chooser {
    FileChoice request;
    std::string folder;
    std::vector<FolderEntry> entries;
    int selected = -1;
    std::string name;  // the file name chosen in the list, as the folder holds it
    std::string result;
    bool done = false;

    // Replaces the whole listing, so references and indices into the old entries are dead
    // afterwards; the selection and the name are cleared with it.
    void enter(const std::string& f) {
        folder = f;
        entries = listFolder(folder, request.accepts);
        selected = -1;
        name.clear();
    }
    // Opens a folder in place or finishes with a file. An index outside the list, such as -1 for
    // no selection, accepts the chosen name if there is one and otherwise does nothing.
    void activate(int i) {
        if (i < 0 || i >= static_cast<int>(entries.size())) {
            if (!name.empty()) result = joinFolder(folder, name), done = true;
            return;
        }
        const FolderEntry& e = entries[static_cast<std::size_t>(i)];
        if (e.folder) {
            // The new path is a finished string before enter() starts, which matters because
            // enter() destroys the entry that `e` refers to.
            enter(e.name == ".." ? parentFolder(folder) : joinFolder(folder, e.name));
        } else {
            result = joinFolder(folder, e.name);
            done = true;
        }
    }
};

WindowUi::WindowUi(SDL_Window* window, std::function<bool()> showFrame)
    : window_(window), showFrame_(std::move(showFrame)) {}

// State of the open message box. `answer` stays -1 until the user decides, and `drawn` records
// that the box got into at least one frame, which messageBox() needs to tell a refusal from a box
// nobody could see.
struct WindowUi::MessageBox {
    std::string title, text;
    bool question = false;
    bool drawn = false;
    int answer = -1;  // 1 yes (or OK), 0 no
};

// The backends keep their data with the ImGui context, so they are shut down before it is
// destroyed. If no control was ever needed, there is nothing to undo.
WindowUi::~WindowUi() {
    if (!imguiReady_) return;
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

// Runs on first use and does nothing later. The window's GL context must be current, since the SDL
// backend is given whichever context is current here.
void WindowUi::ensureImGui() {
    if (imguiReady_) return;
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // Without these names ImGui writes no settings or log file into the working directory.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    // The dialog's keys are its own (arrows move in the list, Enter opens, Backspace goes up, Escape
    // cancels): ImGui's keyboard navigation stays off.
    ImGui::StyleColorsLight();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 0;
    style.WindowMinSize = ImVec2(1, 1);  // the strip is lower than ImGui's usual smallest window
    style.WindowBorderSize = 1;
    style.WindowPadding = ImVec2(4, 2);
    style.ItemSpacing = ImVec2(0, 2);
    style.SelectableTextAlign = ImVec2(0.0f, 0.5f);
    // The ranges are kept in a member because the atlas reads them when it is built, which happens
    // after this function has returned.
    addUiFont(*io.Fonts, glyphRanges_);
    ImGui_ImplSDL2_InitForOpenGL(window_, SDL_GL_GetCurrentContext());
    ImGui_ImplOpenGL3_Init("#version 330 core");
    imguiReady_ = true;
}

void WindowUi::setMenuShown(bool shown) {
    if (!shown) menu_.close();
    shown_ = shown;
    // The kept drawing shows the old state, so the next draw has to build a new one.
    closedFrameValid_ = false;
}

// Tests against the boxes recorded by the last drawMenu(), so it answers for what is on the
// screen; before the first build there are none and the result is -1.
int WindowUi::titleAt(int x, int y) const {
    for (std::size_t i = 0; i < titleBoxes_.size(); ++i)
        if (titleBoxes_[i].contains(static_cast<float>(x), static_cast<float>(y))) return static_cast<int>(i);
    return -1;
}

int WindowUi::itemAt(int x, int y) const {
    if (!menu_.dropped()) return -1;
    for (std::size_t i = 0; i < itemBoxes_.size(); ++i)
        if (itemBoxes_[i].contains(static_cast<float>(x), static_cast<float>(y))) return static_cast<int>(i);
    return -1;
}

// Reports the difference between the menu's state before and after an input. The order matters to
// the receiver: a chosen item that closes the menu yields ExitMenuLoop first and then Command.
void WindowUi::afterMenuChange(bool wasOpen, const MenuState::Result& r, std::deque<WindowEvent>& out) {
    const bool open = menu_.inMenuLoop();
    if (!wasOpen && open) out.push_back(WindowEvent{WindowEvent::Kind::EnterMenuLoop});
    if (wasOpen && !open) out.push_back(WindowEvent{WindowEvent::Kind::ExitMenuLoop});
    if (r.command) out.push_back(WindowEvent{WindowEvent::Kind::Command, r.command});
    // Also redraws when the menu has just closed, so that its list leaves the screen at once.
    if (wasOpen || open) showFrame_();
}

// Returns true when the event was used here and the program should not see it. The inspector is
// asked first, except while the menu is open or for a button event on the strip, which would
// otherwise be lost to a panel.
bool WindowUi::handleEvent(const SDL_Event& e, std::deque<WindowEvent>& out) {
    const bool wasOpen = menu_.inMenuLoop();
    const bool overStrip = shown_ && (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) && e.button.y < kStripHeight;
    if (inspector_ && !wasOpen && !overStrip && inspector_->handleEvent(e)) return true;
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const int vk = virtualKeyOfSdlKey(e.key.keysym.sym);
            const bool down = e.type == SDL_KEYDOWN;
            if (down && vk == 0x0D && (e.key.keysym.mod & KMOD_ALT)) {
                // Alt+Enter: the framework's switch between window and full screen.
                menu_.otherInput();
                if (!e.key.repeat) out.push_back(WindowEvent{WindowEvent::Kind::ToggleFullscreen});
                return true;
            }
            if (!shown_) return false;
            // If the press was taken, its release is taken too, so the program never gets a key-up
            // without the key-down. Alt's release still goes on to the menu, which is told of it
            // through keyUp().
            if (!down && swallowedKeys_.erase(vk) && vk != kVkAlt) return true;
            const MenuState::Result r = down ? menu_.keyDown(vk) : menu_.keyUp(vk);
            afterMenuChange(wasOpen, r, out);
            // Alt and F10 belong to the menu, as the system keys did.
            const bool taken = r.consumed || vk == kVkAlt || vk == kVkF10;
            if (down && taken) swallowedKeys_.insert(vk);
            return taken;
        }
        case SDL_MOUSEBUTTONDOWN: {
            if (!shown_) return false;
            const int x = e.button.x, y = e.button.y;
            // Only swallowed here: the button-up case calls chooseItem(), so the pointer may still
            // move to another item before the release.
            if (wasOpen && itemAt(x, y) >= 0) return true;  // chosen on release
            // With the menu closed, a press below the strip belongs to the program. With it open,
            // every press is consumed, including one far away from the menu.
            if (y >= kStripHeight && !wasOpen) return false;
            const int title = titleAt(x, y);
            const MenuState::Result r = title >= 0 ? menu_.pressTitle(title) : menu_.pressOutside();
            afterMenuChange(wasOpen, r, out);
            return true;
        }
        case SDL_MOUSEBUTTONUP: {
            if (!shown_ || !wasOpen) return false;
            const int item = itemAt(e.button.x, e.button.y);
            // A release over no item changes nothing, but is still kept from the program.
            if (item >= 0) afterMenuChange(wasOpen, menu_.chooseItem(item), out);
            return true;
        }
        case SDL_MOUSEMOTION: {
            if (!shown_ || !wasOpen) return false;
            const int title = titleAt(e.motion.x, e.motion.y);
            if (title >= 0) menu_.hoverTitle(title);
            const int item = itemAt(e.motion.x, e.motion.y);
            if (item >= 0) menu_.hoverItem(item);
            showFrame_();
            return true;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && wasOpen) {
                menu_.close();
                afterMenuChange(wasOpen, {}, out);
            }
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) closedFrameValid_ = false;
            // Window events are only observed here, so the caller handles them as well.
            return false;
        default: return false;
    }
}

// This is the width asked for; draw() goes by side_, the width in effect.
int WindowUi::wantedSideInset() const { return inspector_ && inspector_->isOpen() ? InspectorUi::kPanelWidth : 0; }

// The inspector is drawn first so that the menu and the dialogs lie on top of it.
void WindowUi::draw(int windowWidth, int windowHeight) {
    if (inspector_ && side_ > 0) inspector_->drawBeside(windowWidth, windowHeight, topInset(), side_);
    else if (inspector_) inspector_->releaseWhenClosed();
    drawOwn(windowWidth, windowHeight);
}

// With no list or dialog open, the strip looks the same from frame to frame, so it is built once
// and its draw data is rendered again each time. Anything open forces a build on every call,
// because ImGui handles the dialogs' input while building.
void WindowUi::drawOwn(int windowWidth, int windowHeight) {
    if (!shown_ && !chooser_ && !box_) return;
    ensureImGui();
    const bool closed = !menu_.inMenuLoop() && !chooser_ && !box_;
    if (!closed || !closedFrameValid_ || closedFrameWidth_ != windowWidth) {
        buildFrame(windowWidth, windowHeight);
        // A menu that has just dropped is measured in its first frame and shown from the second.
        const int dropped = menu_.dropped() ? menu_.selectedTitle() : -1;
        // Comparing titles rather than open and closed also catches a move between them: going
        // from title 0 to title 2 builds twice, while closing builds once.
        if (dropped != lastDropped_) {
            lastDropped_ = dropped;
            if (dropped >= 0) buildFrame(windowWidth, windowHeight);
        }
        closedFrameValid_ = closed;
        closedFrameWidth_ = windowWidth;
    }
    // ImGui keeps the draw data of the last Render() until the next NewFrame(), which is what
    // makes reuse without a build possible.
    ImDrawData* data = ImGui::GetDrawData();
    if (data && data->Valid) ImGui_ImplOpenGL3_RenderDrawData(data);
    // The requested copy is read after the controls are rendered, so they are part of the picture.
    if (readNext_) {
        readNext_ = false;
        readWidth_ = windowWidth;
        readHeight_ = windowHeight;
        const std::size_t row = static_cast<std::size_t>(windowWidth) * 4;
        std::vector<std::uint8_t> bottomUp(row * static_cast<std::size_t>(windowHeight));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);  // the window, not the device's frame
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, windowWidth, windowHeight, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        readPixels_.resize(bottomUp.size());
        // GL delivers the bottom row first and the copy is stored top first: at a height of 480,
        // row 0 comes from row 479.
        for (int y = 0; y < windowHeight; ++y)
            std::copy_n(bottomUp.data() + row * static_cast<std::size_t>(windowHeight - 1 - y), row,
                        readPixels_.data() + row * static_cast<std::size_t>(y));
    }
}

// Builds draw data only; drawOwn() renders it. The backends' NewFrame calls must come before
// ImGui's own, which takes in the input and size they set.
void WindowUi::buildFrame(int windowWidth, int windowHeight) {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    // Set after the SDL backend, which stores a display size of its own, so that the caller's size
    // is the one used.
    io.DisplaySize = ImVec2(static_cast<float>(windowWidth), static_cast<float>(windowHeight));
    // The menu follows our own state; ImGui's hover would only draw a second highlight.
    if (!chooser_ && !box_) io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    ImGui::NewFrame();
    if (shown_) drawMenu();
    if (chooser_) drawChooser(windowWidth, windowHeight);
    if (box_) drawBox(windowWidth, windowHeight);
    ImGui::Render();
    ++framesBuilt_;
}

// Draws the strip and the dropped list from menu_ alone. What Selectable() returns is ignored,
// since clicks arrive through handleEvent() and the boxes recorded here.
void WindowUi::drawMenu() {
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::PushStyleColor(ImGuiCol_WindowBg, kMenuBack);
    ImGui::PushStyleColor(ImGuiCol_Text, kMenuText);
    ImGui::PushStyleColor(ImGuiCol_Border, ImVec4(0.75f, 0.75f, 0.75f, 1.0f));
    ImGui::PushStyleColor(ImGuiCol_Header, kHighlight);
    ImGui::PushStyleColor(ImGuiCol_HeaderHovered, kHighlight);
    ImGui::PushStyleColor(ImGuiCol_HeaderActive, kHighlight);
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(io.DisplaySize.x, static_cast<float>(kStripHeight)));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    // While the dialog is open the menu takes no input, as an owner window under a modal dialog.
    ImGui::Begin("##menu141", nullptr,
                 kFixedWindow | ImGuiWindowFlags_NoBringToFrontOnFocus | (chooser_ || box_ ? ImGuiWindowFlags_NoInputs : 0));
    titleBoxes_.clear();
    for (std::size_t i = 0; i < kMenu141Count; ++i) {
        const bool selected = menu_.selectedTitle() == static_cast<int>(i);
        const ImVec2 text = ImGui::CalcTextSize(kMenu141[i].text);
        if (i > 0) ImGui::SameLine();
        ImGui::PushID(static_cast<int>(i));
        if (selected) ImGui::PushStyleColor(ImGuiCol_Text, kHighlightText);
        ImGui::Selectable(kMenu141[i].text, selected, 0, ImVec2(text.x + 12.0f, static_cast<float>(kStripHeight) - 4.0f));
        if (selected) ImGui::PopStyleColor();
        ImGui::PopID();
        const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
        // The box covers the strip's full height, not just the label's, so a click at the very top
        // edge still hits the title.
        titleBoxes_.push_back({a.x, 0.0f, b.x, static_cast<float>(kStripHeight)});
    }
    ImGui::End();
    ImGui::PopStyleVar();

    itemBoxes_.clear();
    dropBox_ = {};
    if (menu_.dropped() && menu_.selectedTitle() >= 0) {
        const MenuTitle& title = kMenu141[menu_.selectedTitle()];
        const Box& at = titleBoxes_[static_cast<std::size_t>(menu_.selectedTitle())];
        ImGui::SetNextWindowPos(ImVec2(at.x0, static_cast<float>(kStripHeight)));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(3, 3));
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 3));
        ImGui::Begin("##dropped", nullptr, kFixedWindow | ImGuiWindowFlags_AlwaysAutoResize);
        for (std::size_t i = 0; i < title.itemCount; ++i) {
            const MenuItem& item = title.items[i];
            if (!item.text) {
                ImGui::Separator();
                // A separator takes a place as well, so that an index into itemBoxes_ remains the
                // index of the item in the title.
                itemBoxes_.push_back({});
                continue;
            }
            const bool selected = menu_.selectedItem() == static_cast<int>(i);
            ImGui::PushID(static_cast<int>(i));
            if (selected) ImGui::PushStyleColor(ImGuiCol_Text, kHighlightText);
            const ImVec2 text = ImGui::CalcTextSize(item.text);
            ImGui::Selectable(item.text, selected, 0, ImVec2(text.x + 40.0f, 0));
            if (selected) ImGui::PopStyleColor();
            ImGui::PopID();
            const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
            // The list's final width isn't known yet, so the box reaches 200 pixels too far and is
            // cut back below: an item ending at 150 in a list ending at 180 goes to 350 and then
            // to 180. The whole row then reacts, not only the label.
            itemBoxes_.push_back({a.x, a.y, b.x + 200.0f, b.y});
        }
        const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
        dropBox_ = {pos.x, pos.y, pos.x + size.x, pos.y + size.y};
        for (Box& b : itemBoxes_)
            if (b.x1 > dropBox_.x1) b.x1 = dropBox_.x1;
        ImGui::End();
        ImGui::PopStyleVar(2);
    }
    ImGui::PopStyleColor(6);
}

void WindowUi::drawChooser(int windowWidth, int windowHeight) {
    Chooser& c = *chooser_;
    const float w = std::min(560.0f, static_cast<float>(windowWidth) - 20.0f);
    const float h = std::min(380.0f, static_cast<float>(windowHeight) - 40.0f);
    ImGui::SetNextWindowPos(ImVec2(windowWidth * 0.5f, windowHeight * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(w, h), ImGuiCond_Always);
    // ImGui takes the window's identity from the part after ###, so the visible title may change
    // freely.
    const std::string title = c.request.title + "###chooser";
    ImGui::Begin(title.c_str(), nullptr, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize |
                                             ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove);
    ImGui::TextUnformatted(("場所: " + displayNameOf(c.folder)).c_str());
    const ImGuiIO& io = ImGui::GetIO();
    const int count = static_cast<int>(c.entries.size());
    bool moved = false;
    auto pressed = [&](ImGuiKey key) { return ImGui::IsKeyPressed(io.KeyMap[key], true); };
    // With nothing selected (-1), Down gives 0, and Up gives max(0, -2), also 0, so either key
    // starts at the first entry.
    if (count > 0 && pressed(ImGuiKey_DownArrow)) c.selected = std::min(count - 1, c.selected + 1), moved = true;
    if (count > 0 && pressed(ImGuiKey_UpArrow)) c.selected = std::max(0, c.selected - 1), moved = true;
    if (count > 0 && pressed(ImGuiKey_Home)) c.selected = 0, moved = true;
    if (count > 0 && pressed(ImGuiKey_End)) c.selected = count - 1, moved = true;
    if (moved) {
        const FolderEntry& e = c.entries[static_cast<std::size_t>(c.selected)];
        c.name = e.folder ? std::string() : e.name;
    }
    // -2 means nothing was activated in this frame. -1 means the open button or Enter without a
    // selection, and from 0 up it is an entry's index.
    int activated = -2;
    if (pressed(ImGuiKey_Backspace) && parentFolder(c.folder) != c.folder) {
        c.enter(parentFolder(c.folder));
        return;  // the list changed under this frame
    }
    // The chosen entry in the strong colour, the one under the mouse in a light one.
    ImGui::PushStyleColor(ImGuiCol_Header, kHighlight);
    ImGui::PushStyleColor(ImGuiCol_HeaderHovered, ImVec4(0.80f, 0.87f, 0.97f, 1.0f));
    // The negative height leaves 2.2 rows free under the list for the file name and the buttons.
    ImGui::BeginChild("##entries", ImVec2(0, -ImGui::GetFrameHeightWithSpacing() * 2.2f), true);
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
        const FolderEntry& e = c.entries[i];
        // The part after ## isn't shown; it keeps two entries with the same display name apart for
        // ImGui.
        const std::string label = (e.folder ? "[" + e.display + "]" : e.display) + "##" + std::to_string(i);
        const bool chosen = c.selected == static_cast<int>(i);
        if (chosen) ImGui::PushStyleColor(ImGuiCol_Text, kHighlightText);
        const bool clicked = ImGui::Selectable(label.c_str(), chosen, ImGuiSelectableFlags_AllowDoubleClick);
        if (chosen) ImGui::PopStyleColor();
        if (clicked) {
            c.selected = static_cast<int>(i);
            c.name = e.folder ? std::string() : e.name;
            if (ImGui::IsMouseDoubleClicked(0)) activated = static_cast<int>(i);
        }
        // Scrolls only after a key moved the selection. A clicked entry is already in view, and
        // moving the list under the pointer would spoil a double click.
        if (moved && c.selected == static_cast<int>(i)) ImGui::SetScrollHereY();
    }
    if (c.entries.empty()) ImGui::TextDisabled("(空)");
    ImGui::EndChild();
    ImGui::PopStyleColor(2);
    ImGui::TextUnformatted(("ファイル名: " + displayNameOf(c.name)).c_str());
    ImGui::SameLine(w * 0.55f);
    ImGui::TextUnformatted(("ファイルの種類: " + c.request.filterText).c_str());
    if (ImGui::Button("開く")) activated = c.selected >= 0 ? c.selected : -1;
    ImGui::SameLine(0.0f, 8.0f);
    const bool cancel = ImGui::Button("キャンセル");
    ImGui::End();

    // Key repeat is off here, so holding Enter doesn't go down through folder after folder.
    if (ImGui::IsKeyPressed(io.KeyMap[ImGuiKey_Enter], false) || ImGui::IsKeyPressed(io.KeyMap[ImGuiKey_KeyPadEnter], false))
        activated = c.selected >= 0 ? c.selected : -1;
    // Cancelling wins over an activation in the same frame, and the empty result is what tells the
    // caller that no file was chosen.
    if (cancel || ImGui::IsKeyPressed(io.KeyMap[ImGuiKey_Escape], false)) {
        c.result.clear();
        c.done = true;
        return;
    }
    // Left until the window is finished, because entering a folder replaces the entries that the
    // loop above walks through.
    if (activated != -2) c.activate(activated);
}

// Runs a nested event loop until `done` holds. Returns false if no frame could be shown or the
// window was asked to close. `done` can only become true through showFrame_(), whose drawing
// handles the input.
bool WindowUi::runModal(const std::function<bool()>& done) {
    ensureImGui();
    // Nothing shown yet (no frame presented): the dialog could not be seen.
    if (!showFrame_()) return false;
    showFrame_();  // a window that sizes itself to its contents is measured in its first frame
    bool quit = false;
    // Ctrl+C or SIGTERM closes the dialog too: the main loop then ends the run.
    while (!done() && !quit && !stopRequested()) {
        SDL_Event e;
        // Wakes at least every 250 ms without events, so that a stop request is noticed and the
        // window stays painted.
        if (SDL_WaitEventTimeout(&e, 250)) {
            do {
                if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE))
                    quit = true;
                // During the dialog, events go to ImGui alone; neither the menu nor the program
                // receives them.
                ImGui_ImplSDL2_ProcessEvent(&e);
                // ImGui reads keys and buttons as held states: a press and its release in one frame
                // would be lost, so each is seen by a frame of its own.
                if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_MOUSEBUTTONDOWN ||
                    e.type == SDL_MOUSEBUTTONUP)
                    break;
            } while (SDL_PollEvent(&e));
        }
        showFrame_();
    }
    if (quit) {
        // The close asked for while the dialog was open reaches the program after it.
        SDL_Event e{};
        // A close of the window is passed on as SDL_QUIT too, whichever of the two events came in.
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
    }
    return !quit;
}

// Shows the file dialog and waits for it. The result is empty when the user cancels or closes the
// window, when no frame can be shown, or when another dialog is already open, since only one may
// run at a time.
std::string WindowUi::choose(const FileChoice& request) {
    if (chooser_ || box_) return {};
    chooser_ = std::make_unique<Chooser>();
    chooser_->request = request;
    chooser_->enter(request.startFolder.empty() ? "." : request.startFolder);
    const bool answered = runModal([this] { return chooser_->done; });
    // Copied out before the reset destroys the chooser that holds it.
    std::string result = answered ? chooser_->result : std::string();
    chooser_.reset();
    closedFrameValid_ = false;
    showFrame_();
    return result;
}

// Returns 1 for yes or OK, 0 for no, and -1 when another dialog is open or the box was never
// drawn. Callers rely on the negative value to show the message in another way.
int WindowUi::messageBox(const std::string& text, const std::string& title, bool question) {
    if (chooser_ || box_) return -1;
    box_ = std::make_unique<MessageBox>();
    box_->text = text;
    box_->title = title;
    box_->question = question;
    const bool answered = runModal([this] { return box_->answer >= 0; });
    // A box closed by quitting counts as no, so closing the window never agrees to a question. An
    // answer given in the same round as the close still stands.
    const int answer = answered ? box_->answer : (box_->answer >= 0 ? box_->answer : 0);
    const bool shown = box_->drawn;
    box_.reset();
    closedFrameValid_ = false;
    showFrame_();
    return shown ? answer : -1;
}

void WindowUi::drawBox(int windowWidth, int windowHeight) {
    MessageBox& b = *box_;
    b.drawn = true;
    ImGui::SetNextWindowPos(ImVec2(windowWidth * 0.5f, windowHeight * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    const std::string title = b.title + "###box";
    ImGui::Begin(title.c_str(), nullptr, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize |
                                             ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove |
                                             ImGuiWindowFlags_AlwaysAutoResize);
    ImGui::Dummy(ImVec2(0, 4));
    const ImGuiStyle& style = ImGui::GetStyle();
    // Laid out anew in every frame, so the text follows a resized window. The line height includes
    // the item spacing because each line is drawn as an item of its own.
    const MessageBoxLayout layout = layoutMessageBox(b.text, *ImGui::GetFont(), ImGui::GetTextLineHeightWithSpacing(),
                                                     style.ScrollbarSize, windowWidth, windowHeight);
    // The bar's width was taken from the lines and is added back to the child here: with a 14
    // pixel bar, lines of up to 554 pixels sit in a child of up to 568.
    const float scrollbar = layout.scrolls ? style.ScrollbarSize : 0.0f;
    ImGui::BeginChild("##text", ImVec2(layout.textWidth + scrollbar, layout.shownHeight), false,
                      layout.scrolls ? 0 : ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    for (const std::string& line : layout.lines) ImGui::TextUnformatted(line.c_str());
    ImGui::EndChild();
    ImGui::Dummy(ImVec2(0, 8));
    const ImGuiIO& io = ImGui::GetIO();
    const bool enter = ImGui::IsKeyPressed(io.KeyMap[ImGuiKey_Enter], false) ||
                       ImGui::IsKeyPressed(io.KeyMap[ImGuiKey_KeyPadEnter], false);
    const bool escape = ImGui::IsKeyPressed(io.KeyMap[ImGuiKey_Escape], false);
    if (b.question) {
        // はい is the default button (Enter), いいえ answers Escape; Y and N as the box's access keys.
        if (ImGui::Button("はい (Y)", ImVec2(90, 0)) || enter || ImGui::IsKeyPressed(io.KeyMap[ImGuiKey_Y], false))
            b.answer = 1;
        ImGui::SameLine(0.0f, 12.0f);
        // The key map used for the other keys has no entry for N, so the SDL scancode, which
        // indexes the same key states, is given directly. If both answers arrive in one frame,
        // this later one, no, stands.
        if (ImGui::Button("いいえ (N)", ImVec2(90, 0)) || escape || ImGui::IsKeyPressed(SDL_SCANCODE_N, false))
            b.answer = 0;
    } else if (ImGui::Button("OK", ImVec2(90, 0)) || enter || escape) {
        // There is nothing to refuse in a plain message, so Escape counts as OK.
        b.answer = 1;
    }
    ImGui::End();
}

}  // namespace qv
