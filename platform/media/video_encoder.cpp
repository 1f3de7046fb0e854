/*
 * Turns RGBA pictures and a float stereo mix into a media file, or single pictures into PNG bytes,
 * through FFmpeg. Encoder names are chosen for a container first, then an encoder is opened with
 * them; pictures and sound arrive in turn and a closing call flushes everything. Pictures go
 * through a scaler into one reused frame, sound through a resampler and a FIFO that cuts it to the
 * codec's frame size. Both paths end in one drain step that hands packets to the muxer. The first
 * failure while writing is kept and returned by later calls.
 */
#include "platform/media/video_encoder.h"

#include "platform/media/ffmpeg_error.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <utility>

namespace qv {

namespace {

// One entry of a preference table: the name looked up in libavcodec and the wording shown to
// people. Entries may share a format, as the two H.264 libraries do.
struct Candidate {
    const char* encoder;
    const char* format;
};

// Every container's encoders, best first. H.264 comes from whichever library the installation has;
// MPEG-4 part 2 is FFmpeg's own and always there. A video codec must be one the container allows.
const Candidate kH264OrMpeg4[] = {{"libx264", "H.264"}, {"libopenh264", "H.264"}, {"mpeg4", "MPEG-4 part 2"}};
const Candidate kWebmVideo[] = {{"libvpx-vp9", "VP9"}, {"libvpx", "VP8"}};
const Candidate kAac[] = {{"aac", "AAC"}};
const Candidate kFlac[] = {{"flac", "FLAC"}};
const Candidate kWebmSound[] = {{"libopus", "Opus"}, {"libvorbis", "Vorbis"}};
const Candidate kPcm[] = {{"pcm_s16le", "16-bit PCM"}};

// Takes the first entry that is neither hidden nor absent from this libavcodec, so table order is
// preference. With libx264 hidden and libopenh264 not installed, kH264OrMpeg4 yields mpeg4. When
// nothing fits, name and format stay untouched.
template <std::size_t N>
bool pick(const Candidate (&list)[N], const std::vector<std::string>& hidden, std::string& name, std::string& format) {
    for (const Candidate& c : list) {
        if (std::find(hidden.begin(), hidden.end(), c.encoder) != hidden.end()) continue;
        if (avcodec_find_encoder_by_name(c.encoder)) {
            name = c.encoder;
            format = c.format;
            return true;
        }
    }
    return false;
}

// Builds the text for a refusal, naming a repeated format once. For kH264OrMpeg4 the second entry
// adds only its encoder, which gives: H.264 or MPEG-4 part 2 (libx264, libopenh264, mpeg4).
template <std::size_t N>
std::string namesOf(const Candidate (&list)[N]) {
    std::string formats, encoders;
    for (const Candidate& c : list) {
        if (formats.find(c.format) == std::string::npos) formats += std::string(formats.empty() ? "" : " or ") + c.format;
        encoders += std::string(encoders.empty() ? "" : ", ") + c.encoder;
    }
    return formats + " (" + encoders + ")";
}

// The version is packed as major, minor and micro in 16, 8 and 8 bits, so 0x010203 reads 1.2.3.
// The buffer is static so that the returned pointer outlives the call.
const char* libraryVersion() {
    static char text[32];
    const unsigned v = avcodec_version();
    std::snprintf(text, sizeof text, "%u.%u.%u", v >> 16, (v >> 8) & 0xFF, v & 0xFF);
    return text;
}

// A sample format the encoder takes: float where it can, else 16-bit, else its first.
AVSampleFormat sampleFormatFor(const AVCodec* codec) {
    if (!codec->sample_fmts) return AV_SAMPLE_FMT_FLTP;
    const AVSampleFormat preferred[] = {AV_SAMPLE_FMT_FLTP, AV_SAMPLE_FMT_FLT, AV_SAMPLE_FMT_S16, AV_SAMPLE_FMT_S16P};
    // The outer loop runs over the preferences, so the codec's own order does not matter: one that
    // lists S16 before FLTP still gets FLTP.
    for (AVSampleFormat want : preferred)
        for (const AVSampleFormat* f = codec->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f)
            if (*f == want) return want;
    return codec->sample_fmts[0];
}

// The mix's own rate where the encoder takes it, else the nearest it takes.
int sampleRateFor(const AVCodec* codec, int wanted) {
    if (!codec->supported_samplerates) return wanted;
    int best = 0;
    // The list ends with a zero. Later rates replace the first only when strictly nearer, so a tie
    // keeps the earlier one. With 48000 and 24000 on offer, 44100 picks 48000, 3900 away against
    // 20100.
    for (const int* r = codec->supported_samplerates; *r; ++r)
        if (*r == wanted || best == 0 || std::abs(*r - wanted) < std::abs(best - wanted)) best = *r;
    return best ? best : wanted;
}

// The settings that make each encoder's pictures good at a speed an export can keep up with. The thread
// counts are fixed, so the same input gives the same stream on every machine. x264 takes its fastest
// preset at a high quality: the slower ones make files a third the size but halve the export's speed
// (the encoder, not the renderer, sets the pace on a busy machine).
void tuneVideo(AVCodecContext* c, const std::string& name) {
    // These settings must be in place before finishOpen calls avcodec_open2, which is when the
    // encoders read them.
    c->thread_count = 4;
    if (name == "libx264") {
        av_opt_set(c->priv_data, "preset", "ultrafast", 0);
        av_opt_set(c->priv_data, "crf", "18", 0);
    } else if (name == "libopenh264") {
        c->bit_rate = 4000000;
    } else if (name == "mpeg4") {
        c->flags |= AV_CODEC_FLAG_QSCALE;
        // With the QSCALE flag the encoder holds a fixed quantiser instead of aiming at a bit
        // rate. The value is in lambda units, 118 to a quantiser step, so quantiser 3 is stored as
        // 354.
        c->global_quality = FF_QP2LAMBDA * 3;
        // With B-frames, packets leave later and in another order than pictures went in, so drain
        // cannot expect one packet per picture.
        c->max_b_frames = 2;
    } else if (name == "libvpx-vp9") {
        // A zero rate makes crf the only target; with a rate set, libvpx would treat it as a
        // ceiling on the quality mode.
        c->bit_rate = 0;
        av_opt_set(c->priv_data, "crf", "30", 0);
        av_opt_set(c->priv_data, "deadline", "realtime", 0);
        av_opt_set(c->priv_data, "cpu-used", "8", 0);
        av_opt_set(c->priv_data, "row-mt", "1", 0);
    } else if (name == "libvpx") {
        c->bit_rate = 4000000;
        av_opt_set(c->priv_data, "crf", "8", 0);
        av_opt_set(c->priv_data, "deadline", "realtime", 0);
        av_opt_set(c->priv_data, "cpu-used", "8", 0);
    }
}

void tuneSound(AVCodecContext* c, const std::string& name) {
    if (name == "aac") {
        c->bit_rate = 192000;
        // The quick search of the quantisers: at this rate it sounds the same and costs a fraction.
        av_opt_set(c->priv_data, "aac_coder", "fast", 0);
    } else if (name == "libvorbis") {
        c->bit_rate = 192000;
    }
    else if (name == "libopus") c->bit_rate = 160000;
}

// Holds one muxer with at most one picture and one sound stream. A null video_ or sound_ means the
// stream was left out, and the later steps skip it. The pointers start null, so the destructor can
// clean up after an open that stopped halfway. After open come addPicture and addSound in any mix,
// then finish once.
class Encoder final : public MediaEncoder {
public:
    // The streams belong to format_ and are freed with it. The file handle in pb is not, so it is
    // closed first; after a successful finish it is already null.
    ~Encoder() override {
        sws_freeContext(scaler_);
        swr_free(&resampler_);
        av_audio_fifo_free(fifo_);
        av_frame_free(&picture_);
        av_frame_free(&soundFrame_);
        av_packet_free(&packet_);
        avcodec_free_context(&video_);
        avcodec_free_context(&sound_);
        if (format_) {
            if (format_->pb) avio_closep(&format_->pb);
            avformat_free_context(format_);
        }
    }

