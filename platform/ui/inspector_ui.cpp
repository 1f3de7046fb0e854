/*
 * Draws a debugger's panels (movie timeline, script listing, slots, frame times) with OpenGL and a
 * private ImGui context, from the last view handed to show(). handleEvent queues mouse input; a
 * draw call builds the panels in buildFrame, renders them into a cached texture and blits the
 * panels' rectangles onto the bound framebuffer, and the calls between builds just repeat the
 * blit. What the user asks of the program is noted in requests_, which takeRequests hands over and
 * clears. Drawing needs the GL context current, and so does the destructor once something has been
 * drawn.
 */
#include "platform/ui/inspector_ui.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "platform/ui/ui_font.h"

namespace qv {

namespace {

// The panels are built and drawn again every this many frames (or at once after input); between, the
// last drawing is copied in. On llvmpipe drawing the panels costs far more than copying them.
constexpr int kRedrawEvery = 6;
// The timeline's clipper is told this height, and each row is placed at this height times its
// index. The two must agree, or the rows built would not be the ones in sight.
constexpr float kRowHeight = 18.0f;
constexpr float kMaxLabelWidth = 300.0f;
// The rectangles copied from the cache come from buildFrame's layout, not from ImGui, so a panel
// must not collapse, and each Begin adds NoMove and NoResize for the same reason.
constexpr ImGuiWindowFlags kPanel = ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse;

const ImU32 kKeyColour = IM_COL32(80, 170, 255, 255);
const ImU32 kCurrentKeyColour = IM_COL32(255, 210, 60, 255);
const ImU32 kSelectedKeyColour = IM_COL32(255, 255, 255, 255);
const ImU32 kCursorColour = IM_COL32(255, 70, 70, 255);
const ImU32 kBreakColour = IM_COL32(230, 40, 40, 255);
const ImVec4 kCurrentLine{1.0f, 0.85f, 0.2f, 1.0f};
// Colours and names go by position and must keep the order of parts[] in drawFramePanel, or the
// legend names the wrong bars.
const ImU32 kPartColours[5] = {IM_COL32(90, 160, 255, 255), IM_COL32(120, 220, 120, 255), IM_COL32(240, 200, 80, 255),
                               IM_COL32(240, 120, 90, 255), IM_COL32(190, 120, 240, 255)};
const char* const kPartNames[5] = {"steps", "animation", "skinning", "render", "present"};

// A frame's rows are stored top first; GL draws ImGui's bottom first: the vertices and clip rectangles
// are mirrored so the panels come out upright.
void flipRows(ImDrawData* data, float height) {
    // Works in place, so it may run just once per built frame; a second pass would turn the rows
    // back. Mirroring also reverses the triangles' winding, which does no harm because ImGui's
    // OpenGL backend draws with face culling off.
    for (int l = 0; l < data->CmdListsCount; ++l) {
        ImDrawList* list = data->CmdLists[l];
        for (ImDrawVert& v : list->VtxBuffer) v.pos.y = height - v.pos.y;
        for (ImDrawCmd& c : list->CmdBuffer) {
            // The two edges trade places so that the minimum stays the smaller: at height 720 a
            // clip from 100 to 300 becomes 420 to 620.
            const float y0 = c.ClipRect.y, y1 = c.ClipRect.w;
            c.ClipRect.y = height - y1;
            c.ClipRect.w = height - y0;
        }
    }
}

std::string bytesText(std::uint64_t bytes) {
    char text[32];
    // Units are binary: 1536 bytes give "1.5 kB" and 5242880 give "5.0 MB". One byte below the
    // limit still reads in kB, as "1024.0 kB".
    if (bytes >= (1ull << 20)) std::snprintf(text, sizeof text, "%.1f MB", double(bytes) / (1 << 20));
    else std::snprintf(text, sizeof text, "%.1f kB", double(bytes) / 1024);
    return text;
}

void valuesTable(const char* id, const inspector::Values& v) {
    // EndTable may be called only when BeginTable returned true, hence the early return. Five
    // columns hold the name and up to four numbers; shorter rows leave the last cells blank.
    if (!ImGui::BeginTable(id, 5, ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_RowBg)) return;
    auto row = [](const char* name, const float* values, int n) {
        ImGui::TableNextRow();
        ImGui::TableSetColumnIndex(0);
        ImGui::TextUnformatted(name);
        for (int i = 0; i < n; ++i) {
            ImGui::TableSetColumnIndex(i + 1);
            ImGui::Text("%.3f", values[i]);
        }
    };
    row("position", v.position.data(), 3);
    row("rotation", v.rotation.data(), 3);
    row("quaternion", v.quaternion.data(), 4);
    row("scale", v.scale.data(), 3);
    row("colour", v.colour.data(), 4);
    row("target", v.target.data(), 3);
    ImGui::EndTable();
}

}  // namespace

// The windows' lists in one: the backend uploads each list into the same buffer, and llvmpipe
// finishes every draw queued on a buffer before it takes new data, so one upload per frame spares
// a wait per window.
void InspectorUi::mergeLists(ImDrawData* data) {
    // One list already costs a single upload, so it is left as ImGui made it.
    if (data->CmdListsCount < 2) return;
    if (!merged_) merged_ = IM_NEW(ImDrawList)(ImGui::GetDrawListSharedData());
    ImDrawList& m = *merged_;
    // resize(0) keeps an ImVector's memory where clear() would free it, so the merged list stops
    // allocating once it has grown to the usual size.
    m.CmdBuffer.resize(0);
    m.VtxBuffer.resize(0);
    m.IdxBuffer.resize(0);
    m.Flags = data->CmdLists[0]->Flags;
    for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImDrawList& list = *data->CmdLists[l];
        const unsigned int vertexBase = static_cast<unsigned int>(m.VtxBuffer.Size);
        const unsigned int indexBase = static_cast<unsigned int>(m.IdxBuffer.Size);
        for (const ImDrawVert& v : list.VtxBuffer) m.VtxBuffer.push_back(v);
        // Indices are copied unchanged and stay relative to their own list; the command's
        // VtxOffset makes up the difference. Adding the base to each index instead could overflow
        // where ImDrawIdx has 16 bits.
        for (ImDrawIdx i : list.IdxBuffer) m.IdxBuffer.push_back(i);
        for (ImDrawCmd c : list.CmdBuffer) {
            // Callback commands are dropped, so a panel that adds a draw callback would see it run
            // only when there is a single list.
            if (c.UserCallback) continue;
            // If the first list holds 100 vertices and 150 indices, a command of the second with
            // offsets 0 and 30 ends up with 100 and 180.
            c.VtxOffset += vertexBase;
            c.IdxOffset += indexBase;
            m.CmdBuffer.push_back(c);
        }
    }
    // The draw data keeps a pointer to this array, so it has to be a member and not a local: the
    // backend reads it after this method returns.
    mergedLists_[0] = merged_;
    data->CmdLists = mergedLists_;
    data->CmdListsCount = 1;
}

