#pragma once
// The page's own options, taken out of the arguments the page builds from its address before the rest
// go to the runtime's command line: which frames go to the capture hook, and passes per animation frame.
#include <string>
#include <vector>

namespace qv::web {

struct PageOptions {
    std::vector<long> captureFrames;  // frames handed to the page's capture hook, rising
    int passesPerFrame = 1;           // main-loop passes in one animation frame of the browser
    long captureSoundSeconds = 0;     // > 0: the mix of that many seconds goes to the capture hook
    std::string error;                // non-empty: a bad page option
};

// Takes "--capture 100,300,600", "--passes-per-frame N" and "--capture-sound SECONDS" out of `args`;
// the rest stay in order.
PageOptions takePageOptions(std::vector<std::string>& args);

}  // namespace qv::web
