/*
 * Plays a media file back through FFmpeg, pictures as BGRA by time and sound as float stereo at
 * the caller's rate. The file is opened once for each kind of stream, so reading ahead in one
 * never means storing packets of the other. The caller does the pulling: asking for a time
 * converts the pictures due by then, asking for sound decodes until the request is met or the
 * sound ends. Either stream may be missing, but not both. A listing of a file's streams and a
 * writer of small grey test videos stand beside this.
 */
#include "platform/media/ffmpeg_video_files.h"

#include "platform/media/ffmpeg_error.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

namespace qv {

namespace {

// Shared by StreamDecoder, for a stream it cannot decode, and by openStreams, for a file where
// neither kind is left.
constexpr const char* kNoDecodableStream = "no picture or sound stream FFmpeg can decode";

// One stream of a file, demuxed from its own format context so the two streams are read independently.
class StreamDecoder {
public:
    ~StreamDecoder() {
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&codec_);
        avformat_close_input(&format_);
    }
    // Unsupported when the file opens but has no stream of this type that can be decoded.
    Result open(const std::string& path, AVMediaType type) {
        // On failure avformat_open_input frees the context and sets format_ to null, so the
        // destructor has nothing left to close.
        if (int r = avformat_open_input(&format_, path.c_str(), nullptr, nullptr); r < 0)
            return Result::failure(r == AVERROR(ENOENT) ? FailureKind::NotFound : FailureKind::Unreadable,
                                   ffmpegErrorText(r));
        if (int r = avformat_find_stream_info(format_, nullptr); r < 0)
            return Result::failure(FailureKind::BadFormat, ffmpegErrorText(r));
        const Result undecodable = Result::failure(FailureKind::Unsupported, kNoDecodableStream);
        const AVCodec* decoder = nullptr;
        // Chooses the stream and its decoder together, so a stream whose codec has no decoder here
        // ends as undecodable, like an absent one.
        index_ = av_find_best_stream(format_, type, -1, -1, &decoder, 0);
        if (index_ < 0 || !decoder) return undecodable;
        codec_ = avcodec_alloc_context3(decoder);
        if (!codec_ || avcodec_parameters_to_context(codec_, format_->streams[index_]->codecpar) < 0)
            return undecodable;
        codec_->thread_count = 1;
        if (avcodec_open2(codec_, decoder, nullptr) < 0) return undecodable;
        packet_ = av_packet_alloc();
        frame_ = av_frame_alloc();
        timeBase_ = av_q2d(format_->streams[index_]->time_base);
        return packet_ && frame_ ? Result::success() : undecodable;
    }
    // The next decoded frame, or null at the end.
    AVFrame* next() {
        // The codec is asked for a frame first and fed only when it wants input, so all frames of
        // one packet come out before the next is read. At the file's end a null packet starts the
        // flush and the delayed frames follow. Any other decoding error ends the stream for good.
        // The frame returned is frame_ itself, overwritten by the next call.
        while (!drained_) {
            const int r = avcodec_receive_frame(codec_, frame_);
            if (r == 0) return frame_;
            if (r == AVERROR_EOF) {
                drained_ = true;
                break;
            }
            if (r != AVERROR(EAGAIN)) {
                drained_ = true;
                break;
            }
            if (demuxed_) {
                avcodec_send_packet(codec_, nullptr);
                continue;
            }
            const int read = av_read_frame(format_, packet_);
            if (read < 0) {
                demuxed_ = true;
                avcodec_send_packet(codec_, nullptr);
                continue;
            }
            if (packet_->stream_index == index_) avcodec_send_packet(codec_, packet_);  // a bad packet is skipped
            av_packet_unref(packet_);
        }
        return nullptr;
    }
    double secondsOf(const AVFrame* f) const {
        // FFmpeg's estimate is preferred because it can fill in for a missing or broken pts.
        // Timestamp 7200 in a time base of 1/90000 is 0.08 seconds; -1 stands for no time at all.
        const std::int64_t ts = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
        return ts == AV_NOPTS_VALUE ? -1.0 : ts * timeBase_;
    }
    AVCodecContext* codec() const { return codec_; }

private:
    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    int index_ = -1;
    double timeBase_ = 0;
    bool demuxed_ = false, drained_ = false;
};

// Joins up to two StreamDecoders. The picture side keeps one decoded frame waiting until its time
// comes; the sound side keeps a buffer of converted samples that is refilled when used up. A null
// decoder means the file lacks that kind of stream.
class FfmpegVideoFile final : public VideoFile {
public:
    ~FfmpegVideoFile() override {
        sws_freeContext(scaler_);
        swr_free(&resampler_);
        av_channel_layout_uninit(&inLayout_);
    }
    // Tries both kinds of stream and fails only when neither can be used. The first picture is
    // decoded here already, so that advancePictures has one to compare with the clock.
    Result openStreams(const std::string& path, int rate) {
        rate_ = rate;
        // The file's own failure says more than a missing stream: the last one of those is reported.
        Result failed = Result::failure(FailureKind::Unsupported, kNoDecodableStream);
        auto note = [&failed](Result r) {
            if (r.kind != FailureKind::Unsupported) failed = std::move(r);
        };
        auto pictures = std::make_unique<StreamDecoder>();
        if (Result r = pictures->open(path, AVMEDIA_TYPE_VIDEO); r) pictures_ = std::move(pictures);
        else note(std::move(r));
        auto sound = std::make_unique<StreamDecoder>();
        if (Result r = sound->open(path, AVMEDIA_TYPE_AUDIO); r) sound_ = std::move(sound);
        else note(std::move(r));
        if (sound_) {
            // Tried with the format the stream declares, so that sound the resampler cannot take
            // counts as missing from the start. rate_ must be set by now, as it is the output
            // rate.
            AVCodecContext* c = sound_->codec();
            if (!configureResampler(c->ch_layout, c->sample_fmt, c->sample_rate)) sound_.reset();
        }
        if (!pictures_ && !sound_) return failed;
        if (pictures_) fetchPicture();
        return Result::success();
    }
    bool hasPictures() const override { return pictures_ != nullptr; }
    bool hasSound() const override { return sound_ != nullptr; }

