/*
 * Lets a movie test build a ZKV file in memory, write it to its own folder, load it through the
 * engine and step it frame by frame. The free builders make keys, items and whole files;
 * MovieFixture writes and loads them, then gives access to the engine's movie state. What the
 * engine reports gathers in the log and the message list, which the search helpers read. A movie
 * has to be loaded before its items are looked at.
 */
#pragma once
// An engine over a RecordingDevice with recording sinks, a fresh folder to write movies into, and small
// builders for ZKV records.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

#include "movie/movie_player.h"
#include "movie/zkv_file.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/temp_folder.h"
#include "tools/writers/zkv_writer.h"
#include "world/file_ops.h"
#include "world/engine_state.h"

namespace qv::test {

inline MovieKey key(int startFrame, int value = 0) {
    MovieKey k = tools::neutralMovieKey(startFrame);
    k.value = value;
    return k;
}
inline MovieKey keyAt(int startFrame, float x, float y, float z) {
    MovieKey k = key(startFrame);
    k.position[0] = x, k.position[1] = y, k.position[2] = z;
    return k;
}

// Keys stay in the order given, with no sorting or checking, so a test can also describe an odd
// item.
inline ZkvItemRecord item(std::int32_t kind, std::initializer_list<MovieKey> keys, std::string fileName = {}) {
    ZkvItemRecord r;
    r.kind = kind;
    r.keys.assign(keys.begin(), keys.end());
    r.fileName = fileName;
    r.name = "item";
    r.trailerName = "item";
    return r;
}

// The frame count is taken as given and not worked out from the keys, so keys may lie beyond the
// movie's end.
inline ZkvFile movieOf(std::int32_t version, int frames, std::initializer_list<ZkvItemRecord> items) {
    ZkvFile f;
    f.version = version;
    f.frameCount = frames;
    f.items.assign(items.begin(), items.end());
    return f;
}

// The log takes the notices too: a test looks for a line in one place.
struct MovieFixture : ::testing::Test, EngineFixture {
    std::filesystem::path folder;
    // As a member it is constructed before the constructor's body changes the working folder, and
    // destroyed once the test is over.
    WorkingFolderGuard guard;

    MovieFixture() {
        device.setRecording(false);
        Platform p = platform({.log = true});
        p.notices = &log;
        build(p);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("movie-") + info->test_suite_name() + "-" + info->name();
        // Parameterised tests have slashes in their names, which would otherwise be read as
        // subfolders: "Sizes/Movie" becomes "Sizes_Movie".
        std::replace(name.begin(), name.end(), '/', '_');
        folder = makeTempFolder(name);
        // Both the working folder and the engine's data folder point here, so load can pass the
        // bare name of a file that write put in the folder.
        changeFolder(folder.string());
        engine->state().dataFolder = folder.string();
    }
    MovieHeader& movie() { return engine->state().movie; }
    // The slot is dereferenced unchecked: i must be an item that exists.
    MovieItem& itemAt(int i) { return *engine->state().movieItems[i]; }

    void write(const std::string& name, const ZkvFile& file) { writeFile(folder / name, tools::writeZkv(file)); }
    void writeBytes(const std::string& name, const std::string& bytes) { writeFile(folder / name, bytes); }
    // Hands back loadMovie's own result, so a test can expect a refusal as well as a success.
    bool load(const std::string& name, const ZkvFile& file) {
        write(name, file);
        return loadMovie(*engine, name);
    }
    // Advances the movie by `frames` frames.
    void play(int frames) {
        for (int i = 0; i < frames; ++i) advanceMovie(*engine);
    }
    bool logged(const std::string& text) const {
        return std::any_of(log.lines.begin(), log.lines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    // True when a message box or a log line names the text.
    bool said(const std::string& text) const {
        return logged(text) || std::any_of(messages.shown.begin(), messages.shown.end(), [&](const std::string& m) {
                   return m.find(text) != std::string::npos;
               });
    }
    // Counts lines, not occurrences: a line holding the text twice adds one.
    int loggedCount(const std::string& text) const {
        return static_cast<int>(std::count_if(log.lines.begin(), log.lines.end(),
                                              [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }
};

}  // namespace qv::test
