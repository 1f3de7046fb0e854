/*
 * Runs a model or a data folder without a window and saves chosen frames as PNG files. runRender
 * first reads the arguments into the session's options, then prepares the output folder, opens the
 * session and steps it frame by frame. Bad arguments return 2, while a failure in the folder, the
 * session or a picture returns 1. Messages go to stderr; only the requested help goes to stdout.
 */
#include "tools/render_command.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/fs/safe_write.h"
#include "core/command_line.h"
#include "core/data_folder.h"
#include "platform/gfx/png_file.h"
#include "platform/text/number_text.h"
#include "tools/render_session.h"

namespace qv::tool {

namespace {

const char kUsage[] =
    "usage: quorvane-tool render [--data DIR] [MODEL.zkp] --frames N [--every K] [--fixed-step MS]\n"
    "                            [--hold VK,VK,...] [--size WxH] --out DIR\n"
    "Plays the content headless and writes every Kth of N frames (default every frame) as DIR/frame_NNNNN.png.\n";

std::string selfPath() {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    // readlink writes no terminating zero, so the string is built from the returned length. A
    // failure gives an empty path.
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

int runRender(const Args& args) {
    RenderSessionOptions options;
    long frames = 0, every = 1;
    std::string out;
    std::string error;
    // Captures error by reference, so it prints what the parser has just put there; the comma
    // makes the exit code 2 its result.
    auto refuse = [&]() { return std::fprintf(stderr, "render: %s\n", error.c_str()), 2; };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option that comes last, without its value, fails this test in its own branch and ends
        // up as an unexpected argument.
        const bool more = i + 1 < args.size();
        if (a == "--data" && more) {
            if (Result usable = checkDataFolder(args[++i]); !usable)
                return std::fprintf(stderr, "render: %s\n", usable.message.c_str()), 2;
            options.dataDir = std::filesystem::absolute(args[i]).string();
        } else if (a == "--frames" && more) {
            std::int64_t n = 0;
            if (!parseWholeNumber(a, args[++i], 1, kMaxFrames, n, error)) return refuse();
            frames = long(n);
        } else if (a == "--every" && more) {
            std::int64_t n = 0;
            if (!parseWholeNumber(a, args[++i], 1, kMaxFrames, n, error)) return refuse();
            every = long(n);
        } else if (a == "--fixed-step" && more) {
            if (!parseDecimalNumber(a, args[++i], 0, false, kMaxFixedStepMs, options.stepMs, error)) return refuse();
        } else if (a == "--out" && more) {
            out = args[++i];
        } else if (a == "--size" && more) {
            const std::string& size = args[++i];
            const std::size_t x = size.find('x');
            std::int64_t w = 0, h = 0;
            // For "640x480" x is 3, so the parts are "640" and "480". Without an x neither part is
            // parsed and error stays unset, which is why the text is supplied below.
            if (x == std::string::npos || !parseWholeNumber("--size width", size.substr(0, x), 1, 8192, w, error) ||
                !parseWholeNumber("--size height", size.substr(x + 1), 1, 8192, h, error)) {
                if (x == std::string::npos) error = "--size takes WIDTHxHEIGHT (1 to 8192 each), not '" + size + "'";
                return refuse();
            }
            options.width = unsigned(w), options.height = unsigned(h);
        } else if (a == "--hold" && more) {
            if (!parseWholeNumberList(a, args[++i], 0, 255, options.heldKeys, error)) return refuse();
        } else if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (!a.empty() && a[0] != '-' && options.model.empty()) {
            options.model = std::filesystem::absolute(a).string();
        } else {
            std::fprintf(stderr, "render: unexpected argument '%s'\n%s", a.c_str(), kUsage);
            return 2;
        }
    }
    // Zero still means that --frames was not given, because the parser is asked for at least 1.
    if (frames <= 0 || out.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (Result writable = checkOutputFolder(out); !writable)
        return std::fprintf(stderr, "render: %s\n", writable.message.c_str()), 1;
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (ec) return std::fprintf(stderr, "render: cannot make %s: %s\n", out.c_str(), ec.message().c_str()), 1;
    out = std::filesystem::absolute(out).string();  // the engine changes the working folder
    options.programPath = selfPath();

    RenderSession session;
    error.clear();
    if (!session.open(options, error)) return std::fprintf(stderr, "render: %s\n", error.c_str()), 1;
    std::vector<std::uint8_t> rgba;
    long written = 0;
    for (long f = 1; f <= frames; ++f) {
        if (!session.nextFrame()) {
            std::fprintf(stderr, "render: the run ended after %ld frames\n", f - 1);
            break;
        }
        // Frames count from 1: with 10 frames and every 3, pictures are made of 3, 6 and 9, and
        // frame 10 is played but not saved.
        if (f % every == 0) {
            std::uint32_t w = 0, h = 0;
            char name[64];
            // Five digits are a minimum, so frame 7 becomes frame_00007.png and frame 100000
            // simply takes six.
            std::snprintf(name, sizeof name, "/frame_%05ld.png", f);
            if (!session.readFrame(w, h, rgba))
                return std::fprintf(stderr, "render: could not read back frame %ld\n", f), 1;
            if (Result written = gfx::writePng(out + name, w, h, rgba); !written)
                return std::fprintf(stderr, "render: %s\n", written.message.c_str()), 1;
            // This is the counter again: the Result of the same name ended with the if statement
            // above.
            ++written;
        }
        // Progress is shown only for runs of 120 frames or more, once in 60 frames.
        if (frames >= 120 && f % 60 == 0) std::fprintf(stderr, "render: frame %ld of %ld\n", f, frames);
    }
    std::fprintf(stderr, "render: %ld pictures in %s\n", written, out.c_str());
    return 0;
}

}  // namespace qv::tool
