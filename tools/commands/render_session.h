#pragma once
// A headless run of the engine on a GL device with a fixed clock: frames rendered one by one and read
// back, for `quorvane-tool render` and the picture tests.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/result.h"
#include "tools/commands/tool_services.h"

namespace qv {
class Engine;
}

namespace qv::tools {

struct RenderSessionOptions {
    std::string dataDir;     // empty: Data beside the program
    std::string model;       // a ZKP named as the command line would name it (or a ZKA or ZKB played on its
                             // own); empty plays the start files
    std::string movie;       // a ZKV movie opened as the File menu opens one (Linux path)
    long startFrame = 0;     // > 0: the movie starts at this frame
    double stepMs = 1000.0 / 60;  // clock advance per main-loop pass: the engine's 60 a second, as export's
    std::uint32_t width = 640, height = 480;
    std::vector<int> heldKeys;  // virtual-key codes held for the whole run
    std::string programPath;    // the running program (for the data folder beside it)
    // A named model is shown by a camera framed on its bounding box from this view (framingViews());
    // false keeps the engine's own camera.
    bool frameModel = false;
    std::string view = "front";
    // The inspector open, drawn into every frame.
    bool inspector = false;
    // The effect path and its bloom (a session never reads the user's settings file).
    bool effects = false;
    // The program's decoders, converters and launcher; the session adds its device, window and sinks.
    ToolServices services;
    bool bloom = true;
    bool stencilShadows = false;  // stencil shadow volumes
    bool toon = false;            // toon shading with the data folder's System/Toon.JPG
    // A named model, 2D animation or flat figure shows from the first frame; true keeps the start-up
    // fade-in (34 steps from black), which the data folder's start files and --movie always have.
    bool fade = false;
};

class RenderSession {
public:
    RenderSession();
    ~RenderSession();
    RenderSession(const RenderSession&) = delete;
    RenderSession& operator=(const RenderSession&) = delete;

    // Builds the device and the engine and starts the content; NoDevice without OpenGL. A model its
    // reader refused still opens the session (see modelRead).
    Result open(const RenderSessionOptions& options);
    // Runs main-loop passes until one more frame was rendered; false when the run ended.
    bool nextFrame();
    // The last presented frame as RGBA rows, top first.
    bool readFrame(std::uint32_t& width, std::uint32_t& height, std::vector<std::uint8_t>& rgba);
    long framesRendered() const;
    // False when a model was named and its reader refused it; modelRefusal() says why.
    bool modelRead() const;
    std::string modelRefusal() const;
    // Renders the world as it stands once more, framed from another view (a framed model only), without
    // advancing it; false when there is nothing to frame.
    bool renderView(const std::string& view);
    Engine& engine();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace qv::tools
