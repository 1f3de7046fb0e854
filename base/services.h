#pragma once
// What the engine needs of the machine, handed to the Engine when it is built.
// Tests build these with a RecordingDevice, a FixedClock and recording sinks.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/clock/clock.h"

namespace qv {
namespace gfx {
class Device;
struct DisplayReport;
class ImageCodecs;
class TextureNames;
class ShaderTranslator;
}
class VideoFiles;
class MidiSynths;
class SampleConverter;
class Compression;
class FontService;
class AudioOutput;
namespace inspector {
class InspectorSurface;
}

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
    enum class Kind {
        Quit, KeyDown, KeyUp, MouseDown, MouseUp, MouseMove, Activate, Command, Size,
        Close,                            // the user closes the window (WM_CLOSE)
        EnterMenuLoop, ExitMenuLoop,      // a menu opened or closed: the main loop holds meanwhile
        Paint,                            // the window must be shown again
        ToggleFullscreen,                 // Alt+Enter
        Drop,                             // a file or folder dropped on the window: `text` is its path
    };
    Kind kind = Kind::Quit;
    int code = 0;  // virtual-key code, mouse button (0 left, 1 middle, 2 right), menu command id
    int x = 0, y = 0;
    std::string text{};  // Drop: the Linux path dropped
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

    // What the device framework asks of the window (a window that cannot do it ignores it).
    // The outer rectangle: the window with its frame and menu, as Windows measures it.
    virtual bool outerRect(int& x, int& y, int& width, int& height) const { return false; }
    virtual void moveOuter(int x, int y, int width, int height) {}
    // The client area the device draws into (below the menu).
    virtual bool clientSize(int& width, int& height) const { return false; }
    // Full screen at the display mode's size (no frame, no menu), or back to the framed window.
    virtual void setFullscreen(bool fullscreen, int width, int height) {}
    // Keeps the cursor inside the window (full screen) or lets it go.
    virtual void clipCursor(bool clip) {}
    virtual void showCursor(bool show) {}
    // After a frame was presented: waits for the next 1/60 s boundary of the engine's clock. A window
    // without a display does not wait.
    virtual void paceFrame() {}
};

// The open-file dialog: one filter, a title, a starting folder.
struct FileChoice {
    std::string title;        // UTF-8
    std::string extension;    // "ZKV": names whose extension equals it ignoring case are listed
    std::string filterText;   // "ZKV Files (*.ZKV)"
    std::string pattern;      // "*.ZKV"
    std::string startFolder;  // Linux path
    std::function<bool(const std::string&)> accepts;  // the filter: true for a file name it lists
};

class FileChooser {
public:
    virtual ~FileChooser() = default;
    // The chosen file's full Linux path (its name as the folder holds it), or empty when cancelled.
    virtual std::string choose(const FileChoice& request) = 0;
};

// Starts another program with an argument list (never through a shell) and does not wait for it.
class ProgramLauncher {
public:
    virtual ~ProgramLauncher() = default;
    virtual bool launch(const std::vector<std::string>& argv) = 0;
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
    AudioOutput* audio = nullptr; // the sound device or a capture file; null: no sound device
    // What the display offers (adapters, modes, formats); null: a 640 x 480 32-bit desktop.
    const gfx::DisplayReport* displays = nullptr;
    FileChooser* chooser = nullptr;     // null: no dialog can be shown (every choice is cancelled)
    ProgramLauncher* launcher = nullptr;  // null: no program can be started
    inspector::InspectorSurface* inspector = nullptr;  // where the inspector draws (Ctrl+F12); null: nowhere

    // The decoders of PNG, JPEG and the other formats a library reads; null: only the engine's own readers.
    const gfx::ImageCodecs* imageCodecs = nullptr;

    // The decoders and converters over system libraries; null: the program has none, and what needs
    // one says so and goes on without it.
    VideoFiles* video = nullptr;               // opens video files; null: none plays
    MidiSynths* midi = nullptr;                // the MIDI synthesiser; null: music is silent
    SampleConverter* samples = nullptr;        // sound effects to the mix's format; null: none loads
    Compression* compression = nullptr;        // MSZIP inflation; null: compressed .x files are refused
    gfx::TextureNames* textureNames = nullptr; // textures' library names for the inspector; null: all 0
    // Effect files in the Direct3D 9 syntax to our programs; null: such files get the slot's own effect.
    const gfx::ShaderTranslator* shaders = nullptr;
};

}  // namespace qv
