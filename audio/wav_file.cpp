/*
 * Reads a RIFF WAVE file held in memory into a Sound: its format, its coding and its whole frames
 * of sample bytes. parseWav clears the results and runs one WavParser, whose steps have a fixed
 * order because later ones rely on what earlier ones checked. The chunk walk notes positions and
 * sizes without copying samples; the last step copies them, so a refused file leaves the Sound
 * empty. An optional report is filled on success and failure alike, and mends() puts into
 * sentences what had to be worked around. convertSound must still run before the Sound can be
 * played.
 */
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

// What one walk found. `dataOffset` counts from the start of the file; `dataBytes` is what the
// file really holds of the chunk, while `dataStatedSize` is what its header claims.
struct Walk {
    std::optional<FormatChunk> fmt;
    bool haveData = false;
    std::size_t dataOffset = 0, dataBytes = 0;
    std::uint32_t dataStatedSize = 0;
    std::vector<WavChunk> chunks;
};

// Lists the chunks past "data" for the report; the reading ends at "data" and never looks at them.
void listRest(ByteReader r, bool padOddSizes, std::vector<WavChunk>& chunks) {
    constexpr std::size_t kMaxListed = 1024;  // a file of tiny chunks cannot grow the report without end
    // Eight bytes are a chunk's id and size. Each turn consumes at least those, so chunks of size
    // 0 cannot hold the loop in place.
    while (r.holds(1, 8) && chunks.size() < kMaxListed) {
        const std::size_t at = r.position();
        std::string id(reinterpret_cast<const char*>(r.pointer()), 4);
        r.skip(4);
        const std::uint32_t chunkSize = r.u32();
        chunks.push_back({id, at, chunkSize, chunkSize < r.remaining() ? chunkSize : r.remaining(), true});
        // Held in 64 bits because a stated size of 0xFFFFFFFF is odd, and adding the pad byte in
        // 32 bits would wrap to 0.
        std::uint64_t advance = chunkSize;
        if (padOddSizes && (chunkSize & 1)) ++advance;
        if (advance >= r.remaining()) break;
        r.skip(static_cast<std::size_t>(advance));
    }
}

// The reader is confined to the chunk's own bytes, so a short chunk cannot take values from the
// next one. The reads are not tested singly; one check after all 16 bytes sets `complete`. An
// extensible chunk that ends before its sub-format keeps `subFormatTag` 0, which encoding()
// refuses.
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
    // The reader is taken by value, so chunks() can start a second walk from the same place.
    Walk walk;
    while (r.holds(1, 8)) {
        const std::size_t at = r.position();
        const std::uint8_t* id = r.pointer();
        r.skip(4);
        const std::uint32_t chunkSize = r.u32();
        const std::size_t available = chunkSize < r.remaining() ? chunkSize : r.remaining();
        // The limit bounds the report alone; chunks past the first 1024 are still walked, and a
        // "data" among them is still found.
        if (walk.chunks.size() < 1024) walk.chunks.push_back({std::string(reinterpret_cast<const char*>(id), 4), at, chunkSize, available});
        if (std::memcmp(id, "data", 4) == 0) {
            walk.haveData = true;
            walk.dataOffset = r.position();
            walk.dataBytes = available;  // a size past the end of the file plays the bytes that exist
            walk.dataStatedSize = chunkSize;
            std::uint64_t advance = chunkSize;
            if (padOddSizes && (chunkSize & 1)) ++advance;
            // The samples are already located; going on past them serves the report only.
            if (advance < r.remaining()) {
                r.skip(static_cast<std::size_t>(advance));
                listRest(r, padOddSizes, walk.chunks);
            }
            return walk;
        }
        // Three letters are compared, so the fourth byte of the id may be anything. A later format
        // chunk replaces an earlier one. The chunk is read through a pointer without moving `r`,
        // which the skip below counts on.
        if (std::memcmp(id, "fmt", 3) == 0) walk.fmt = readFormatChunk(r.pointer(), available);
        std::uint64_t advance = chunkSize;
        if (padOddSizes && (chunkSize & 1)) ++advance;
        // A chunk that reaches or passes the end of the file is the last. With padding, a stated
        // size of 5 moves on by 6.
        if (advance >= r.remaining()) break;
        r.skip(static_cast<std::size_t>(advance));
    }
    return walk;
}


