// inspect of sounds, music, media files and playlists, effect files and input recordings: what the
// runtime's own readers make of small fixtures, the mends they report and the reasons of refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/gfx/png_file.h"
#include "platform/media/ffmpeg_video_files.h"
#include "tests/support/command_run.h"
#include "tests/support/temp_folder.h"
#include "tools/writers/audio_writers.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using tools::RiffChunk;
using tools::riffFile;
using tools::waveFormatBytes;

// The status stays -1 until a run fills it. Tests keep this struct non-const on purpose: [] on a
// non-const json object gives null for a missing key, while on a const one a missing key is
// undefined behaviour.
struct Inspected {
    int status = -1;
    nlohmann::json json;
    std::string err;
};

// Changes into the folder first, so that args can name files without a path. What the tool prints
// to stderr goes through a file in that same folder and comes back as err. Output that is not JSON
// becomes a discarded value, which is why many tests assert is_object() before they look at keys.
Inspected inspect(const fs::path& folder, const std::string& args) {
    const test::CommandRun run =
        test::runCommand("cd '" + folder.string() + "' && " + test::toolCommand("inspect " + args), folder / "stderr.txt");
    return {run.status, nlohmann::json::parse(run.out, nullptr, false), run.err};
}

// The type is checked first because get<std::string>() throws on a null, and null is what a
// missing key gives. A missing text therefore counts as "not found" and fails the expectation with
// its message.
bool has(const nlohmann::json& text, const std::string& part) {
    return text.is_string() && text.get<std::string>().find(part) != std::string::npos;
}
// A null or empty list has nothing to loop over and gives false.
bool anyHas(const nlohmann::json& lines, const std::string& part) {
    for (const auto& line : lines)
        if (has(line, part)) return true;
    return false;
}

// Tag 1 with one channel of 16 bits makes a frame of 2 bytes, so the 8 data bytes below are four
// frames at 22050 Hz.
const std::string kFmt = waveFormatBytes(1, 1, 22050, 16);
// The length has to be given: the bytes hold zeros, and without it the string would end after the
// first byte.
const std::string kFourFrames("\x01\x00\x02\x00\x03\x00\x04\x00", 8);

