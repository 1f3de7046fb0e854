// What an export plays and for how long: a movie sound starts at the first sample of its frame, and
// --until-end stops where the content ends (a movie chain, a repeating movie, a script program) or at
// the cap.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "script/zks_file.h"
#include "tests/tools/export_runs.h"
#include "tests/movie/movie_fixture.h"
#include "tests/support/temp_folder.h"
#include "tools/writers/audio_writers.h"
#include "tools/export/export_output.h"
#include "tools/writers/zks_assembler.h"
#include "tools/writers/zks_writer.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// A movie of `frames` frames that names `next` as its next movie; with a sound frame, sound 1 ("beep.wav")
// starts there.
ZkvFile movie(int frames, const std::string& next, int soundFrame = 0) {
    ZkvFile f = test::movieOf(kZkv2006060, frames, {test::item(MovieColour, {test::key(0)})});
    if (soundFrame > 0) {
        f.items.push_back(test::item(MovieSound, {test::key(0, 0), test::key(soundFrame, 1)}));
        f.soundCount = 2;
        f.sounds = {{"beep", "beep.wav"}};
    }
    f.nextMovie = next;
    return f;
}

// A square wave at full strength from its first sample, at the export's own rate.
std::string beepWav() {
    std::vector<std::int16_t> samples(4800);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = (i / 24) % 2 ? -16000 : 16000;
    return tools::pcm16Wav(1, 48000, samples);
}

std::size_t firstSoundingFrame(const std::vector<float>& stereo) {
    for (std::size_t i = 0; i < stereo.size(); ++i)
        if (std::abs(stereo[i]) > 1e-4f) return i / 2;
    return stereo.size() / 2;
}

std::size_t picturesIn(const fs::path& folder) {
    std::size_t n = 0;
    while (fs::exists(folder / tools::pictureFileName(long(n) + 1))) ++n;
    return n;
}

TEST(ExportContent, AMovieSoundStartsAtTheFirstSampleOfItsFrame) {
    const fs::path dir = test::makeTempFolder("export-sound");
    test::writeFile(dir / "beep.wav", beepWav());
    test::writeFile(dir / "sound.zkv", tools::writeZkv(movie(60, "", 25)));
    // Movie frame 25 plays on the 25th pass, 24/60 s in, at every rate: after 24 passes' worth of samples.
    const std::size_t firstSample = 24 * 48000 / 60;
    const struct {
        int fps;
        std::size_t samplesPerFrame;
    } cases[] = {{60, 800}, {25, 1920}, {24, 2000}, {30, 1600}};
    for (const auto& c : cases) {
        const fs::path out = dir / ("at" + std::to_string(c.fps));
        const test::ToolRun run = test::runExport((dir / "sound.zkv").string() + " --frames 40 --size 64x48 --fps " +
                                                      std::to_string(c.fps) + " --out " + out.string() + "/", dir);
        ASSERT_EQ(run.status, 0) << run.err;
        const DecodedMedia wav = test::decoded(out / tools::kSoundFileName);
        EXPECT_EQ(wav.sampleRate, 48000);
        EXPECT_EQ(wav.sound.size(), 40 * c.samplesPerFrame * 2) << c.fps << " fps";
        EXPECT_EQ(firstSoundingFrame(wav.sound), firstSample) << c.fps << " fps";
    }
}