// The RIFF header, the chunks up to "data", the format they give, how the samples are coded, then the
// samples.
class WavParser : CheckedParse {
public:
    WavParser(const std::uint8_t* bytes, std::size_t size, Sound& sound, WavReport* report)
        : CheckedParse(bytes, size), bytes_(bytes), sound_(sound), report_(report) {}

    // The first step that fails stops the chain. chunks() guarantees that `walk_.fmt` is set and
    // complete, which format(), encoding() and samples() use without testing. The report is filled
    // before the result is returned, so it also shows how far a refused file got.
    Result parse() {
        const bool ok = riff() && chunks() && format() && encoding() && samples();
        if (report_) fillReport();
        return result(ok);
    }

private:
    bool riff() {
        // The two relatives of RIFF are tested first, so that they get a message of their own
        // rather than the general one. The size field at bytes 4 to 7 is not looked at.
        if (in_.holds(1, 12) && std::memcmp(in_.pointer(), "RIFX", 4) == 0)
            return fail(FailureKind::BadFormat, "a big-endian RIFX file, which is not read");
        if (in_.holds(1, 12) && std::memcmp(in_.pointer(), "RF64", 4) == 0)
            return fail(FailureKind::BadFormat, "an RF64 file (64-bit sizes), which is not read");
        if (!in_.holds(1, 12) || std::memcmp(in_.pointer(), "RIFF", 4) != 0 || std::memcmp(in_.pointer() + 8, "WAVE", 4) != 0)
            return fail(FailureKind::BadFormat, "not a RIFF WAVE file");
        in_.skip(12);
        return true;
    }

    bool chunks() {
        walk_ = walkChunks(in_, false);
        if (!walk_.haveData) {
            // Tried only when stated sizes lead to no "data". If a 5-byte chunk is followed by a
            // pad byte, the first walk reads the next id one byte early and loses its way, while
            // this one moves 6 bytes and lands on it.
            Walk padded = walkChunks(in_, true);
            // Without data either way, the report keeps the walk the original took.
            if (padded.haveData) {
                walk_ = std::move(padded);
                paddedWalk_ = true;
            }
        }
        if (!walk_.haveData) return fail(FailureKind::BadFormat, "no \"data\" chunk");
        if (!walk_.fmt) return fail(FailureKind::BadFormat, "no \"fmt \" chunk before the \"data\" chunk");
        if (!walk_.fmt->complete) return fail(FailureKind::BadFormat, "the \"fmt \" chunk is shorter than 16 bytes");
        return true;
    }

    bool format() {
        const WaveFormat& f = walk_.fmt->format;
        // Together with the bit depths encoding() accepts, this keeps the frame size above zero
        // for the division in samples(). The rate limit also lets convertSound divide by the rate
        // and store it in an int.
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
            // From here the file is treated as its sub-format: an extensible file with sub-format
            // 3 and 32 bits becomes Float32.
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
                // Names the tag the file states, not the sub-format, so an extensible file with
                // 12-bit PCM is reported as tag 65534.
                return failWith(FailureKind::Unsupported, "format tag " + std::to_string(f.formatTag) + " with " +
                                                              std::to_string(bits) + " bits per sample cannot be played");
        }
        return true;
    }

    bool samples() {
        // Must be set before frameBytes() is called, which computes from it.
        sound_.format = walk_.fmt->format;
        sound_.encoding = encoding_;
        // A partial frame at the end is dropped.
        const std::size_t frame = sound_.frameBytes();
        // With 4-byte frames, 1003 bytes make 250 frames: 1000 bytes are kept and 3 are dropped.
        const std::size_t whole = walk_.dataBytes / frame * frame;
        droppedTail_ = walk_.dataBytes - whole;
        // Copies the samples, so the Sound does not depend on the file's bytes afterwards. The
        // range stays inside the file because the walk cut `dataBytes` to what is there.
        sound_.data.assign(bytes_ + walk_.dataOffset, bytes_ + walk_.dataOffset + whole);
        return true;
    }

    // May run after any step has failed, so the format is copied only if a complete one was found;
    // whatever was not reached keeps its zero or false.
    void fillReport() {
        WavReport& r = *report_;
        r.chunks = walk_.chunks;
        r.paddedWalk = paddedWalk_;
        r.haveFormat = walk_.fmt && walk_.fmt->complete;
        if (r.haveFormat) {
            r.format = walk_.fmt->format;
            r.subFormatTag = walk_.fmt->subFormatTag;
        }
        r.haveData = walk_.haveData;
        r.dataOffset = walk_.dataOffset;
        r.dataStatedSize = walk_.dataStatedSize;
        r.dataBytesPresent = walk_.dataBytes;
        r.droppedTailBytes = droppedTail_;
    }

    const std::uint8_t* bytes_;
    Sound& sound_;
    WavReport* report_;
    Walk walk_;
    bool paddedWalk_ = false;
    std::size_t droppedTail_ = 0;
    SampleEncoding encoding_{};
};

}  // namespace

