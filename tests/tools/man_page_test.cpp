/*
 * Checks how help text becomes a manual page, from the escaping of single strings through whole
 * sections to the names of commands. The last test then compares the pages lying beside the
 * binaries with what the programs print when run. It builds the text it looks for with roffEscaped
 * and commandNamesOf, which the earlier tests check on their own. The pages have to be built
 * before it runs, and a changed help text with stale pages fails there.
 */
#include "tools/manual/man_page.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>

#include "tests/support/command_run.h"

namespace qv::tools {
namespace {

TEST(ManPage, RoffEscapes) {
    // Roff takes a line that begins with a dot or a single quote as a request, so those get a
    // zero-width \& in front. The dot inside "a.b" needs nothing, while hyphens and backslashes
    // are escaped wherever they stand.
    const struct {
        const char* text;
        const char* roff;
    } cases[] = {
        {"--data DIR", "\\-\\-data DIR"},
        {"C:\\Data", "C:\\eData"},
        {".ZKV files", "\\&.ZKV files"},
        {"'quoted'", "\\&'quoted'"},
        {"a.b", "a.b"},
    };
    for (const auto& c : cases) EXPECT_EQ(roffEscaped(c.text), c.roff) << c.text;
}

// Each piece of a help text lands in its section, in order.
TEST(ManPage, HelpTextBecomesSections) {
    ManPage page;
    page.name = "prog";
    page.summary = "does things";
    page.version = "1.2";
    // The indented second line of --data must be joined to its first, and the unindented last line
    // must close the option list and begin a paragraph again.
    page.help =
        "usage: prog [options] [FILE]\n"
        "       prog --help\n"
        "Plays FILE.\n"
        "  --data DIR          the data folder\n"
        "                      (default: Data)\n"
        "  --mute              no sound\n"
        "  --record-input FILE write FILE\n"
        "Numbers are decimal.\n";
    page.sections = {{"Exit status", "  0  played\n  2  a bad option\n"}};
    const std::string man = manPageText(page);
    const std::vector<std::string> pieces = {
        ".TH PROG 1 \"\" \"prog 1.2\"",
        ".SH NAME\nprog \\- does things\n",
        ".SH SYNOPSIS\nprog [options] [FILE]\n.br\nprog \\-\\-help\n",
        ".SH DESCRIPTION\n.PP\nPlays FILE.\n",
        ".SH OPTIONS\n.TP\n\\fB\\-\\-data\\fR \\fIDIR\\fR\nthe data folder (default: Data)\n",
        ".TP\n\\fB\\-\\-mute\\fR\nno sound\n",
        ".TP\n\\fB\\-\\-record\\-input\\fR \\fIFILE\\fR\nwrite FILE\n.PP\nNumbers are decimal.\n",
        ".SH EXIT STATUS\n.TP\n\\fI0\\fR\nplayed\n.TP\n\\fI2\\fR\na bad option\n",
    };
    // Each search starts behind the piece found before, so a piece in the wrong order is reported
    // as missing. Other text may stand between the pieces.
    std::size_t at = 0;
    for (const std::string& piece : pieces) {
        const std::size_t found = man.find(piece, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order:\n" << piece << "\nin:\n" << man;
        at = found + piece.size();
    }
}

TEST(ManPage, CommandsAfterTheCommandsLine) {
    const std::string help =
        "usage: tool COMMAND [ARGS...]\n\ncommands:\n  asm          assemble\n  run-script   run a program:\n"
        "               continued\n  inspect      print a file\n";
    // The deeper indented "continued" belongs to run-script and must not be taken for a command.
    EXPECT_EQ(commandNamesOf(help), (std::vector<std::string>{"asm", "run-script", "inspect"}));
    // Indented options alone name no commands when there is no "commands:" line.
    EXPECT_TRUE(commandNamesOf("usage: prog\n  --data DIR   folder\n").empty());
}

// A file that cannot be opened reads as empty text, which the caller has to check.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The pages the build wrote hold every option and command the programs' --help lists today.
TEST(ManPage, BuiltPagesListWhatHelpLists) {
    const std::string manDir = std::string(QV_BIN_DIR) + "/../man/";
    const std::string runtimeHelp = test::runCommand(std::string(QV_BIN_DIR) + "/quorvane --help").out;
    const std::string runtimePage = readText(manDir + "quorvane.1");
    ASSERT_FALSE(runtimePage.empty());
    // With multiline, ^ matches at each line start. The group takes the name alone: "  --data DIR"
    // gives "--data".
    const std::regex option(R"(^  (--[a-z-]+))", std::regex::multiline);
    int options = 0;
    for (auto m = std::sregex_iterator(runtimeHelp.begin(), runtimeHelp.end(), option); m != std::sregex_iterator(); ++m, ++options)
        EXPECT_NE(runtimePage.find("\\fB" + roffEscaped((*m)[1].str()) + "\\fR"), std::string::npos) << (*m)[1];
    // Guards against a pattern that matches nothing, which would let the loop pass without a
    // check.
    EXPECT_GT(options, 5);

    const std::string toolHelp = test::runCommand(test::toolCommand("--help")).out;
    const std::string toolPage = readText(manDir + "quorvane-tool.1");
    const std::vector<std::string> commands = commandNamesOf(toolHelp);
    ASSERT_FALSE(commands.empty());
    for (const std::string& command : commands) {
        EXPECT_NE(toolPage.find(".SS quorvane\\-tool " + roffEscaped(command) + "\n"), std::string::npos) << command;
        // The command's own usage line, as `COMMAND --help` prints it.
        const std::string usage = test::runCommand(test::toolCommand(command + " --help")).out;
        const std::string first = usage.substr(0, usage.find('\n'));
        ASSERT_EQ(first.rfind("usage: ", 0), 0u) << command;
        // Dropping the 7 characters of "usage: " leaves the text as the page's synopsis gives it.
        EXPECT_NE(toolPage.find(roffEscaped(first.substr(7))), std::string::npos) << command;
    }
}

}  // namespace
}  // namespace qv::tools
