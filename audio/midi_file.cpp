/*
 * Turns the bytes of a MIDI file, bare or inside a RIFF container, into one list of events and one
 * of tempo changes, both ordered by tick. parseMidiFile clears the outputs, strips the container
 * and runs MidiParser, whose steps go on only while the one before succeeded. Tracks are read one
 * after another into the same song, so the lists are in tick order only after the final sort,
 * which secondsAt relies on. Damage ends the parse with a failure and can leave song and report
 * partly filled; oddities that can be passed over are noted in the report.
 */
#include "audio/midi_file.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/bytes/byte_reader.h"
#include "base/bytes/checked_parse.h"

namespace qv {

namespace {

constexpr std::size_t kMaxEvents = 4u << 20;  // far beyond any song; a hostile file cannot grow us forever

// Reads a number of up to four bytes, seven bits each, high bits first; a set top bit means
// another byte follows. 0x83 0x60 gives 3 * 128 + 96 = 480. A fourth byte that still has its top
// bit set is refused, which keeps the value within 28 bits.
bool readVariable(ByteReader& r, std::uint32_t& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
        const std::uint8_t b = r.u8();
        if (r.failed()) return false;
        value = (value << 7) | (b & 0x7F);
        if (!(b & 0x80)) return true;
    }
    return false;
}

// Compares only the opening bytes, so whatever follows them in the message does not matter; a
// message shorter than a pattern does not match it.
bool isResetSysex(const std::uint8_t* p, std::uint32_t n) {
    static const std::uint8_t gmOn[] = {0x7E, 0x7F, 0x09, 0x01};
    static const std::uint8_t gsReset[] = {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00};
    static const std::uint8_t xgOn[] = {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00};
    auto starts = [&](const std::uint8_t* s, std::uint32_t len) { return n >= len && std::memcmp(p, s, len) == 0; };
    return starts(gmOn, sizeof gmOn) || starts(gsReset, sizeof gsReset) || starts(xgOn, sizeof xgOn);
}

// The "data" chunk of a RIFF "RMID" file holds the standard MIDI file.
bool unwrapRmi(const std::uint8_t*& bytes, std::size_t& size) {
    if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "RMID", 4) != 0) return false;
    ByteReader r(bytes, size);
    r.skip(12);
    while (r.holds(1, 8)) {
        const std::uint8_t* id = r.pointer();
        r.skip(4);
        const std::uint32_t n = r.u32();
        // A chunk size larger than the file is cut to the bytes that are left, so a data chunk
        // that was cut short still reaches the parser.
        const std::size_t available = std::min<std::size_t>(n, r.remaining());
        if (std::memcmp(id, "data", 4) == 0) {
            bytes = r.pointer();
            size = available;
            return true;
        }
        // RIFF pads odd chunks to an even size: a chunk of 5 bytes is passed by skipping 6, unless
        // the file ends right after it.
        if (!r.skip(available + (n & 1 && available < r.remaining() ? 1 : 0))) break;
    }
    return false;
}

// The header chunk, its division, then the tracks, whose events are merged by tick.
class MidiParser : CheckedParse {
public:
    MidiParser(const std::uint8_t* bytes, std::size_t size, MidiSong& song, MidiReport& report)
        : CheckedParse(bytes, size), song_(song), report_(report) {}

    Result parse() { return result(header() && division() && tracks() && merged()); }

private:
    bool header() {
        char magic[4];
        if (!in_.bytes(magic, 4) || std::memcmp(magic, "MThd", 4) != 0)
            return fail(FailureKind::BadFormat, "not a MIDI file (no MThd)");
        const std::uint32_t headerSize = in_.u32be();
        song_.format = in_.u16be();
        tracks_ = in_.u16be();
        division_ = in_.u16be();
        if (in_.failed() || headerSize < 6 || !in_.skip(headerSize - 6))
            return fail(FailureKind::Truncated, "the MIDI header is cut short");
        report_.declaredTracks = tracks_;
        report_.division = division_;
        return true;
    }