// Each case is a whole file built in memory and run through the tool. A file that is read must
// give its frame count and length in seconds; a refused one must give its reason. Mends are
// checked in both cases.
TEST(InspectSound, WavFilesSayWhatThePlayerMakesOfThem) {
    const fs::path dir = test::makeTempFolder("inspect-wav");
    // Only the four letters at the front change here. The sizes stay little-endian, so the refusal
    // has to come from the letters.
    std::string rifx = riffFile("WAVE", {{"fmt ", kFmt}, {"data", kFourFrames}});
    rifx.replace(0, 4, "RIFX");
    // The ds64 chunk stands first, as that format wants it, but holds only zeros. The expected
    // reason speaks of the file's kind, not of the sizes in the chunk.
    std::string rf64 = riffFile("WAVE", {{"ds64", std::string(28, '\0')}, {"fmt ", kFmt}, {"data", kFourFrames}});
    rf64.replace(0, 4, "RF64");
    struct Case {
        const char* name;
        std::string bytes;
        int status;
        long frames;          // -1: refused
        const char* refused;  // a part of the reason, when refused
        const char* mend;     // a part of the one mend expected, or null for none
    };
    // In a chunk, the third value says whether an odd chunk gets a pad byte and the fourth
    // replaces the size its header states. The data case states 4000 bytes over 8 real ones, and
    // the four frames that are there still play. The half frame case has 9 bytes: 9 / 2 gives 4
    // frames with 1 byte over, which the mend names.
    const Case cases[] = {
        {"plain", riffFile("WAVE", {{"fmt ", kFmt}, {"data", kFourFrames}}), 0, 4, nullptr, nullptr},
        {"odd chunk with its pad byte", riffFile("WAVE", {{"fmt ", kFmt}, {"JUNK", "abc", true}, {"data", kFourFrames}}), 0, 4,
         nullptr, "pad byte"},
        {"odd chunk without one", riffFile("WAVE", {{"fmt ", kFmt}, {"JUNK", "abc", false}, {"data", kFourFrames}}), 0, 4,
         nullptr, nullptr},
        {"data past the end", riffFile("WAVE", {{"fmt ", kFmt}, {"data", kFourFrames, true, 4000}}), 0, 4, nullptr,
         "states 4000 bytes; the file holds 8"},
        {"half a frame at the end", riffFile("WAVE", {{"fmt ", kFmt}, {"data", kFourFrames + "\x05", false}}), 0, 4, nullptr,
         "last 1 bytes"},
        {"ADPCM", riffFile("WAVE", {{"fmt ", waveFormatBytes(2, 1, 22050, 4)}, {"data", kFourFrames}}), 1, -1,
         "format tag 2 with 4 bits", nullptr},
        {"RIFX", rifx, 1, -1, "big-endian RIFX", nullptr},
        {"RF64", rf64, 1, -1, "RF64 file (64-bit sizes)", nullptr},
        {"no data chunk", riffFile("WAVE", {{"fmt ", kFmt}}), 1, -1, "no \"data\" chunk", nullptr},
    };
    for (const Case& c : cases) {
        // Every case overwrites the same file, so the name tells the tool nothing about which case
        // it is reading.
        test::writeFile(dir / "s.wav", c.bytes);
        Inspected run = inspect(dir, "s.wav");
        ASSERT_TRUE(run.json.is_object()) << c.name << ": " << run.err;
        EXPECT_EQ(run.status, c.status) << c.name << ": " << run.err;
        // A frame count of -1 in the table stands for a refusal, so its sign alone gives the
        // expected "decodable".
        EXPECT_EQ(run.json["decodable"], c.frames >= 0) << c.name;
        if (c.frames >= 0) {
            EXPECT_EQ(run.json["frames"], c.frames) << c.name;
            EXPECT_DOUBLE_EQ(run.json["seconds"].get<double>(), c.frames / 22050.0) << c.name;
            EXPECT_FALSE(run.json.contains("refused")) << c.name;
        } else {
            // The same reason must turn up in three places: the "refused" field, the list of
            // messages and stderr.
            EXPECT_TRUE(has(run.json["refused"], c.refused)) << c.name << ": " << run.json["refused"];
            EXPECT_TRUE(anyHas(run.json["messages"], c.refused)) << c.name;
            EXPECT_NE(run.err.find(c.refused), std::string::npos) << c.name;
        }
        if (c.mend) {
            // Exactly one mend is wanted, so a second one reported for the same fault fails the
            // case too.
            ASSERT_EQ(run.json["mends"].size(), 1u) << c.name << ": " << run.json["mends"];
            EXPECT_TRUE(has(run.json["mends"][0], c.mend)) << c.name << ": " << run.json["mends"];
        } else {
            EXPECT_TRUE(run.json["mends"].empty()) << c.name << ": " << run.json["mends"];
        }
    }
}

// The LIST chunk is 7 bytes long and padded, so each later offset is right only if the pad byte is
// counted. The fact chunk after the data shows that the list goes on past the sound itself.
TEST(InspectSound, TheChunkListAndTheDataSpanAreWhereTheBytesAre) {
    const fs::path dir = test::makeTempFolder("inspect-wav-chunks");
    // No extension: the first bytes say it is a sound.
    test::writeFile(dir / "sound",
                    riffFile("WAVE", {{"LIST", "INFOabc", true}, {"fmt ", kFmt}, {"data", kFourFrames}, {"fact", std::string("\x04\0\0\0", 4)}}));
    Inspected run = inspect(dir, "sound");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.json["guessed"], true);
    EXPECT_EQ(run.json["formatChunk"]["tagName"], "PCM");
    EXPECT_EQ(run.json["formatChunk"]["blockAlign"], 2);
    auto& chunks = run.json["chunks"];
    ASSERT_EQ(chunks.size(), 4u) << chunks;
    // Offsets point at a chunk's 8-byte header, counted from the start of the file. LIST follows
    // the 12 bytes of the RIFF header; 12 + 8 + 7 + 1 pad gives 28, 28 + 8 + 16 gives 52, and 52 +
    // 8 + 8 gives 68. The size of LIST is the stated 7, without its pad.
    const struct {
        const char* id;
        int offset, size;
        bool afterData;
    } expected[] = {{"LIST", 12, 7, false}, {"fmt ", 28, 16, false}, {"data", 52, 8, false}, {"fact", 68, 4, true}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(chunks[i]["id"], expected[i].id) << i;
        EXPECT_EQ(chunks[i]["offset"], expected[i].offset) << i;
        EXPECT_EQ(chunks[i]["size"], expected[i].size) << i;
        EXPECT_EQ(chunks[i]["afterData"], expected[i].afterData) << i;
    }
    // Here the offset is that of the first sample byte, past the header: 52 + 8 = 60.
    EXPECT_EQ(run.json["data"]["offset"], 60);
    EXPECT_EQ(run.json["data"]["present"], 8);
}

