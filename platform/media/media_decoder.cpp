/*
 * Decodes a media file through FFmpeg into memory: pictures as RGBA buffers, sound as interleaved
 * stereo floats at the stream's own rate. decodeMediaFile picks at most one video and one sound
 * stream and feeds packets in file order to the matching decoder, whose frames go on to
 * takePicture or takeSound. At the end the decoders are drained first and the resampler last. One
 * Decoding object holds all the FFmpeg state.
 */
#include "platform/media/media_decoder.h"

#include "platform/media/ffmpeg_error.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace qv {

namespace {

// Owns the FFmpeg objects for one call. The pointers start null and the release functions accept
// null, so decodeMediaFile can return at any stage and still free exactly what was made.
struct Decoding {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* sound = nullptr;
    int videoIndex = -1, soundIndex = -1;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;

    ~Decoding() {
        sws_freeContext(scaler);
        swr_free(&resampler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&sound);
        avformat_close_input(&format);
    }

    // Returns an opened decoder, or null with `index` at -1; no packet carries that stream index,
    // so the read loop never hands one to a missing decoder.
    AVCodecContext* openStream(AVMediaType type, int& index) {
        const AVCodec* decoder = nullptr;
        index = av_find_best_stream(format, type, -1, -1, &decoder, 0);
        if (index < 0 || !decoder) return index = -1, nullptr;
        AVCodecContext* c = avcodec_alloc_context3(decoder);
        if (!c || avcodec_parameters_to_context(c, format->streams[index]->codecpar) < 0 ||
            avcodec_open2(c, decoder, nullptr) < 0) {
            // This also sets `c` to null, so the return below reports the failure.
            avcodec_free_context(&c);
            index = -1;
        }
        return c;
    }

    void takePicture(DecodedMedia& media, std::size_t maxPictures) {
        // Past the limit frames are still decoded but not kept; a limit of 0 keeps none.
        if (media.pictures.size() >= maxPictures || frame->width <= 0 || frame->height <= 0) return;
        // The context is reused while the frame's size and pixel format stay the same and rebuilt
        // when they change. Source and target sizes are equal, so only the pixel format is
        // converted.
        scaler = sws_getCachedContext(scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                      frame->width, frame->height, AV_PIX_FMT_RGBA, SWS_BILINEAR | SWS_ACCURATE_RND,
                                      nullptr, nullptr, nullptr);
        if (!scaler) return;
        std::vector<std::uint8_t> rgba(std::size_t(frame->width) * frame->height * 4);
        std::uint8_t* planes[4] = {rgba.data(), nullptr, nullptr, nullptr};
        // Rows are packed without padding: a 640-pixel row takes 2560 bytes.
        int strides[4] = {frame->width * 4, 0, 0, 0};
        sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
        media.pictures.push_back(std::move(rgba));
    }

    // Appends one frame's sound, or with `flush` what the resampler still holds; `frame` is not
    // read then.
    void takeSound(DecodedMedia& media, bool flush) {
        const int in = flush ? 0 : frame->nb_samples;
        // This is an upper bound, so the buffer grows by it and is trimmed to what was really
        // written. With 2000 values held, a capacity of 1152 grows it to 4304, and 1100 samples
        // received trim it to 4200.
        const int capacity = swr_get_out_samples(resampler, in);
        if (capacity <= 0) return;
        const std::size_t at = media.sound.size();
        media.sound.resize(at + std::size_t(capacity) * 2);
        std::uint8_t* out[1] = {reinterpret_cast<std::uint8_t*>(media.sound.data() + at)};
        const int got = swr_convert(resampler, out, capacity,
                                    flush ? nullptr : const_cast<const std::uint8_t**>(frame->extended_data), in);
        media.sound.resize(at + std::size_t(got > 0 ? got : 0) * 2);
    }

    // Everything the decoder has ready; with `packet` null it is told the stream ended first.
    void decode(AVCodecContext* c, const AVPacket* p, DecodedMedia& media, std::size_t maxPictures) {
        // A failure with a null packet does not return, so frames still waiting are collected.
        // Each call receives until the decoder has no more, which leaves it ready for the next
        // packet.
        if (avcodec_send_packet(c, p) < 0 && p) return;  // a damaged packet is skipped
        while (avcodec_receive_frame(c, frame) == 0) {
            if (c == video) takePicture(media, maxPictures);
            else takeSound(media, false);
            av_frame_unref(frame);
        }
    }
};

}  // namespace

Result decodeMediaFile(const std::string& path, DecodedMedia& media, std::size_t maxPictures) {
    // This level applies to the whole process, not just to this call.
    av_log_set_level(AV_LOG_QUIET);
    media = {};
    Decoding d;
    if (int r = avformat_open_input(&d.format, path.c_str(), nullptr, nullptr); r < 0) {
        const FailureKind kind = r == AVERROR(ENOENT)        ? FailureKind::NotFound
                                 : r == AVERROR_INVALIDDATA ? FailureKind::BadFormat
                                                            : FailureKind::Unreadable;
        return Result::failure(kind, path + ": " + ffmpegErrorText(r));
    }
    // Reads ahead into the file, since some containers do not give the stream parameters in a
    // header.
    if (int r = avformat_find_stream_info(d.format, nullptr); r < 0)
        return Result::failure(FailureKind::BadFormat, path + ": " + ffmpegErrorText(r));
    media.container = d.format->iformat->name;
    d.video = d.openStream(AVMEDIA_TYPE_VIDEO, d.videoIndex);
    d.sound = d.openStream(AVMEDIA_TYPE_AUDIO, d.soundIndex);
    // One missing stream is accepted; only a file with neither is refused.
    if (!d.video && !d.sound) return Result::failure(FailureKind::Unsupported, path + ": no picture or sound stream FFmpeg can decode");
    if (d.video) {
        media.videoCodec = d.video->codec->name;
        media.width = d.video->width;
        media.height = d.video->height;
        media.framesPerSecond = av_q2d(d.format->streams[d.videoIndex]->avg_frame_rate);
    }
    if (d.sound) {
        media.soundCodec = d.sound->codec->name;
        media.sampleRate = d.sound->sample_rate;
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        // Input and output rates are the same, so only the channel layout and sample format
        // change.
        if (swr_alloc_set_opts2(&d.resampler, &stereo, AV_SAMPLE_FMT_FLT, d.sound->sample_rate, &d.sound->ch_layout,
                                d.sound->sample_fmt, d.sound->sample_rate, 0, nullptr) < 0 ||
            swr_init(d.resampler) < 0)
            return Result::failure(FailureKind::Unsupported, path + ": the sound cannot be converted");
    }
    d.packet = av_packet_alloc();
    d.frame = av_frame_alloc();
    if (!d.packet || !d.frame) return Result::failure(FailureKind::TooLarge, "out of memory");
    // Packets of other streams are dropped, and each packet is released before the next read
    // reuses the struct.
    while (av_read_frame(d.format, d.packet) >= 0) {
        if (d.packet->stream_index == d.videoIndex) d.decode(d.video, d.packet, media, maxPictures);
        else if (d.packet->stream_index == d.soundIndex) d.decode(d.sound, d.packet, media, maxPictures);
        av_packet_unref(d.packet);
    }
    // Decoders may hold frames back, for example to reorder them; a null packet makes them give up
    // the rest.
    if (d.video) d.decode(d.video, nullptr, media, maxPictures);
    if (d.sound) {
        d.decode(d.sound, nullptr, media, maxPictures);
        // Must follow the decoder's drain, whose last frames still pass through the resampler.
        d.takeSound(media, true);
    }
    return Result::success();
}

}  // namespace qv
