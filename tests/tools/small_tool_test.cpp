// quorvane-tool runs the commands that need no window, audio or GL without loading those libraries;
// the ones that do need them are run by quorvane-tool-full, video, MIDI and sample conversion come from
// the media module, and the PNG and JPEG decoders and the inflater of compressed X files from the codec
// module: each module must give what the platform layer gives, and a missing one is said, not hidden.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/real_data.h"
#include "platform/audio/fluid_synths.h"
#include "platform/audio/sample_converter.h"
#include "platform/compress/zlib_compression.h"
#include "platform/image/jpeg_decoder.h"
#include "platform/image/png_decoder.h"
#include "base/image/image_signatures.h"
#include "tests/support/temp_folder.h"
#include "tools/media/codec_module.h"
#include "tools/media/media_module.h"
#include "tests/support/command_run.h"

namespace qv {
namespace {

// The shared libraries the dynamic loader starts for one run of the tool.
std::string librariesStarted(const std::string& arguments) { return test::librariesStarted("quorvane-tool", arguments); }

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
                                  "libX11", "libwayland", "quorvane-media", "libpng", "libjpeg", "libz.so",
                                  "quorvane-codecs"})
            EXPECT_EQ(started.find(heavy), std::string::npos) << heavy << " was loaded:\n" << started;
    }
}

// The picture and compression libraries come with the codec module, and only for a command that
// decodes a picture or a compressed file.
TEST(SmallTool, DecodingAPictureOrACompressedFileLoadsTheCodecModule) {
    QV_NEEDS_REAL_DATA();
    for (const std::string& file : {std::string("Data/BumpGround/BumpGround.jpg"),
                                    qv::test::realDataDir() + "/image/pngsuite/basn6a08.png",
                                    qv::test::realDataDir() + "/x/assimp/test_cube_compressed.x"}) {
        SCOPED_TRACE(file);
        const std::string started = librariesStarted("inspect '" + file + "'");
        EXPECT_NE(started.find("quorvane-codecs.so"), std::string::npos) << started;
        EXPECT_EQ(started.find("libSDL2"), std::string::npos) << started;
    }
}

std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const tools::CodecTable* codecTable() {
    void* handle = ::dlopen((std::string(QV_BIN_DIR) + "/" + tools::kCodecModuleFileName).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return nullptr;
    using Entry = const tools::CodecTable* (*)();
    auto entry = reinterpret_cast<Entry>(::dlsym(handle, tools::kCodecEntryName));
    return entry ? entry() : nullptr;  // the module stays open, as in the tool
}

void expectSameResult(const Result& direct, const Result& viaModule) {
    EXPECT_EQ(direct.kind, viaModule.kind);
    EXPECT_EQ(direct.message, viaModule.message);
}

// Every picture of the real sets (good, damaged and cut short) decodes to the same texels, warnings and
// refusals through the module as through the platform layer.
TEST(SmallTool, TheCodecModuleDecodesWhatThePlatformDecodes) {
    QV_NEEDS_REAL_DATA();
    const tools::CodecTable* table = codecTable();
    ASSERT_NE(table, nullptr) << ::dlerror();
    ASSERT_EQ(table->version, tools::kCodecModuleVersion);
    int pictures = 0;
    for (const char* set : {"pngsuite", "libjpeg-turbo", "jpeg-decoder"}) {
        const std::filesystem::path folder = std::filesystem::path(qv::test::realDataDir()) / "image" / set;
        ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string whole = fileBytes(entry.path());
            for (const std::string& bytes : {whole, whole.substr(0, whole.size() / 2)}) {
                SCOPED_TRACE(entry.path().string() + (bytes.size() < whole.size() ? " (first half)" : ""));
                const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
                gfx::Image direct, viaModule;
                std::string warning, moduleWarning = "stale";
                if (gfx::isPng(data, bytes.size())) {
                    expectSameResult(gfx::decodePng(data, bytes.size(), direct),
                                     table->decodePng(data, bytes.size(), viaModule));
                } else if (gfx::isJpeg(data, bytes.size())) {
                    expectSameResult(gfx::decodeJpeg(data, bytes.size(), direct, &warning),
                                     table->decodeJpeg(data, bytes.size(), viaModule, &moduleWarning));
                    EXPECT_EQ(warning, moduleWarning);
                } else {
                    continue;
                }
                ++pictures;
                EXPECT_EQ(direct.width, viaModule.width);
                EXPECT_EQ(direct.height, viaModule.height);
                EXPECT_TRUE(direct.bgra == viaModule.bgra);
            }
        }
    }
    EXPECT_GT(pictures, 100) << "the real picture sets were not read";
}