// Track 1: its name, the tempo (120 bpm, then 240 bpm from tick 480) and a Shift-JIS marker there;
// track 2: two notes of a quarter each. 0.5 s at 120 bpm, then 0.25 s at 240.
std::string twoTrackSong() {
    // Each event is a delta time, FF, a type, a length and the bytes. The tempos are microseconds
    // per quarter: 07 A1 20 is 500000, or 120 bpm, and 03 D0 90 is 250000, or 240 bpm. The second
    // tempo's delta of 480 comes from midiVariable, so its own string begins at FF. The marker
    // follows with delta 0 and so falls on tick 480 too. Explicit lengths keep the leading zero
    // bytes.
    const std::string conductor = std::string("\x00\xFF\x03\x05Theme", 9) + std::string("\x00\xFF\x51\x03\x07\xA1\x20", 7) +
                                  tools::midiVariable(480) + std::string("\xFF\x51\x03\x03\xD0\x90", 6) +
                                  std::string("\x00\xFF\x06\x06\x83\x65\x83\x93\x83\x7C", 10);
    // The conductor string has no End of Track of its own; midiFile adds it, which is why the test
    // below counts five meta events for four written here.
    return tools::midiFile(1, 480, {conductor, tools::midiNoteTrack({60, 62}, 480)});
}

TEST(InspectMusic, TracksTempoMapTextsAndLength) {
    const fs::path dir = test::makeTempFolder("inspect-midi");
    test::writeFile(dir / "song.mid", twoTrackSong());
    test::writeFile(dir / "song.rmi", riffFile("RMID", {{"data", twoTrackSong()}}));
    // The same song goes in bare and wrapped in a RIFF file; apart from "container", every
    // expected value is the same.
    for (const char* file : {"song.mid", "song.rmi"}) {
        Inspected run = inspect(dir, file);
        ASSERT_EQ(run.status, 0) << file << ": " << run.err;
        auto& j = run.json;
        EXPECT_EQ(j["container"], std::string(file) == "song.rmi" ? "rmi" : "smf") << file;
        EXPECT_EQ(j["midiFormat"], 1) << file;
        EXPECT_EQ(j["division"]["ticksPerQuarter"], 480) << file;
        ASSERT_EQ(j["tracks"].size(), 2u) << file;
        EXPECT_EQ(j["tracks"][0]["channelEvents"], 0) << file;
        EXPECT_EQ(j["tracks"][0]["metaEvents"], 5) << file;  // name, two tempos, marker, End of Track
        // Two notes, each with an on and an off event.
        EXPECT_EQ(j["tracks"][1]["channelEvents"], 4) << file;
        EXPECT_EQ(j["tracks"][1]["endTick"], 960) << file;
        ASSERT_EQ(j["tempoMap"].size(), 2u) << file;
        EXPECT_EQ(j["tempoMap"][1]["tick"], 480) << file;
        EXPECT_DOUBLE_EQ(j["tempoMap"][1]["beatsPerMinute"].get<double>(), 240.0) << file;
        EXPECT_DOUBLE_EQ(j["tempoMap"][1]["seconds"].get<double>(), 0.5) << file;
        EXPECT_EQ(j["lengthTicks"], 960) << file;
        // The song lasts 960 ticks. The first 480 take 0.5 s at 120 bpm and the other 480 take
        // 0.25 s at 240; a reader that kept the first tempo would say 1.0.
        EXPECT_DOUBLE_EQ(j["seconds"].get<double>(), 0.75) << file;
        ASSERT_EQ(j["texts"].size(), 2u) << file;
        EXPECT_EQ(j["texts"][0]["type"], "trackName") << file;
        EXPECT_EQ(j["texts"][0]["text"], "Theme") << file;
        EXPECT_EQ(j["texts"][1]["type"], "marker") << file;
        EXPECT_EQ(j["texts"][1]["tick"], 480) << file;
        // The marker's six Shift-JIS bytes must come out as UTF-8, the encoding JSON text has.
        EXPECT_EQ(j["texts"][1]["text"], "テンポ") << file;
        EXPECT_TRUE(j["leftOut"].empty()) << j["leftOut"];
    }
}

