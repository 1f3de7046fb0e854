// Content is found whatever opened it: after the file dialog left the working folder elsewhere, from a
// drop on the window, and never outside the content's own folders.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "audio/sound_device.h"
#include "base/ui/menu_resource.h"
#include "movie/movie_player.h"
#include "tests/display/framework_fixture.h"
#include "tools/demo/demo_figure.h"
#include "tools/writers/audio_writers.h"
#include "tools/writers/zkp_writer.h"
#include "tools/writers/zkv_writer.h"
#include "world/engine_state.h"
#include "world/model_slot.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

MovieKey keyAt(int frame) { return tools::neutralMovieKey(frame); }

// A record gets a single key, at frame 0, so the item holds the same state through the whole
// movie. Callers vary just the kind and the file name. The items share one name, so nothing in
// these tests may look an item up by name.
ZkvItemRecord itemOf(std::int32_t kind, const std::string& fileName) {
    ZkvItemRecord r;
    r.kind = kind;
    r.keys = {keyAt(0)};
    r.fileName = fileName;
    r.name = "item";
    r.trailerName = "item";
    return r;
}

// A movie of `frames` frames: a colour item, the camera, then the items given; `next` chains to it.
std::string movieBytes(int frames, std::vector<ZkvItemRecord> items, const std::string& next = {}) {
    ZkvFile f;
    f.version = 2006060;
    f.frameCount = frames;
    // These two records take places 0 and 1, so the first item a test passes in lands at place 2.
    // That is why the tests look for their models in slots 2, 3 and 4; adding another fixed item
    // here would shift those numbers.
    f.items = {itemOf(6, ""), itemOf(5, "")};
    for (ZkvItemRecord& r : items) f.items.push_back(std::move(r));
    // An empty name means the movie has no successor.
    f.nextMovie = next;
    return tools::writeZkv(f);
}

// The ASSERT needs a function returning void, and on failure it leaves only this helper: the
// caller goes on without the figure, and the failure is recorded.
void writeFigure(const fs::path& path) {
    auto figure = std::make_unique<ModelSlot>();
    tools::buildDemoFigure(*figure, "figure.zki");
    ASSERT_TRUE(tools::writeZkpFile(*figure, 2006000, path.string())) << path;
}

// Stands in for the file dialog. Each call hands out the next queued path, and an empty string
// once the queue has run out, so a test must fill the queue before it sends the command.
class QueuedChooser final : public FileChooser {
public:
    std::string choose(const FileChoice&) override {
        if (answers.empty()) return {};
        // Copied out before the erase, which would leave a reference to the first element
        // dangling.
        std::string a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    std::vector<std::string> answers;
};

// A data folder laid out as the demo's: the movie at the top chains to a scene in Demo that names its
// model from the data folder ("Demo\\stage.zkp"), with a song beside it.
struct OpenContent : ::testing::Test, test::FrameworkFixture {
    // Declared before data, which is built from it: members are initialised in the order of their
    // declaration.
    fs::path top = test::makeTempFolder("open-content");
    fs::path data = top / "Data";
    QueuedChooser chooser;