// Bits are rounded up to whole bytes: 24-bit stereo gives 2 * 3 = 6, and 12 bits would take 2
// bytes per channel. Computed from channels and bits, without consulting `blockAlign`. It is 0 for
// a Sound with no format yet, which frameCount() allows for.
std::uint32_t Sound::frameBytes() const {
    return static_cast<std::uint32_t>(format.channels) * ((format.bitsPerSample + 7u) / 8u);
}

// Empty when nothing had to be worked around. A chunk that states 5000 bytes in a file holding
// 4200 of them gives one sentence with both numbers.
std::vector<std::string> WavReport::mends() const {
    std::vector<std::string> out;
    if (paddedWalk)
        out.push_back("the chunks were walked with a pad byte after each odd size: walked by their stated sizes "
                      "they reach no \"data\" chunk");
    if (haveData && dataBytesPresent < dataStatedSize)
        out.push_back("the \"data\" chunk states " + std::to_string(dataStatedSize) + " bytes; the file holds " +
                      std::to_string(dataBytesPresent) + " of them, which are played");
    if (droppedTailBytes)
        out.push_back("the last " + std::to_string(droppedTailBytes) + " bytes of the data are less than a frame and are left out");
    return out;
}

// For display only: a name here does not mean that encoding() accepts the tag. The results are
// string literals, so the caller may keep the pointer.
const char* waveFormatTagName(std::uint16_t tag) {
    switch (tag) {
        case 0x0001: return "PCM";
        case 0x0002: return "Microsoft ADPCM";
        case 0x0003: return "IEEE float";
        case 0x0006: return "A-law";
        case 0x0007: return "mu-law";
        case 0x0011: return "IMA ADPCM";
        case 0x0031: return "GSM 6.10";
        case 0x0050: return "MPEG";
        case 0x0055: return "MPEG layer 3";
        case 0xFFFE: return "extensible";
        default: return "unknown";
    }
}

// Both outputs are cleared first, so nothing from an earlier file survives a failure. Clearing
// also drops the converted frames.
Result parseWav(const std::uint8_t* bytes, std::size_t size, Sound& sound, WavReport* report) {
    sound = Sound{};
    if (report) *report = WavReport{};
    return WavParser(bytes, size, sound, report).parse();
}

Result readWavFile(const std::string& sjisFileName, Sound& sound, WavReport* report) {
    // Cleared here as well, because a failed read returns before parseWav can do it.
    sound = Sound{};
    if (report) *report = WavReport{};
    std::string bytes;
    if (!readContentFile(sjisFileName, bytes, input_limits::kSound)) {
        // The read gives only yes or no, so the reason is asked for separately, under the same
        // size limit. If that check finds nothing wrong, the failure is reported as a file that
        // cannot be opened.
        Result why = checkContentFile(sjisFileName, input_limits::kSound);
        return why ? Result::failure(FailureKind::NotFound, "cannot be opened") : why;
    }
    return parseWav(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), sound, report);
}

}  // namespace qv