    // Converts the pictures due by the given time, one after another, so the image ends as the
    // latest. With pictures at 0, 0.04, 0.08 and 0.12, a first call for 0.1 ends on the one at
    // 0.08 and leaves 0.12 waiting. The small margin keeps rounding from delaying a picture due
    // exactly now.
    bool advancePictures(double seconds, VideoImage& image) override {
        bool changed = false;
        while (pending_ && pendingSeconds_ <= seconds + 1e-9) {
            // Must come before fetchPicture, which has the decoder reuse the frame pending_ points
            // to.
            convert(pending_, image);
            changed = true;
            fetchPicture();
        }
        return changed;
    }

    // Adds to what out already holds instead of replacing it, so the caller must supply
    // initialised samples. A result below frames means the sound ran out, and the rest of out is
    // left as it was.
    std::size_t mixSound(float* out, std::size_t frames) override {
        std::size_t done = 0;
        while (done < frames && sound_) {
            // soundAt_ counts pairs while the buffer counts floats, hence the halves: 2048 floats
            // are 1024 pairs. After a refill the test runs again, since a refill can succeed with
            // an empty buffer.
            if (soundAt_ >= soundBuffer_.size() / 2) {
                if (!refillSound()) break;
                continue;
            }
            const std::size_t n = std::min(frames - done, soundBuffer_.size() / 2 - soundAt_);
            for (std::size_t i = 0; i < n * 2; ++i) out[done * 2 + i] += soundBuffer_[soundAt_ * 2 + i];
            soundAt_ += n;
            done += n;
        }
        return done;
    }