InspectorUi::InspectorUi() = default;

// With no context nothing was ever drawn, and there is nothing to free. Otherwise the order
// matters: the backend's shutdown needs its context current, and the merged list was made on that
// context's shared data, so both go before DestroyContext.
InspectorUi::~InspectorUi() {
    if (!context_) return;
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(context_);
    releaseCache();
    ImGui_ImplOpenGL3_Shutdown();
    if (merged_) IM_DELETE(merged_);
    ImGui::DestroyContext(context_);
    // When the caller's current context was this very one, it has just been destroyed, so none is
    // left current.
    ImGui::SetCurrentContext(previous == context_ ? nullptr : previous);
}

// Keeps a copy for later builds. A new view does not by itself cause a redraw, so it can take up
// to kRedrawEvery draw calls to appear.
void InspectorUi::show(const inspector::InspectorView& view) { view_ = view; }

// Each request is handed out once. Those made in several builds gather until this is called, and a
// later one of the same kind replaces the earlier.
inspector::InspectorRequests InspectorUi::takeRequests() {
    inspector::InspectorRequests r = requests_;
    requests_ = {};
    return r;
}

// Runs at the first real draw, not in the constructor, because the OpenGL backend needs a current
// GL context. The context that was current before is put back at the end.
void InspectorUi::ensureContext() {
    if (context_) return;
    ImGuiContext* previous = ImGui::GetCurrentContext();
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    // With null names ImGui writes neither a settings file nor a log file to the working folder.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 0;
    style.Alpha = 1.0f;
    style.Colors[ImGuiCol_WindowBg].w = 1.0f;  // opaque: the panels are copied in whole
    style.WindowPadding = ImVec2(6, 4);
    style.ItemSpacing = ImVec2(6, 3);
    // Item, function and variable names are Japanese.
    addUiFont(*io.Fonts, glyphRanges_);
    ImGui_ImplOpenGL3_Init("#version 330 core");
    ImGui::SetCurrentContext(previous);
}

// Returns true when the event belongs to the panels and the caller should not use it. The answer
// rests on wantsMouse_ from the last build, so it can lag behind the pointer by a frame. Events
// are queued even when false is returned, since ImGui must also see the pointer leave a panel.
bool InspectorUi::handleEvent(const SDL_Event& e) {
    if (!open_) return false;
    switch (e.type) {
        case SDL_MOUSEMOTION:
            input_.push_back({Input::Move, float(e.motion.x), float(e.motion.y)});
            return wantsMouse_ || dragging_;
        case SDL_MOUSEBUTTONDOWN: {
            const int button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
            input_.push_back({Input::Move, float(e.button.x), float(e.button.y)});
            input_.push_back({Input::Down, float(e.button.x), float(e.button.y), button});
            // A press that began on a panel owns the mouse until a release, so dragging the
            // timeline's cursor off the panel does not start moving the scene.
            if (wantsMouse_) dragging_ = true;
            return wantsMouse_;
        }
        case SDL_MOUSEBUTTONUP: {
            const int button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
            input_.push_back({Input::Up, float(e.button.x), float(e.button.y), button});
            const bool taken = dragging_ || wantsMouse_;
            dragging_ = false;
            return taken;
        }
        case SDL_MOUSEWHEEL:
            input_.push_back({Input::Wheel, 0, 0, 0, float(e.wheel.y)});
            return wantsMouse_;
        default: return false;
    }
}

// ImGui reads the buttons as held states: a press and its release in one frame would be lost, so each
// change of a button is seen by a frame of its own.
void InspectorUi::feedInput() {
    ImGuiIO& io = ImGui::GetIO();
    // Takes queued events up to and including the first button change. With Move, Down, Up
    // waiting, this build sees Move and Down; Up stays queued, and because draw() redraws while
    // the queue is not empty, the very next call delivers it.
    while (!input_.empty()) {
        const Input in = input_.front();
        input_.pop_front();
        if (in.kind == Input::Wheel) {
            // Wheel steps add up, so several notches between two builds are not lost.
            io.MouseWheel += in.wheel;
            continue;
        }
        mouseX_ = in.x, mouseY_ = in.y;
        if (in.kind == Input::Down || in.kind == Input::Up) {
            buttons_[in.button] = in.kind == Input::Down;
            break;
        }
    }
    // Written on every build, also when nothing was queued, so a button that is held stays held
    // for ImGui.
    io.MousePos = ImVec2(mouseX_, mouseY_);
    for (int b = 0; b < 3; ++b) io.MouseDown[b] = buttons_[b];
}

void InspectorUi::drawOverWindow(int width, int height, int top) { draw(width, height, top, 0, false); }

void InspectorUi::drawBeside(int width, int height, int top, int side) {
    // A side of 0 or less ends as 0, which draw() takes as the layout over the picture; more than
    // the width ends as the whole width.
    draw(width, height, top, std::clamp(side, 0, width), false);
}

void InspectorUi::drawIntoFrame(int width, int height) { draw(width, height, 0, 0, true); }