    bool division() {
        // With the top bit set, the high byte is a negative frame rate and the low byte the ticks
        // per frame: 0xE728 gives 25 * 40 = 1000 ticks per second. A rate written as 29 stands for
        // 29.97.
        if (division_ & 0x8000) {
            const int fps = -static_cast<std::int8_t>(division_ >> 8);
            const int sub = division_ & 0xFF;
            if (fps <= 0 || sub == 0) return fail(FailureKind::BadFormat, "an SMPTE division of no frames");
            song_.ticksPerSecond = (fps == 29 ? 29.97 : fps) * sub;
            return true;
        }
        if (division_ == 0) return fail(FailureKind::BadFormat, "a division of 0 ticks per quarter note");
        song_.ticksPerQuarter = division_;
        return true;
    }

    bool tracks() {
        int found = 0;
        while (found < tracks_ && in_.holds(1, 8)) {
            const std::size_t at = in_.position();
            char id[4];
            in_.bytes(id, 4);
            const std::uint32_t length = in_.u32be();
            if (!in_.holds(length, 1))
                return fail(FailureKind::Truncated, "track %lld runs past the end of the file", found + 1);
            ByteReader chunk = in_.sub(length);
            if (std::memcmp(id, "MTrk", 4) != 0) {  // unknown chunks are skipped
                note("a chunk \"" + std::string(id, 4) + "\" of " + std::to_string(length) + " bytes at " +
                     std::to_string(at) + " is not a track and is skipped");
                continue;
            }
            // Entered before track runs, because track fills in the last entry and text takes the
            // track number from the count.
            report_.tracks.push_back({at, length});
            if (!track(chunk)) return false;
            ++found;
        }
        if (found == 0) return fail(FailureKind::BadFormat, "no track");
        if (found < tracks_)
            note("the header names " + std::to_string(tracks_) + " tracks; the file holds " + std::to_string(found));
        if (ignoredSysex_) note(std::to_string(ignoredSysex_) + " sysex events other than a GM, GS or XG reset are not sent");
        return true;
    }

    bool track(ByteReader& r) {
        MidiTrackReport& t = report_.tracks.back();
        std::uint64_t tick = 0;
        std::uint8_t running = 0;
        while (r.remaining() > 0) {
            std::uint32_t delta = 0;
            if (!readVariable(r, delta)) return insideEvent();
            tick += delta;
            std::uint8_t status = r.u8();
            if (r.failed()) return insideEvent();
            if (status == 0xFF) {
                const std::uint8_t type = r.u8();
                std::uint32_t length = 0;
                if (r.failed() || !readVariable(r, length) || !r.holds(length, 1))
                    return fail(FailureKind::Truncated, "a track ends inside a meta event");
                const std::uint8_t* p = r.pointer();
                r.skip(length);
                ++t.metaEvents;
                if (type >= 1 && type <= 7) text(tick, type, p, length);
                if (type == 0x51 && length >= 3) song_.tempos.push_back({tick, static_cast<std::uint32_t>(p[0] << 16 | p[1] << 8 | p[2])});
                if (type == 0x2F) {
                    // The song ends with its longest track. Bytes after End of Track in the same
                    // chunk are not read.
                    song_.endTick = std::max(song_.endTick, tick);
                    t.endTick = tick;
                    t.endOfTrack = true;
                    return true;
                }
                // Running status carries on after a meta or sysex event, as the files that rely on it expect.
                continue;
            }
            if (status == 0xF0 || status == 0xF7) {
                std::uint32_t length = 0;
                if (!readVariable(r, length) || !r.holds(length, 1))
                    return fail(FailureKind::Truncated, "a track ends inside a sysex event");
                ++t.sysexEvents;
                // A reset goes into the event list with its tick, so the sort places it among the
                // channel messages; its bytes are not kept.
                if (status == 0xF0 && isResetSysex(r.pointer(), length)) song_.events.push_back({tick, 0xF0, 0, 0});
                else ++ignoredSysex_;
                r.skip(length);
                continue;
            }
            if (status > 0xF0)
                return fail(FailureKind::BadFormat, "a track holds the status byte %lld, which no track may hold", status);
            std::uint8_t data1;
            // Bytes below 0x80 are data, so here the status was left out and the last channel
            // status applies: after 0x90 0x3C 0x40, a delta time followed by 0x3E 0x40 is another
            // note-on.
            if (status < 0x80) {
                if (!running) return fail(FailureKind::BadFormat, "a data byte with no status before it");
                data1 = status;
                status = running;
            } else {
                running = status;
                data1 = r.u8();
            }
            const std::uint8_t kind = status & 0xF0;
            // Program change and channel pressure carry one data byte; reading a second would
            // swallow the start of the next delta time.
            const std::uint8_t data2 = (kind == 0xC0 || kind == 0xD0) ? 0 : r.u8();
            if (r.failed()) return insideEvent();
            if (song_.events.size() >= kMaxEvents) return fail(FailureKind::TooLarge, "more than 4 million events");
            song_.events.push_back({tick, status, static_cast<std::uint8_t>(data1 & 0x7F), static_cast<std::uint8_t>(data2 & 0x7F)});
            ++t.channelEvents;
        }
        song_.endTick = std::max(song_.endTick, tick);  // a track without End of Track ends with its last event
        t.endTick = tick;
        note("track " + std::to_string(report_.tracks.size()) + " has no End of Track: it ends with its last event");
        return true;
    }

