// qv_make_manual: writes the manual pages of quorvane and quorvane-tool at build time from the built
// programs' own --help texts, so the pages cannot say other than --help.
//   qv_make_manual BIN_DIR OUT_DIR
#include <cstdio>
#include <string>

#include "platform/fs/safe_write.h"
#include "tools/manual/man_page.h"
#include "tools/manual/manual_sections.h"

namespace {

std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// What a command prints on stdout; empty when it could not be run.
bool outputOf(const std::string& command, std::string& text) {
    std::FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return false;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    ::pclose(pipe);
    return !text.empty();
}

bool writePage(const std::string& outDir, const qv::tools::ManPage& page) {
    const std::string path = outDir + "/" + page.name + ".1";
    if (qv::Result written = qv::writeFileSafely(path, qv::tools::manPageText(page)); !written) {
        std::fprintf(stderr, "qv_make_manual: %s\n", written.message.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: qv_make_manual BIN_DIR OUT_DIR\n");
        return 2;
    }
    const std::string bin = argv[1], out = argv[2];
    for (const qv::tools::ManPage& shell : qv::tools::manualPages()) {
        qv::tools::ManPage page = shell;
        page.version = QV_VERSION;
        const std::string program = quoted(bin + "/" + page.name);
        if (!outputOf(program + " --help", page.help)) {
            std::fprintf(stderr, "qv_make_manual: %s --help printed nothing\n", program.c_str());
            return 1;
        }
        for (const std::string& command : qv::tools::commandNamesOf(page.help)) {
            std::string text;
            if (!outputOf(program + " " + quoted(command) + " --help", text)) {
                std::fprintf(stderr, "qv_make_manual: %s %s --help printed nothing\n", program.c_str(), command.c_str());
                return 1;
            }
            page.commandHelps.emplace_back(page.name + " " + command, text);
        }
        if (!writePage(out, page)) return 1;
    }
    return 0;
}
