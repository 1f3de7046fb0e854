// quorvane-tool on movies: inspect, inspect --frame, and inspect --raw followed by pack giving back the
// same bytes for every file the reader accepts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>

#include <nlohmann/json.hpp>

#include "base/text/sjis.h"
#include "tests/movie/movie_fixture.h"
#include "tests/support/command_run.h"

namespace qv::test {
namespace {

using nlohmann::json;

using ToolRun = CommandRun;

// The arguments stay one string, so a test can end them with a shell redirection such as ">
// m0.json".
ToolRun runTool(const std::string& args) { return runCommand(toolCommand(args)); }

// Binary mode keeps each byte as stored. A file that cannot be opened gives an empty string, so a
// comparison with real movie bytes fails.
std::string readBack(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

using MovieTool = MovieFixture;

// Files with everything the stored form must keep: each revision, every key layout, texts that are
// not clean Shift-JIS, negative lengths of empty texts, floats that are not finite, odd flags, a tail.
std::vector<ZkvFile> awkwardMovies() {
    std::vector<ZkvFile> files;
    for (std::int32_t version : {2004050, 2006000, 2006060}) {
        // The first ten items stand at the index equal to their kind, and the inspect test below
        // relies on that: items[5] is the camera, items[9] the subtitle. Append new items after
        // them.
        ZkvFile f = movieOf(version, 500, {item(0, {key(0), key(30)}, "pic.png"), item(1, {key(0)}, "a.zka"),
                                           item(2, {key(5, 1)}, "b.zkb"), item(3, {key(0)}), item(4, {key(0, 2)}, "m.zkp"),
                                           item(5, {keyAt(0, 1.5f, -0.0f, 3)}), item(6, {key(0)}), item(7, {key(0, 9)}),
                                           item(8, {key(0, 1), key(20, 2)}), item(9, {key(0, 1)}), item(42, {key(3)})});
        // JSON has no number for NaN or infinity, so the raw form must carry these two another
        // way.
        f.items[0].keys[0].position[0] = std::numeric_limits<float>::quiet_NaN();
        f.items[0].keys[1].colour[1] = std::numeric_limits<float>::infinity();
        f.items[0].keys[1].scale[2] = 1.0e-39f;  // a denormal
        // 0.1f has no exact binary value, so the JSON must hold enough digits to give the same
        // bits back.
        f.items[0].keys[1].rotation[0] = 0.1f;
        // Neither 0 nor 1: passing the flag through a bool would turn it into 1.
        f.items[0].keys[1].visible = 7;
        f.items[1].name = std::string("\x82\xA0\x82\xA2");  // あい
        f.items[2].name = std::string("\xFF\x80 broken", 9);
        // The length is kept apart from the bytes. Working it out from the empty text would write
        // 0 and lose the -2.
        f.items[3].name.length = -2, f.items[3].name.bytes.clear();
        f.items[4].reserved[1] = -77;
        // Two different values, so that swapping the fields or writing one of them twice shows.
        f.items[4].style = 20, f.items[4].trailerStyle = 21;
        f.musicFlag = version == 2006000 ? 3 : 1;
        f.musicName = "bgm";
        f.musicFile = "bgm.mid";
        // The count is one more than the entries: 2 sounds go with 3, as do the 2 subtitles below.
        f.soundCount = 3;
        f.sounds = {{"a", "a.wav"}, {"b", "b.wav"}};
        f.subtitleCount = 3;
        f.subtitles = {"\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD", ""};  // こんにちは
        f.reserved = 123;
        f.nextMovie = "next.zkv";
        // The explicit length is needed because the tail starts with a zero byte, which would
        // otherwise end the string at once.
        if (version == 2006060) f.trailing = std::string("\0\1\2", 3);
        // Keyless items, one written with a count below 0.
        f.items.push_back(item(4, {}, "k.zkp"));
        f.items.push_back(item(6, {}));
        f.items.back().emptyKeyCount = -3;
        files.push_back(f);
    }
    files.push_back(movieOf(2006060, 1, {}));
    return files;
}

// Bytes are compared, not fields: a NaN never equals itself, and -0.0f equals 0.0f although their
// bits differ.
TEST_F(MovieTool, InspectRawThenPackGivesTheSameBytes) {
    int n = 0;
    for (const ZkvFile& f : awkwardMovies()) {
        const std::string name = "m" + std::to_string(n++);
        write(name + ".zkv", f);
        const ToolRun inspected = runTool("inspect " + name + ".zkv --raw > " + name + ".json");
        ASSERT_EQ(inspected.status, 0) << name;
        const ToolRun packed = runTool("pack " + name + ".json -o " + name + "-packed.zkv");
        ASSERT_EQ(packed.status, 0) << name;
        EXPECT_EQ(readBack(folder / (name + "-packed.zkv")), tools::writeZkv(f)) << name;
    }
}

TEST_F(MovieTool, InspectShowsTheMovieWithKindNamesAndUtf8Texts) {
    write("m.zkv", awkwardMovies()[0]);
    const ToolRun run = runTool("inspect m.zkv");
    ASSERT_EQ(run.status, 0);
    const json j = json::parse(run.out);
    EXPECT_EQ(j["movie"]["version"], 2004050);
    EXPECT_EQ(j["movie"]["framesPlayed"], 180);
    EXPECT_EQ(j["movie"]["items"][9]["kindName"], "subtitle");
    EXPECT_EQ(j["movie"]["items"][1]["name"], "あい");
    EXPECT_EQ(j["movie"]["subtitles"][0], "こんにちは");
    EXPECT_EQ(j["movie"]["items"][0]["fileName"], "pic.png");
    EXPECT_FALSE(j["movie"]["items"][5].contains("fileName"));  // the camera has no file entry
}

TEST_F(MovieTool, InspectAtAFrame) {
    // Frame 90 lies between the keys at 60 and 120, so the fraction is (90 - 60) / (120 - 60) =
    // 0.5, which a float holds exactly.
    write("m.zkv", movieOf(2006060, 300, {item(6, {key(0), key(60), key(120)}), item(5, {keyAt(0, 0, 0, -100)}),
                                          item(4, {key(0, 0), key(100, 1)}, "absent.zkp")}));
    const ToolRun run = runTool("inspect m.zkv --frame 90");
    ASSERT_EQ(run.status, 0);
    const json j = json::parse(run.out)["atFrame"];
    EXPECT_EQ(j["frame"], 90);
    EXPECT_EQ(j["items"][0]["currentKey"], 1);
    EXPECT_EQ(j["items"][0]["nextKey"], 2);
    EXPECT_EQ(j["items"][0]["fraction"], 0.5);
    // The eye comes out at half the key's position: -100 gives -50.
    EXPECT_EQ(j["items"][1]["eye"][2], -50.0);
    EXPECT_EQ(j["items"][2]["localFrame"], 90);
    EXPECT_FALSE(j["messages"].empty());  // the model file is not there, and the loader said so
}

TEST_F(MovieTool, RefusedFilesAreNamedWithTheReadersMessage) {
    ZkvFile f = movieOf(2006060, 10, {item(6, {key(0)})});
    f.items[0].keys.assign(17, key(0));
    write("bad.zkv", f);
    const ToolRun run = runTool("inspect bad.zkv");
    // A refusal fails the run but still prints JSON on standard output, which the next lines
    // parse.
    EXPECT_EQ(run.status, 1);
    const json j = json::parse(run.out);
    EXPECT_EQ(j["read"], false);
    EXPECT_EQ(j["refused"]["kind"], "too-large");
    EXPECT_NE(j["refused"]["message"].get<std::string>().find("key count of 17"), std::string::npos);
    EXPECT_EQ(runTool("inspect bad.zkv --raw").status, 1);
    // The keyCount promises two keys while the list is empty, so pack must refuse it.
    writeBytes("bad.json", "{\"version\": 2006060, \"frameCount\": 5, \"items\": [{\"kind\": 0, \"keys\": [], \"keyCount\": 2}]}");
    EXPECT_EQ(runTool("pack bad.json -o out.zkv").status, 1);
    writeBytes("bad2.json", "not json");
    EXPECT_EQ(runTool("pack bad2.json -o out.zkv").status, 1);
}

TEST_F(MovieTool, HandWrittenJsonPacksIntoAMovieThatPlays) {
    writeBytes("hand.json", R"({"version": 2006060, "frameCount": 120,
        "items": [{"kind": 5, "keys": [{"startFrame": 0, "position": [0, 10, -80], "target": [0, 5, 0]}]},
                  {"kind": 9, "keys": [{"startFrame": 0, "value": 1}]}],
        "subtitles": ["字幕です"]})");
    ASSERT_EQ(runTool("pack hand.json -o hand.zkv").status, 0);
    ASSERT_TRUE(loadMovie(*engine, "hand.zkv"));
    // One text gives a count of 2, and the text is found at index 1, not 0.
    EXPECT_EQ(movie().subtitleCount, 2);
    EXPECT_EQ(movie().subtitles[1], utf8ToSjis("字幕です"));
    play(1);
    // Half of the key's -80, as in the --frame test.
    EXPECT_FLOAT_EQ(st().eye.z, -40.0f);
}

}  // namespace
}  // namespace qv::test