TEST(InspectMusic, WhatTheReaderLeftOutOrRefused) {
    const fs::path dir = test::makeTempFolder("inspect-midi-faults");
    // One track without its End of Track: the writer's last four bytes go and the length follows.
    std::string open = tools::midiFile(0, 96, {tools::midiNoteTrack({60}, 96)});
    // The cut and the new length belong together. The track's big-endian length fills bytes 18 to
    // 21, after the 14-byte header chunk and the letters MTrk, and byte 21 is the lowest. If the
    // length stayed as it was, the track would run past the end of the file and be refused, as in
    // the "cut short" case. Taking 4 from one byte works because the track is short and no borrow
    // is needed.
    open.resize(open.size() - 4);
    open[21] = static_cast<char>(open[21] - 4);
    const std::string song = twoTrackSong();
    struct Case {
        const char* name;
        std::string bytes;
        int status;
        const char* said;  // in "leftOut" when read, in "refused" when not
    };
    // The first two files are read with something left out, the last two are refused. XTRA goes in
    // at byte 14, between the header chunk and the first track, with a stated length of 2. Cutting
    // 5 bytes leaves the last track's stated length larger than what remains.
    const Case cases[] = {
        {"no End of Track", open, 0, "track 1 has no End of Track"},
        {"a chunk that is no track", song.substr(0, 14) + "XTRA" + std::string("\0\0\0\x02zz", 6) + song.substr(14), 0,
         "\"XTRA\" of 2 bytes"},
        {"cut short", song.substr(0, song.size() - 5), 1, "runs past the end of the file"},
        {"not MIDI", "MThx", 1, "no MThd"},
    };
    for (const Case& c : cases) {
        test::writeFile(dir / "m.mid", c.bytes);
        Inspected run = inspect(dir, "m.mid");
        ASSERT_TRUE(run.json.is_object()) << c.name;
        EXPECT_EQ(run.status, c.status) << c.name << ": " << run.err;
        EXPECT_EQ(run.json["read"], c.status == 0) << c.name;
        // The status picks the field to search, as each case has one expected text for either
        // outcome.
        if (c.status == 0) EXPECT_TRUE(anyHas(run.json["leftOut"], c.said)) << c.name << ": " << run.json["leftOut"];
        else EXPECT_TRUE(has(run.json["refused"], c.said)) << c.name << ": " << run.json["refused"];
    }
}

TEST(InspectMedia, VideoAndPlaylistsThroughTheMediaService) {
    const fs::path dir = test::makeTempFolder("inspect-media");
    ASSERT_TRUE(writeTestVideo((dir / "clip.mpg").string(), 32, 24, 5));
    // This is the video under a playlist's extension, and it has to be treated as a video.
    fs::copy_file(dir / "clip.mpg", dir / "stream.asx");  // not XML: its bytes decide
    // The entries are a file that is not there, a remote one and the clip, in that order, so the
    // player must pass over two before it finds one. The last entry's tags are in capitals, which
    // must make no difference.
    test::writeFile(dir / "list.asx", "<ASX version=\"3.0\">\n <Entry><Ref href=\"missing.mpg\"/></Entry>\n"
                                      " <Entry><Ref href=\"http://example.com/far.mpg\"/></Entry>\n"
                                      " <Entry><REF HREF=\"clip.mpg\"/></Entry>\n</ASX>\n");
    test::writeFile(dir / "none.asx", "<asx version=\"3.0\"><entry><ref href=\"gone.wmv\"/></entry></asx>");

    Inspected clip = inspect(dir, "clip.mpg");
    ASSERT_EQ(clip.status, 0) << clip.err;
    ASSERT_EQ(clip.json["streams"].size(), 1u) << clip.json;
    EXPECT_EQ(clip.json["streams"][0]["type"], "video");
    EXPECT_EQ(clip.json["streams"][0]["codec"], "mpeg1video");
    EXPECT_EQ(clip.json["streams"][0]["width"], 32);
    EXPECT_EQ(clip.json["streams"][0]["height"], 24);
    EXPECT_EQ(clip.json["plays"], true);
    EXPECT_EQ(clip.json["firstSecond"]["picture"], true);

    Inspected stream = inspect(dir, "stream.asx");
    ASSERT_EQ(stream.status, 0) << stream.err;
    EXPECT_EQ(stream.json["playlist"], false);
    EXPECT_EQ(stream.json["streams"][0]["codec"], "mpeg1video");

    Inspected list = inspect(dir, "list.asx");
    ASSERT_EQ(list.status, 0) << list.err;
    ASSERT_EQ(list.json["entries"].size(), 3u);
    EXPECT_TRUE(has(list.json["entries"][0]["skipped"], "no such file"));
    EXPECT_TRUE(has(list.json["entries"][1]["skipped"], "remote"));
    EXPECT_FALSE(list.json["entries"][2].contains("skipped"));
    // This is an index counted from 0, not a number of entries: the third entry plays. "media"
    // then describes the file that entry names.
    EXPECT_EQ(list.json["plays"], 2);
    EXPECT_EQ(list.json["media"]["streams"][0]["width"], 32);

    Inspected none = inspect(dir, "none.asx");
    // A playlist that leads to nothing is a failure, though the file itself can be read; "plays"
    // is then null rather than an index.
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.json["plays"], nullptr);
    EXPECT_TRUE(anyHas(none.json["messages"], "no entry of the playlist names a file that is there"));
}

