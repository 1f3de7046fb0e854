// The runtime loads FFmpeg and FluidSynth (and the hundred libraries they bring) only when content plays
// a video or MIDI music: their media module is opened on first use.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/command_run.h"
#include "tests/support/temp_folder.h"

namespace qv {
namespace {

TEST(RuntimeLibraries, TheMediaLibrariesComeOnlyWithMusicThatPlays) {
    const auto dir = test::makeTempFolder("runtime-libraries");
    struct Case {
        std::string arguments;
        bool music;  // MIDI music is rendered: the media module is loaded
    };
    // Without a sound device the demo's music is silent; the audio capture is a sound device.
    const Case cases[] = {
        {"--data Data --headless --fixed-step 16.667 --frames 60", false},
        {"--data ScriptDemo --headless --fixed-step 16.667 --frames 60", false},
        {"--data Data --headless --fixed-step 16.667 --frames 60 --audio-out '" + (dir / "music.wav").string() + "'", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const std::string started = test::librariesStarted("quorvane", c.arguments);
        ASSERT_NE(started.find("libc.so"), std::string::npos) << "the loader's report was not read";
        for (const char* media : {"libavcodec", "libavformat", "libfluidsynth", "quorvane-media"})
            EXPECT_EQ(started.find(media) != std::string::npos, c.music) << media << "\n" << started;
    }
}

}  // namespace
}  // namespace qv
