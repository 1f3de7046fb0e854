#pragma once
// Manual pages written from the programs' own --help texts, so a page says what --help says.
#include <string>
#include <string_view>
#include <vector>

namespace qv::tools {

struct ManSection {
    std::string title;  // "FILES", "ENVIRONMENT" ...
    std::string text;   // plain text; a line "  NAME   text" becomes a tagged paragraph, as in --help
};

struct ManPage {
    std::string name;     // "quorvane"
    std::string summary;  // the NAME line's text after the dash
    std::string version;
    std::string help;     // the program's --help text
    // Each command's name and its `COMMAND --help` text, shown under COMMANDS after the list.
    std::vector<std::pair<std::string, std::string>> commandHelps;
    std::vector<ManSection> sections;  // after OPTIONS (or COMMANDS)
};

// Text escaped for roff: backslashes, hyphens, and a line's leading "." or "'".
std::string roffEscaped(std::string_view text);

// The page in man(7) form. The help's first "usage:" lines (and the indented lines after them) are
// the SYNOPSIS, its other plain lines the DESCRIPTION, its indented "  NAME  text" lines the OPTIONS
// (or the COMMANDS, after a "commands:" line), with their deeper-indented lines as continuations.
std::string manPageText(const ManPage& page);

// The names of a help text's commands: the items after its "commands:" line.
std::vector<std::string> commandNamesOf(const std::string& help);

}  // namespace qv::tools
