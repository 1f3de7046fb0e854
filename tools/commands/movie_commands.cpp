/*
 * Shows a movie file as JSON and, for pack, goes the other way and builds a binary file from JSON.
 * The inspector has two sources: the parsed file itself (the default and --raw), and an engine
 * that loads the movie as the runtime does (--loaded, and the "atFrame" part). Each such engine is
 * made fresh, but loading moves the whole process into the movie's folder, so a path used after it
 * must be absolute. Bad arguments return 2 and a file that fails returns 1; except with --raw, a
 * movie the reader refuses still gets its JSON.
 */
#include "tools/commands/movie_commands.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/engine.h"
#include "movie/movie_player.h"
#include "base/clock/clock.h"
#include "base/fs/path_resolver.h"
#include "platform/fs/safe_write.h"
#include "base/text/sjis.h"
#include "base/gfx/recording_device.h"
#include "base/messages.h"
#include "base/text/number_text.h"
#include "tools/json/json_stream.h"
#include "tools/json/loaded_json.h"
#include "tools/json/movie_json.h"
#include "tools/writers/pack_formats.h"
#include "world/file_ops.h"
#include "world/engine_state.h"

namespace qv::tools {

namespace {

using nlohmann::json;

const char kInspectUsage[] = "usage: quorvane-tool inspect MOVIE.zkv [--frame N] [--raw | --loaded]\n";
const char kPackUsage[] = "usage: quorvane-tool pack FILE.json -o FILE.zkv|zka|zkb\n";

void print(const json& j) { std::printf("%s\n", j.dump(2, ' ', false, json::error_handler_t::replace).c_str()); }

// An engine on an in-memory device whose messages and notices are kept for the JSON.
struct MovieEngine {
    gfx::RecordingDevice device;
    FixedClock clock{16};
    RecordingMessageSink messages;
    RecordingLogSink notices;
    // Has to stay last: it is built from pointers to the members above, which are therefore
    // constructed before it and destroyed after it.
    Engine engine;
    explicit MovieEngine(const ToolServices& services) : engine(platform(services)) { device.setRecording(false); }