// side 0: the panels lie over the picture around its middle; else they fill the `side` pixels at the right.
void InspectorUi::draw(int width, int height, int top, int side, bool rowsTopFirst) {
    // Closing frees the cached texture at the next draw call, when the GL context is current, and
    // not at the moment open_ changes.
    if (!open_) releaseWhenClosed();
    if (!open_ || width <= 0 || height <= top) return;
    const auto begun = std::chrono::steady_clock::now();
    ensureContext();
    // The caller's framebuffers are read first, since both bindings change below: the draw binding
    // while the cache is rendered, the read binding while it is copied.
    GLint target = 0, reading = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &reading);
    const bool sized = width == cacheWidth_ && height == cacheHeight_ && side == cacheSide_ && rowsTopFirst == cacheRowsTopFirst_;
    // The counter comes last in the chain and is stepped only when nothing else asks for a redraw.
    // After a build it is 0; the next five calls count 1 to 5 and copy, and the sixth reaches
    // kRedrawEvery and builds again.
    const bool redraw = !sized || !cacheValid_ || !input_.empty() || direct_ || ++framesSinceDrawn_ >= kRedrawEvery;
    if (redraw) {
        ImGuiContext* previous = ImGui::GetCurrentContext();
        ImGui::SetCurrentContext(context_);
        buildFrame(width, height, top, side);
        cacheSide_ = side;
        ImDrawData* data = ImGui::GetDrawData();
        // A popup or a tooltip reaches past the panels: that frame is drawn straight into the target.
        direct_ = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId) || tooltipShown_;
        if (data && data->Valid) {
            // Mirrored after the layout is done, so mouse positions keep counting from the top in
            // both row orders.
            if (rowsTopFirst) flipRows(data, float(height));
            mergeLists(data);
            // With a popup or tooltip, or when no cache can be made, the else branch renders into
            // the caller's framebuffer. It leaves cacheValid_ false, so the next call builds again
            // instead of copying an old picture.
            if (!direct_ && ensureCache(width, height)) {
                glBindFramebuffer(GL_DRAW_FRAMEBUFFER, cacheFramebuffer_);
                glViewport(0, 0, width, height);
                glDisable(GL_SCISSOR_TEST);
                // The cache starts out transparent, but that is not what keeps the scene visible:
                // a blit does not blend. The scene stays because only the panels' rectangles are
                // copied.
                glClearColor(0, 0, 0, 0);
                glClear(GL_COLOR_BUFFER_BIT);
                ImGui_ImplOpenGL3_RenderDrawData(data);
                // The target must be bound again before the copy below, because glBlitFramebuffer
                // writes to the draw framebuffer.
                glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(target));
                cacheValid_ = true;
                cacheRowsTopFirst_ = rowsTopFirst;
            } else {
                ImGui_ImplOpenGL3_RenderDrawData(data);
                cacheValid_ = false;
            }
        }
        framesSinceDrawn_ = 0;
        ImGui::SetCurrentContext(previous);
    }
    if (cacheValid_ && !direct_) {
        // The panels' rectangles from the last drawing; the scene between them stays as it is.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, cacheFramebuffer_);
        // The scissor test also cuts blits, so a scissor left on by the caller would crop the
        // panels.
        glDisable(GL_SCISSOR_TEST);
        for (const PanelBox& b : panels_) {
            const GLint x0 = GLint(b.x0), x1 = GLint(b.x1);
            // With rows stored top first, ImGui's y is the row itself. Otherwise GL counts from
            // the bottom: at height 720 a panel from 0 to 460 lies in rows 260 to 720. Source and
            // target rectangles are equal, so nothing is scaled.
            const GLint y0 = rowsTopFirst ? GLint(b.y0) : GLint(height - b.y1), y1 = rowsTopFirst ? GLint(b.y1) : GLint(height - b.y0);
            glBlitFramebuffer(x0, y0, x1, y1, x0, y0, x1, y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(reading));
    }
    // Wall time of this call on the CPU, over building, rendering and copying. It is low for calls
    // that just copy, so it jumps from frame to frame.
    lastFrameMs_ = std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - begun).count();
}

// Expects context_ to be current. It leaves finished draw data for draw(), the panels' rectangles,
// and the flags wantsMouse_ and tooltipShown_.
void InspectorUi::buildFrame(int width, int height, int top, int side) {
    ImGui_ImplOpenGL3_NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(float(width), float(height));
    // Builds normally come six frames apart, so ImGui is told 6 / 60 = 0.1 seconds have passed;
    // its timing, such as double clicks, runs on this nominal time.
    io.DeltaTime = float(kRedrawEvery) / 60.0f;
    feedInput();
    ImGui::NewFrame();
    tooltipShown_ = false;
    panels_.clear();

    // Script on the right, slots and frame on the left, the movie's timeline along the bottom. Over a
    // picture the scene stays visible in the middle; beside it the panels fill their own area.
    const float x0 = side > 0 ? float(width - side) : 0.0f, w = side > 0 ? float(side) : float(width), h = float(height - top), y0 = float(top);
    // Over a picture 1280 wide, left is 345.6 and the script 435.2, which leaves 499.2 of scene
    // between them. Beside it with a side of 400, left is 220 and the script gets the remaining
    // 180, so there is no gap.
    const float left = side > 0 ? std::floor(w * 0.55f) : std::max(260.0f, w * 0.27f);
    const float script = side > 0 ? w - left : std::max(300.0f, w * 0.34f);
    // Without a movie the timeline's panel keeps only its line.
    const float bottom = view_.movie.playing ? std::max(200.0f, h * 0.36f) : 48.0f;
    const float upper = h - bottom;
    const float x1 = x0 + w;
    drawSlotsPanel(x0, y0, left, upper * 0.62f);
    drawFramePanel(x0, y0 + upper * 0.62f, left, upper * 0.38f);
    drawScriptPanel(x1 - script, y0, script, upper);
    drawMoviePanel(x0, y0 + upper, w, bottom);
    // These must repeat the positions and sizes passed to the four panels above. What lies outside
    // them is never copied from the cache, and a rectangle too large would cover the scene with
    // empty pixels.
    panels_ = {{x0, y0, x0 + left, y0 + upper}, {x1 - script, y0, x1, y0 + upper}, {x0, y0 + upper, x1, y0 + h}};

    ImGui::Render();
    wantsMouse_ = io.WantCaptureMouse;
    ++framesBuilt_;
}

// Does nothing once the cache is gone, so it can run on every draw call while the inspector is
// closed.
void InspectorUi::releaseWhenClosed() {
    if (!open_ && cacheFramebuffer_) releaseCache();
}

