// Every WAV file of the real-data set behaves as its row says: the play rows give a sound of the
// file's format that converts for the mixer, the reject rows are refused with a reason.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <string>

#include "tests/support/real_data.h"
#include "audio/sound_conversion.h"
#include "audio/wav_file.h"
#include "platform/audio/sample_converter.h"

namespace qv {
namespace {

// Feeds each table row to one parameterised test, which reads the named file into a Sound,
// compares the parsed fields with the row, then converts that same Sound to 44100 Hz and checks
// the length and range of the result. Reading has to come first, because the conversion works on
// the format and bytes the reader stored. Rows marked as not playing stop after the refusal checks
// and never reach the converter. A separate test at the end compares one float file sample by
// sample with its own bytes.
struct RealWav {
    const char* path;  // under the real files' folder/wav
    bool play;
    int channels, rate, bits;
    // Bit depth alone does not settle this: the play rows with 8 bits include UnsignedPcm8, ALaw
    // and MuLaw, and those with 32 bits include SignedPcm32 and Float32.
    SampleEncoding encoding;
    // One frame holds a sample for every channel, so the six-channel row's 8820 frames are 52920
    // samples.
    std::size_t frames;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of RealWav;
// without it a failing row would be printed as raw bytes.
void PrintTo(const RealWav& f, std::ostream* os) { *os << f.path; }

using E = SampleEncoding;
// In rows with play false the numbers and the encoding are fillers that no check reads. A play row
// needs a nonzero rate, since the expected length is divided by it.
const RealWav kFiles[] = {
    {"hound/waveformatex-8bit-11025Hz-mono.wav", true, 1, 11025, 8, E::UnsignedPcm8, 4},
    {"audiofile/afsp/M1F1-uint8-AFsp.wav", true, 2, 8000, 8, E::UnsignedPcm8, 23493},
    {"hound/waveformatex-16bit-44100Hz-stereo.wav", true, 2, 44100, 16, E::SignedPcm16, 4},
    {"jstrait/valid/stereo_pcm_24_44100.wav", true, 2, 44100, 24, E::SignedPcm24, 2240},
    {"jstrait/valid/stereo_pcm_32_44100.wav", true, 2, 44100, 32, E::SignedPcm32, 2240},
    {"scipy/test-44100Hz-le-1ch-4bytes.wav", true, 1, 44100, 32, E::SignedPcm32, 4410},
    {"scipy/test-44100Hz-2ch-32bit-float-le.wav", true, 2, 44100, 32, E::Float32, 441},
    {"hound/waveformatextensible-32bit-48kHz-stereo.wav", true, 2, 48000, 32, E::SignedPcm32, 2},
    {"audiofile/afsp/M1F1-int16WE-AFsp.wav", true, 2, 8000, 16, E::SignedPcm16, 23493},
    {"adaaudio/5_1ch_sine.wav", true, 6, 44100, 16, E::SignedPcm16, 8820},
    {"audiofile/dobson/stereol.wav", true, 2, 22050, 16, E::SignedPcm16, 29016},
    {"hound/nonstandard-01.wav", true, 2, 48000, 24, E::SignedPcm24, 1},
    {"androidx/sample_with_odd_metadata_chunk_size.wav", true, 1, 44100, 16, E::SignedPcm16, 44100},
    {"jstrait/valid/format_chunk_with_extra_byte_and_padding_byte.wav", true, 1, 44100, 8, E::UnsignedPcm8, 2240},
    {"jstrait/invalid/format_chunk_with_extra_byte_and_missing_padding_byte.wav", true, 1, 44100, 8, E::UnsignedPcm8, 2240},
    {"jstrait/valid/mono_pcm_16_44100_junk_chunk_with_padding_byte.wav", true, 1, 44100, 16, E::SignedPcm16, 2240},
    {"audiofile/afsp/M1F1-Alaw-AFsp.wav", true, 2, 8000, 8, E::ALaw, 23493},
    {"scipy/test-8000Hz-le-1ch-1byte-ulaw.wav", true, 1, 8000, 8, E::MuLaw, 9},
    {"taglib/pcm_with_fact_chunk.wav", true, 2, 1000, 16, E::SignedPcm16, 3675},
    {"scipy/test-44100Hz-le-1ch-4bytes-early-eof.wav", true, 1, 44100, 32, E::SignedPcm32, 236},
    {"jstrait/valid/no_samples.wav", true, 1, 44100, 8, E::UnsignedPcm8, 0},
    {"androidx/sample_ima_adpcm.wav", false, 0, 0, 0, E::SignedPcm16, 0},
    {"audiofile/regression/traveling.wav", false, 0, 0, 0, E::SignedPcm16, 0},
    {"scipy/test-44100Hz-be-1ch-4bytes.wav", false, 0, 0, 0, E::SignedPcm16, 0},
    {"taglib/rf64.wav", false, 0, 0, 0, E::SignedPcm16, 0},
    {"jstrait/invalid/format_chunk_after_data_chunk.wav", false, 0, 0, 0, E::SignedPcm16, 0},
    {"jstrait/invalid/no_data_chunk.wav", false, 0, 0, 0, E::SignedPcm16, 0},
    {"audiofile/nist/ex1_01.wav", false, 0, 0, 0, E::SignedPcm16, 0},
    {"audiofile/invalid/zero-channels.wav", false, 0, 0, 0, E::SignedPcm16, 0},
    {"taglib/segfault.wav", false, 0, 0, 0, E::SignedPcm16, 0},
    {"hound/fuzz/oom-48ae4cd061ff8578ad3f23dc87624bd365cf5216.wav", false, 0, 0, 0, E::SignedPcm16, 0},
};

class WavRealData : public ::testing::TestWithParam<RealWav> {};

TEST_P(WavRealData, BehavesAsItsRowSays) {
    QV_NEEDS_REAL_DATA();
    const RealWav& f = GetParam();
    const std::string path = qv::test::realDataDir() + "/wav/" + f.path;
    Sound s;
    const Result r = readWavFile(path, s);
    // Checked before the branch, because a missing file is a failed read too and could otherwise
    // pass for a correctly refused one.
    ASSERT_NE(r.kind, FailureKind::NotFound) << path;
    if (!f.play) {
        EXPECT_FALSE(r);
        EXPECT_FALSE(r.message.empty());
        EXPECT_TRUE(s.data.empty());
        return;
    }
    ASSERT_TRUE(r) << r.message;
    EXPECT_EQ(s.format.channels, f.channels);
    EXPECT_EQ(s.format.samplesPerSecond, static_cast<std::uint32_t>(f.rate));
    EXPECT_EQ(s.format.bitsPerSample, f.bits);
    EXPECT_EQ(s.encoding, f.encoding);
    EXPECT_EQ(s.frameCount(), f.frames);
    SdlSampleConverter converter;
    ASSERT_TRUE(convertSound(&converter, s, 44100));
    ASSERT_TRUE(s.converted);
    const double expected = static_cast<double>(f.frames) * 44100.0 / f.rate;
    // The output is interleaved stereo whatever the file's channel count, so half its size is the
    // frame count. For 9 frames at 8000 Hz, 9 * 44100 / 8000 is about 49.6, with about 2.5 allowed
    // either way; the constant 2 keeps very short files from failing on rounding.
    EXPECT_NEAR(static_cast<double>(s.converted->size() / 2), expected, expected * 0.01 + 2);
    // Decoded, never played as raw bytes of another coding: every sample lies in the float range (the
    // resampler may ring past it a little, so only the files at the output's rate are held to it).
    if (f.rate == 44100) {
        // A NaN fails here as well, since it compares false with everything.
        for (float v : *s.converted) ASSERT_LE(std::abs(v), 1.0001f);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, WavRealData, ::testing::ValuesIn(kFiles));

// Sharing the suite name with the parameterised test causes no clash, because the instantiated one
// is registered under the prefix "Files/".
TEST(WavRealData, FloatSamplesAreTheFilesOwnValues) {
    QV_NEEDS_REAL_DATA();
    // The float file at the output's own rate and channel count passes through unchanged.
    const std::string path = qv::test::realDataDir() + "/wav/scipy/test-44100Hz-2ch-32bit-float-le.wav";
    Sound s;
    ASSERT_TRUE(readWavFile(path, s));
    SdlSampleConverter converter;
    ASSERT_TRUE(convertSound(&converter, s, 44100));
    // Four bytes per float on both sides: 441 stereo frames are 882 floats and 3528 bytes. This
    // also keeps the copies below inside the file's data.
    ASSERT_EQ(s.converted->size() * 4, s.data.size());
    for (std::size_t i = 0; i < s.converted->size(); ++i) {
        float v;
        // Copied rather than read through a cast pointer, which would break the aliasing rules for
        // a byte buffer.
        std::memcpy(&v, s.data.data() + i * 4, 4);
        ASSERT_EQ((*s.converted)[i], v) << i;
    }
}

}  // namespace
}  // namespace qv
