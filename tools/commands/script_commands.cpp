/*
 * Turns script source into the binary ZKS form and back, prints a parsed ZKS file as JSON, and
 * runs one in an engine while reporting what each step did. Disassembling and inspecting go
 * through one shared loader that stops on a refused file; running uses the engine's own reader
 * instead, so a refused program still yields a report. Results go to stdout or the -o file and
 * complaints to stderr, which keeps the JSON clear of other text. The exit status is 2 for a bad
 * command line, 1 when the work failed and 0 otherwise.
 */
#include <algorithm>
#include "tools/commands/script_commands.h"

#include <unistd.h>

#include <cstdio>

#include <nlohmann/json.hpp>

#include "core/engine.h"
#include "world/file_ops.h"
#include "base/fs/path_resolver.h"
#include "platform/fs/safe_write.h"
#include "base/messages.h"
#include "base/text/number_text.h"
#include "script/script_program.h"
#include "script/script_reader.h"
#include "tools/json/inspector_json.h"
#include "tools/json/json_stream.h"
#include "tools/json/script_json.h"
#include "tools/writers/zks_assembler.h"
#include "tools/writers/zks_writer.h"
#include "world/engine_state.h"

namespace qv::tools {

using nlohmann::json;

namespace {

// Why a file named on the command line could not be read, in the system's words.
std::string unreadableReason(const std::string& path) {
    // Called after a read has failed, so the check is made again just to get its message. If the
    // check passes all the same, there is no reason to quote and the general wording is used.
    const Result readable = checkContentFile(path);
    return readable ? "cannot read " + path : readable.message;
}

// Puts the bytes in place whole or not at all; false (with the reason on stderr) when that fails.
bool writeWholeFile(const std::string& path, const std::string& bytes) {
    const Result written = writeFileSafely(path, bytes);
    if (!written) std::fprintf(stderr, "%s\n", written.message.c_str());
    return written.ok();
}

// An output that cannot be written is said before any work; false (with the reason) then.
bool outputWritable(const std::string& path) {
    const Result writable = checkOutputPath(path);
    if (!writable) std::fprintf(stderr, "%s\n", writable.message.c_str());
    return writable.ok();
}

// Reads and checks a Program.ZKS; prints why on stderr when it cannot be used.
bool loadZks(const std::string& path, ZksFile& file) {
    std::string bytes;
    if (!readContentFile(path, bytes)) {
        std::fprintf(stderr, "%s\n", unreadableReason(path).c_str());
        return false;
    }
    if (const Result refusal = parseZks(bytes, file); !refusal) {
        std::fprintf(stderr, "%s\n", refusalMessage(refusal, path).c_str());
        return false;
    }
    return true;
}

// Messages the engine shows, kept for the JSON and echoed on stderr.
class CollectingSink final : public MessageSink {
public:
    void show(const std::string& text, const std::string&) override {
        std::fprintf(stderr, "message: %s\n", text.c_str());
        pending.push_back(text);
    }
    // Nobody is there to answer, so every question is recorded like a message and answered yes,
    // and the run never waits.
    bool ask(const std::string& text, const std::string& title) override {
        show(text, title);
        return true;
    }
    // Empties the list as it hands it over, so each call returns what was shown since the call
    // before. That is how messages from loading and from each step stay apart.
    json take() {
        json j = pending;
        pending.clear();
        return j;
    }
    std::vector<std::string> pending;
};


}  // namespace

int assembleCommand(const Args& args) {
    std::string source, output;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // A closing -o with no value fails this test and is taken as a plain argument: "asm a.txt
        // -o" then finds the source already set and ends in the usage text.
        if (args[i] == "-o" && i + 1 < args.size()) output = args[++i];
        else if (source.empty()) source = args[i];
        else return std::fprintf(stderr, "usage: quorvane-tool asm SOURCE -o Program.ZKS\n"), 2;
    }
    if (source.empty() || output.empty()) return std::fprintf(stderr, "usage: quorvane-tool asm SOURCE -o Program.ZKS\n"), 2;
    if (!outputWritable(output)) return 1;
    std::string text;
    if (!readContentFile(source, text)) return std::fprintf(stderr, "%s\n", unreadableReason(source).c_str()), 1;
    ZksFile file;
    if (Result assembled = assembleZks(text, file); !assembled)
        return std::fprintf(stderr, "%s:%s\n", source.c_str(), assembled.message.c_str()), 1;
    // The output is first touched here, after the whole source has assembled, so a source with an
    // error leaves an earlier output file as it was.
    if (!writeWholeFile(output, writeZks(file))) return 1;
    return 0;
}