    bool ended() const override { return !pending_ && (!sound_ || soundEnded_); }
    std::string problem() const override { return problem_; }

private:
    void fetchPicture() {
        pending_ = pictures_->next();
        if (!pending_) return;
        const double s = pictures_->secondsOf(pending_);
        // Frames without times follow the last one at 25 per second.
        pendingSeconds_ = s >= 0 ? s : (pictureCount_ == 0 ? 0.0 : pendingSeconds_ + 0.04);
        // Times are made relative to the first picture, as many files do not start at zero: stamps
        // of 1.40 and 1.44 seconds become 0 and 0.04.
        if (pictureCount_ == 0) firstSeconds_ = pendingSeconds_;
        pendingSeconds_ -= firstSeconds_;
        ++pictureCount_;
    }
    // Writes packed BGRA rows into the caller's image. A frame that is refused or has no scaler
    // leaves the image as it was, serial included.
    void convert(AVFrame* f, VideoImage& image) {
        // Pictures beyond 4096 x 4096 are not shown: a hostile header must not claim gigabytes.
        if (f->width <= 0 || f->height <= 0 || static_cast<std::int64_t>(f->width) * f->height > 4096 * 4096) return;
        // Keeps the scaler while size and format stay the same and replaces it when a frame
        // differs, so a stream may change size midway.
        scaler_ = sws_getCachedContext(scaler_, f->width, f->height, static_cast<AVPixelFormat>(f->format), f->width,
                                       f->height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!scaler_) return;
        image.width = f->width;
        image.height = f->height;
        image.bgra.resize(static_cast<std::size_t>(f->width) * f->height * 4);
        std::uint8_t* planes[4] = {image.bgra.data(), nullptr, nullptr, nullptr};
        int strides[4] = {f->width * 4, 0, 0, 0};
        sws_scale(scaler_, f->data, f->linesize, 0, f->height, planes, strides);
        ++image.serial;
    }
    // The resampler from the given input to float stereo at the mix's rate; false when the input is
    // not one it takes (no channels, no rate, an unknown sample format).
    bool configureResampler(const AVChannelLayout& layout, int format, int rate) {
        // The old resampler and its layout go first, so that a refused input leaves resampler_
        // null, which refillSound tests.
        swr_free(&resampler_);
        av_channel_layout_uninit(&inLayout_);
        if (layout.nb_channels <= 0 || layout.nb_channels > 64 || rate <= 0 || format < 0 || format >= AV_SAMPLE_FMT_NB)
            return false;
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        if (swr_alloc_set_opts2(&resampler_, &stereo, AV_SAMPLE_FMT_FLT, rate_, const_cast<AVChannelLayout*>(&layout),
                                static_cast<AVSampleFormat>(format), rate, 0, nullptr) < 0 ||
            swr_init(resampler_) < 0) {
            swr_free(&resampler_);
            return false;
        }
        // Remembers the input just configured; frameMatchesResampler compares each frame with it
        // and rebuilds only on a change.
        if (av_channel_layout_copy(&inLayout_, &layout) < 0) return false;
        inFormat_ = format;
        inRate_ = rate;
        return true;
    }
    // A decoded frame is converted as it is, not as the stream declared itself: an MP3 stream declared
    // stereo may carry frames of one channel, whose missing second plane the resampler would read.
    bool frameMatchesResampler(const AVFrame* f) {
        if (f->format == inFormat_ && f->sample_rate == inRate_ && av_channel_layout_compare(&f->ch_layout, &inLayout_) == 0)
            return true;
        return configureResampler(f->ch_layout, f->format, f->sample_rate);
    }
    // Replaces the used-up buffer with the samples of one more decoded frame. Once the decoder has
    // none left, a call with null input draws out the resampler's tail. True means mixSound should
    // look again, false that no more will come.
    bool refillSound() {
        soundBuffer_.clear();
        soundAt_ = 0;
        AVFrame* f = soundEnded_ ? nullptr : sound_->next();
        if (f && (!frameMatchesResampler(f) || f->nb_samples < 0 || !f->extended_data)) {
            // A sound frame that cannot be converted ends the sound; the pictures go on.
            problem_ = "the sound stream has a frame that cannot be converted (" +
                       std::to_string(f->ch_layout.nb_channels) + " channels at " + std::to_string(f->sample_rate) +
                       " Hz): the sound ends there";
            soundEnded_ = true;
            return false;
        }
        if (!resampler_) {
            soundEnded_ = true;
            return false;
        }
        // An upper bound that includes samples held from earlier frames; at the end, with no
        // frame, it covers the tail alone.
        const int capacity = swr_get_out_samples(resampler_, f ? f->nb_samples : 0);
        if (capacity <= 0 && !f) {
            soundEnded_ = true;
            return false;
        }
        // Two floats a pair, plus 64 floats to spare so that the buffer is not empty even when the
        // bound is zero. It is cut to the true count after the conversion.
        soundBuffer_.resize(static_cast<std::size_t>(std::max(capacity, 0)) * 2 + 64);
        std::uint8_t* outPlanes[1] = {reinterpret_cast<std::uint8_t*>(soundBuffer_.data())};
        const int got = swr_convert(resampler_, outPlanes, static_cast<int>(soundBuffer_.size() / 2),
                                    f ? const_cast<const std::uint8_t**>(f->extended_data) : nullptr, f ? f->nb_samples : 0);
        soundBuffer_.resize(got > 0 ? static_cast<std::size_t>(got) * 2 : 0);
        if (!f) soundEnded_ = true;
        // A frame may yield no samples while the resampler is still filling, and that must not be
        // taken for the end.
        return !soundBuffer_.empty() || f != nullptr;
    }

