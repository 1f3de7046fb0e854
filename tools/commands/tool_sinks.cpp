/*
 * Sends boxes, questions and log lines through one routine that keeps the text and echoes it to
 * stderr at once; box titles are dropped.
 */
#include "tools/commands/tool_sinks.h"

#include <cstdio>

namespace qv::tools {

void ToolSinks::add(const std::string& text) {
    lines.push_back(text);
    std::fprintf(stderr, "%s: %s\n", command_.c_str(), text.c_str());
}

void ToolSinks::show(const std::string& utf8Text, const std::string&) { add(utf8Text); }

bool ToolSinks::ask(const std::string& utf8Text, const std::string&) {
    add(utf8Text);
    return true;
}

void ToolSinks::line(const std::string& utf8Line) { add(utf8Line); }

}  // namespace qv::tools