int disassembleCommand(const Args& args) {
    std::string input, output;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o" && i + 1 < args.size()) output = args[++i];
        else if (input.empty()) input = args[i];
        else return std::fprintf(stderr, "usage: quorvane-tool disasm Program.ZKS [-o SOURCE]\n"), 2;
    }
    if (input.empty()) return std::fprintf(stderr, "usage: quorvane-tool disasm Program.ZKS [-o SOURCE]\n"), 2;
    if (!output.empty() && !outputWritable(output)) return 1;
    ZksFile file;
    if (!loadZks(input, file)) return 1;
    const std::string text = disassembleZks(file);
    if (output.empty()) {
        // Written by length and not as a format string, so percent signs in the script text come
        // out unchanged.
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    return writeWholeFile(output, text) ? 0 : 1;
}

int inspectScriptCommand(const Args& args) {
    if (args.size() != 1) return std::fprintf(stderr, "usage: quorvane-tool inspect Program.ZKS\n"), 2;
    ZksFile file;
    if (!loadZks(args[0], file)) return 1;
    // This engine only gives the store a place to live: no step is run, so an empty platform is
    // enough.
    Engine engine(Platform{});
    ScriptStore& store = createStore(engine);
    resetStore(engine);
    loadProgramIntoStore(file, store);
    json j;
    j["file"] = args[0];
    char signature[16];
    std::snprintf(signature, sizeof signature, "%02x%02x%02x%02x", file.signature[0], file.signature[1],
                  file.signature[2], file.signature[3]);
    // When the file ends inside its header these two fields were not fully read, so they are left
    // out of the JSON.
    if (file.cut != ZksCut::Header) {
        j["signature"] = signature;
        j["version"] = file.version;
    }
    j["complete"] = file.cut == ZksCut::None;
    j["trailingBytes"] = file.cut == ZksCut::None ? file.tail.size() : 0;
    j["store"] = storeJson(store);
    std::printf("%s\n", j.dump(2).c_str());
    return 0;
}

// The most steps one run takes.
constexpr long kMaxSteps = 10000000;

