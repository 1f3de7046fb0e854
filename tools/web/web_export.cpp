/*
 * Implements the two commands that prepare content for the browser. web-pack writes a folder's
 * pack to one file; web-export finds a built page, packs the data folder, copies the page's files
 * to the output folder and adds the pack as data.pack. Both return 0 on success, 2 for wrong
 * arguments and 1 when the work itself fails, with the reason on stderr.
 */
#include "tools/web/web_export.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/fs/safe_write.h"
#include "tools/web/content_pack.h"

namespace qv::tools {

namespace {

namespace fs = std::filesystem;

// What a built page holds (make web): the page, its script and style, the engine, the overlay's face and
// the General MIDI SoundFont.
const char* const kPageFiles[] = {"index.html", "page.js", "page.css", "quorvane.js", "quorvane.wasm", "overlay-font.ttf",
                                  "soundfont.sf2"};

// These two files are the least that counts as a page; the others in kPageFiles may be absent.
// With the error_code overloads a missing folder is simply false, not an exception.
bool holdsPage(const fs::path& folder) {
    std::error_code error;
    return fs::is_regular_file(folder / "index.html", error) && fs::is_regular_file(folder / "quorvane.wasm", error);
}

// Follows Linux's link to the running program. readlink() adds no terminator, so the string is
// built from the returned length; a failure gives an empty path, and findPage() then skips the
// places beside the tool.
fs::path toolFolder() {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? fs::path(std::string(buffer, static_cast<std::size_t>(n))).parent_path() : fs::path();
}

// --page DIR, else $QV_WEB_PAGE, else web/ beside the tool, share/quorvane/web of its installation, or
// the page make web built beside the tool's build folder (build/NAME/bin/quorvane-tool and build/web): a
// path found from the tool's own, so no build path is written into the program.
fs::path findPage(const std::string& given, std::string& tried) {
    std::vector<fs::path> places;
    // A folder given by the caller is the only candidate: when it holds no page, the search fails
    // instead of quietly using another one.
    if (!given.empty()) places.push_back(given);
    else {
        if (const char* env = std::getenv("QV_WEB_PAGE"); env && *env) places.push_back(env);
        const fs::path tool = toolFolder();
        if (!tool.empty()) {
            // For /opt/q/bin/quorvane-tool these are /opt/q/bin/web, /opt/q/share/quorvane/web and
            // /opt/web.
            places.push_back(tool / "web");
            places.push_back(tool.parent_path() / "share" / "quorvane" / "web");
            places.push_back(tool.parent_path().parent_path() / "web");
        }
    }
    for (const fs::path& p : places) {
        if (holdsPage(p)) return p;
        // Every rejected place is added to `tried`, which the caller prints when nothing was
        // found.
        tried += (tried.empty() ? "" : ", ") + p.string();
    }
    return {};
}

Result copyInto(const fs::path& from, const fs::path& to) {
    std::ifstream in(from, std::ios::binary);
    if (!in) return Result::failure(FailureKind::Unreadable, from.string() + " cannot be read");
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return writeFileSafely(to.string(), bytes);
}

}  // namespace

int webPackCommand(const std::vector<std::string>& args) {
    // The comma operator prints the message and then yields the exit status, which lets each
    // failure stay a single return.
    if (args.size() != 2) return std::fprintf(stderr, "usage: quorvane-tool web-pack FOLDER OUT.pack\n"), 2;
    std::string pack;
    if (Result r = packFolder(args[0], pack); !r) return std::fprintf(stderr, "web-pack: %s\n", r.message.c_str()), 1;
    if (Result r = writeFileSafely(args[1], pack); !r) return std::fprintf(stderr, "web-pack: %s\n", r.message.c_str()), 1;
    return 0;
}

int webExportCommand(const std::vector<std::string>& args) {
    std::vector<std::string> plain;
    std::string pageOption;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // --page may stand before, between or after the two folders; ++i consumes its value so
        // that it is not taken for a folder. When it is repeated, the last one counts.
        if (args[i] == "--page") {
            if (i + 1 >= args.size()) return std::fprintf(stderr, "web-export: --page wants the built page's folder\n"), 2;
            pageOption = args[++i];
        } else {
            plain.push_back(args[i]);
        }
    }
    if (plain.size() != 2)
        return std::fprintf(stderr, "usage: quorvane-tool web-export DATA_FOLDER OUT_FOLDER [--page BUILT_PAGE]\n"), 2;
    const fs::path data = plain[0], out = plain[1];
    std::string tried;
    const fs::path page = findPage(pageOption, tried);
    if (page.empty()) {
        std::fprintf(stderr, "web-export: no built page (index.html and quorvane.wasm) in %s: make web builds one\n",
                     tried.c_str());
        return 1;
    }
    std::string pack;
    // Packing comes before the output folder is made, so an unreadable or oversized data folder
    // fails without having written anything.
    if (Result r = packFolder(data.string(), pack); !r) return std::fprintf(stderr, "web-export: %s\n", r.message.c_str()), 1;
    std::error_code error;
    // A folder that already exists is no error here, so an export can be repeated into the same
    // place; files of the same names are then written again.
    fs::create_directories(out, error);
    if (error || !fs::is_directory(out, error))
        return std::fprintf(stderr, "web-export: cannot make the folder %s\n", out.string().c_str()), 1;
    for (const char* name : kPageFiles) {
        if (!fs::exists(page / name, error)) continue;  // a page built without the font draws no texts
        if (Result r = copyInto(page / name, out / name); !r) return std::fprintf(stderr, "web-export: %s\n", r.message.c_str()), 1;
    }
    if (Result r = writeFileSafely((out / "data.pack").string(), pack); !r)
        return std::fprintf(stderr, "web-export: %s\n", r.message.c_str()), 1;
    std::printf("%s: put the folder on a web server and open its index.html\n", out.string().c_str());
    return 0;
}

}  // namespace qv::tools
