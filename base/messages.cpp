#include "base/messages.h"

#include <cstdio>

#include "base/text/printable.h"

namespace qv {

void StderrMessageSink::show(const std::string& utf8Text, const std::string& title) {
    std::fprintf(stderr, "[%s] %s\n", title.c_str(), printableText(utf8Text).c_str());
}

bool StderrMessageSink::ask(const std::string& utf8Text, const std::string& title) {
    // Without a window nobody can answer: the question is shown and taken as Yes.
    std::fprintf(stderr, "[%s] %s (yes)\n", title.c_str(), printableText(utf8Text).c_str());
    return true;
}

void StderrLogSink::line(const std::string& utf8Line) { std::fprintf(stderr, "%s\n", printableText(utf8Line).c_str()); }

}  // namespace qv