    // The content is on disk before any engine exists. A test may therefore replace Movie.ZKV or
    // add files, as long as it does so before it calls startIn.
    OpenContent() {
        fs::create_directories(data / "Demo");
        writeFigure(data / "Demo" / "stage.zkp");
        // The item's name is relative to Data although the scene lies in Demo. Joined to the
        // scene's own folder it would give Demo/Demo/stage.zkp, which does not exist, so the model
        // shows only if the data folder is searched.
        test::writeFile(data / "Demo" / "Scene2.ZKV", movieBytes(30, {itemOf(4, "Demo\\stage.zkp")}));
        // Three frames, so that the four advances in the chain tests run past the end and into the
        // next movie.
        test::writeFile(data / "Movie.ZKV", movieBytes(3, {}, "Demo\\Scene2.ZKV"));
        test::writeFile(data / "Demo" / "theme.mid", tools::midiFile(0, 96, {tools::midiNoteTrack({60, 64}, 960)}));
    }
    // Builds the engine with the queued chooser and the shared log, then starts it with an empty
    // command line, so the start file of the folder is played. If initialisation fails, the ASSERT
    // returns from here before startUp, but the calling test still continues.
    void startIn(const fs::path& dataFolder) {
        RuntimeOptions options;
        options.dataDir = dataFolder.string();
        Platform p = frameworkPlatform();
        p.chooser = &chooser;
        p.log = &log;
        build(p, options);
        ASSERT_TRUE(engine->initialise((top / "quorvane").string()).ok());
        engine->startUp(std::string());
    }
    void send(WindowEvent e) { engine->dispatchMessage(e); }
    void drop(const fs::path& path) { send(WindowEvent{WindowEvent::Kind::Drop, 0, 0, 0, path.string()}); }
    bool logged(const std::string& part) const {
        return std::any_of(log.lines.begin(), log.lines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
    // A slot may be empty or hold a model without groups; neither counts as shown.
    bool modelShown(int slot) {
        const ModelSlot* m = st().modelSlots[slot].get();
        return m && m->groupCount > 0;
    }
};

// The start movie is already playing and carries no model of its own, so a model in slot 2 can
// have come only from the scene chosen here.
TEST_F(OpenContent, AMovieChosenInItsFolderFindsItsItemsInTheDataFolder) {
    startIn(data);
    chooser.answers = {(data / "Demo" / "Scene2.ZKV").string()};
    send(WindowEvent{WindowEvent::Kind::Command, kCommandOpenMovie});
    // The text after << is evaluated only when the check fails, that is when the list has an
    // entry, so front() is never called on an empty list.
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();
    EXPECT_TRUE(modelShown(2));
    EXPECT_TRUE(logged("Demo\\stage.zkp found in the data folder as ")) << log.lines.size();
    EXPECT_EQ(st().movieState, MoviePlaying);
    EXPECT_TRUE(st().movieRepeat);
}

// The chain's name is relative, so a music command that moved the working folder could break it.
// The folder is compared after each command, and then the movie is run over its end to see that
// the next one loads.
TEST_F(OpenContent, MusicFromTheMenuKeepsTheMoviesChainGoing) {
    startIn(data);
    ASSERT_EQ(st().movieState, MoviePlaying);
    const std::string before = test::WorkingFolderGuard::current();
    for (int command : {kCommandMidiDirectMusic, kCommandMidiMci}) {
        chooser.answers = {(data / "Demo" / "theme.mid").string()};
        send(WindowEvent{WindowEvent::Kind::Command, command});
        EXPECT_EQ(test::WorkingFolderGuard::current(), before) << command;
    }
    // The MCI command comes last in the loop, so its device holds the chosen path, in full and
    // unchanged.
    EXPECT_EQ(soundDeviceOf(*engine).mci.mciFile, (data / "Demo" / "theme.mid").string());
    for (int i = 0; i < 4; ++i) advanceMovie(*engine);
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();
    // A movie reached by the chain keeps the name as the chain wrote it, folder and backslash
    // included; one that is dropped or chosen goes by its bare file name.
    EXPECT_EQ(st().movie.movieName, "Demo\\Scene2.ZKV");
    EXPECT_TRUE(modelShown(2));
}

TEST_F(OpenContent, ANextMovieIsFoundWhereverTheWorkingFolderWasLeft) {
    startIn(data);
    // Something (an older dialog, a script's folder change) left the working folder in Demo.
    ASSERT_EQ(::chdir((data / "Demo").c_str()), 0);
    // From Demo, the name Demo\Scene2.ZKV would lead to Demo/Demo/Scene2.ZKV. The chain succeeds
    // only if the lookup does not depend on the working folder.
    for (int i = 0; i < 4; ++i) advanceMovie(*engine);
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();
    EXPECT_EQ(st().movie.movieName, "Demo\\Scene2.ZKV");
    EXPECT_TRUE(modelShown(2));
}

// One engine takes all the drops in turn, so each block starts from what the one before left
// playing. The order matters: the refused drops at the end expect the movie of the Other folder to
// be still there.
TEST_F(OpenContent, DropsOpenAsTheMenuWouldOrSayWhyNot) {
    const fs::path other = top / "Other";
    fs::create_directories(other);
    test::writeFile(other / "Start.zka", "not read here");
    // The model's name begins with the start movie's full name, so a folder search that compared
    // only the beginning of names could take the wrong file.
    writeFigure(other / "Movie.ZKV.zkp");
    test::writeFile(other / "Movie.ZKV", movieBytes(10, {itemOf(4, "Movie.ZKV.zkp")}));
    fs::create_directories(top / "Empty");
    test::writeFile(top / "picture.zkv.png", "\x89PNG\r\n\x1a\n");  // a PNG, whatever its name says
    startIn(data);

    drop(data / "Demo" / "Scene2.ZKV");  // as the ZKV command
    EXPECT_EQ(st().movie.movieName, "Scene2.ZKV");
    EXPECT_TRUE(modelShown(2));
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();

    drop(data / "Demo" / "theme.mid");  // as the MCI command: the movie plays on
    EXPECT_TRUE(soundDeviceOf(*engine).mci.playing);
    EXPECT_EQ(st().movie.movieName, "Scene2.ZKV");

    drop(other);  // a new data folder: its Movie.ZKV plays
    EXPECT_EQ(st().dataFolder, other.string());
    EXPECT_EQ(st().movie.movieName, "Movie.ZKV");
    EXPECT_TRUE(modelShown(2));
    // Opening a new data folder ends the music that the earlier drop started.
    EXPECT_FALSE(soundDeviceOf(*engine).mci.playing);
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();

    // Each path is paired with a part of the message expected for it. The last one does not exist,
    // so its reason is that it could not be opened, not what kind of file it is.
    const struct {
        fs::path path;
        const char* why;
    } refused[] = {
        {top / "Empty", "a folder without Movie.ZKV, Start.ZKA or Program.ZKS"},
        {top / "picture.zkv.png", "a PNG image"},
        {data / "Demo" / "stage.zkp", "a ZKP model"},
        {top / "nothing.zkv", "を開くことができませんでした"},
    };
    for (const auto& r : refused) {
        // Emptied for each drop, so the count of one below stands for this drop alone.
        messages.shown.clear();
        drop(r.path);
        // An ASSERT, since the lines below index the first message.
        ASSERT_EQ(messages.shown.size(), 1u) << r.path;
        EXPECT_NE(messages.shown[0].find(r.path.string()), std::string::npos) << messages.shown[0];
        EXPECT_NE(messages.shown[0].find(r.why), std::string::npos) << messages.shown[0];
        EXPECT_EQ(st().movie.movieName, "Movie.ZKV") << r.path;  // what played goes on
    }
}

TEST_F(OpenContent, NamesOutsideTheContentAreTakenFromTheDataFolderOrRefused) {
    // A sibling of the test's folder, named after it so that separate runs with different folders
    // do not meet.
    const fs::path outside = top.parent_path() / (top.filename().string() + "-outside");
    fs::create_directories(outside);
    writeFigure(outside / "stage.zkp");
    writeFigure(outside / "elsewhere.zkp");
    // From Data, the first step up reaches the test's folder and the second its parent, where the
    // outside folder lies. The name thus leads to a real model, and only the refusal keeps it from
    // loading.
    const std::string escaping = "..\\..\\" + outside.filename().string() + "\\elsewhere.zkp";
    // Replaces the movie written by the constructor. The three items land in slots 2, 3 and 4 in
    // this order.
    test::writeFile(data / "Movie.ZKV",
                    movieBytes(30, {itemOf(4, (outside / "stage.zkp").string()), itemOf(4, escaping),
                                    itemOf(4, "/etc/passwd")}));
    // Gives the first item's bare file name a match inside the data folder. The other two get
    // none, which is the whole difference between being found and being refused.
    fs::copy_file(data / "Demo" / "stage.zkp", data / "stage.zkp");
    startIn(data);
    EXPECT_TRUE(modelShown(2));   // the absolute name's file name, found in the data folder
    EXPECT_FALSE(modelShown(3));  // nothing of that name in the data folder: refused
    EXPECT_FALSE(modelShown(4));
    EXPECT_TRUE(logged(escaping + " is refused: it names a file outside the content's folders"));
    EXPECT_TRUE(logged("/etc/passwd is refused"));
    // This folder lies beside the test's own, so removing that one would not take it along.
    fs::remove_all(outside);
}

TEST_F(OpenContent, ContentLeftOutIsSaidOnceAndItsNamePrintable) {
    // The name holds a raw escape byte followed by [31m, which a terminal would obey as a colour
    // change if it were logged as it stands.
    const std::string damaged = "bad\x1b[31m.png";
    test::writeFile(data / damaged, "\x89PNG\r\n\x1a\n cut short");
    // Two items name the same damaged file, so a report made for each item would give a count of 2
    // below.
    test::writeFile(data / "Movie.ZKV", movieBytes(30, {itemOf(0, damaged), itemOf(0, damaged)}));
    startIn(data);
    const auto said = std::count_if(log.lines.begin(), log.lines.end(), [](const std::string& l) {
        return l.find("bad\\x1B[31m.png") != std::string::npos && l.find("left out") != std::string::npos;
    });
    EXPECT_EQ(said, 1);
    // Checked over the whole log, so no other line may carry the raw byte either.
    for (const std::string& l : log.lines) EXPECT_EQ(l.find('\x1b'), std::string::npos) << l;
}

}  // namespace
}  // namespace qv
