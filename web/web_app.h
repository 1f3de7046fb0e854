#pragma once
// One run of the engine in the page: its services (canvas device, page window, clock, sinks, chooser)
// and the engine, advanced one browser animation frame at a time.
#include <memory>
#include <string>
#include <vector>

#include "base/clock/clock.h"
#include "base/gfx/device.h"
#include "base/gfx/display_report.h"
#include "core/command_line.h"
#include "core/engine.h"
#include "web/page_options.h"
#include "web/web_audio.h"
#include "web/web_clock.h"
#include "web/web_font.h"
#include "web/web_image_codecs.h"
#include "web/web_samples.h"
#include "web/page_midi.h"
#include "web/web_page.h"
#include "web/web_window.h"

namespace qv::web {

// The File menu's dialog in a page: the page's file input has already put the chosen file into the
// in-memory file system, and its path waits here for the command that asks for it.
class PendingChooser final : public FileChooser {
public:
    void setPending(std::string path) { pending_ = std::move(path); }
    std::string choose(const FileChoice& request) override;

private:
    std::string pending_;
};

class WebApp {
public:
    WebApp(ParsedArguments parsed, PageOptions page);
    ~WebApp();
    WebApp(const WebApp&) = delete;
    WebApp& operator=(const WebApp&) = delete;

    // False (with the page told why) when the engine could not start.
    bool start();
    // One animation frame: the passes until a frame was drawn (or the page option's number of frames);
    // false once the engine has stopped.
    bool tick();
    // A menu command of the page's menu bar; `path` is the file the page's chooser put in the file system.
    void command(int id, const std::string& path);
    // Plays the content of another folder (chosen or dropped) from the next animation frame on.
    void openFolder(const std::string& folder);

private:
    void build();
    void release();
    void captureIfWanted();

    ParsedArguments parsed_;
    PageOptions page_;
    std::unique_ptr<WebWindow> window_;
    std::unique_ptr<gfx::Device> device_;
    gfx::DisplayReport displays_;
    PageMessageSink messages_;
    PageLogSink notices_{"notice"};
    PageLogSink log_{"log"};
    PendingChooser chooser_;
    CanvasFont font_{"QuorvaneOverlay"};
    StbImageCodecs imageCodecs_;
    PageSampleConverter samples_;
    // The page writes the General MIDI font it loaded here before the engine starts.
    PageMidiSynths midi_{"/soundfont/TimGM6mb.sf2"};
    std::unique_ptr<AudioOutput> audio_;
    WebClock webClock_;
    std::unique_ptr<Clock> fixedClock_;
    std::unique_ptr<Engine> engine_;
    std::size_t nextCapture_ = 0;
    std::string folderToOpen_;
    bool stopped_ = false;
};

}  // namespace qv::web