int runScriptCommand(const Args& args, const ToolServices& services) {
    const char* usage =
        "usage: quorvane-tool run-script Program.ZKS --steps N [--hold VK,VK,...] --json\n"
        "       quorvane-tool run-script Program.ZKS --break FUNCTION:INSTRUCTION [--steps N] [--hold ...] --json\n";
    std::string input, breakAt;
    // -1 means no --steps was given. 0 is a valid count: it loads the program, runs nothing and
    // still prints the report.
    long steps = -1;
    std::vector<int> held;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--steps" && i + 1 < args.size()) {
            std::int64_t n = 0;
            if (Result read = parseWholeNumber("--steps", args[++i], 0, kMaxSteps, n); !read)
                return std::fprintf(stderr, "run-script: %s\n", read.message.c_str()), 2;
            steps = long(n);
        } else if (args[i] == "--hold" && i + 1 < args.size()) {
            // The upper limit keeps each code a valid index into keyDown, which is written below
            // without another check.
            if (Result read = parseWholeNumberList("--hold", args[++i], 0, kKeyCount - 1, held); !read)
                return std::fprintf(stderr, "run-script: %s\n", read.message.c_str()), 2;
        } else if (args[i] == "--break" && i + 1 < args.size()) {
            breakAt = args[++i];
        } else if (args[i] == "--json") {
            // JSON is the only output form.
        } else if (input.empty()) {
            input = args[i];
        } else {
            return std::fprintf(stderr, "%s", usage), 2;
        }
    }
    // Must come before the usage check: a breakpoint alone is a complete request and runs up to
    // the limit, while a plain run has to name its count.
    if (!breakAt.empty() && steps < 0) steps = kMaxSteps;
    if (input.empty() || steps < 0) return std::fprintf(stderr, "%s", usage), 2;

    // The program runs in its own folder, as the engine runs it in the data folder.
    std::string bytes;
    // Read while the path still counts from the starting folder. This catches an unreadable file
    // early; the program itself is loaded below by its bare name.
    if (!readContentFile(input, bytes)) return std::fprintf(stderr, "%s\n", unreadableReason(input).c_str()), 1;
    // Changes the folder of the whole process and is not undone, so any relative path used from
    // here on counts from the program's folder.
    if (::chdir(folderOf(input).c_str()) != 0) return std::fprintf(stderr, "cannot enter the folder of %s\n", input.c_str()), 1;

    // The sink and the clock are declared before the engine because the platform holds pointers to
    // them: locals are destroyed in reverse order, so both outlast it.
    CollectingSink messages;
    FixedClock clock(1000.0 / 60.0);
    Platform platform;
    services.attachTo(platform);
    // Set after attachTo so that the fixed clock and the collecting sink replace any the services
    // brought.
    platform.clock = &clock;
    platform.messages = &messages;
    Engine engine(platform);
    EngineState& st = engine.state();
    st.runMode = RunScript;
    const bool accepted = readScriptFile(engine, fileNameOf(input)).ok();

    json out;
    out["file"] = input;
    out["accepted"] = accepted;
    out["messages"] = messages.take();
    out["held"] = held;
    if (!breakAt.empty()) {
        // Stops at the breakpoint and prints the machine's state as the inspector's script panel shows it.
        int function = 0, instruction = 0;
        // Parsed only now because the breakpoint is resolved against the engine, which must have
        // the program loaded.
        if (Result at = parseBreakpoint(engine, breakAt, function, instruction); !at)
            return std::fprintf(stderr, "run-script: %s\n", at.message.c_str()), 2;
        for (int key : held) st.keyDown[key] = 1;
        const bool hit = runToBreakpoint(engine, function, instruction, steps, out);
        json shown = messages.take();
        if (!shown.empty()) out["stepMessages"] = shown;
        std::printf("%s\n", out.dump(2).c_str());
        if (!hit) std::fprintf(stderr, "run-script: the program never reached %s\n", breakAt.c_str());
        return hit && accepted ? 0 : 1;
    }
    // Each step is written as it is run: a long run's output never lies in memory whole.
    std::fflush(stdout);
    StreamedJsonObject stepList(stdout, out, "steps");
    std::vector<json> objects(kObjectSlotCount), models(kModelSlotCount);
    // The state after loading and before the first step is the baseline, so step 1 lists only the
    // slots it changed.
    for (int i = 0; i < kObjectSlotCount; ++i) objects[i] = objectJson(st, i);
    for (int i = 0; i < kModelSlotCount; ++i) models[i] = modelJson(st, i);
    for (int key : held) st.keyDown[key] = 1;

    for (long n = 1; n <= steps; ++n) {
        st.textQueue.count = 0;  // each step stands for one frame of texts
        engine.step();
        const ScriptStore& store = *scriptStoreOf(st);
        json s;
        s["step"] = n;
        s["runtime"] = runtimeJson(store);
        json vars = json::array();
        // Goes over the full capacity, not just the named variables: with 3 names, a nonzero
        // variable 5 is still listed, by index and value alone.
        for (int i = 0; i < kScriptVariableCapacity; ++i) {
            if (store.variables[i] == 0.0f) continue;  // NaN is kept: it is not 0
            json v;
            v["index"] = i;
            if (i < store.variableCount) v["name"] = textJson(store.variableNames[i].c_str());
            v["value"] = realJson(store.variables[i]);
            vars.push_back(v);
        }
        s["variables"] = vars;
        json texts = json::array();
        for (int i = 0; i < st.textQueue.count; ++i) {
            const TextLine& line = *st.textQueue.lines[i];
            texts.push_back({{"x", line.x}, {"y", line.y}, {"text", textJson(line.text.c_str())}});
        }
        s["texts"] = texts;
        s["requestCount"] = store.requestCount;
        json changedObjects = json::array(), changedModels = json::array();
        for (int i = 0; i < kObjectSlotCount; ++i) {
            json now = objectJson(st, i);
            // Compared with the step before, not with the start: a slot that changes in step 2 and
            // changes back in step 3 is listed in both.
            if (now != objects[i]) changedObjects.push_back(now);
            // Moved only after the push above has copied it; the other way round an emptied value
            // would be listed.
            objects[i] = std::move(now);
        }
        for (int i = 0; i < kModelSlotCount; ++i) {
            json now = modelJson(st, i);
            if (now != models[i]) changedModels.push_back(now);
            models[i] = std::move(now);
        }
        s["objects"] = changedObjects;
        s["models"] = changedModels;
        json shown = messages.take();
        if (!shown.empty()) s["messages"] = shown;
        stepList.push(s);
    }
    json requests = json::array();
    if (const ScriptStore* store = scriptStoreOf(st)) {
        // The count is clamped to the array's bounds: a negative one lists nothing and one past
        // the capacity lists the slots there are. The requestCount given for each step is the
        // unclamped number.
        for (int i = 0; i < std::clamp<int>(store->requestCount, 0, kScriptRequestCapacity); ++i) {
            const ScriptRequest& r = store->requests[i];
            requests.push_back({{"a", r.a}, {"b", r.b}, {"c", r.c}});
        }
    }
    stepList.finish({{"requests", requests}});  // the request list after the last step
    return accepted ? 0 : 1;  // a refused program ran as an empty one: said in the JSON and the status
}

}  // namespace qv::tools