    // The order matters: the streams must exist before the header is written, and the output is
    // opened only after the encoders accept their settings, because avio_open truncates an
    // existing file. Failures here are not stored in failure_, since MediaEncoder::open then drops
    // the whole object.
    Result open(const MediaOutputSettings& s) {
        settings_ = s;
        if (avformat_alloc_output_context2(&format_, nullptr, containerMuxerName(s.container), s.path.c_str()) < 0 || !format_)
            return Result::failure(FailureKind::Unsupported, std::string("this FFmpeg has no ") + containerMuxerName(s.container) + " muxer");
        // No version strings, dates or random identifiers: the same export gives the same file.
        format_->flags |= AVFMT_FLAG_BITEXACT;
        packet_ = av_packet_alloc();
        if (!packet_) return Result::failure(FailureKind::TooLarge, "out of memory");
        if (!s.encoders.video.empty()) {
            if (Result r = openVideo(); !r) return r;
        }
        if (!s.encoders.sound.empty()) {
            if (Result r = openSound(); !r) return r;
        }
        if (int r = avio_open(&format_->pb, s.path.c_str(), AVIO_FLAG_WRITE); r < 0)
            return Result::failure(FailureKind::Unreadable, "cannot write " + s.path + ": " + ffmpegErrorText(r));
        AVDictionary* options = nullptr;
        // Moves the MP4 index ahead of the media data when the trailer is written, so a player can
        // start before it has the whole file.
        if (s.container == MediaContainer::Mp4) av_dict_set(&options, "movflags", "+faststart", 0);
        const int r = avformat_write_header(format_, &options);
        av_dict_free(&options);
        if (r < 0) return Result::failure(FailureKind::Unreadable, "cannot write " + s.path + ": " + ffmpegErrorText(r));
        return Result::success();
    }