    // Loads the movie as the runtime loads it, from its own folder.
    Result load(const std::string& path) {
        const std::string absolute = std::filesystem::absolute(path).string();
        // The path is made absolute first, because this changes the working folder of the process
        // and nothing here changes it back.
        changeFolder(folderOf(absolute));
        return loadMovieFile(engine, utf8ToSjis(fileNameOf(absolute)));
    }

private:
    Platform platform(const ToolServices& services) {
        Platform p{&device, nullptr, &clock, &messages, nullptr, &notices, nullptr};
        services.attachTo(p);
        return p;
    }
};

// The movie loaded as the runtime loads it, on an in-memory device, and shown at `frame`.
json stateAtFrame(const std::string& path, long frame, const ToolServices& services) {
    MovieEngine me(services);
    (void)me.load(path);  // a refused file leaves the fresh movie, which is shown
    Engine& engine = me.engine;
    RecordingMessageSink& messages = me.messages;
    RecordingLogSink& notices = me.notices;
    EngineState& st = engine.state();
    MovieHeader& h = st.movie;
    // Kept within the movie: with an endFrame of 300, asking for frame 500 shows frame 300, and
    // "frame" says 300.
    const int at = static_cast<int>(std::clamp<long>(frame, 0, h.endFrame));
    h.currentFrame = at;
    // The frame has to be set before the keys are looked up, and the keys before interpolate uses
    // each item's currentKey and fraction below.
    findCurrentKeys(engine);
    json out;
    out["frame"] = at;
    out["endFrame"] = h.endFrame;
    json items = json::array();
    for (int i = 0; i < h.itemCount; ++i) {
        MovieItem& item = *st.movieItems[i];
        interpolate(item, item.currentKey, item.fraction);
        json j = movieItemStateToJson(item, at);
        j["item"] = i;
        if (item.kind == MovieCamera)
            j["eye"] = {item.current.position[0], item.current.position[1], item.current.position[2] * 0.5f};
        // A negative currentKey is no index into the keys, so such an item gets no "subtitle"
        // member. The key's value is in turn an index into the header's texts; one outside the
        // table gives an empty text.
        if (item.kind == MovieSubtitle && item.currentKey >= 0) {
            const std::int32_t v = item.keys[item.currentKey].value;
            j["subtitle"] = v >= 0 && v < kMovieTextEntries ? sjisToUtf8(h.subtitles[v].view()) : std::string();
        }
        items.push_back(j);
    }
    out["items"] = items;
    out["messages"] = messages.shown;
    out["notices"] = notices.lines;
    return out;
}

// --loaded: the movie world as loading leaves it, the fresh movie when nothing was read; 0 when read.
int printLoaded(const std::string& file, long frame, const ToolServices& services) {
    // Loading enters the movie's folder: the frame's second load goes by the same absolute path.
    const std::string path = std::filesystem::absolute(file).string();
    MovieEngine me(services);
    const Result read = me.load(path);
    json out;
    out["file"] = file;
    out["loaded"] = true;
    out["read"] = read.ok();
    if (!read) {
        out["refused"] = {{"kind", failureKindName(read.kind)}, {"message", read.message}};
        std::fprintf(stderr, "inspect: %s is not read: %s\n", file.c_str(), read.message.c_str());
    }
    // The motion-frame tables grow with the movie: they are written as they are made.
    std::vector<StreamedArray> arrays;
    out["movie"] = loadedMovieToJson(me.engine.state(), arrays);
    out["messages"] = me.messages.shown;
    out["notices"] = me.notices.lines;
    // frame is still -1 when --frame was not given. The movie is loaded a second time into an
    // engine of its own, so moving to the frame leaves alone the state whose tables are yet to be
    // written below.
    if (frame >= 0) out["atFrame"] = stateAtFrame(path, frame, services);
    std::fflush(stdout);
    writeJsonWithArrays(stdout, out, arrays);
    return read ? 0 : 1;
}

}  // namespace

int inspectMovieCommand(const Args& args, const ToolServices& services) {
    std::string file;
    long frame = -1;
    bool raw = false, loaded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--raw") {
            raw = true;
        } else if (args[i] == "--loaded") {
            loaded = true;
        } else if (args[i] == "--frame" && i + 1 < args.size()) {
            std::int64_t n = 0;
            if (Result read = parseWholeNumber("--frame", args[++i], 0, kMovieMaxFrames, n); !read)
                return std::fprintf(stderr, "inspect: %s\n", read.message.c_str()), 2;
            frame = long(n);
        } else if (file.empty() && args[i].rfind("--", 0) != 0) {
            file = args[i];
        } else {
            return std::fputs(kInspectUsage, stderr), 2;
        }
    }
    // --raw and --loaded choose different outputs, so they are refused together.
    if (file.empty() || (raw && loaded)) return std::fputs(kInspectUsage, stderr), 2;
    if (loaded) return printLoaded(file, frame, services);
    std::string bytes;
    if (!readContentFile(file, bytes, input_limits::kMovie)) {
        const Result why = checkContentFile(file, input_limits::kMovie);
        // The check can pass although the read failed; the general message then stands in for an
        // empty reason.
        return std::fprintf(stderr, "inspect: %s\n", why ? ("cannot read " + file).c_str() : why.message.c_str()), 1;
    }
    ZkvFile movie;
    // The result is not acted on yet: --raw treats a refusal as final and prints no JSON, while
    // the default form reports it inside the object and goes on.
    const Result read = readZkv(bytes.data(), bytes.size(), movie);
    if (raw) {
        if (!read) return std::fprintf(stderr, "inspect: %s is refused: %s\n", file.c_str(), read.message.c_str()), 1;
        print(zkvToJson(movie, true));
        return 0;
    }
    json out;
    out["file"] = file;
    out["read"] = read.ok();
    if (!read) {
        out["refused"] = {{"kind", failureKindName(read.kind)}, {"message", read.message}};
        std::fprintf(stderr, "inspect: %s is refused: %s\n", file.c_str(), read.message.c_str());
    } else {
        out["movie"] = zkvToJson(movie, false);
    }
    // This goes through the engine's loader and not through the parsed movie above, so it is
    // filled in even when readZkv refused the file.
    if (frame >= 0) out["atFrame"] = stateAtFrame(file, frame, services);
    print(out);
    return read ? 0 : 1;
}

int packCommand(const Args& args) {
    std::string input, output;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // A trailing -o is not matched here; whether taken as the input or refused, it ends in the
        // usage text, since output is then empty or the argument is one too many. A repeated -o
        // replaces the earlier one.
        if (args[i] == "-o" && i + 1 < args.size()) output = args[++i];
        else if (input.empty()) input = args[i];
        else return std::fputs(kPackUsage, stderr), 2;
    }
    if (input.empty() || output.empty()) return std::fputs(kPackUsage, stderr), 2;
    // Asked before the input is read, so an unusable output path is reported without parsing
    // anything.
    if (Result writable = checkOutputPath(output); !writable)
        return std::fprintf(stderr, "pack: %s\n", writable.message.c_str()), 1;
    std::string text;
    if (Result read = readInputFile(input, input, input_limits::kAuthoringText, text); !read)
        return std::fprintf(stderr, "pack: %s\n", read.message.c_str()), 1;
    json j;
    try {
        // With exceptions turned off, bad JSON comes back as a discarded value, tested below;
        // running out of memory still throws, hence the catch.
        j = json::parse(text, nullptr, false);
    } catch (const std::bad_alloc&) {
        return std::fprintf(stderr, "pack: %s: out of memory for its JSON\n", input.c_str()), 1;
    }
    if (j.is_discarded()) return std::fprintf(stderr, "pack: %s is not JSON\n", input.c_str()), 1;
    std::string bytes;
    if (Result packed = packStoredJson(j, bytes); !packed)
        return std::fprintf(stderr, "pack: %s: %s\n", input.c_str(), packed.message.c_str()), 1;
    // Written safely: a failed write leaves the old file whole.
    if (Result written = writeFileSafely(output, bytes); !written)
        return std::fprintf(stderr, "pack: %s\n", written.message.c_str()), 1;
    return 0;
}

}  // namespace qv::tools