    std::unique_ptr<StreamDecoder> pictures_, sound_;
    SwsContext* scaler_ = nullptr;
    SwrContext* resampler_ = nullptr;
    AVChannelLayout inLayout_{};
    int inFormat_ = -1, inRate_ = 0;
    std::string problem_;
    // Not owned: it points to the frame inside pictures_ and holds only until the next
    // fetchPicture. Null once the pictures have run out.
    AVFrame* pending_ = nullptr;
    double pendingSeconds_ = 0, firstSeconds_ = 0;
    std::uint64_t pictureCount_ = 0;
    std::vector<float> soundBuffer_;
    std::size_t soundAt_ = 0;
    bool soundEnded_ = false;
    int rate_ = 44100;
};

}  // namespace

// The file is handed over only when a stream could be opened; on failure out stays null.
Result FfmpegVideoFiles::open(const std::string& path, int outputRate, std::unique_ptr<VideoFile>& out) {
    out.reset();
    av_log_set_level(AV_LOG_QUIET);
    auto file = std::make_unique<FfmpegVideoFile>();
    if (Result opened = file->openStreams(path, outputRate); !opened) return opened;
    out = std::move(file);
    return Result::success();
}

// Reads what the container and its streams declare, without decoding for playback. Values the file
// does not give keep the defaults of MediaInfo and MediaStreamInfo.
Result FfmpegVideoFiles::describe(const std::string& path, MediaInfo& out) {
    out = MediaInfo{};
    AVFormatContext* format = nullptr;
    if (int r = avformat_open_input(&format, path.c_str(), nullptr, nullptr); r < 0)
        return Result::failure(r == AVERROR(ENOENT) ? FailureKind::NotFound : FailureKind::Unreadable, ffmpegErrorText(r));
    if (int r = avformat_find_stream_info(format, nullptr); r < 0) {
        avformat_close_input(&format);
        return Result::failure(FailureKind::BadFormat, ffmpegErrorText(r));
    }
    out.container = format->iformat && format->iformat->name ? format->iformat->name : "unknown";
    // The container's duration is in units of 1/AV_TIME_BASE, microseconds, so 2500000 is 2.5
    // seconds. A stream's duration below is in that stream's own time base.
    if (format->duration != AV_NOPTS_VALUE && format->duration >= 0) out.seconds = format->duration / double(AV_TIME_BASE);
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* stream = format->streams[i];
        const AVCodecParameters* p = stream->codecpar;
        MediaStreamInfo info;
        const char* type = av_get_media_type_string(p->codec_type);
        info.type = type ? type : "unknown";
        const char* codec = avcodec_get_name(p->codec_id);
        info.codec = codec ? codec : "unknown";
        // Says that a decoder for the codec exists in this FFmpeg; none is opened to try it.
        info.decodable = avcodec_find_decoder(p->codec_id) != nullptr;
        if (p->codec_type == AVMEDIA_TYPE_VIDEO) {
            info.width = p->width;
            info.height = p->height;
            if (stream->avg_frame_rate.den && stream->avg_frame_rate.num) info.framesPerSecond = av_q2d(stream->avg_frame_rate);
        } else if (p->codec_type == AVMEDIA_TYPE_AUDIO) {
            info.sampleRate = p->sample_rate;
            info.channels = p->ch_layout.nb_channels;
        }
        if (stream->duration != AV_NOPTS_VALUE && stream->duration >= 0) info.seconds = stream->duration * av_q2d(stream->time_base);
        out.streams.push_back(std::move(info));
    }
    avformat_close_input(&format);
    return Result::success();
}

