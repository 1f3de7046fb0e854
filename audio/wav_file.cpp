#include "audio/wav_file.h"

#include <cstring>
#include <optional>

#include "base/bytes/byte_reader.h"
#include "base/bytes/checked_parse.h"
#include "base/fs/path_resolver.h"

namespace qv {

namespace {

constexpr std::uint16_t kTagPcm = 1;
constexpr std::uint16_t kTagFloat = 3;
constexpr std::uint16_t kTagALaw = 6;
constexpr std::uint16_t kTagMuLaw = 7;
constexpr std::uint16_t kTagExtensible = 0xFFFE;
constexpr int kMaxChannels = 8;

struct FormatChunk {
    WaveFormat format;
    std::uint16_t subFormatTag = 0;  // WAVE_FORMAT_EXTENSIBLE: the first two bytes of the sub-format GUID
    bool complete = false;           // the 16 bytes every format chunk holds are present
};

struct Walk {
    std::optional<FormatChunk> fmt;
    bool haveData = false;
    std::size_t dataOffset = 0, dataBytes = 0;
};

FormatChunk readFormatChunk(const std::uint8_t* p, std::size_t available) {
    FormatChunk f;
    ByteReader r(p, available);
    f.format.formatTag = r.u16();
    f.format.channels = r.u16();
    f.format.samplesPerSecond = r.u32();
    f.format.averageBytesPerSecond = r.u32();
    f.format.blockAlign = r.u16();
    f.format.bitsPerSample = r.u16();
    f.complete = !r.failed();
    // cbSize (2), valid bits (2), channel mask (4), then the sub-format GUID.
    if (f.complete && f.format.formatTag == kTagExtensible && r.skip(8)) f.subFormatTag = r.u16();
    return f;
}

// Walks the chunks from where `r` stands. The original moved on by exactly the stated size; standard RIFF
// writers pad odd-sized chunks with one byte, which `padOddSizes` follows. The walk ends at the first "data".
Walk walkChunks(ByteReader r, bool padOddSizes) {
    Walk walk;
    while (r.holds(1, 8)) {
        const std::uint8_t* id = r.pointer();
        r.skip(4);
        const std::uint32_t chunkSize = r.u32();
        const std::size_t available = chunkSize < r.remaining() ? chunkSize : r.remaining();
        if (std::memcmp(id, "data", 4) == 0) {
            walk.haveData = true;
            walk.dataOffset = r.position();
            walk.dataBytes = available;  // a size past the end of the file plays the bytes that exist
            return walk;
        }
        if (std::memcmp(id, "fmt", 3) == 0) walk.fmt = readFormatChunk(r.pointer(), available);
        std::uint64_t advance = chunkSize;
        if (padOddSizes && (chunkSize & 1)) ++advance;
        if (advance >= r.remaining()) break;
        r.skip(static_cast<std::size_t>(advance));
    }
    return walk;
}


// The RIFF header, the chunks up to "data", the format they give, how the samples are coded, then the
// samples.
class WavParser : CheckedParse {
public:
    WavParser(const std::uint8_t* bytes, std::size_t size, Sound& sound)
        : CheckedParse(bytes, size), bytes_(bytes), sound_(sound) {}

    Result parse() { return result(riff() && chunks() && format() && encoding() && samples()); }

private:
    bool riff() {
        if (!in_.holds(1, 12) || std::memcmp(in_.pointer(), "RIFF", 4) != 0 || std::memcmp(in_.pointer() + 8, "WAVE", 4) != 0)
            return fail(FailureKind::BadFormat, "not a RIFF WAVE file");
        in_.skip(12);
        return true;
    }

    bool chunks() {
        walk_ = walkChunks(in_, false);
        if (!walk_.haveData) walk_ = walkChunks(in_, true);
        if (!walk_.haveData) return fail(FailureKind::BadFormat, "no \"data\" chunk");
        if (!walk_.fmt) return fail(FailureKind::BadFormat, "no \"fmt \" chunk before the \"data\" chunk");
        if (!walk_.fmt->complete) return fail(FailureKind::BadFormat, "the \"fmt \" chunk is shorter than 16 bytes");
        return true;
    }

