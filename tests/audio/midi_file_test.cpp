// The MIDI reader: running status, tempo map, RMI unwrapping, refusals; and every real MIDI file as
// its row says, with the note count of the file.
#include <gtest/gtest.h>

#include <ostream>

#include "tests/support/real_data.h"
#include "audio/music_loading.h"
#include "tools/writers/audio_writers.h"

namespace qv {
namespace {

// The size goes along with the pointer because MIDI data holds zero bytes; a length taken from a
// terminator would stop at the first one.
Result parse(const std::string& bytes, MidiSong& song) {
    return parseMidiFile(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), song);
}

// Gives the key numbers in event order, whatever the channel, since the mask drops the channel
// bits. A note-on with velocity 0 is MIDI's other way of writing a note-off, so it is left out.
std::vector<int> notesOn(const MidiSong& song) {
    std::vector<int> notes;
    for (const MidiEvent& e : song.events)
        if ((e.status & 0xF0) == 0x90 && e.data2 > 0) notes.push_back(e.data1);
    return notes;
}

TEST(MidiFile, TracksMergeByTickAndTheTempoMapGivesSeconds) {
    // Two tracks: quarter notes at 96 ticks, the tempo halved (120 -> 60 bpm) at tick 192.
    const std::string tempoTrack = std::string("\x00\xFF\x51\x03\x07\xA1\x20", 7) + tools::midiVariable(192) +
                                   std::string("\xFF\x51\x03\x0F\x42\x40", 6);
    // Format 1, 96 ticks a quarter. The tempo bytes 07 A1 20 are 500000 microseconds a quarter, 0F
    // 42 40 are 1000000.
    const std::string file =
        tools::midiFile(1, 96, {tempoTrack, tools::midiNoteTrack({60, 62, 64, 65}, 96), tools::midiNoteTrack({48}, 384)});
    MidiSong song;
    ASSERT_TRUE(parse(file, song));
    // Keys 60 and 48 both start at tick 0; the tie goes by track order, so the earlier track's 60
    // comes first.
    EXPECT_EQ(notesOn(song), (std::vector<int>{60, 48, 62, 64, 65}));
    EXPECT_EQ(song.endTick, 384u);
    EXPECT_DOUBLE_EQ(song.secondsAt(96), 0.5);
    EXPECT_DOUBLE_EQ(song.secondsAt(192), 1.0);
    // Seconds add up piece by piece: 192 ticks at 0.5 s a quarter give 1.0, then 96 ticks at 1 s a
    // quarter give 2.0. A single tempo for the whole song would give 1.5 or 3.0 here.
    EXPECT_DOUBLE_EQ(song.secondsAt(288), 2.0);
    EXPECT_DOUBLE_EQ(song.secondsAt(384), 3.0);
}

TEST(MidiFile, RunningStatusCarriesOnAfterMetaAndSysexEvents) {
    // Note on, then a text meta event and a sysex between data bytes that rely on the earlier status.
    std::string t = std::string("\x00\x90\x3C\x64", 4);
    t += std::string("\x10\xFF\x01\x02hi", 6);
    // No status byte: key 60 with velocity 0, readable only if 0x90 is still held from before the
    // meta event.
    t += std::string("\x00\x3C\x00", 3);
    t += std::string("\x00\xF0\x03\x01\x02\xF7", 6);
    t += std::string("\x00\x3E\x64", 3);
    MidiSong song;
    ASSERT_TRUE(parse(tools::midiFile(0, 96, {t}), song));
    // The text event and this sysex leave no entry in the events, while the reset in the RMI test
    // below does.
    ASSERT_EQ(song.events.size(), 3u);
    EXPECT_EQ(song.events[1].status, 0x90);
    EXPECT_EQ(song.events[1].data2, 0);
    EXPECT_EQ(notesOn(song), (std::vector<int>{60, 62}));
}

TEST(MidiFile, AnRmiFileIsUnwrappedAndResetsAreKept) {
    const std::string gmOn = std::string("\x00\xF0\x05\x7E\x7F\x09\x01\xF7", 8);
    const std::string smf = tools::midiFile(0, 96, {gmOn + tools::midiNoteTrack({67}, 96)});
    // The MIDI file sits in the RIFF's data chunk; the DISP chunk after it is not part of the
    // music.
    const std::string rmi = tools::riffFile("RMID", {{"data", smf}, {"DISP", "abc"}});
    MidiSong song;
    ASSERT_TRUE(parse(rmi, song));
    // The General MIDI reset first, then the note's start and its end.
    ASSERT_EQ(song.events.size(), 3u);
    EXPECT_EQ(song.events[0].status, 0xF0);
    EXPECT_EQ(notesOn(song), (std::vector<int>{67}));
}

TEST(MidiFile, BrokenFilesAreRefusedWithAReason) {
    const std::string good = tools::midiNoteTrack({60}, 96);
    std::string cut = tools::midiFile(0, 96, {good});
    // The track chunk still states its full length, which now reaches three bytes past the end of
    // the file.
    cut.resize(cut.size() - 3);
    struct Case {
        const char* name;
        std::string file;
    };
    const Case cases[] = {
        {"empty", ""},
        {"not MThd", "MThx" + tools::midiFile(0, 96, {good}).substr(4)},
        {"track past the end", cut},
        {"division 0", tools::midiFile(0, 0, {good})},
        {"no track", tools::midiFile(0, 96, {})},
        {"data byte without status", tools::midiFile(0, 96, {std::string("\x00\x3C\x64", 3)})},
        {"system common byte in a track", tools::midiFile(0, 96, {std::string("\x00\xF1\x01", 3) + good})},
        {"meta event past its track", tools::midiFile(0, 96, {std::string("\x00\xFF\x01\x7F", 4)})},
    };
    for (const Case& c : cases) {
        MidiSong song;
        const Result r = parse(c.file, song);
        EXPECT_FALSE(r) << c.name;
        EXPECT_FALSE(r.message.empty()) << c.name;
    }
}

struct RealMidi {
    const char* path;  // under the real files' folder/midi
    bool play;
    // Counted as notesOn counts, so velocity 0 does not add to it. Rows with play false return
    // before it is read.
    std::size_t notes;
};
// GoogleTest finds this by argument lookup and names a failing row by its path instead of dumping
// the struct's bytes.
void PrintTo(const RealMidi& f, std::ostream* os) { *os << f.path; }

const RealMidi kFiles[] = {
    {"jazz-soft/test-2-tracks-type-0.mid", true, 16},
    {"jazz-soft/test-2-tracks-type-1.mid", true, 16},
    {"jazz-soft/test-2-tracks-type-2.mid", true, 16},
    {"midly/Clementi.mid", true, 666},
    {"jazz-soft/test-running-status-sysex.mid", true, 8},
    {"jazz-soft/test-sysex-7e-09-01-gm1-enable.mid", true, 0},
    {"androidx/multi_note_tempo_changes.mid", true, 4},
    {"midly/Beethoven.rmi", true, 10423},
    {"jazz-soft/test-smpte-offset.mid", true, 8},
    {"jazz-soft/test-karaoke-kar.mid", true, 29},
    {"tonejs/concerto_for_orchestra_1.mid", true, 19083},
    {"jazz-soft/test-empty.mid", true, 0},
    {"midly/PiDamaged.mid", false, 0},
    {"jazz-soft/test-empty-file.mid", false, 0},
    {"jazz-soft/test-illegal-message-all.mid", false, 0},
};

class MidiRealData : public ::testing::TestWithParam<RealMidi> {};

TEST_P(MidiRealData, ReadsAsItsRowSays) {
    QV_NEEDS_REAL_DATA();
    const RealMidi& f = GetParam();
    MidiSong song;
    const Result r = readMidiFile(qv::test::realDataDir() + "/midi/" + f.path, song);
    // Checked before the refusals: a missing file also gives a failed result, and would otherwise
    // pass as a correctly refused one.
    ASSERT_NE(r.kind, FailureKind::NotFound);
    if (!f.play) {
        EXPECT_FALSE(r);
        EXPECT_FALSE(r.message.empty());
        return;
    }
    ASSERT_TRUE(r) << r.message;
    EXPECT_EQ(notesOn(song).size(), f.notes);
}

INSTANTIATE_TEST_SUITE_P(Files, MidiRealData, ::testing::ValuesIn(kFiles));

TEST(MidiRealData, TheRunningStatusFileHoldsItsCMajorScale) {
    QV_NEEDS_REAL_DATA();
    MidiSong song;
    ASSERT_TRUE(readMidiFile(qv::test::realDataDir() + "/midi/jazz-soft/test-running-status-sysex.mid", song));
    EXPECT_EQ(notesOn(song), (std::vector<int>{60, 62, 64, 65, 67, 69, 71, 72}));
}

}  // namespace
}  // namespace qv
