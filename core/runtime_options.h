#pragma once
// What the command line (or a tool) asks of one run; its own header so that the parsing of the
// command line does not compile against the engine.
#include <string>

namespace qv {

struct RuntimeOptions {
    std::string dataDir;        // empty: Data beside the program
    bool headless = false;
    long frames = -1;           // end after this many rendered frames; -1 runs until the window closes
    double fixedStepMs = 0;     // > 0: the clock advances this much per main-loop pass
    std::string screenshot;     // PNG of the last frame
    bool verbose = false;
    std::string audioOut;       // WAV file that records the mix, advanced by the engine's clock
    bool mute = false;
    double volumePercent = 100; // the listener's volume on the sound device (never in a capture)
    std::string movie;          // a ZKV movie to open as the File menu does (Linux path)
    std::string startFile;      // a ZKA or ZKS file played in its folder as Start.ZKA or Program.ZKS is
    long startFrame = 0;        // > 0: the movie starts at this frame
    std::string webPage;        // the maker's web page (menu その他); empty: the settings file's
    std::string recordInput;    // write every window message with its pass to this file
    std::string replayInput;    // play the messages of this file at their passes instead of the user's
    bool inspector = false;     // start with the inspector open (Ctrl+F12 opens and closes it)
    // Stencil shadow volumes (draw style 30): 1 on, 0 off from the command line; -1 takes the settings
    // file's "stencil-shadows", off when it says nothing.
    int stencilShadows = -1;
    // Toon shading (System/Toon.JPG as the ramp): 1 on, 0 off, -1 the settings file's "toon", off when
    // absent.
    int toon = -1;
    // The effect path and its bloom: 1 on, 0 off, -1 the settings file's "effects" / "bloom" (effects off
    // and bloom on when absent). Fixed before initialisation.
    int effects = -1;
    int bloom = -1;
};

}  // namespace qv