// Returns true with a framebuffer of exactly this size. On false nothing is left allocated, and
// the caller has to draw without a cache.
bool InspectorUi::ensureCache(int width, int height) {
    if (cacheFramebuffer_ && width == cacheWidth_ && height == cacheHeight_) return true;
    releaseCache();
    glGenTextures(1, &cacheTexture_);
    glBindTexture(GL_TEXTURE_2D, cacheTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    // The binding is saved and restored here because on failure draw() goes on rendering into
    // whatever is bound.
    GLint target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    glGenFramebuffers(1, &cacheFramebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, cacheFramebuffer_);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, cacheTexture_, 0);
    const bool complete = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(target));
    if (!complete) {
        releaseCache();
        return false;
    }
    cacheWidth_ = width;
    cacheHeight_ = height;
    // A new texture has no defined content, so it may not be copied until draw() has rendered into
    // it.
    cacheValid_ = false;
    return true;
}

// Safe to call at any stage of a half-made cache, as names of 0 are skipped. Zeroing the size
// makes the next draw() see a change of size and build again.
void InspectorUi::releaseCache() {
    if (cacheFramebuffer_) glDeleteFramebuffers(1, &cacheFramebuffer_);
    if (cacheTexture_) glDeleteTextures(1, &cacheTexture_);
    cacheFramebuffer_ = cacheTexture_ = 0;
    cacheWidth_ = cacheHeight_ = 0;
    cacheValid_ = false;
}

// ----- the movie

void InspectorUi::drawMoviePanel(float x, float y, float w, float h) {
    // ImGui wants an End for every Begin, whatever Begin returned, so the early return below has
    // its own.
    const inspector::MovieView& m = view_.movie;
    ImGui::SetNextWindowPos(ImVec2(x, y), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(w, h), ImGuiCond_Always);
    ImGui::Begin("Movie", nullptr, kPanel | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize);
    if (!m.playing) {
        ImGui::TextDisabled("No movie is playing.");
        ImGui::End();
        return;
    }
    ImGui::Text("%s   frame %d / %d", m.name.c_str(), m.currentFrame, m.endFrame);
    // The buttons on a line of their own, so a narrow panel keeps them whole.
    if (ImGui::GetContentRegionAvail().x < 760) ImGui::Spacing();
    else ImGui::SameLine();
    // The request carries the wanted state, not a toggle. The button's label follows the view, so
    // it changes only after a new view arrives through show().
    if (ImGui::Button(m.paused ? "Play" : "Pause")) requests_.pause = !m.paused;
    ImGui::SameLine();
    if (ImGui::Button("Step frame")) requests_.stepFrame = true;
    ImGui::SameLine();
    const bool breakHere = std::find(m.frameBreakpoints.begin(), m.frameBreakpoints.end(), m.currentFrame) != m.frameBreakpoints.end();
    if (ImGui::Button(breakHere ? "Clear frame breakpoint" : "Break at this frame")) requests_.toggleFrameBreakpoint = m.currentFrame;
    ImGui::SameLine();
    ImGui::SetNextItemWidth(160);
    // The slider needs a variable to write to. It is refilled from the view on each build, so it
    // shows the rate in force unless it is being moved.
    rate_ = view_.rate;
    // On a logarithmic scale from 0.25 to 4, normal speed sits in the middle, and halving and
    // doubling take the same distance.
    if (ImGui::SliderFloat("rate", &rate_, 0.25f, 4.0f, "%.2fx", ImGuiSliderFlags_Logarithmic)) requests_.rate = rate_;
    ImGui::SameLine();
    if (ImGui::SmallButton("1x")) requests_.rate = 1.0f;

    // At a width of 1280 the details get 360 and the timeline 900; at 1000 they get 300 and 680.
    // The 20 pixels cover the window's padding of 6 on both sides and the spacing of 6 between the
    // two children.
    const float detailWidth = std::min(360.0f, w * 0.3f);
    ImGui::BeginChild("##timeline", ImVec2(w - detailWidth - 20, 0), true, ImGuiWindowFlags_HorizontalScrollbar);
    drawTimeline(ImGui::GetContentRegionAvail().y);
    ImGui::EndChild();
    ImGui::SameLine();
    ImGui::BeginChild("##details", ImVec2(0, 0), true);
    drawKeyDetails();
    ImGui::EndChild();
    ImGui::End();
}

