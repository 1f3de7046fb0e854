#include "tools/render_command.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/fs/safe_write.h"
#include "platform/gfx/png_file.h"
#include "tools/render_session.h"

namespace qv::tool {

namespace {

const char kUsage[] =
    "usage: quorvane-tool render [--data DIR] [MODEL.zkp] --frames N [--every K] [--fixed-step MS]\n"
    "                            [--hold VK,VK,...] [--size WxH] --out DIR\n"
    "Plays the content headless and writes every Kth of N frames (default every frame) as DIR/frame_NNNNN.png.\n";

bool parseLong(const std::string& s, long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtol(s.c_str(), &end, 0);
    return end && *end == '\0';
}

std::string selfPath() {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

int runRender(const Args& args) {
    RenderSessionOptions options;
    long frames = 0, every = 1;
    std::string out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool more = i + 1 < args.size();
        if (a == "--data" && more) {
            options.dataDir = std::filesystem::absolute(args[++i]).string();
        } else if (a == "--frames" && more) {
            if (!parseLong(args[++i], frames) || frames <= 0) return std::fprintf(stderr, "render: bad --frames\n"), 2;
        } else if (a == "--every" && more) {
            if (!parseLong(args[++i], every) || every <= 0) return std::fprintf(stderr, "render: bad --every\n"), 2;
        } else if (a == "--fixed-step" && more) {
            char* end = nullptr;
            options.stepMs = std::strtod(args[++i].c_str(), &end);
            if (!end || *end || !(options.stepMs > 0)) return std::fprintf(stderr, "render: bad --fixed-step\n"), 2;
        } else if (a == "--out" && more) {
            out = args[++i];
        } else if (a == "--size" && more) {
            unsigned w = 0, h = 0;
            if (std::sscanf(args[++i].c_str(), "%ux%u", &w, &h) != 2 || w == 0 || h == 0 || w > 8192 || h > 8192)
                return std::fprintf(stderr, "render: bad --size\n"), 2;
            options.width = w, options.height = h;
        } else if (a == "--hold" && more) {
            std::string list = args[++i];
            std::size_t start = 0;
            while (start <= list.size()) {
                const std::size_t comma = list.find(',', start);
                long key = 0;
                if (!parseLong(list.substr(start, comma - start), key) || key < 0 || key > 255)
                    return std::fprintf(stderr, "render: bad --hold\n"), 2;
                options.heldKeys.push_back(static_cast<int>(key));
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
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
    std::string error;
    if (!session.open(options, error)) return std::fprintf(stderr, "render: %s\n", error.c_str()), 1;
    std::vector<std::uint8_t> rgba;
    long written = 0;
    for (long f = 1; f <= frames; ++f) {
        if (!session.nextFrame()) {
            std::fprintf(stderr, "render: the run ended after %ld frames\n", f - 1);
            break;
        }
        if (f % every == 0) {
            std::uint32_t w = 0, h = 0;
            char name[64];
            std::snprintf(name, sizeof name, "/frame_%05ld.png", f);
            if (!session.readFrame(w, h, rgba))
                return std::fprintf(stderr, "render: could not read back frame %ld\n", f), 1;
            if (Result written = gfx::writePng(out + name, w, h, rgba); !written)
                return std::fprintf(stderr, "render: %s\n", written.message.c_str()), 1;
            ++written;
        }
        if (frames >= 120 && f % 60 == 0) std::fprintf(stderr, "render: frame %ld of %ld\n", f, frames);
    }
    std::fprintf(stderr, "render: %ld pictures in %s\n", written, out.c_str());
    return 0;
}

}  // namespace qv::tool
