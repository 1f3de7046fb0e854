#pragma once
// The engine of an export: headless on the GL device at the export's size, a fixed clock of the engine's
// 60 passes a second, the mix going to a pass-by-pass sound output, and optionally a recorded session's
// input.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/result.h"
#include "tools/commands/tool_services.h"

namespace qv {
class AudioOutput;
class Engine;
}

namespace qv::tools {

struct ExportSessionOptions {
    std::string dataDir;    // empty: Data beside the program
    std::string startFile;  // empty: the data folder's start file; else a movie, script program, 2D
                            // animation, flat figure or model (Linux path)
    double stepMs = 1000.0 / 60;  // whatever the output's rate (export_timing.h)
    std::uint32_t width = 640, height = 480;
    long startFrame = 0;      // > 0: the movie starts at this frame
    std::string replayInput;  // a recorded session whose messages are played at their passes
    std::string programPath;  // the running program (for the data folder beside it)
    bool verbose = false;     // the engine's diagnostic log on stderr
    AudioOutput* audio = nullptr;
    // The program's decoders, converters and launcher; the session adds its device, window and sinks.
    ToolServices services;
};

class ExportSession {
public:
    ExportSession();
    ~ExportSession();
    ExportSession(const ExportSession&) = delete;
    ExportSession& operator=(const ExportSession&) = delete;

    // Builds the device and the engine and starts the content. NoDevice without OpenGL; BadFormat when
    // the start file was not read (the reader's reason is on the session's log).
    Result open(const ExportSessionOptions& options);
    // Runs main-loop passes until one more frame was rendered; false when the run ended.
    bool nextFrame();
    // The last presented frame as RGBA rows, top first.
    bool readFrame(std::uint32_t& width, std::uint32_t& height, std::vector<std::uint8_t>& rgba);
    Engine& engine();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace qv::tools
