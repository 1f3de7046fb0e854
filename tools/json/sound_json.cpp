/*
 * Turns the results and reports of the WAV and MIDI readers into JSON, without reading any file
 * itself. The report fields are written even when the reader refused the file, so that the output
 * shows how far it got; the reason then stands under "refused". The two public functions share no
 * state.
 */
#include "tools/json/sound_json.h"

#include "base/text/sjis.h"

namespace qv::tools {

namespace {

using nlohmann::json;

// The switch has no default label, so a compiler that warns about unhandled enumerators can point
// out a newly added encoding.
const char* encodingName(SampleEncoding e) {
    switch (e) {
        case SampleEncoding::UnsignedPcm8: return "unsigned 8-bit PCM";
        case SampleEncoding::SignedPcm16: return "signed 16-bit PCM";
        case SampleEncoding::SignedPcm24: return "signed 24-bit PCM";
        case SampleEncoding::SignedPcm32: return "signed 32-bit PCM";
        case SampleEncoding::Float32: return "32-bit float";
        case SampleEncoding::Float64: return "64-bit float";
        case SampleEncoding::ALaw: return "A-law";
        case SampleEncoding::MuLaw: return "mu-law";
    }
    return "unknown";
}

}  // namespace

json wavToJson(const Sound& sound, const WavReport& report, const Result& read, std::size_t fileSize) {
    json out = json::object();
    out["decodable"] = read.ok();
    if (!read) out["refused"] = read.message;
    out["fileSize"] = fileSize;
    json chunks = json::array();
    // Chunk ids are bytes from the file and may not be valid UTF-8, which nlohmann's dump rejects
    // by default, hence the conversion.
    for (const WavChunk& c : report.chunks)
        chunks.push_back({{"id", sjisToUtf8(c.id)}, {"offset", c.offset}, {"size", c.statedSize},
                          {"present", c.bytesPresent}, {"afterData", c.afterData}});
    out["chunks"] = chunks;
    out["paddedWalk"] = report.paddedWalk;
    if (report.haveFormat) {
        const WaveFormat& f = report.format;
        json fmt = {{"tag", f.formatTag}, {"tagName", waveFormatTagName(f.formatTag)}, {"channels", f.channels},
                    {"samplesPerSecond", f.samplesPerSecond}, {"averageBytesPerSecond", f.averageBytesPerSecond},
                    {"blockAlign", f.blockAlign}, {"bitsPerSample", f.bitsPerSample}};
        // In the WAVE standard 0xFFFE marks the extensible format, whose actual coding is named by
        // a sub-format, so both tags are written.
        if (f.formatTag == 0xFFFE)
            fmt["subFormat"] = {{"tag", report.subFormatTag}, {"tagName", waveFormatTagName(report.subFormatTag)}};
        out["formatChunk"] = fmt;
    } else {
        out["formatChunk"] = nullptr;
    }
    if (report.haveData)
        out["data"] = {{"offset", report.dataOffset}, {"size", report.dataStatedSize}, {"present", report.dataBytesPresent}};
    else
        out["data"] = nullptr;
    // The decoded sound is described only after a successful read. The cast makes the division a
    // real one: 33075 frames at 22050 per second give 1.5, not 1.
    if (read) {
        out["encoding"] = encodingName(sound.encoding);
        out["frames"] = sound.frameCount();
        out["seconds"] = static_cast<double>(sound.frameCount()) / sound.format.samplesPerSecond;
    }
    out["mends"] = report.mends();
    return out;
}

json midiToJson(const MidiSong& song, const MidiReport& report, const Result& read) {
    json out = json::object();
    out["read"] = read.ok();
    if (!read) out["refused"] = read.message;
    out["container"] = report.rmi ? "rmi" : "smf";
    if (report.rmi) out["rmiDataOffset"] = report.rmiDataOffset;
    out["midiFormat"] = song.format;
    out["declaredTracks"] = report.declaredTracks;
    if (song.ticksPerSecond > 0) {
        // With SMPTE timing the high byte of the division is the negated frame rate in two's
        // complement, so it must pass through a signed 8-bit type. For 0xE728 the high byte 0xE7
        // is -25, giving 25 frames per second, and the low byte 0x28 gives 40 ticks per frame.
        const int fps = -static_cast<std::int8_t>(report.division >> 8);
        out["division"] = {{"smpteFramesPerSecond", fps}, {"ticksPerFrame", report.division & 0xFF},
                           {"ticksPerSecond", song.ticksPerSecond}};
    } else {
        out["division"] = {{"ticksPerQuarter", song.ticksPerQuarter}};
    }
    json tracks = json::array();
    for (std::size_t i = 0; i < report.tracks.size(); ++i) {
        const MidiTrackReport& t = report.tracks[i];
        // Tracks are numbered from 1 here, while report.tracks is indexed from 0.
        tracks.push_back({{"track", i + 1}, {"offset", t.offset}, {"length", t.length}, {"channelEvents", t.channelEvents},
                          {"metaEvents", t.metaEvents}, {"sysexEvents", t.sysexEvents}, {"endTick", t.endTick},
                          {"endOfTrack", t.endOfTrack}});
    }
    out["tracks"] = tracks;
    json tempos = json::array();
    // A minute has 60e6 microseconds, so 500000 per quarter gives 120 beats per minute; a stored
    // tempo of 0 gives 0.0 instead of a division by zero.
    for (const TempoChange& t : song.tempos)
        tempos.push_back({{"tick", t.tick}, {"microsecondsPerQuarter", t.microsecondsPerQuarter},
                          {"beatsPerMinute", t.microsecondsPerQuarter ? 60e6 / t.microsecondsPerQuarter : 0.0},
                          {"seconds", song.secondsAt(t.tick)}});
    out["tempoMap"] = tempos;
    // Just the number of events is written, not the events themselves.
    out["events"] = song.events.size();
    out["lengthTicks"] = song.endTick;
    out["seconds"] = song.secondsAt(song.endTick);
    json texts = json::array();
    for (const MidiText& t : report.texts)
        texts.push_back({{"tick", t.tick}, {"track", t.track}, {"type", midiTextTypeName(t.type)},
                         {"text", sjisToUtf8(t.text)}});
    out["texts"] = texts;
    out["textCount"] = report.textCount;
    out["leftOut"] = report.leftOut;
    return out;
}

}  // namespace qv::tools