void InspectorUi::drawTimeline(float height) {
    const inspector::MovieView& m = view_.movie;
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float avail = ImGui::GetContentRegionAvail().x;
    const float kLabelWidth = std::clamp(avail * 0.35f, 120.0f, kMaxLabelWidth);
    const float trackWidth = std::max(100.0f, avail - kLabelWidth);
    // At least 1, because it divides every position below; a movie that ends at frame 0 would
    // otherwise divide by zero.
    const int frames = std::max(1, m.endFrame);
    // With 860 pixels available the labels take 300 and the track 560, so in a movie of 600
    // frames, frame 150 lies 140 pixels into the track.
    auto frameX = [&](int f) { return origin.x + kLabelWidth + trackWidth * float(f) / float(frames); };

    // The ruler: frame numbers, the breakpoints, and the cursor that seeks when dragged.
    ImGui::SetCursorScreenPos(ImVec2(origin.x + kLabelWidth, origin.y));
    // An invisible item that only catches the mouse; the ruler itself is painted by hand. It stays
    // active while the button is held, also when the pointer leaves it.
    ImGui::InvisibleButton("##ruler", ImVec2(trackWidth, kRowHeight));
    const bool rulerActive = ImGui::IsItemActive();
    draw->AddRectFilled(ImVec2(origin.x + kLabelWidth, origin.y), ImVec2(origin.x + kLabelWidth + trackWidth, origin.y + kRowHeight),
                        IM_COL32(50, 50, 60, 255));
    // Frame numbers at least 40 pixels apart.
    int tick = 6000;
    // Takes the first step that is wide enough. On a track of 560 pixels with 600 frames, 30
    // frames are 28 pixels, too close, and 60 frames are 56, so the numbers go 0, 60, 120. If none
    // fits, the step is 6000.
    for (int t : {30, 60, 120, 300, 600, 1200, 3000})
        if (trackWidth * float(t) / float(frames) >= 40.0f) {
            tick = t;
            break;
        }
    for (int f = 0; f <= frames; f += tick) {
        draw->AddLine(ImVec2(frameX(f), origin.y + kRowHeight - 5), ImVec2(frameX(f), origin.y + kRowHeight), IM_COL32(200, 200, 200, 255));
        char label[16];
        std::snprintf(label, sizeof label, "%d", f);
        draw->AddText(ImVec2(frameX(f) + 2, origin.y), IM_COL32(200, 200, 200, 255), label);
    }
    for (int f : m.frameBreakpoints)
        draw->AddCircleFilled(ImVec2(frameX(f), origin.y + kRowHeight * 0.5f), 4.0f, kBreakColour);
    draw->AddText(ImVec2(origin.x + 2, origin.y + 2), IM_COL32(200, 200, 200, 255), "kind / name / slot");

    // One row per item; its keys as marks at their start frames.
    const float rowsTop = origin.y + kRowHeight + 2;
    const float rowsHeight = std::max(kRowHeight, height - kRowHeight - 4);
    ImGui::SetCursorScreenPos(ImVec2(origin.x, rowsTop));
    // The rows scroll in a child of their own, so the ruler above them stays in place.
    ImGui::BeginChild("##rows", ImVec2(kLabelWidth + trackWidth, rowsHeight), false);
    ImDrawList* rows = ImGui::GetWindowDrawList();
    // This origin moves up as the child scrolls, so row r is at origin plus r times the row height
    // at any scroll position.
    const ImVec2 rowsOrigin = ImGui::GetCursorScreenPos();
    ImGuiListClipper clipper;
    // Only the rows in sight are built, which keeps a movie with a great many items cheap.
    clipper.Begin(static_cast<int>(m.items.size()), kRowHeight);
    while (clipper.Step()) {
        for (int r = clipper.DisplayStart; r < clipper.DisplayEnd; ++r) {
            const inspector::MovieItemView& item = m.items[static_cast<std::size_t>(r)];
            const float top = rowsOrigin.y + kRowHeight * float(r);
            ImGui::SetCursorScreenPos(ImVec2(rowsOrigin.x, top));
            char label[512];
            std::snprintf(label, sizeof label, "%3d %-12s %s  [%s]", item.index, item.kindName.c_str(), item.name.c_str(),
                          item.slot.c_str());
            // Two items may have the same label, and every track button has the same name; the row
            // number keeps their ImGui IDs apart.
            ImGui::PushID(r);
            if (ImGui::Selectable(label, selectedItem_ == r, 0, ImVec2(kLabelWidth - 4, kRowHeight - 2))) {
                selectedItem_ = r;
                selectedKey_ = -1;
            }
            ImGui::SetCursorScreenPos(ImVec2(rowsOrigin.x + kLabelWidth, top));
            ImGui::InvisibleButton("##track", ImVec2(trackWidth, kRowHeight - 1));
            // Asked right after the button, because it refers to the last item submitted.
            const bool clicked = ImGui::IsItemClicked(0);
            ImGui::PopID();
            rows->AddRectFilled(ImVec2(rowsOrigin.x + kLabelWidth, top), ImVec2(rowsOrigin.x + kLabelWidth + trackWidth, top + kRowHeight - 1),
                                r % 2 ? IM_COL32(40, 40, 48, 200) : IM_COL32(34, 34, 40, 200));
            const float mouseX = ImGui::GetIO().MousePos.x;
            // Finds the key closest to the pointer, less than 6 pixels away. With marks at 100 and
            // 108 and the pointer at 105, the first is 5 away and the second 3, so the second
            // wins; on a tie the earlier key stays. A click further off gives -1, which selects
            // the item without a key.
            int nearest = -1;
            float nearestDistance = 6.0f;
            for (std::size_t k = 0; k < item.keys.size(); ++k) {
                const float kx = rowsOrigin.x + kLabelWidth + trackWidth * float(item.keys[k].startFrame) / float(frames);
                const bool current = static_cast<int>(k) == item.currentKey;
                const bool selected = selectedItem_ == r && selectedKey_ == static_cast<int>(k);
                const float cy = top + kRowHeight * 0.5f;
                // Selection hides the colour of the key in force when both fall on the same mark.
                const ImU32 colour = selected ? kSelectedKeyColour : current ? kCurrentKeyColour : kKeyColour;
                rows->AddQuadFilled(ImVec2(kx, cy - 5), ImVec2(kx + 5, cy), ImVec2(kx, cy + 5), ImVec2(kx - 5, cy), colour);
                if (std::fabs(mouseX - kx) < nearestDistance) nearestDistance = std::fabs(mouseX - kx), nearest = static_cast<int>(k);
            }
            if (clicked) {
                selectedItem_ = r;
                selectedKey_ = nearest;
            }
        }
    }
    const float cursor = rowsOrigin.x + kLabelWidth + trackWidth * float(m.currentFrame) / float(frames);
    // Added after the rows so that it lies over them, and to the child's own list so that it is
    // clipped with them. It spans all the rows, or the visible height if they are fewer.
    rows->AddLine(ImVec2(cursor, rowsOrigin.y), ImVec2(cursor, rowsOrigin.y + std::max(rowsHeight, kRowHeight * float(m.items.size()))),
                  kCursorColour, 2.0f);
    ImGui::EndChild();

    const float cursorX = frameX(m.currentFrame);
    draw->AddTriangleFilled(ImVec2(cursorX - 6, origin.y), ImVec2(cursorX + 6, origin.y), ImVec2(cursorX, origin.y + kRowHeight),
                            kCursorColour);
    // Dragging the cursor seeks (once per frame it moves to).
    if (rulerActive) {
        const float mx = ImGui::GetIO().MousePos.x;
        // The inverse of frameX: 140 pixels into a track of 560 with 600 frames gives 150. The
        // clamp is needed because a drag can go past either end.
        const int frame = std::clamp(int(std::lround((mx - origin.x - kLabelWidth) / trackWidth * float(frames))), 0, m.endFrame);
        // A held pointer that stays on one frame sends no second request. A fresh press always
        // sends one, even on the frame sought last, because scrubbing_ is false until then.
        if (frame != lastSeek_ || !scrubbing_) requests_.seekFrame = frame;
        lastSeek_ = frame;
        scrubbing_ = true;
    } else {
        scrubbing_ = false;
    }
}

