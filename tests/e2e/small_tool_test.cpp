// quorvane-tool runs the commands that need no window, audio or GL without loading those libraries;
// the ones that do need them are run by quorvane-tool-full, and video, MIDI and sample conversion come
// from the media module, which must give what the platform layer gives.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/audio/midi_synth.h"
#include "platform/audio/sample_converter.h"
#include "tests/support/temp_folder.h"
#include "tools/media/media_module.h"

namespace qv {
namespace {

// The shared libraries the dynamic loader starts for one run of the tool.
std::string librariesStarted(const std::string& arguments) {
    const std::string command = "cd '" + std::string(QV_BIN_DIR) + "' && LD_DEBUG=libs ./quorvane-tool " + arguments +
                                " 2>&1 >/dev/null";
    std::string text;
    if (std::FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) text.append(buffer, n);
        ::pclose(p);
    }
    std::string started;
    for (std::size_t at = text.find("calling init: "); at != std::string::npos; at = text.find("calling init: ", at + 1))
        started += text.substr(at + 14, text.find('\n', at) - at - 14) + "\n";
    return started;
}

TEST(SmallTool, CommandsWithoutAWindowLoadNoWindowAudioOrGlLibrary) {
    const auto dir = test::makeTempFolder("small-tool");
    const std::string out = (dir / "out").string();
    for (const std::string& arguments :
         {std::string("--version"), std::string("disasm ScriptDemo/Program.ZKS"), std::string("inspect ScriptDemo/Program.ZKS"),
          std::string("inspect Data/Demo/figure.zkp"), "convert Data/Demo/figure.zkp '" + out + ".zkp'"}) {
        SCOPED_TRACE(arguments);
        const std::string started = librariesStarted(arguments);
        EXPECT_NE(started.find("libc.so"), std::string::npos) << "the loader's report was not read";
        for (const char* heavy : {"libSDL2", "libepoxy", "libEGL", "libGL", "libfluidsynth", "libavcodec", "libpulse",
                                  "libX11", "libwayland", "quorvane-media"})
            EXPECT_EQ(started.find(heavy), std::string::npos) << heavy << " was loaded:\n" << started;
    }
}

TEST(SmallTool, TheMediaModuleGivesWhatThePlatformGives) {
    void* handle = ::dlopen((std::string(QV_BIN_DIR) + "/" + media::kModuleFileName).c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << ::dlerror();
    using Entry = const media::ModuleTable* (*)();
    auto entry = reinterpret_cast<Entry>(::dlsym(handle, media::kEntryName));
    ASSERT_NE(entry, nullptr);
    const media::ModuleTable* table = entry();
    ASSERT_EQ(table->version, media::kModuleVersion);

    // The same conversion, to the bit, for a short mono 16-bit sound resampled.
    std::vector<std::int16_t> samples;
    for (int i = 0; i < 500; ++i) samples.push_back(static_cast<std::int16_t>((i * 977) % 30000 - 15000));
    const PcmLayout layout{PcmType::SignedInt16, 1, 22050};
    std::vector<float> direct, viaModule;
    ASSERT_TRUE(convertToStereoFloat(layout, samples.data(), samples.size() * 2, 44100, direct));
    ASSERT_TRUE(table->convertToStereoFloat(layout, samples.data(), samples.size() * 2, 44100, viaModule));
    EXPECT_EQ(direct, viaModule);

    EXPECT_EQ(table->findGeneralMidiSoundFont(), findGeneralMidiSoundFont());
    std::string why;
    EXPECT_EQ(table->openVideo("/nonexistent/clip.mpg", 44100, &why), nullptr);
    EXPECT_FALSE(why.empty());
    // The module stays open: what it made may still be in use elsewhere in a process.
}

}  // namespace
}  // namespace qv
