#pragma once
// The GL work a device issues, recorded while it runs and replayed with plain GL calls in a context of
// its own: the effect path benchmark's yardstick, the same passes, shaders, uniform values, buffer and
// texture contents, state and draws without our device between them. Only the benchmark uses it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/result.h"

namespace qv::bench {

class GlRecording {
public:
    // Starts recording every GL call of this process (one recording at a time).
    GlRecording();
    ~GlRecording();
    GlRecording(const GlRecording&) = delete;
    GlRecording& operator=(const GlRecording&) = delete;
    // Calls recorded so far.
    std::size_t size() const;
    // Ends the recording: the GL functions are called directly again.
    void stop();

    struct Calls;
    std::unique_ptr<Calls> calls;
};

class GlReplay {
public:
    // A headless context of its own, in which calls [0, frameBegin) are replayed once: the device's setup
    // and the frames before the one replayed. The recording's calls move into the replay (the recording
    // is stopped first). NoDevice when no context can be had.
    static Result create(GlRecording& recording, std::size_t frameBegin, std::size_t frameEnd,
                         std::unique_ptr<GlReplay>& out);
    virtual ~GlReplay() = default;
    // Calls [frameBegin, frameEnd) again, in the replay's context; the recorded frame ends with its
    // read-back, which waits for the drawing.
    virtual void frame() = 0;
    // What the replayed frame's last read-back read.
    virtual const std::vector<std::uint8_t>& readBack() const = 0;
};

}  // namespace qv::bench