    void text(std::uint64_t tick, int type, const std::uint8_t* p, std::uint32_t length) {
        // Counted before the limit is tested, so textCount also covers texts that are not kept.
        ++report_.textCount;
        if (report_.texts.size() >= MidiReport::kMaxTexts) return;
        const std::uint32_t kept = std::min<std::uint32_t>(length, 1024);
        report_.texts.push_back({tick, static_cast<int>(report_.tracks.size()), type,
                                 std::string(reinterpret_cast<const char*>(p), kept)});
    }
    void note(std::string what) {
        if (report_.leftOut.size() < 64) report_.leftOut.push_back(std::move(what));
    }
    bool insideEvent() { return fail(FailureKind::Truncated, "a track ends inside an event"); }

    bool merged() {
        auto byTick = [](const auto& a, const auto& b) { return a.tick < b.tick; };
        // The sorts must be stable: events on the same tick keep track order and their order
        // within a track, and of two tempo changes on one tick the later stays last and wins in
        // secondsAt.
        std::stable_sort(song_.events.begin(), song_.events.end(), byTick);
        std::stable_sort(song_.tempos.begin(), song_.tempos.end(), byTick);
        return true;
    }

    MidiSong& song_;
    MidiReport& report_;
    std::uint16_t tracks_ = 0, division_ = 0;
    std::size_t ignoredSysex_ = 0;
};

}  // namespace

// Adds up the stretches between tempo changes, each at the tempo in force, starting at 500000
// microseconds per quarter note. With 96 ticks per quarter and a change to 250000 at tick 96, tick
// 192 lies at 0.5 + 0.25 = 0.75 seconds. With a fixed tick rate the tempo map is ignored.
double MidiSong::secondsAt(std::uint64_t tick) const {
    if (ticksPerSecond > 0) return tick / ticksPerSecond;
    double seconds = 0;
    std::uint64_t from = 0;
    std::uint32_t tempo = 500000;
    for (const TempoChange& t : tempos) {
        if (t.tick >= tick) break;
        seconds += static_cast<double>(t.tick - from) * tempo / (1e6 * ticksPerQuarter);
        from = t.tick;
        tempo = t.microsecondsPerQuarter;
    }
    return seconds + static_cast<double>(tick - from) * tempo / (1e6 * ticksPerQuarter);
}

const char* midiTextTypeName(int type) {
    static const char* const kNames[] = {"text", "copyright", "trackName", "instrument", "lyric", "marker", "cuePoint"};
    return type >= 1 && type <= 7 ? kNames[type - 1] : "text";
}

Result parseMidiFile(const std::uint8_t* bytes, std::size_t size, MidiSong& song, MidiReport* report) {
    song = MidiSong{};
    MidiReport local;
    // Callers without a report get a local one, so the parser can write to it without testing for
    // null.
    MidiReport& r = report ? *report : local;
    r = MidiReport{};
    const std::uint8_t* start = bytes;
    r.rmi = unwrapRmi(bytes, size);
    if (r.rmi) r.rmiDataOffset = static_cast<std::size_t>(bytes - start);
    return MidiParser(bytes, size, song, r).parse();
}

}  // namespace qv