// The engine keeps its 60 passes a second at every output rate: a 14 s movie lasts 14 s in pictures and
// in sound, and its sound starts at its frame's time.
TEST(ExportContent, AMovieLastsAsLongAtEveryRate) {
    const fs::path dir = test::makeTempFolder("export-rates");
    test::writeFile(dir / "beep.wav", beepWav());
    // 840 frames; the sound on movie frame 601 (pass 601, 10 s in).
    test::writeFile(dir / "long.zkv", tools::writeZkv(movie(840, "", 601)));
    for (const int fps : {24, 25, 30, 50, 60}) {
        const fs::path out = dir / ("at" + std::to_string(fps));
        const test::ToolRun run = test::runExport((dir / "long.zkv").string() + " --until-end --size 32x24 --fps " +
                                                      std::to_string(fps) + " --out " + out.string() + "/", dir);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.err.find("the repeating movie played once"), std::string::npos) << fps << " fps: " << run.err;
        EXPECT_EQ(picturesIn(out), std::size_t(14 * fps)) << fps << " fps";
        const DecodedMedia wav = test::decoded(out / tools::kSoundFileName);
        EXPECT_EQ(wav.sound.size(), std::size_t(14 * 48000 * 2)) << fps << " fps";
        EXPECT_EQ(firstSoundingFrame(wav.sound), std::size_t(10 * 48000)) << fps << " fps";
    }
}

TEST(ExportContent, UntilEndStopsWhereTheContentEnds) {
    const fs::path dir = test::makeTempFolder("export-until-end");
    test::writeFile(dir / "a.zkv", tools::writeZkv(movie(12, "B.ZKV")));  // the loader finds b.zkv as B.ZKV
    test::writeFile(dir / "b.zkv", tools::writeZkv(movie(8, "")));
    test::writeFile(dir / "toself.zkv", tools::writeZkv(movie(12, "Again.zkv")));
    test::writeFile(dir / "again.zkv", tools::writeZkv(movie(8, "again.zkv")));
    test::writeFile(dir / "alone.zkv", tools::writeZkv(movie(10, "")));
    const struct {
        const char* start;
        std::string options;
        std::size_t frames;
        const char* said;
    } cases[] = {
        // The opened movie repeats, but the movie it chains to does not: the chain ends with it.
        {"a.zkv", "", 20, "the movie ended"},
        // A chain that comes back to a movie it played has played once when it gets there.
        {"toself.zkv", "", 20, "the chain came back to again.zkv"},
        // The movie opened alone repeats: one pass.
        {"alone.zkv", "", 10, "the repeating movie played once"},
        {"alone.zkv", " --start-frame 4", 7, "the repeating movie played once"},
        {"a.zkv", " --frames 5", 5, "stopped at the cap of 5 frames before the end"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const fs::path out = dir / ("out" + std::to_string(++n));
        const test::ToolRun run = test::runExport((dir / c.start).string() + " --until-end --size 64x48" + c.options +
                                                      " --out " + out.string() + "/", dir);
        ASSERT_EQ(run.status, 0) << c.start << c.options << ": " << run.err;
        EXPECT_EQ(picturesIn(out), c.frames) << c.start << c.options;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << c.start << c.options << ": " << run.err;
        // The sound lasts exactly as long as the pictures.
        EXPECT_EQ(test::decoded(out / tools::kSoundFileName).sound.size(), c.frames * 800 * 2) << c.start << c.options;
    }
}

TEST(ExportContent, UntilEndStopsWhenAScriptProgramEnds) {
    const fs::path dir = test::makeTempFolder("export-script-end");
    ZksFile program;
    const Result assembled = tools::assembleZks("var count number 0\n"
                            "function main\n"
                            "top:\n"
                            "    arith $count, $count, +, 1\n"
                            "    yield\n"
                            "    if $count, ==, 10, top\n"  // back to the top while not 10 yet

                            "end\n",
                            program);
    ASSERT_TRUE(assembled) << assembled.message;
    test::writeFile(dir / "Program.ZKS", tools::writeZks(program));
    const test::ToolRun run =
        test::runExport((dir / "Program.ZKS").string() + " --until-end --size 64x48 --out " + (dir / "out").string() + "/", dir);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("the script program ended"), std::string::npos) << run.err;
    // Eleven steps, one a pass after the first two passes: the first has no time behind it and the
    // second earns a hair under one step (1000/60 ms x 0.06 in single precision).
    EXPECT_EQ(picturesIn(dir / "out"), 13u);
}

}  // namespace
}  // namespace qv