void InspectorUi::drawKeyDetails() {
    const inspector::MovieView& m = view_.movie;
    // The selection is kept as indices across views, and a new movie may have fewer items or keys,
    // so both are checked on every build before use.
    if (selectedItem_ < 0 || selectedItem_ >= static_cast<int>(m.items.size())) {
        ImGui::TextDisabled("Click an item or a key.");
        return;
    }
    const inspector::MovieItemView& item = m.items[static_cast<std::size_t>(selectedItem_)];
    ImGui::Text("item %d: %s %s", item.index, item.kindName.c_str(), item.name.c_str());
    ImGui::Text("key in force %d, fraction %.3f", item.currentKey, item.fraction);
    ImGui::TextUnformatted("now (interpolated):");
    valuesTable("##now", item.current);
    if (selectedKey_ >= 0 && selectedKey_ < static_cast<int>(item.keys.size())) {
        const inspector::MovieKeyView& k = item.keys[static_cast<std::size_t>(selectedKey_)];
        ImGui::Separator();
        ImGui::Text("key %d: frame %d, value %d, %s", selectedKey_, k.startFrame, k.value, k.visible ? "visible" : "hidden");
        valuesTable("##key", k.values);
    }
}

// ----- the script machine

void InspectorUi::drawScriptPanel(float x, float y, float w, float h) {
    const inspector::ScriptView& s = view_.script;
    ImGui::SetNextWindowPos(ImVec2(x, y), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(w, h), ImGuiCond_Always);
    ImGui::Begin("Script", nullptr, kPanel | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize);
    if (!s.loaded) {
        ImGui::TextDisabled("No program is loaded.");
        ImGui::End();
        return;
    }
    // A loaded program may come without its functions; an empty list then stands in, and the panel
    // shows "(none)" with an empty listing.
    const std::vector<inspector::FunctionView>& functions = s.functions ? *s.functions : noFunctions_;
    ImGui::Text("%s  at %d:%d   budget %d / %d   hits %lld", s.ended ? "ended" : s.stopped ? "stopped" : "running",
                s.currentFunction, s.position, s.budgetUsed, s.budget, s.breakpointHits);
    if (view_.halted) {
        ImGui::TextColored(kCurrentLine, "halted: %s", view_.haltReason.c_str());
        if (ImGui::Button("Continue")) requests_.resume = true;
        ImGui::SameLine();
        if (ImGui::Button("Step instruction")) requests_.stepInstruction = true;
        ImGui::SameLine();
        if (ImGui::Button("Step engine step")) requests_.stepEngine = true;
    } else {
        ImGui::TextDisabled("click a line's gutter to set a breakpoint");
    }

    // Which function the listing shows: the current one unless another was picked.
    const int shown = shownFunction_ >= 0 ? shownFunction_ : s.currentFunction;
    // Stays null when no function has the wanted index, so each use below checks it.
    const inspector::FunctionView* fn = nullptr;
    for (const inspector::FunctionView& f : functions)
        if (f.index == shown) fn = &f;
    ImGui::SetNextItemWidth(w * 0.5f);
    const std::string preview = fn ? std::to_string(fn->index) + " " + fn->name : "(none)";
    // An open list is a popup that may reach past this panel; draw() notices it and goes round the
    // cache until it closes.
    if (ImGui::BeginCombo("function", preview.c_str())) {
        if (ImGui::Selectable("(follow the current one)", shownFunction_ < 0)) shownFunction_ = -1;
        for (const inspector::FunctionView& f : functions) {
            const std::string label = std::to_string(f.index) + " " + f.name;
            if (ImGui::Selectable(label.c_str(), f.index == shown)) shownFunction_ = f.index;
        }
        ImGui::EndCombo();
    }

    const float listHeight = (ImGui::GetContentRegionAvail().y) * 0.55f;
    ImGui::BeginChild("##listing", ImVec2(0, listHeight), true);
    if (fn) {
        // Scrolls only when the machine has moved since this function was last shown as the
        // current one. Otherwise each build would pull the listing back while the user scrolls
        // through it.
        const bool follow = fn->index == s.currentFunction && (s.position != followedPosition_ || s.currentFunction != followedFunction_);
        ImGuiListClipper clipper;
        clipper.Begin(static_cast<int>(fn->lines.size()));
        int scrollTo = -1;
        if (follow) {
            for (std::size_t i = 0; i < fn->lines.size(); ++i)
                if (fn->lines[i].instruction == s.position) scrollTo = static_cast<int>(i);
            // The clipper would skip a line out of sight, and SetScrollHereY works only from a
            // line that is really built, so this one is forced in. It has to be asked for before
            // the first Step.
            if (scrollTo >= 0) clipper.ForceDisplayRangeByIndices(scrollTo, scrollTo + 1);
        }
        while (clipper.Step()) {
            for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
                const inspector::ListingLine& line = fn->lines[static_cast<std::size_t>(i)];
                // A negative instruction marks a line of text with no instruction behind it: it
                // can hold no breakpoint and is never the current line. It gets an empty gutter of
                // the same width, so the text stays aligned.
                const bool isBreak = line.instruction >= 0 &&
                                     std::find(s.breakpoints.begin(), s.breakpoints.end(), std::make_pair(fn->index, line.instruction)) !=
                                         s.breakpoints.end();
                const bool current = fn->index == s.currentFunction && line.instruction == s.position && line.instruction >= 0;
                ImGui::PushID(i);
                if (line.instruction >= 0) {
                    char gutter[16];
                    std::snprintf(gutter, sizeof gutter, "  %4d", line.instruction);
                    // Taken before the Selectable moves the layout on, since the breakpoint's dot
                    // is painted into the gutter's two leading blanks.
                    const ImVec2 at = ImGui::GetCursorScreenPos();
                    if (ImGui::Selectable(gutter, false, 0, ImVec2(48, 0)))
                        requests_.toggleBreakpoint = std::make_pair(fn->index, line.instruction);
                    if (isBreak)
                        ImGui::GetWindowDrawList()->AddCircleFilled(ImVec2(at.x + 5, at.y + ImGui::GetTextLineHeight() * 0.5f), 4.5f,
                                                                    kBreakColour);
                } else {
                    ImGui::Dummy(ImVec2(48, ImGui::GetTextLineHeight()));
                }
                ImGui::SameLine();
                if (current) ImGui::TextColored(kCurrentLine, "%s", line.text.c_str());
                else ImGui::TextUnformatted(line.text.c_str());
                // Puts the line four tenths of the way down the list, so some of the code before
                // it can be seen too.
                if (i == scrollTo) ImGui::SetScrollHereY(0.4f);
                ImGui::PopID();
            }
        }
        // Not updated while another function is shown. If the machine moves meanwhile, going back
        // to the current function scrolls to the new position.
        if (fn->index == s.currentFunction) {
            followedPosition_ = s.position;
            followedFunction_ = s.currentFunction;
        }
    }
    ImGui::EndChild();

    if (ImGui::BeginTabBar("##machine")) {
        if (ImGui::BeginTabItem("Variables")) {
            if (ImGui::BeginTable("##vars", 4, ImGuiTableFlags_ScrollY | ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingStretchProp)) {
                // Keeps the header row in view while the variables scroll.
                ImGui::TableSetupScrollFreeze(0, 1);
                ImGui::TableSetupColumn("#");
                ImGui::TableSetupColumn("name");
                ImGui::TableSetupColumn("type");
                ImGui::TableSetupColumn("value");
                ImGui::TableHeadersRow();
                ImGuiListClipper clipper;
                clipper.Begin(static_cast<int>(s.variables.size()));
                while (clipper.Step()) {
                    for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
                        const inspector::VariableView& v = s.variables[static_cast<std::size_t>(i)];
                        ImGui::TableNextRow();
                        ImGui::TableSetColumnIndex(0);
                        ImGui::Text("%d", v.index);
                        ImGui::TableSetColumnIndex(1);
                        ImGui::TextUnformatted(v.name.c_str());
                        ImGui::TableSetColumnIndex(2);
                        // Entries from variableCount on have no type to show: they get "-", and
                        // their value is printed as a number even if the type says text.
                        ImGui::TextUnformatted(v.index >= s.variableCount ? "-" : v.type == 0 ? "number" : v.type == 1 ? "text" : "other");
                        ImGui::TableSetColumnIndex(3);
                        if (v.type == 1 && v.index < s.variableCount) ImGui::Text("\"%s\"", v.text.c_str());
                        else ImGui::Text("%g", double(v.value));
                    }
                }
                ImGui::EndTable();
            }
            ImGui::EndTabItem();
        }
        if (ImGui::BeginTabItem("Call stack")) {
            if (s.callStack.empty()) ImGui::TextDisabled("no call pending");
            // Runs from the last entry to the first. Testing before the decrement keeps the
            // unsigned index from wrapping: three entries print as 2, 1, 0, and an empty stack
            // prints none.
            for (std::size_t i = s.callStack.size(); i-- > 0;) {
                const inspector::CallView& c = s.callStack[i];
                ImGui::Text("%zu: called from %d %s, instruction %d", i, c.function, c.functionName.c_str(), c.position);
            }
            ImGui::EndTabItem();
        }
        ImGui::EndTabBar();
    }
    ImGui::End();
}

