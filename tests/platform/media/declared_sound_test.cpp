// A stream whose frames differ from what the stream declares: an AVI whose sound stream says stereo
// (and whose first frames are) while its later MP3 frames carry one channel. The media path converts each frame as it is (no read of a
// second plane that is not there), so the sound plays on both sides and the file ends normally.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/ffmpeg_video_files.h"
#include "tests/support/temp_folder.h"

namespace qv {
namespace {

// Writes MP3 frames into an AVI whose stream header claims two channels: `stereoFrames` frames of two
// channels first (what the reader's probe sees), then `monoFrames` of one; false when this FFmpeg has
// no MP3 encoder. Both channels carry the same tone.
bool writeStereoThenMonoMp3(const std::string& path, int stereoFrames, int monoFrames) {
    av_log_set_level(AV_LOG_QUIET);
    const AVCodec* mp3 = avcodec_find_encoder(AV_CODEC_ID_MP3);
    if (!mp3) return false;
    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, "avi", path.c_str()) < 0) return false;
    AVStream* stream = avformat_new_stream(format, nullptr);
    auto openEncoder = [&](int channels) {
        AVCodecContext* codec = avcodec_alloc_context3(mp3);
        codec->sample_rate = 44100;
        codec->sample_fmt = mp3->sample_fmts ? mp3->sample_fmts[0] : AV_SAMPLE_FMT_S16P;
        av_channel_layout_default(&codec->ch_layout, channels);
        codec->bit_rate = 128000;
        codec->time_base = AVRational{1, 44100};
        if (avcodec_open2(codec, mp3, nullptr) < 0) avcodec_free_context(&codec);
        return codec;
    };
    AVCodecContext* stereo = openEncoder(2);
    AVCodecContext* mono = openEncoder(1);
    bool ok = stereo && mono && avcodec_parameters_from_context(stream->codecpar, stereo) >= 0;
    stream->time_base = AVRational{1, 44100};
    ok = ok && avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(format, nullptr) >= 0;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    std::int64_t sample = 0;
    auto encode = [&](AVCodecContext* codec, int frames) {
        auto drain = [&] {
            while (avcodec_receive_packet(codec, packet) == 0) {
                av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
                packet->stream_index = stream->index;
                av_interleaved_write_frame(format, packet);
            }
        };
        for (int i = 0; ok && i < frames; ++i) {
            frame->nb_samples = codec->frame_size;
            frame->format = codec->sample_fmt;
            frame->sample_rate = codec->sample_rate;
            av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout);
            ok = av_frame_get_buffer(frame, 0) >= 0;
            const bool planar = av_sample_fmt_is_planar(codec->sample_fmt);
            const int channels = codec->ch_layout.nb_channels;
            for (int s = 0; ok && s < frame->nb_samples; ++s) {
                const double v = 0.5 * std::sin((sample + s) * 2 * M_PI * 440 / 44100);
                for (int ch = 0; ch < channels; ++ch) {
                    const int plane = planar ? ch : 0, at = planar ? s : s * channels + ch;
                    if (codec->sample_fmt == AV_SAMPLE_FMT_FLTP || codec->sample_fmt == AV_SAMPLE_FMT_FLT)
                        reinterpret_cast<float*>(frame->data[plane])[at] = static_cast<float>(v);
                    else if (codec->sample_fmt == AV_SAMPLE_FMT_S32P || codec->sample_fmt == AV_SAMPLE_FMT_S32)
                        reinterpret_cast<std::int32_t*>(frame->data[plane])[at] = static_cast<std::int32_t>(v * 2147483647.0);
                    else
                        reinterpret_cast<std::int16_t*>(frame->data[plane])[at] = static_cast<std::int16_t>(v * 32767);
                }
            }
            frame->pts = sample;
            sample += frame->nb_samples;
            ok = ok && avcodec_send_frame(codec, frame) >= 0;
            drain();
            av_frame_unref(frame);
        }
        avcodec_send_frame(codec, nullptr);
        drain();
    };
    if (ok) encode(stereo, stereoFrames);
    if (ok) encode(mono, monoFrames);
    ok = ok && av_write_trailer(format) >= 0;
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&stereo);
    avcodec_free_context(&mono);
    avio_closep(&format->pb);
    avformat_free_context(format);
    return ok;
}

TEST(DeclaredSound, FramesOfOneChannelInAStreamDeclaredStereoPlayOnBothSides) {
    const std::string path = (test::makeTempFolder("declared-sound") / "mono-as-stereo.avi").string();
    if (!writeStereoThenMonoMp3(path, 8, 40)) GTEST_SKIP() << "this FFmpeg writes no MP3";
    FfmpegVideoFiles files;
    std::unique_ptr<VideoFile> media;
    ASSERT_TRUE(files.open(path, 44100, media)) << path;
    ASSERT_TRUE(media->hasSound());
    std::vector<float> sound;
    for (int block = 0; block < 200 && !media->ended(); ++block) {
        std::vector<float> mix(2048 * 2, 0.0f);
        const std::size_t got = media->mixSound(mix.data(), 2048);
        sound.insert(sound.end(), mix.begin(), mix.begin() + static_cast<std::ptrdiff_t>(got * 2));
        if (got == 0) break;
    }
    EXPECT_TRUE(media->ended());
    EXPECT_EQ(media->problem(), "");
    // About a second of the tone (48 frames of 1152 samples), the same on both sides.
    ASSERT_GT(sound.size() / 2, 40u * 1152);
    float loudest = 0;
    for (std::size_t i = 0; i + 1 < sound.size(); i += 2) {
        EXPECT_FLOAT_EQ(sound[i], sound[i + 1]) << "frame " << i / 2;
        loudest = std::max(loudest, std::fabs(sound[i]));
        if (sound[i] != sound[i + 1]) break;
    }
    EXPECT_GT(loudest, 0.3f);
}

}  // namespace
}  // namespace qv