const char kEffect[] =
    "QVFX 1\n"
    "parameter float4x4 bones[12]\n"
    "parameter float fTime = 0.5\n"
    "parameter texture Picture filter=point address=clamp\n"
    "vertex V\n"
    "void main() { gl_Position = vec4(0.0); }\n"
    "end\n"
    "fragment F\n"
    "void main() { qv_FragColor = vec4(1.0); }\n"
    "end\n"
    "technique Draw\n"
    "    pass P0\n"
    "        program V F\n"
    "        state CullMode = None\n"
    "    end\n"
    "    pass P1\n"
    "    end\n"
    "end\n";

TEST(InspectEffect, TechniquesPassesAndParametersWithTheirBounds) {
    const fs::path dir = test::makeTempFolder("inspect-effect");
    test::writeFile(dir / "a.fx", kEffect);
    Inspected run = inspect(dir, "a.fx");
    ASSERT_EQ(run.status, 0) << run.err;
    auto& j = run.json;
    ASSERT_EQ(j["parameters"].size(), 3u);
    EXPECT_EQ(j["parameters"][0]["type"], "matrix");
    // The 12 is the array bound of bones. A parameter declared without a bound has null here, not
    // 1, as the next line checks for fTime.
    EXPECT_EQ(j["parameters"][0]["elements"], 12);
    EXPECT_EQ(j["parameters"][1]["elements"], nullptr);
    EXPECT_EQ(j["parameters"][1]["initial"], nlohmann::json::array({0.5}));
    EXPECT_EQ(j["parameters"][2]["type"], "texture");
    EXPECT_EQ(j["parameters"][2]["line"], 4);
    ASSERT_EQ(j["techniques"].size(), 1u);
    auto& passes = j["techniques"][0]["passes"];
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[0]["vertex"], "V");
    EXPECT_EQ(passes[0]["fragment"], "F");
    EXPECT_EQ(passes[0]["states"][0]["state"], "CullMode");
    EXPECT_EQ(passes[1]["vertex"], nullptr);  // fixed-function draws
}

TEST(InspectEffect, ErrorsByLineAndWhatTheLoaderDoesWithHlsl) {
    const fs::path dir = test::makeTempFolder("inspect-effect-faults");
    std::string broken = kEffect;
    broken.replace(broken.find("parameter float fTime"), 21, "parameter float3 fTime");
    test::writeFile(dir / "broken.fx", broken);
    const std::string hlsl = "float4x4 matWorld[56];\ntechnique T { pass P { VertexShader = compile vs_2_0 VS(); } }\n";
    // Both files have the same text, so any difference in "slot" and "loader" comes from the file
    // name alone.
    test::writeFile(dir / "Bone.fx", hlsl);
    test::writeFile(dir / "Other.fx", hlsl);

    Inspected bad = inspect(dir, "broken.fx");
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.json["read"], false);
    EXPECT_EQ(bad.json["error"]["line"], 3) << bad.json;
    EXPECT_TRUE(has(bad.json["refused"], "broken.fx(3)")) << bad.json["refused"];

    // An HLSL file is read in the Direct3D 9 syntax and compiled as the runtime does: this one names an
    // entry it lacks, which the runtime's box would say, leaving the slot empty.
    Inspected bone = inspect(dir, "Bone.fx");
    EXPECT_EQ(bone.status, 1);
    EXPECT_EQ(bone.json["effectFormat"], "direct3d9");
    EXPECT_EQ(bone.json["slotFile"], "System/Bone.fx");
    EXPECT_TRUE(has(bone.json["refused"], "Bone.fx(2): the entry VS is not a function of the file")) << bone.json["refused"];
    EXPECT_TRUE(has(bone.json["loader"], "\"ERROR\" box")) << bone.json["loader"];
    Inspected other = inspect(dir, "Other.fx");
    // No slot belongs to this name, so there is no loader whose behaviour could be described.
    EXPECT_EQ(other.json["slot"], nullptr);
    EXPECT_EQ(other.json["loader"], nullptr);
}