TEST(SmallTool, TheCodecModuleInflatesWhatThePlatformInflates) {
    QV_NEEDS_REAL_DATA();
    const tools::CodecTable* table = codecTable();
    ASSERT_NE(table, nullptr) << ::dlerror();
    const std::string file = fileBytes(qv::test::realDataDir() + "/x/assimp/test_cube_compressed.x");
    ASSERT_GT(file.size(), 16u);
    std::string damaged = file.substr(16);
    damaged[damaged.size() / 2] ^= 0x5A;
    int inflated = 0;
    for (const std::string& body : {file.substr(16), damaged, file.substr(16, 40)}) {
        const auto* data = reinterpret_cast<const std::uint8_t*>(body.data());
        InflatedBytes direct, viaModule;
        const Result r = inflateMsZip({data, body.size()}, direct);
        expectSameResult(r, table->inflateMsZip({data, body.size()}, viaModule));
        if (!r) continue;  // what a failed block left is not read
        ++inflated;
        EXPECT_GT(direct.size(), body.size());
        EXPECT_TRUE(std::equal(direct.bytes().begin(), direct.bytes().end(), viaModule.bytes().begin(),
                               viaModule.bytes().end()));
    }
    EXPECT_EQ(inflated, 1) << "the whole file inflates; the damaged and the cut ones do not";
}

using ToolRun = test::CommandRun;

ToolRun runIn(const std::filesystem::path& folder, const std::string& command) {
    return test::runCommand("cd '" + folder.string() + "' && " + command, folder / "stderr.txt");
}

// A tool copied away from its modules still runs what needs none of them, and a picture it cannot
// decode says on stderr which file is missing, with a failing status.
TEST(SmallTool, AMissingCodecModuleIsSaidOnStandardError) {
    QV_NEEDS_REAL_DATA();
    const auto dir = test::makeTempFolder("lone-tool");
    std::filesystem::copy_file(std::string(QV_BIN_DIR) + "/quorvane-tool", dir / "quorvane-tool");
    const ToolRun version = runIn(dir, "./quorvane-tool --version");
    EXPECT_EQ(version.status, 0);
    EXPECT_NE(version.out.find("quorvane-tool"), std::string::npos);
    EXPECT_EQ(version.err, "");

    const ToolRun picture = runIn(dir, "./quorvane-tool inspect '" + qv::test::realDataDir() + "/image/pngsuite/basn6a08.png'");
    EXPECT_NE(picture.status, 0);
    EXPECT_NE(picture.err.find("cannot load " + (dir / tools::kCodecModuleFileName).string()), std::string::npos)
        << picture.err;
    EXPECT_NE(picture.out.find("quorvane-codecs.so"), std::string::npos) << "the refusal in the JSON says why";

    const ToolRun compressed =
        runIn(dir, "./quorvane-tool inspect '" + qv::test::realDataDir() + "/x/assimp/test_cube_compressed.x'");
    EXPECT_NE(compressed.err.find("quorvane-codecs.so"), std::string::npos) << compressed.err;
}

TEST(SmallTool, TheMediaModuleGivesWhatThePlatformGives) {
    void* handle = ::dlopen((std::string(QV_BIN_DIR) + "/" + tools::kModuleFileName).c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << ::dlerror();
    using Entry = const tools::ModuleTable* (*)();
    auto entry = reinterpret_cast<Entry>(::dlsym(handle, tools::kEntryName));
    ASSERT_NE(entry, nullptr);
    const tools::ModuleTable* table = entry();
    ASSERT_EQ(table->version, tools::kModuleVersion);

    // The same conversion, to the bit, for a short mono 16-bit sound resampled.
    std::vector<std::int16_t> samples;
    for (int i = 0; i < 500; ++i) samples.push_back(static_cast<std::int16_t>((i * 977) % 30000 - 15000));
    const PcmLayout layout{PcmType::SignedInt16, 1, 22050};
    std::vector<float> direct, viaModule;
    ASSERT_TRUE(SdlSampleConverter().toStereoFloat(layout, samples.data(), samples.size() * 2, 44100, direct));
    ASSERT_TRUE(table->convertToStereoFloat(layout, samples.data(), samples.size() * 2, 44100, viaModule));
    EXPECT_EQ(direct, viaModule);

    EXPECT_EQ(table->findGeneralMidiSoundFont(), FluidSynths().findGeneralMidiSoundFont());
    std::unique_ptr<VideoFile> video;
    const Result opened = table->openVideo("/nonexistent/clip.mpg", 44100, video);
    EXPECT_FALSE(opened);
    EXPECT_FALSE(opened.message.empty());
    EXPECT_EQ(video, nullptr);
    // The module stays open: what it made may still be in use elsewhere in a process.
}

}  // namespace
}  // namespace qv