// ----- the slots

void InspectorUi::drawSlotsPanel(float x, float y, float w, float h) {
    const inspector::SlotsView& s = view_.slots;
    ImGui::SetNextWindowPos(ImVec2(x, y), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(w, h), ImGuiCond_Always);
    ImGui::Begin("Slots", nullptr, kPanel | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize);
    ImGui::PushTextWrapPos(0.0f);  // long lines wrap at the panel's edge instead of being cut
    char title[64];
    // ImGui makes the ID from what follows "###" alone, so a header stays open or closed when the
    // count in its title changes.
    std::snprintf(title, sizeof title, "Models (%zu)###models", s.models.size());
    if (ImGui::CollapsingHeader(title, ImGuiTreeNodeFlags_DefaultOpen)) {
        for (const inspector::ModelView& m : s.models) {
            ImGui::Text("%3d %s v%d", m.index, m.file.c_str(), m.version);
            ImGui::TextDisabled("    %d pos %d faces %d groups %d tex %d bones; motion %d/%d frame %d; type %d%s%s", m.positions,
                                m.faces, m.groups, m.textures, m.bones, m.currentMotion, m.motions, m.currentFrame, m.shadingType,
                                m.shown ? "" : " hidden", m.animated ? " animated" : "");
        }
    }
    std::snprintf(title, sizeof title, "Objects (%zu)###objects", s.objects.size());
    if (ImGui::CollapsingHeader(title)) {
        for (const inspector::ObjectView& o : s.objects)
            ImGui::Text("%3d model %d at (%.2f, %.2f, %.2f)%s", o.index, o.model, o.position[0], o.position[1], o.position[2],
                        o.shown ? "" : " hidden");
    }
    std::snprintf(title, sizeof title, "2D animations (%zu) and ZKB figures (%zu)###anims", s.animations.size(), s.figures.size());
    if (ImGui::CollapsingHeader(title, ImGuiTreeNodeFlags_DefaultOpen)) {
        // Being hidden outweighs standing still: an animation that is neither shown nor played
        // reads " not drawn".
        auto state = [](const inspector::AnimationView& a) { return a.shown ? (a.played ? "" : " stands") : " not drawn"; };
        for (const inspector::AnimationView& a : s.animations)
            ImGui::Text("ZKA %d %s v%d: %d layers, motion %d/%d frame %d at (%.0f, %.0f)%s", a.index, a.file.c_str(), a.version,
                        a.parts, a.currentMotion, a.motions, a.currentFrame, a.position[0], a.position[1], state(a));
        for (const inspector::AnimationView& f : s.figures)
            ImGui::Text("ZKB %d %s v%d: %d bones, motion %d/%d frame %d at (%.0f, %.0f)%s", f.index, f.file.c_str(), f.version,
                        f.parts, f.currentMotion, f.motions, f.currentFrame, f.position[0], f.position[1], state(f));
    }
    std::snprintf(title, sizeof title, "Textures (%zu)###textures", s.textures.size());
    if (ImGui::CollapsingHeader(title, ImGuiTreeNodeFlags_DefaultOpen)) {
        const float thumb = 44.0f;
        // Each picture counts with 8 pixels of room: 333 pixels give 6 columns. The maximum keeps
        // a very narrow panel from ending with 0, which the remainder below would divide by.
        const int columns = std::max(1, int((ImGui::GetContentRegionAvail().x) / (thumb + 8)));
        int column = 0;
        for (const inspector::TextureView& t : s.textures) {
            // The first picture of each row skips SameLine and so starts a new line: with 6
            // columns those are numbers 0, 6 and 12.
            if (column++ % columns) ImGui::SameLine();
            ImGui::BeginGroup();
            // The backend takes the texture ID as a GL texture name. The stored view is drawn
            // again on later builds, so the name must stay a live texture until another view
            // replaces it. Without a name, an empty box of the same size keeps the grid in shape.
            if (t.glName) ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(t.glName)), ImVec2(thumb, thumb));
            else ImGui::Dummy(ImVec2(thumb, thumb));
            ImGui::EndGroup();
            if (ImGui::IsItemHovered()) {
                ImGui::SetTooltip("%d: %s\n%d x %d", t.index, t.file.c_str(), t.width, t.height);
                // Tells draw() to render this frame straight into the target, since the tooltip
                // may lie outside the copied rectangles.
                tooltipShown_ = true;
            }
        }
        for (const inspector::TextureView& t : s.textures) ImGui::TextDisabled("%3d %s %dx%d", t.index, t.file.c_str(), t.width, t.height);
    }
    std::snprintf(title, sizeof title, "Movie sounds (%zu) and channels###sounds", s.sounds.size());
    if (ImGui::CollapsingHeader(title, ImGuiTreeNodeFlags_DefaultOpen)) {
        for (const inspector::SoundView& so : s.sounds) ImGui::Text("sound %d %s (%s)", so.index, so.name.c_str(), so.file.c_str());
        for (const inspector::ChannelView& c : s.channels)
            ImGui::Text("channel %d: %s", c.index, c.playing ? c.what.c_str() : "-");
        if (s.channels.empty()) ImGui::TextDisabled("no sound device");
    }
    ImGui::PopTextWrapPos();
    ImGui::End();
}

