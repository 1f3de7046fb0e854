// Every option a command's parser compares its arguments with is listed by that command's --help, in
// the small tool and in the full one alike: an option added to a parser without a line of help fails.
// The parsers are read from the source, function by function.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/command_run.h"

namespace qv {
namespace {

// A parser: the function of a source file that reads a command's arguments.
struct Parser {
    const char* file;
    const char* function;  // defined as `... function(const Args& args...`
};

// The options a parser compares an argument with (`a == "--name"`, `args[i] == "-o"`), read from its
// function's body in the source.
std::set<std::string> parsedOptions(const std::vector<Parser>& parsers) {
    static const std::regex compared(R"re(==\s*"(-{1,2}[a-z][a-z0-9-]*)")re");
    std::set<std::string> options;
    for (const Parser& p : parsers) {
        std::ifstream in(std::string(QV_SOURCE_DIR) + "/" + p.file);
        EXPECT_TRUE(in) << p.file;
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::size_t begin = text.find(std::string(" ") + p.function + "(const Args&");
        EXPECT_NE(begin, std::string::npos) << p.function << " is not defined in " << p.file;
        if (begin == std::string::npos) continue;
        const std::size_t end = text.find("\n}\n", begin);
        const std::string body = text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        for (auto it = std::sregex_iterator(body.begin(), body.end(), compared); it != std::sregex_iterator(); ++it)
            options.insert((*it)[1]);
    }
    // Every command takes these; the tool's main answers them.
    options.erase("--help");
    options.erase("-h");
    return options;
}

// The option as a word of its own: not a part of a longer one (--frame in --frames, -o in --out).
bool listsOption(const std::string& help, const std::string& option) {
    auto isWordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; };
    for (std::size_t at = help.find(option); at != std::string::npos; at = help.find(option, at + 1)) {
        const std::size_t end = at + option.size();
        if ((at == 0 || !isWordChar(help[at - 1])) && (end == help.size() || !isWordChar(help[end]))) return true;
    }
    return false;
}

TEST(ToolHelp, EveryParsedOptionIsInItsCommandsHelp) {
    struct Command {
        const char* name;
        std::vector<Parser> parsers;
    };
    const Command commands[] = {
        {"inspect",
         {{"tools/commands/commands.cpp", "inspectCommand"},
          {"tools/commands/commands.cpp", "fileArgument"},
          {"tools/commands/inspect_command.cpp", "inspectModelCommand"},
          {"tools/commands/inspect_command.cpp", "inspectImageCommand"},
          {"tools/commands/inspect_anim2d.cpp", "parseRequest"},
          {"tools/commands/movie_commands.cpp", "inspectMovieCommand"},
          {"tools/commands/script_commands.cpp", "inspectScriptCommand"},
          {"tools/commands/inspect_media.cpp", "fileOf"}}},
        {"asm", {{"tools/commands/script_commands.cpp", "assembleCommand"}}},
        {"disasm", {{"tools/commands/script_commands.cpp", "disassembleCommand"}}},
        {"run-script", {{"tools/commands/script_commands.cpp", "runScriptCommand"}}},
        {"pack", {{"tools/commands/movie_commands.cpp", "packCommand"}}},
        {"convert", {{"tools/commands/convert_command.cpp", "runConvert"}}},
        {"render", {{"tools/commands/render_command.cpp", "runRender"}}},
        {"export", {{"tools/export/export_command.cpp", "parseRequest"}}},
    };
    for (const Command& c : commands) {
        const std::set<std::string> options = parsedOptions(c.parsers);
        EXPECT_FALSE(options.empty()) << c.name << ": no option found in its parser";
        std::string smallHelp;
        for (const char* tool : {"quorvane-tool", "quorvane-tool-full"}) {
            const test::CommandRun run =
                test::runCommand(std::string(QV_BIN_DIR) + "/" + tool + " " + c.name + " --help");
            ASSERT_EQ(run.status, 0) << tool << " " << c.name;
            for (const std::string& option : options)
                EXPECT_TRUE(listsOption(run.out, option)) << tool << " " << c.name << " --help does not list " << option;
            if (smallHelp.empty()) smallHelp = run.out;
            else EXPECT_EQ(run.out, smallHelp) << c.name << ": the two tools' help differs";
        }
    }
}

}  // namespace
}  // namespace qv
