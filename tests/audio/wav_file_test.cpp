// The WAV reader on fixtures made by the project's writer: the original's exact-size chunk walk first,
// the standard pad-byte walk when that finds no data, and every format the mixer can take.
#include <gtest/gtest.h>

#include <cstring>

#include "audio/sound_conversion.h"
#include "audio/wav_file.h"
#include "platform/audio/sample_converter.h"
#include "tools/writers/audio_writers.h"

namespace qv {
namespace {

using tools::RiffChunk;
using tools::riffFile;
using tools::waveFormatBytes;

Result parse(const std::string& bytes, Sound& sound) {
    return parseWav(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), sound);
}

std::string bytesOf(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

const std::string kFmt16Mono = waveFormatBytes(1, 1, 22050, 16);
const std::string kFourFrames = bytesOf({1, 0, 2, 0, 3, 0, 4, 0});

TEST(WavFile, ChunksBeforeAndBetweenAreSkipped) {
    struct Case {
        const char* name;
        std::vector<RiffChunk> chunks;
    };
    const Case cases[] = {
        {"plain", {{"fmt ", kFmt16Mono}, {"data", kFourFrames}}},
        {"LIST between fmt and data", {{"fmt ", kFmt16Mono}, {"LIST", "INFOISFT\x04\0\0\0abc"}, {"data", kFourFrames}}},
        {"JUNK before fmt", {{"JUNK", std::string(6, '\0')}, {"fmt ", kFmt16Mono}, {"data", kFourFrames}}},
        {"chunks after data", {{"fmt ", kFmt16Mono}, {"data", kFourFrames}, {"fact", "\x04\0\0\0"}}},
        {"odd chunk with its pad byte", {{"fmt ", kFmt16Mono}, {"JUNK", "abc", true}, {"data", kFourFrames}}},
        {"odd chunk without a pad byte", {{"fmt ", kFmt16Mono}, {"JUNK", "abc", false}, {"data", kFourFrames}}},
        {"odd fmt chunk without a pad byte", {{"fmt ", kFmt16Mono + "x", false}, {"data", kFourFrames}}},
        {"odd fmt chunk with its pad byte", {{"fmt ", kFmt16Mono + "x", true}, {"data", kFourFrames}}},
    };
    for (const Case& c : cases) {
        Sound s;
        ASSERT_TRUE(parse(riffFile("WAVE", c.chunks), s)) << c.name;
        EXPECT_EQ(s.format.channels, 1) << c.name;
        EXPECT_EQ(s.format.samplesPerSecond, 22050u) << c.name;
        EXPECT_EQ(s.format.bitsPerSample, 16) << c.name;
        EXPECT_EQ(s.data, std::vector<std::uint8_t>(kFourFrames.begin(), kFourFrames.end())) << c.name;
    }
}

TEST(WavFile, TheExactWalkWinsOverThePaddedOne) {
    // An odd chunk without a pad byte, followed by a "data" chunk that only the exact walk finds, and
    // a second "data" one byte later that only the padded walk would reach.
    std::string tail = "data" + std::string("\x02\0\0\0", 4) + "\x11\x22";
    const std::string file = riffFile("WAVE", {{"fmt ", waveFormatBytes(1, 1, 8000, 8)}, {"JUNK", "abc", false}}) + tail;
    Sound s;
    ASSERT_TRUE(parse(file, s));
    EXPECT_EQ(s.data, (std::vector<std::uint8_t>{0x11, 0x22}));
}

TEST(WavFile, DataPastTheEndPlaysTheBytesThatExistInWholeFrames) {
    // Stated 400 bytes, 7 present: three whole 16-bit stereo... mono frames and one byte dropped.
    const std::string file =
        riffFile("WAVE", {{"fmt ", kFmt16Mono}, {"data", bytesOf({1, 0, 2, 0, 3, 0, 9}), false, 400}});
    Sound s;
    ASSERT_TRUE(parse(file, s));
    EXPECT_EQ(s.dataSize(), 6u);
    EXPECT_EQ(s.frameCount(), 3u);
    // A stated size that is not a whole number of frames drops the partial frame too.
    Sound odd;
    ASSERT_TRUE(parse(riffFile("WAVE", {{"fmt ", waveFormatBytes(1, 2, 8000, 16)}, {"data", "abcdefghij"}}), odd));
    EXPECT_EQ(odd.dataSize(), 8u);
}

TEST(WavFile, RefusedFilesSayWhy) {
    struct Case {
        const char* name;
        std::string file;
        FailureKind kind;
    };
    const Case cases[] = {
        {"empty", "", FailureKind::BadFormat},
        {"not RIFF", "RIFX" + riffFile("WAVE", {{"fmt ", kFmt16Mono}, {"data", kFourFrames}}).substr(4), FailureKind::BadFormat},
        {"not WAVE", riffFile("AVI ", {{"fmt ", kFmt16Mono}, {"data", kFourFrames}}), FailureKind::BadFormat},
        {"no data chunk", riffFile("WAVE", {{"fmt ", kFmt16Mono}}), FailureKind::BadFormat},
        {"fmt after data", riffFile("WAVE", {{"data", kFourFrames}, {"fmt ", kFmt16Mono}}), FailureKind::BadFormat},
        {"fmt cut to 2 bytes", riffFile("WAVE", {{"fmt ", "\x01\0"}, {"data", ""}}), FailureKind::BadFormat},
        {"no channels", riffFile("WAVE", {{"fmt ", waveFormatBytes(1, 0, 8000, 16)}, {"data", ""}}), FailureKind::Unsupported},
        {"no rate", riffFile("WAVE", {{"fmt ", waveFormatBytes(1, 1, 0, 16)}, {"data", ""}}), FailureKind::Unsupported},
        {"IMA ADPCM (4 bits)", riffFile("WAVE", {{"fmt ", waveFormatBytes(0x11, 1, 8000, 4)}, {"data", "ab"}}), FailureKind::Unsupported},
        {"GSM (0 bits)", riffFile("WAVE", {{"fmt ", waveFormatBytes(0x31, 1, 8000, 0)}, {"data", "ab"}}), FailureKind::Unsupported},
        {"a chunk claiming 4 GB", riffFile("WAVE", {{"oooo", "", false, 0xFFFFFFF0u}}), FailureKind::BadFormat},
    };
    for (const Case& c : cases) {
        Sound s;
        const Result r = parse(c.file, s);
        EXPECT_FALSE(r) << c.name;
        EXPECT_EQ(r.kind, c.kind) << c.name << ": " << r.message;
        EXPECT_FALSE(r.message.empty()) << c.name;
        EXPECT_TRUE(s.data.empty()) << c.name;
    }
}

TEST(WavFile, FormatTagsDecideTheCoding) {
    struct Case {
        std::uint16_t tag, bits;
        SampleEncoding encoding;
    };
    const Case cases[] = {
        {1, 8, SampleEncoding::UnsignedPcm8},  {1, 16, SampleEncoding::SignedPcm16}, {1, 24, SampleEncoding::SignedPcm24},
        {1, 32, SampleEncoding::SignedPcm32},  {3, 32, SampleEncoding::Float32},     {3, 64, SampleEncoding::Float64},
        {6, 8, SampleEncoding::ALaw},          {7, 8, SampleEncoding::MuLaw},
        // Another tag with 8 or 16 bits plays as PCM with the file's fields, as the original did.
        {0x55, 16, SampleEncoding::SignedPcm16}, {0, 8, SampleEncoding::UnsignedPcm8},
    };
    for (const Case& c : cases) {
        Sound s;
        ASSERT_TRUE(parse(riffFile("WAVE", {{"fmt ", waveFormatBytes(c.tag, 1, 8000, c.bits)}, {"data", std::string(16, '\0')}}), s))
            << c.tag << "/" << c.bits;
        EXPECT_EQ(s.encoding, c.encoding) << c.tag << "/" << c.bits;
    }
    // WAVE_FORMAT_EXTENSIBLE is read by its sub-format.
    auto extensible = [](std::uint16_t sub) {
        std::string f = waveFormatBytes(0xFFFE, 2, 8000, 32) + bytesOf({22, 0, 32, 0, 3, 0, 0, 0});
        f += static_cast<char>(sub & 0xFF);
        f += static_cast<char>(sub >> 8);
        return f + std::string(14, '\x01');
    };
    Sound f, p, other;
    ASSERT_TRUE(parse(riffFile("WAVE", {{"fmt ", extensible(3)}, {"data", std::string(8, '\0')}}), f));
    EXPECT_EQ(f.encoding, SampleEncoding::Float32);
    ASSERT_TRUE(parse(riffFile("WAVE", {{"fmt ", extensible(1)}, {"data", std::string(8, '\0')}}), p));
    EXPECT_EQ(p.encoding, SampleEncoding::SignedPcm32);
    EXPECT_EQ(parse(riffFile("WAVE", {{"fmt ", extensible(2)}, {"data", std::string(8, '\0')}}), other).kind,
              FailureKind::Unsupported);
}

TEST(WavFile, G711ExpandsToTheStandardValues) {
    EXPECT_EQ(expandALaw(0xD5), 8);
    EXPECT_EQ(expandALaw(0x55), -8);
    EXPECT_EQ(expandALaw(0xAA), 32256);
    EXPECT_EQ(expandALaw(0x2A), -32256);
    EXPECT_EQ(expandMuLaw(0xFF), 0);
    EXPECT_EQ(expandMuLaw(0x7F), 0);
    EXPECT_EQ(expandMuLaw(0x80), 32124);
    EXPECT_EQ(expandMuLaw(0x00), -32124);
}

TEST(WavFile, ConversionGivesStereoFloatAtTheOutputRate) {
    SdlSampleConverter converter;
    // 16-bit mono at the output rate: each sample becomes value / 32768 on both sides.
    Sound s;
    ASSERT_TRUE(parse(tools::pcm16Wav(1, 44100, {16384, -32768, 0, 8192}), s));
    ASSERT_TRUE(convertSound(&converter, s, 44100));
    ASSERT_TRUE(s.converted);
    const std::vector<float> expected = {0.5f, 0.5f, -1.0f, -1.0f, 0, 0, 0.25f, 0.25f};
    EXPECT_EQ(*s.converted, expected);

    // 24-bit stereo keeps its top bits: 0x400000 is a half.
    Sound s24;
    ASSERT_TRUE(parse(riffFile("WAVE", {{"fmt ", waveFormatBytes(1, 2, 44100, 24)}, {"data", bytesOf({0, 0, 0x40, 0, 0, 0xC0})}}), s24));
    ASSERT_TRUE(convertSound(&converter, s24, 44100));
    ASSERT_EQ(s24.converted->size(), 2u);
    EXPECT_NEAR((*s24.converted)[0], 0.5f, 1e-6);
    EXPECT_NEAR((*s24.converted)[1], -0.5f, 1e-6);

    // Float samples are taken as they are, never as integers.
    float values[2] = {0.125f, -0.75f};
    std::string raw(8, '\0');
    std::memcpy(raw.data(), values, 8);
    Sound sf;
    ASSERT_TRUE(parse(riffFile("WAVE", {{"fmt ", waveFormatBytes(3, 2, 44100, 32)}, {"data", raw}}), sf));
    ASSERT_TRUE(convertSound(&converter, sf, 44100));
    EXPECT_EQ(*sf.converted, (std::vector<float>{0.125f, -0.75f}));

    // Another rate is resampled by SDL: a second of 11025 Hz becomes about a second at 44100 Hz.
    Sound slow;
    ASSERT_TRUE(parse(tools::pcm16Wav(1, 11025, std::vector<std::int16_t>(11025, 1000)), slow));
    ASSERT_TRUE(convertSound(&converter, slow, 44100));
    EXPECT_NEAR(static_cast<double>(slow.converted->size() / 2), 44100.0, 64.0);

    // A few bytes at a rate of 1 sample per second would last hours: refused before anything is made.
    Sound hours;
    ASSERT_TRUE(parse(riffFile("WAVE", {{"fmt ", waveFormatBytes(1, 1, 1, 8)}, {"data", std::string(4000, '\x80')}}), hours));
    EXPECT_EQ(convertSound(&converter, hours, 44100).kind, FailureKind::TooLarge);
    EXPECT_FALSE(hours.converted);

    // An empty sound converts to nothing and stays playable.
    Sound empty;
    ASSERT_TRUE(parse(riffFile("WAVE", {{"fmt ", kFmt16Mono}, {"data", ""}}), empty));
    ASSERT_TRUE(convertSound(&converter, empty, 44100));
    EXPECT_TRUE(empty.converted && empty.converted->empty());
}

TEST(WavFile, WithoutAConverterASoundIsRefusedAfterItsLimitIsChecked) {
    Sound s;
    ASSERT_TRUE(parse(tools::pcm16Wav(1, 44100, {16384, -32768}), s));
    const Result r = convertSound(nullptr, s, 44100);
    EXPECT_EQ(r.kind, FailureKind::Unsupported);
    EXPECT_EQ(r.message, kNoSampleConverter);
    EXPECT_FALSE(s.converted);

    Sound hours;
    ASSERT_TRUE(parse(riffFile("WAVE", {{"fmt ", waveFormatBytes(1, 1, 1, 8)}, {"data", std::string(4000, '\x80')}}), hours));
    EXPECT_EQ(convertSound(nullptr, hours, 44100).kind, FailureKind::TooLarge);
}

}  // namespace
}  // namespace qv