// ----- the frame

void InspectorUi::drawFramePanel(float x, float y, float w, float h) {
    const inspector::FrameView& f = view_.frame;
    ImGui::SetNextWindowPos(ImVec2(x, y), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(w, h), ImGuiCond_Always);
    ImGui::Begin("Frame", nullptr, kPanel | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize);
    ImGui::PushTextWrapPos(0.0f);
    ImGui::Text("%llu draws, %llu vertices; inspector %.2f ms", static_cast<unsigned long long>(f.drawCalls),
                static_cast<unsigned long long>(f.vertices), f.uiMs);
    ImGui::Text("models %s  textures %s  2D %s", bytesText(f.modelBytes).c_str(), bytesText(f.textureBytes).c_str(),
                bytesText(f.animationBytes).c_str());
    ImGui::Text("movie %s  script %s", bytesText(f.movieBytes).c_str(), bytesText(f.scriptBytes).c_str());
    ImGui::PopTextWrapPos();
    // The parts of each pass stacked, newest on the right.
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // The 20 pixels left free below the chart are for the legend; a very low panel still gets a
    // chart of 30.
    const ImVec2 size(ImGui::GetContentRegionAvail().x, std::max(30.0f, ImGui::GetContentRegionAvail().y - 20));
    draw->AddRectFilled(at, ImVec2(at.x + size.x, at.y + size.y), IM_COL32(25, 25, 30, 255));
    // Scaled to the slowest passes but one in fifty, so that one long load does not flatten the rest.
    std::vector<float> totals;
    // A separate list, because nth_element reorders what it is given and the history has to stay
    // in time order for the bars.
    totals.reserve(f.history.size());
    for (const inspector::PassTimes& p : f.history) totals.push_back(p.steps + p.animation + p.skinning + p.render + p.present);
    float top = 1.0f;
    if (!totals.empty()) {
        // With 300 passes this is index 294, so at most five slower ones run past the scale. With
        // one pass it is 0, and it is below the size for any list that is not empty.
        const std::size_t at98 = totals.size() * 98 / 100;
        std::nth_element(totals.begin(), totals.begin() + static_cast<std::ptrdiff_t>(at98), totals.end());
        // A tenth is added as headroom: 20 ms gives a scale of 22 ms. The scale never goes below 1
        // ms, so idle passes do not fill the chart and nothing is divided by zero.
        top = std::max(top, totals[at98] * 1.1f);
    }
    const std::size_t n = f.history.size();
    // Up to 300 passes each bar has a three-hundredth of the width, so a short history fills the
    // chart from the right instead of being stretched.
    const float bar = n ? size.x / float(std::max<std::size_t>(n, 300)) : 1;
    for (std::size_t i = 0; i < n; ++i) {
        const inspector::PassTimes& p = f.history[i];
        const float parts[5] = {p.steps, p.animation, p.skinning, p.render, p.present};
        float base = at.y + size.y;
        const float left = at.x + size.x - bar * float(n - i);
        for (int k = 0; k < 5; ++k) {
            // Cut at the chart's top edge. With a scale of 22 ms and a height of 100, a part of 11
            // ms takes 50 pixels; once the stack reaches the top, the parts after it get no
            // height.
            const float height = std::min(parts[k] / top * size.y, base - at.y);
            // At least one pixel wide, so bars do not vanish in a narrow panel; where they
            // overlap, the newer pass covers the older.
            draw->AddRectFilled(ImVec2(left, base - height), ImVec2(left + std::max(bar, 1.0f), base), kPartColours[k]);
            base -= height;
        }
    }
    char scale[32];
    std::snprintf(scale, sizeof scale, "%.1f ms", top);
    draw->AddText(ImVec2(at.x + 2, at.y + 1), IM_COL32(220, 220, 220, 255), scale);
    // Painting into the draw list does not move ImGui's layout, so the chart's area is reserved
    // here; without it the legend would land on the bars.
    ImGui::Dummy(size);
    for (int k = 0; k < 5; ++k) {
        if (k) ImGui::SameLine();
        ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(kPartColours[k]), "%s", kPartNames[k]);
    }
    ImGui::End();
}

}  // namespace qv
