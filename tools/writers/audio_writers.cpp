/*
 * Builds WAV and MIDI files in memory as byte strings. The small helpers append integers in the
 * byte order each format wants, little-endian for RIFF and big-endian for MIDI. pcm16Wav()
 * assembles its chunks through riffFile(), while midiNoteTrack() produces events that midiFile()
 * wraps into a track.
 */
#include "tools/writers/audio_writers.h"

namespace qv::tools {

namespace {
void le16(std::string& s, std::uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
void le32(std::string& s, std::uint32_t v) {
    le16(s, v & 0xFFFF);
    le16(s, v >> 16);
}
void be32(std::string& s, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
}
void be16(std::string& s, std::uint32_t v) {
    s += static_cast<char>((v >> 8) & 0xFF);
    s += static_cast<char>(v & 0xFF);
}
}  // namespace

std::string riffFile(const std::string& form, const std::vector<RiffChunk>& chunks) {
    std::string body = form;
    for (const RiffChunk& c : chunks) {
        body += c.id;
        // A stated size replaces only this field; the bytes, the padding and the outer RIFF size
        // still follow the real length.
        le32(body, c.statedSize ? *c.statedSize : static_cast<std::uint32_t>(c.bytes.size()));
        body += c.bytes;
        // The pad byte is not counted in the chunk's size: 3 bytes are stated as 3 but take up 4.
        if (c.padOdd && (c.bytes.size() & 1)) body += '\0';
    }
    std::string file = "RIFF";
    le32(file, static_cast<std::uint32_t>(body.size()));
    return file + body;
}

std::string waveFormatBytes(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
    std::string s;
    // Bits are rounded up to whole bytes: 12-bit stereo gives 2 * ((12 + 7) / 8) = 4 bytes per
    // frame.
    const std::uint32_t align = channels * ((bits + 7u) / 8u);
    le16(s, tag);
    le16(s, channels);
    le32(s, rate);
    le32(s, rate * align);
    le16(s, align);
    le16(s, bits);
    return s;
}

std::string pcm16Wav(std::uint16_t channels, std::uint32_t rate, const std::vector<std::int16_t>& samples) {
    std::string data;
    for (std::int16_t v : samples) le16(data, static_cast<std::uint16_t>(v));
    return riffFile("WAVE", {{"fmt ", waveFormatBytes(1, channels, rate, 16)}, {"data", data}});
}

std::string midiVariable(std::uint32_t value) {
    // The last group of seven bits has its top bit clear; the groups put before it have it set.
    // 200 becomes 81 48, and 0 still yields one byte.
    std::string out(1, static_cast<char>(value & 0x7F));
    while (value >>= 7) out.insert(out.begin(), static_cast<char>(0x80 | (value & 0x7F)));
    return out;
}

std::string midiFile(int format, int ticksPerQuarter, const std::vector<std::string>& tracks) {
    std::string s = "MThd";
    be32(s, 6);
    be16(s, static_cast<std::uint32_t>(format));
    be16(s, static_cast<std::uint32_t>(tracks.size()));
    be16(s, static_cast<std::uint32_t>(ticksPerQuarter));
    for (const std::string& t : tracks) {
        // The explicit length 4 is needed because the End of Track event starts with a zero byte,
        // which would otherwise end the literal.
        const std::string body = t + std::string("\x00\xFF\x2F\x00", 4);
        s += "MTrk";
        be32(s, static_cast<std::uint32_t>(body.size()));
        s += body;
    }
    return s;
}

std::string midiNoteTrack(const std::vector<int>& notes, std::uint32_t ticks) {
    std::string t;
    bool first = true;
    for (int n : notes) {
        t += midiVariable(0);
        // The status byte is written once and reused by all later events. Notes 60 and 64 at 96
        // ticks give 00 90 3C 64 60 3C 00, then 00 40 64 60 40 00. Notes must stay within 0 to
        // 127, as a set top bit would read as a new status.
        if (first) t += '\x90';
        first = false;
        t += static_cast<char>(n);
        t += static_cast<char>(100);
        t += midiVariable(ticks);
        t += static_cast<char>(n);
        t += static_cast<char>(0);  // note on with velocity 0 ends it, under running status
    }
    return t;
}

}  // namespace qv::tools