// Writes frames grey pictures at 25 a second, growing brighter: Motion JPEG for a path ending in
// .avi or .AVI, MPEG-1 video in an MPEG stream otherwise. After the muxer is made, failures only
// clear ok, so that all paths reach the one cleanup at the end.
Result writeTestVideo(const std::string& path, int width, int height, int frames) {
    av_log_set_level(AV_LOG_QUIET);
    const bool avi = path.size() >= 4 && (path.compare(path.size() - 4, 4, ".avi") == 0 || path.compare(path.size() - 4, 4, ".AVI") == 0);
    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, avi ? "avi" : "mpeg", path.c_str()) < 0 || !format)
        return Result::failure(FailureKind::Unsupported, "no muxer");
    const AVCodec* encoder = avcodec_find_encoder(avi ? AV_CODEC_ID_MJPEG : AV_CODEC_ID_MPEG1VIDEO);
    AVStream* stream = encoder ? avformat_new_stream(format, nullptr) : nullptr;
    AVCodecContext* codec = encoder ? avcodec_alloc_context3(encoder) : nullptr;
    bool ok = stream && codec;
    if (ok) {
        codec->width = width;
        codec->height = height;
        codec->time_base = AVRational{1, 25};
        codec->framerate = AVRational{25, 1};
        codec->pix_fmt = avi ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
        codec->gop_size = 5;
        codec->max_b_frames = 0;
        codec->bit_rate = 400000;
        // Set before avcodec_open2, so that the codec headers land in the extradata that is then
        // copied to the stream.
        if (format->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        ok = avcodec_open2(codec, encoder, nullptr) >= 0 && avcodec_parameters_from_context(stream->codecpar, codec) >= 0;
        stream->time_base = codec->time_base;
    }
    if (ok) ok = avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
    if (ok) ok = avformat_write_header(format, nullptr) >= 0;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    if (ok && frame && packet) {
        frame->format = codec->pix_fmt;
        frame->width = width;
        frame->height = height;
        ok = av_frame_get_buffer(frame, 0) >= 0;
        auto drain = [&]() {
            while (avcodec_receive_packet(codec, packet) == 0) {
                av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
                packet->stream_index = stream->index;
                av_interleaved_write_frame(format, packet);
            }
        };
        // Runs one round more than there are pictures: the last sends a null frame, which makes
        // the codec give up what it still holds before the trailer is written.
        for (int i = 0; ok && i <= frames; ++i) {
            if (i == frames) {
                avcodec_send_frame(codec, nullptr);
                drain();
                break;
            }
            av_frame_make_writable(frame);
            // Spreads the brightness from 16 to 216: five pictures get 16, 66, 116, 166 and 216.
            // The max keeps a single picture from dividing by zero.
            const int grey = 16 + (200 * i) / std::max(1, frames - 1);
            for (int y = 0; y < height; ++y) std::memset(frame->data[0] + y * frame->linesize[0], grey, static_cast<std::size_t>(width));
            // The colour planes have half the width and height in 4:2:0, and 128 is their neutral
            // value, so the picture is pure grey.
            for (int y = 0; y < height / 2; ++y) {
                std::memset(frame->data[1] + y * frame->linesize[1], 128, static_cast<std::size_t>(width / 2));
                std::memset(frame->data[2] + y * frame->linesize[2], 128, static_cast<std::size_t>(width / 2));
            }
            frame->pts = i;
            ok = avcodec_send_frame(codec, frame) >= 0;
            drain();
        }
        if (ok) ok = av_write_trailer(format) >= 0;
    } else {
        ok = false;
    }
    // The free calls accept null, so this also serves a run that stopped early. The file is closed
    // before its format context goes, as that context does not close it.
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    if (format->pb) avio_closep(&format->pb);
    avformat_free_context(format);
    return ok ? Result::success() : Result::failure(FailureKind::Unsupported, "the encoder failed");
}

}  // namespace qv
