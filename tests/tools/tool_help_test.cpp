// Every option a command's parser compares its arguments with is listed by that command's --help, in
// the small tool and in the full one alike: an option added to a parser without a line of help fails.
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

// The options the parsers in these source files compare an argument with (`a == "--name"`).
std::set<std::string> parsedOptions(const std::vector<std::string>& files) {
    static const std::regex compared(R"re(==\s*"(--[a-z0-9-]+)")re");
    std::set<std::string> options;
    for (const std::string& file : files) {
        std::ifstream in(std::string(QV_SOURCE_DIR) + "/" + file);
        EXPECT_TRUE(in) << file;
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (auto it = std::sregex_iterator(text.begin(), text.end(), compared); it != std::sregex_iterator(); ++it)
            options.insert((*it)[1]);
    }
    options.erase("--help");  // every command takes it; the tool's main answers it
    return options;
}

bool listsOption(const std::string& help, const std::string& option) {
    // The option as a word of its own, not the start of a longer one (--frame in --frames).
    for (std::size_t at = help.find(option); at != std::string::npos; at = help.find(option, at + 1)) {
        const std::size_t end = at + option.size();
        if (end == help.size() || !(std::isalnum(static_cast<unsigned char>(help[end])) || help[end] == '-')) return true;
    }
    return false;
}

TEST(ToolHelp, EveryParsedOptionIsInItsCommandsHelp) {
    struct Command {
        const char* name;
        std::vector<std::string> parsers;  // the files whose comparisons are this command's options
    };
    const Command commands[] = {
        {"inspect",
         {"tools/commands/commands.cpp", "tools/commands/inspect_command.cpp", "tools/commands/inspect_anim2d.cpp",
          "tools/commands/movie_commands.cpp", "tools/commands/inspect_media.cpp"}},
        {"run-script", {"tools/commands/script_commands.cpp"}},
        {"convert", {"tools/commands/convert_command.cpp"}},
        {"render", {"tools/commands/render_command.cpp"}},
        {"export", {"tools/export/export_command.cpp"}},
    };
    for (const Command& c : commands) {
        const std::set<std::string> options = parsedOptions(c.parsers);
        EXPECT_FALSE(options.empty()) << c.name << ": no option found in its parser's files";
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