    // The caller gives no times: each picture takes the next count as its timestamp, in ticks of
    // 1/framesPerSecond, so timestamp 90 at 60 a second is 1.5 seconds.
    Result addPicture(const std::uint8_t* rgba) override {
        if (!failure_) return failure_;
        if (!video_) return Result::success();
        // The codec may still refer to the last picture's buffers; without this the scaler would
        // overwrite pixels waiting to be coded. A copy is made only when the buffers are shared.
        if (int r = av_frame_make_writable(picture_); r < 0) return fail("the picture encoder", r);
        const std::uint8_t* planes[1] = {rgba};
        const int strides[1] = {settings_.width * 4};
        sws_scale(scaler_, planes, strides, 0, settings_.height, picture_->data, picture_->linesize);
        picture_->pts = picturesSent_++;
        if (int r = avcodec_send_frame(video_, picture_); r < 0) return fail("the picture encoder", r);
        return drain(video_, videoStream_);
    }

    // Resamples into the FIFO, then encodes only the full frames waiting there. The rest stays for
    // the next call or for finish, so the caller need not match the codec's frame size.
    Result addSound(const float* interleaved, std::size_t frames) override {
        if (!failure_) return failure_;
        if (!sound_ || frames == 0) return Result::success();
        const std::uint8_t* in[1] = {reinterpret_cast<const std::uint8_t*>(interleaved)};
        if (Result r = resample(in, static_cast<int>(frames)); !r) return r;
        return sendWholeFrames(false);
    }

    // Empties each stage in the order sound flows through it: the resampler's tail, the FIFO's
    // remainder, then the codec, which a null frame switches to flushing. The trailer comes last
    // because it also writes the packets the muxer still holds for interleaving.
    Result finish() override {
        if (!failure_) return failure_;
        if (sound_) {
            if (Result r = resample(nullptr, 0); !r) return r;
            if (Result r = sendWholeFrames(true); !r) return r;
            if (int r = avcodec_send_frame(sound_, nullptr); r < 0) return fail("the sound encoder", r);
            if (Result r = drain(sound_, soundStream_); !r) return r;
        }
        if (video_) {
            if (int r = avcodec_send_frame(video_, nullptr); r < 0) return fail("the picture encoder", r);
            if (Result r = drain(video_, videoStream_); !r) return r;
        }
        if (int r = av_write_trailer(format_); r < 0) return fail("the container", r);
        // Writes are buffered, so an error may surface after the call that caused it. The I/O
        // context keeps it for this check, and closing is checked too because its last flush can
        // fail, for example on a full disk.
        if (format_->pb->error < 0) return fail("the container", format_->pb->error);
        if (int r = avio_closep(&format_->pb); r < 0) return fail("the container", r);
        return Result::success();
    }

private:
    // Finds the encoder and allocates its context and stream, but does not open it: the caller
    // fills in the settings first. The results go straight into members, so the destructor covers
    // a half-done allocation.
    Result openCodec(const std::string& name, AVCodecContext*& context, AVStream*& stream) {
        const AVCodec* codec = avcodec_find_encoder_by_name(name.c_str());
        if (!codec) return Result::failure(FailureKind::Unsupported, "this FFmpeg has no " + name + " encoder");
        context = avcodec_alloc_context3(codec);
        stream = avformat_new_stream(format_, nullptr);
        if (!context || !stream) return Result::failure(FailureKind::TooLarge, "out of memory");
        return Result::success();
    }

