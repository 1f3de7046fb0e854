#pragma once
// An engine initialised on a RecordingDevice with a window the test controls: its outer rectangle,
// client size and full-screen switch are recorded, and its messages are queued by hand.
#include <deque>

#include "base/text/font_service.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/temp_folder.h"

namespace qv::test {

class TestWindow final : public Window {
public:
    std::optional<WindowEvent> poll() override {
        if (events.empty()) return std::nullopt;
        WindowEvent e = events.front();
        events.pop_front();
        return e;
    }
    std::optional<WindowEvent> wait() override { return poll(); }
    void setCaption(const std::string& c) override { caption_ = c; }
    std::string caption() const override { return caption_; }
    void close() override {
        ++closes;
        events.push_back(WindowEvent{WindowEvent::Kind::Close});
    }
    bool headless() const override { return false; }
    bool outerRect(int& x, int& y, int& w, int& h) const override {
        x = outerX, y = outerY, w = outerWidth, h = outerHeight;
        return true;
    }
    void moveOuter(int x, int y, int w, int h) override {
        outerX = x, outerY = y, outerWidth = w, outerHeight = h;
        ++moves;
    }
    bool clientSize(int& w, int& h) const override {
        w = clientWidth, h = clientHeight;
        return true;
    }
    void setFullscreen(bool on, int w, int h) override {
        fullscreen = on;
        fullscreenWidth = w, fullscreenHeight = h;
    }
    void clipCursor(bool clip) override { clipped = clip; }

    std::deque<WindowEvent> events;
    int outerX = 10, outerY = 20, outerWidth = 648, outerHeight = 534;
    int clientWidth = 640, clientHeight = 480;
    bool fullscreen = false, clipped = false;
    int fullscreenWidth = 0, fullscreenHeight = 0;
    int closes = 0, moves = 0;

private:
    std::string caption_;
};

// A font whose every character is an empty advance: enough for the text font to exist.
class BlankFont final : public FontService {
public:
    bool setCellHeight(int pixels) override { return (height_ = pixels) > 0; }
    int cellHeight() const override { return height_; }
    int ascent() const override { return height_; }
    bool renderGlyph(char32_t, GlyphImage& out) override {
        out = GlyphImage{};
        out.advance = height_ / 2;
        return true;
    }
    int decodeSjis(std::string_view s, char32_t* out, int capacity) override {
        int n = 0;
        for (char c : s)
            if (n < capacity) out[n++] = static_cast<unsigned char>(c);
        return n;
    }

private:
    int height_ = 0;
};

struct FrameworkFixture : EngineFixture {
    BlankFont font;
    TestWindow window;
    gfx::DisplayReport displays = gfx::defaultDisplayReport();
    WorkingFolderGuard folderGuard;

    // The engine goes before the window, font and displays it was given.
    ~FrameworkFixture() { engine.reset(); }

    // The recording services with the window, the displays and the font above.
    Platform frameworkPlatform() {
        Platform p = EngineFixture::platform();
        p.window = &window;
        p.displays = &displays;
        p.font = &font;
        return p;
    }
    // Builds and initialises the engine; false when initialisation failed.
    bool start(RuntimeOptions options = {}) {
        const auto dir = makeTempFolder("framework");
        options.dataDir = dir.string();
        build(frameworkPlatform(), options);
        return engine->initialise((dir / "quorvane").string());
    }
    void passes(int n) {
        for (int i = 0; i < n; ++i) engine->runPass();
    }
};

}  // namespace qv::test