    bool format() {
        const WaveFormat& f = walk_.fmt->format;
        if (f.channels == 0 || f.channels > kMaxChannels)
            return failWith(FailureKind::Unsupported, std::to_string(f.channels) + " channels");
        if (f.samplesPerSecond == 0 || f.samplesPerSecond > 768000)
            return failWith(FailureKind::Unsupported, "a rate of " + std::to_string(f.samplesPerSecond) + " samples per second");
        return true;
    }

    // Decides how the bytes are coded; the original ignored the tag and played every file as PCM.
    bool encoding() {
        const WaveFormat& f = walk_.fmt->format;
        std::uint16_t tag = f.formatTag;
        if (tag == kTagExtensible) {
            const std::uint16_t sub = walk_.fmt->subFormatTag;
            if (sub != kTagPcm && sub != kTagFloat)
                return failWith(FailureKind::Unsupported,
                                "WAVE_FORMAT_EXTENSIBLE with sub-format " + std::to_string(sub) + " is not decoded");
            tag = sub;
        }
        const unsigned bits = f.bitsPerSample;
        if (tag == kTagALaw || tag == kTagMuLaw) {
            if (bits != 8) return failWith(FailureKind::Unsupported, "G.711 samples of " + std::to_string(bits) + " bits");
            encoding_ = tag == kTagALaw ? SampleEncoding::ALaw : SampleEncoding::MuLaw;
            return true;
        }
        if (tag == kTagFloat) {
            if (bits == 32) encoding_ = SampleEncoding::Float32;
            else if (bits == 64) encoding_ = SampleEncoding::Float64;
            else return failWith(FailureKind::Unsupported, "float samples of " + std::to_string(bits) + " bits");
            return true;
        }
        // PCM, and every other tag read as PCM with the file's bits, as the original did; compressed formats
        // (ADPCM, GSM) say 4 or 0 bits per sample and cannot be played that way.
        switch (bits) {
            case 8: encoding_ = SampleEncoding::UnsignedPcm8; break;
            case 16: encoding_ = SampleEncoding::SignedPcm16; break;
            case 24: encoding_ = SampleEncoding::SignedPcm24; break;
            case 32: encoding_ = SampleEncoding::SignedPcm32; break;
            default:
                return failWith(FailureKind::Unsupported, "format tag " + std::to_string(f.formatTag) + " with " +
                                                              std::to_string(bits) + " bits per sample cannot be played");
        }
        return true;
    }

    bool samples() {
        sound_.format = walk_.fmt->format;
        sound_.encoding = encoding_;
        // A partial frame at the end is dropped.
        const std::size_t frame = sound_.frameBytes();
        const std::size_t whole = walk_.dataBytes / frame * frame;
        sound_.data.assign(bytes_ + walk_.dataOffset, bytes_ + walk_.dataOffset + whole);
        return true;
    }

    const std::uint8_t* bytes_;
    Sound& sound_;
    Walk walk_;
    SampleEncoding encoding_{};
};

}  // namespace

std::uint32_t Sound::frameBytes() const {
    return static_cast<std::uint32_t>(format.channels) * ((format.bitsPerSample + 7u) / 8u);
}

Result parseWav(const std::uint8_t* bytes, std::size_t size, Sound& sound) {
    sound = Sound{};
    return WavParser(bytes, size, sound).parse();
}

Result readWavFile(const std::string& sjisFileName, Sound& sound) {
    sound = Sound{};
    std::string bytes;
    if (!readContentFile(sjisFileName, bytes, input_limits::kSound)) {
        Result why = checkContentFile(sjisFileName, input_limits::kSound);
        return why ? Result::failure(FailureKind::NotFound, "cannot be opened") : why;
    }
    return parseWav(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), sound);
}

}  // namespace qv