    Result finishOpen(AVCodecContext* context, AVStream* stream, const std::string& name) {
        // Containers such as MP4 keep codec headers in the file's header. The flag must precede
        // avcodec_open2, which then puts them in extradata, and the parameters are copied
        // afterwards so that they carry it.
        if (format_->oformat->flags & AVFMT_GLOBALHEADER) context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (int r = avcodec_open2(context, context->codec, nullptr); r < 0)
            return Result::failure(FailureKind::Unsupported, "the " + name + " encoder refused its settings: " + ffmpegErrorText(r));
        if (int r = avcodec_parameters_from_context(stream->codecpar, context); r < 0)
            return Result::failure(FailureKind::Unsupported, "the " + name + " encoder: " + ffmpegErrorText(r));
        // Only a hint: avformat_write_header may choose another time base for the stream, which is
        // why drain rescales.
        stream->time_base = context->time_base;
        return Result::success();
    }

    Result openVideo() {
        const std::string& name = settings_.encoders.video;
        if (Result r = openCodec(name, video_, videoStream_); !r) return r;
        video_->width = settings_.width;
        video_->height = settings_.height;
        video_->time_base = AVRational{1, settings_.framesPerSecond};
        video_->framerate = AVRational{settings_.framesPerSecond, 1};
        video_->sample_aspect_ratio = AVRational{1, 1};
        // A key frame at least every two seconds, 120 pictures at 60 a second, which bounds how
        // much a player must decode after a seek.
        video_->gop_size = settings_.framesPerSecond * 2;
        video_->pix_fmt = AV_PIX_FMT_YUV420P;
        // The studio-range BT.601 the scaler writes, said so that players convert back the same way.
        video_->colorspace = AVCOL_SPC_SMPTE170M;
        video_->color_primaries = AVCOL_PRI_SMPTE170M;
        video_->color_trc = AVCOL_TRC_SMPTE170M;
        video_->color_range = AVCOL_RANGE_MPEG;
        tuneVideo(video_, name);
        if (Result r = finishOpen(video_, videoStream_, name); !r) return r;
        videoStream_->avg_frame_rate = video_->framerate;
        scaler_ = sws_getContext(settings_.width, settings_.height, AV_PIX_FMT_RGBA, settings_.width, settings_.height,
                                 AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
        picture_ = av_frame_alloc();
        if (!scaler_ || !picture_) return Result::failure(FailureKind::Unsupported, "the picture converter could not be made");
        picture_->format = AV_PIX_FMT_YUV420P;
        picture_->width = settings_.width;
        picture_->height = settings_.height;
        if (av_frame_get_buffer(picture_, 0) < 0) return Result::failure(FailureKind::TooLarge, "out of memory");
        return Result::success();
    }

    // Settles the codec's format and rate first, then builds the resampler from the mix to those.
    // The codec's frame size is known only once finishOpen has opened it, so the FIFO is made
    // after that.
    Result openSound() {
        const std::string& name = settings_.encoders.sound;
        if (Result r = openCodec(name, sound_, soundStream_); !r) return r;
        const AVCodec* codec = sound_->codec;
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        av_channel_layout_copy(&sound_->ch_layout, &stereo);
        sound_->sample_fmt = sampleFormatFor(codec);
        sound_->sample_rate = sampleRateFor(codec, settings_.sampleRate);
        sound_->time_base = AVRational{1, sound_->sample_rate};
        tuneSound(sound_, name);
        if (Result r = finishOpen(sound_, soundStream_, name); !r) return r;
        // A codec without a fixed frame size, such as PCM, gets chunks of 1024 samples. One with a
        // fixed size must be given exactly that many in each frame before the last.
        const bool anySize = sound_->frame_size <= 0 || (codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
        frameSize_ = anySize ? 1024 : sound_->frame_size;
        smallLastFrame_ = anySize || (codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME);
        if (swr_alloc_set_opts2(&resampler_, &sound_->ch_layout, sound_->sample_fmt, sound_->sample_rate, &stereo,
                                AV_SAMPLE_FMT_FLT, settings_.sampleRate, 0, nullptr) < 0 ||
            swr_init(resampler_) < 0)
            return Result::failure(FailureKind::Unsupported, "the sound converter could not be made");
        // Room for four frames to begin with; av_audio_fifo_write enlarges the FIFO when more
        // arrives.
        fifo_ = av_audio_fifo_alloc(sound_->sample_fmt, 2, frameSize_ * 4);
        soundFrame_ = av_frame_alloc();
        if (!fifo_ || !soundFrame_) return Result::failure(FailureKind::TooLarge, "out of memory");
        return Result::success();
    }

    // Records the failure before returning it. The public calls look at failure_ first, so after
    // one error nothing more reaches the codecs or the file.
    Result fail(const char* what, int code) {
        failure_ = Result::failure(FailureKind::Unreadable,
                                   std::string("cannot write ") + settings_.path + ": " + what + " failed (" + ffmpegErrorText(code) + ")");
        return failure_;
    }

    // Converts the mix (or, with no input, what the converter still holds) into the encoder's samples.
    Result resample(const std::uint8_t** in, int frames) {
        const int capacity = swr_get_out_samples(resampler_, frames);
        if (capacity <= 0) return Result::success();
        std::uint8_t** converted = nullptr;
        if (av_samples_alloc_array_and_samples(&converted, nullptr, 2, capacity, sound_->sample_fmt, 0) < 0)
            return fail("the sound converter", AVERROR(ENOMEM));
        const int got = swr_convert(resampler_, converted, capacity, in, frames);
        Result result = Result::success();
        if (got < 0) result = fail("the sound converter", got);
        else if (got > 0 && av_audio_fifo_write(fifo_, reinterpret_cast<void**>(converted), got) < got)
            result = fail("the sound converter", AVERROR(ENOMEM));
        // Two allocations: the first pointer owns the samples of both channels, the array holds
        // the channel pointers. Errors above are kept in result instead of returned at once, so
        // that both are freed.
        av_freep(&converted[0]);
        av_freep(&converted);
        return result;
    }

    // Hands the encoder every whole frame of samples waiting; at the end the rest too, as a short frame
    // where the encoder takes one, else padded with silence.
    Result sendWholeFrames(bool atEnd) {
        // With frames of 1024 and 2500 samples waiting, two frames go out and 452 samples stay. At
        // the end those become a short frame, or a full one with 572 samples of silence behind
        // them.
        while (av_audio_fifo_size(fifo_) >= frameSize_ || (atEnd && av_audio_fifo_size(fifo_) > 0)) {
            const int available = std::min(av_audio_fifo_size(fifo_), frameSize_);
            // Each frame gets a new buffer, as the codec may still refer to the last one. Unref
            // also clears the fields, so they are set again before av_frame_get_buffer sizes the
            // buffer from them.
            av_frame_unref(soundFrame_);
            soundFrame_->format = sound_->sample_fmt;
            soundFrame_->sample_rate = sound_->sample_rate;
            av_channel_layout_copy(&soundFrame_->ch_layout, &sound_->ch_layout);
            soundFrame_->nb_samples = available < frameSize_ && !smallLastFrame_ ? frameSize_ : available;
            if (int r = av_frame_get_buffer(soundFrame_, 0); r < 0) return fail("the sound encoder", r);
            if (soundFrame_->nb_samples > available)
                av_samples_set_silence(soundFrame_->extended_data, available, soundFrame_->nb_samples - available, 2,
                                       sound_->sample_fmt);
            if (av_audio_fifo_read(fifo_, reinterpret_cast<void**>(soundFrame_->extended_data), available) < available)
                return fail("the sound encoder", AVERROR(EIO));
            // Timestamps count samples, matching the time base of 1/sample_rate: the third frame
            // of 1024 starts at 2048.
            soundFrame_->pts = samplesSent_;
            samplesSent_ += soundFrame_->nb_samples;
            if (int r = avcodec_send_frame(sound_, soundFrame_); r < 0) return fail("the sound encoder", r);
            if (Result r = drain(sound_, soundStream_); !r) return r;
        }
        return Result::success();
    }

    // Writes every packet the encoder has ready.
    Result drain(AVCodecContext* codec, AVStream* stream) {
        for (;;) {
            const int r = avcodec_receive_packet(codec, packet_);
            // The two normal ways out: the codec wants more input, or it has been flushed to its
            // end.
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return Result::success();
            if (r < 0) return fail(codec == video_ ? "the picture encoder" : "the sound encoder", r);
            // From the codec's ticks to the stream's: timestamp 3 at 1/60 becomes 50 where the
            // container counts milliseconds.
            av_packet_rescale_ts(packet_, codec->time_base, stream->time_base);
            packet_->stream_index = stream->index;
            // Takes over the packet's reference and leaves packet_ blank for the next round.
            // Packets may be held back until the other stream catches up, so that the file stays
            // in time order.
            const int written = av_interleaved_write_frame(format_, packet_);
            if (written < 0) return fail("the container", written);
            if (format_->pb && format_->pb->error < 0) return fail("the container", format_->pb->error);
        }
    }

    MediaOutputSettings settings_;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* video_ = nullptr;
    AVCodecContext* sound_ = nullptr;
    AVStream* videoStream_ = nullptr;
    AVStream* soundStream_ = nullptr;
    SwsContext* scaler_ = nullptr;
    SwrContext* resampler_ = nullptr;
    AVAudioFifo* fifo_ = nullptr;
    AVFrame* picture_ = nullptr;
    AVFrame* soundFrame_ = nullptr;
    AVPacket* packet_ = nullptr;
    std::int64_t picturesSent_ = 0, samplesSent_ = 0;
    int frameSize_ = 1024;
    bool smallLastFrame_ = false;
    Result failure_ = Result::success();
};

// Keeps one codec, frame and packet open for a run of pictures of the same size. encode reads
// width x height x 4 bytes from its input, so that size must match the one given to open.
class PngEncoder final : public PngPictureEncoder {
public:
    ~PngEncoder() override {
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&codec_);
    }
    Result open(int width, int height) {
        const AVCodec* png = avcodec_find_encoder(AV_CODEC_ID_PNG);
        if (!png) return Result::failure(FailureKind::Unsupported, "this FFmpeg has no png encoder");
        codec_ = avcodec_alloc_context3(png);
        frame_ = av_frame_alloc();
        packet_ = av_packet_alloc();
        if (!codec_ || !frame_ || !packet_) return Result::failure(FailureKind::TooLarge, "out of memory");
        codec_->width = width;
        codec_->height = height;
        codec_->pix_fmt = AV_PIX_FMT_RGB24;
        codec_->time_base = AVRational{1, 1};
        codec_->flags |= AV_CODEC_FLAG_BITEXACT;
        if (int r = avcodec_open2(codec_, png, nullptr); r < 0)
            return Result::failure(FailureKind::Unsupported, "the png encoder refused its settings: " + ffmpegErrorText(r));
        frame_->format = AV_PIX_FMT_RGB24;
        frame_->width = width;
        frame_->height = height;
        if (av_frame_get_buffer(frame_, 0) < 0) return Result::failure(FailureKind::TooLarge, "out of memory");
        return Result::success();
    }
    // The PNG coder delays nothing, so one frame in gives one packet out at once. A receive that
    // asks for more input is therefore treated as a failure.
    Result encode(const std::uint8_t* rgba, std::string& out) override {
        if (int r = av_frame_make_writable(frame_); r < 0) return fail(r);
        for (int y = 0; y < codec_->height; ++y) {
            const std::uint8_t* from = rgba + std::size_t(y) * codec_->width * 4;
            // Frame rows may be padded, so each starts at its own multiple of linesize: at width 5
            // a row holds 15 bytes of pixels, but the next may begin further on.
            std::uint8_t* to = frame_->data[0] + std::ptrdiff_t(y) * frame_->linesize[0];
            for (int x = 0; x < codec_->width; ++x, from += 4, to += 3) std::memcpy(to, from, 3);
        }
        frame_->pts = count_++;
        if (int r = avcodec_send_frame(codec_, frame_); r < 0) return fail(r);
        if (int r = avcodec_receive_packet(codec_, packet_); r < 0) return fail(r);
        out.assign(reinterpret_cast<const char*>(packet_->data), std::size_t(packet_->size));
        av_packet_unref(packet_);
        return Result::success();
    }

private:
    // Stores nothing, unlike Encoder's fail, so a later encode tries afresh.
    static Result fail(int code) {
        return Result::failure(FailureKind::Unsupported, "the png encoder failed (" + ffmpegErrorText(code) + ")");
    }
    AVCodecContext* codec_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    std::int64_t count_ = 0;
};

}  // namespace

const char* containerMuxerName(MediaContainer container) {
    switch (container) {
        case MediaContainer::Mp4: return "mp4";
        case MediaContainer::WebM: return "webm";
        case MediaContainer::Matroska: return "matroska";
        case MediaContainer::Wav: return "wav";
    }
    return "mp4";
}

// Only the streams asked for are looked up. After a failure choice may still hold the picture
// encoder found before the sound one proved missing, so it is meaningful only on success.
Result chooseEncoders(MediaContainer container, bool pictures, bool sound, const std::vector<std::string>& hidden,
                      EncoderChoice& choice) {
    choice = {};
    auto missing = [&](const std::string& what) {
        return Result::failure(FailureKind::Unsupported,
                               std::string("this FFmpeg (libavcodec ") + libraryVersion() + ") has no encoder for " + what);
    };
    switch (container) {
        case MediaContainer::Mp4:
        case MediaContainer::Matroska:
            if (pictures && !pick(kH264OrMpeg4, hidden, choice.video, choice.videoFormat))
                return missing(namesOf(kH264OrMpeg4) + " pictures");
            if (sound && container == MediaContainer::Mp4 && !pick(kAac, hidden, choice.sound, choice.soundFormat))
                return missing(namesOf(kAac) + " sound");
            if (sound && container == MediaContainer::Matroska && !pick(kFlac, hidden, choice.sound, choice.soundFormat))
                return missing(namesOf(kFlac) + " sound");
            return Result::success();
        case MediaContainer::WebM:
            if (pictures && !pick(kWebmVideo, hidden, choice.video, choice.videoFormat))
                return missing(namesOf(kWebmVideo) + " pictures");
            if (sound && !pick(kWebmSound, hidden, choice.sound, choice.soundFormat))
                return missing(namesOf(kWebmSound) + " sound");
            return Result::success();
        // WAV does not refuse a request for pictures: video stays empty, and Encoder then makes no
        // picture stream.
        case MediaContainer::Wav:
            if (sound && !pick(kPcm, hidden, choice.sound, choice.soundFormat)) return missing(namesOf(kPcm) + " sound");
            return Result::success();
    }
    return Result::failure(FailureKind::Unsupported, "no such container");
}

// The tables are searched without asking libavcodec, so libx264 is known even where it is not
// installed. Other names count only if libavcodec has them, and an empty one does not.
bool isKnownEncoderName(const std::string& name) {
    const std::initializer_list<std::pair<const Candidate*, std::size_t>> lists = {
        {kH264OrMpeg4, std::size(kH264OrMpeg4)}, {kWebmVideo, std::size(kWebmVideo)}, {kAac, std::size(kAac)},
        {kFlac, std::size(kFlac)}, {kWebmSound, std::size(kWebmSound)}, {kPcm, std::size(kPcm)}};
    for (const auto& [list, count] : lists)
        for (std::size_t i = 0; i < count; ++i)
            if (name == list[i].encoder) return true;
    return !name.empty() && avcodec_find_encoder_by_name(name.c_str());
}

// out is cleared first and filled only on success, so a failure leaves it null. The log level is
// global to FFmpeg, so its messages go quiet for the whole process and errors are told through
// Result.
Result MediaEncoder::open(const MediaOutputSettings& settings, std::unique_ptr<MediaEncoder>& out) {
    out.reset();
    av_log_set_level(AV_LOG_QUIET);
    auto encoder = std::make_unique<Encoder>();
    if (Result opened = encoder->open(settings); !opened) return opened;
    out = std::move(encoder);
    return Result::success();
}

Result PngPictureEncoder::open(int width, int height, std::unique_ptr<PngPictureEncoder>& out) {
    out.reset();
    av_log_set_level(AV_LOG_QUIET);
    auto encoder = std::make_unique<PngEncoder>();
    if (Result opened = encoder->open(width, height); !opened) return opened;
    out = std::move(encoder);
    return Result::success();
}

}  // namespace qv