TEST(InspectInput, RecordingsByKindDurationAndTheFirstBadLine) {
    const fs::path dir = test::makeTempFolder("inspect-input");
    const std::string good = "# recorded\n3 key-down 65 0 0\n10 key-up 65 0 0\n12 mouse-move 0 10 20\n";
    struct Case {
        const char* name;
        std::string text;
        int status;
        long events, badLine;
    };
    const Case cases[] = {
        {"whole", good, 0, 3, 0},
        {"a pass that goes back", good + "5 key-down 66 0 0\n18 key-up 66 0 0\n", 1, 3, 5},
        {"an unknown kind", "1 key-down 65 0 0\n2 key-sideways 1 0 0\n", 1, 1, 2},
    };
    for (const Case& c : cases) {
        test::writeFile(dir / "s.txt", c.text);  // named as the user likes; its lines say what it is
        Inspected run = inspect(dir, "s.txt");
        ASSERT_TRUE(run.json.is_object()) << c.name << ": " << run.err;
        EXPECT_EQ(run.status, c.status) << c.name;
        EXPECT_EQ(run.json["format"], "input") << c.name;
        EXPECT_EQ(run.json["events"], c.events) << c.name;
        // Both branches are wrapped as json because a conditional expression needs one common type
        // for the number and the null.
        EXPECT_EQ(run.json["badLine"], c.badLine ? nlohmann::json(c.badLine) : nlohmann::json(nullptr)) << c.name;
    }
    test::writeFile(dir / "s.txt", good);
    Inspected run = inspect(dir, "s.txt");
    // The comment line counts as a line but not as an event: 4 lines, 3 events.
    EXPECT_EQ(run.json["lines"], 4);
    EXPECT_EQ(run.json["byKind"]["key-down"], 1);
    EXPECT_EQ(run.json["byKind"]["mouse-move"], 1);
    EXPECT_EQ(run.json["lastPass"], 12);
    // The length comes from the last pass: 12 passes at 60 a second are 0.2 s.
    EXPECT_DOUBLE_EQ(run.json["seconds"].get<double>(), 0.2);
}

// "readable" and "refused" never say two things: a picture refused for its header is not readable.
TEST(InspectImage, ReadableAndRefusedAgree) {
    const fs::path dir = test::makeTempFolder("inspect-image-readable");
    ASSERT_TRUE(gfx::writePng((dir / "good.png").string(), 2, 2, std::vector<std::uint8_t>(16, 200)));
    std::string png;
    {
        // The inner block closes the stream before the file's bytes are used.
        std::ifstream in(dir / "good.png", std::ios::binary);
        png.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The width starts at byte 16, after the 8-byte signature and the chunk's 4-byte length and
    // 4-byte name. The chunk's checksum is not worked out again, so it no longer matches either.
    png.replace(16, 4, std::string(4, '\0'));  // IHDR: a width of 0
    test::writeFile(dir / "bad.png", png);
    const struct {
        const char* file;
        bool readable;
    } cases[] = {{"good.png", true}, {"bad.png", false}, {"missing.png", false}};
    // A file that is not there must still give a JSON object with a reason, just as a damaged one
    // does.
    for (const auto& c : cases) {
        Inspected run = inspect(dir, c.file);
        ASSERT_TRUE(run.json.is_object()) << c.file;
        EXPECT_EQ(run.json["readable"], c.readable) << c.file << ": " << run.json.dump();
        EXPECT_EQ(run.json.contains("refused"), !c.readable) << c.file << ": " << run.json.dump();
    }
}

}  // namespace
}  // namespace qv
