/*
 * Turns the arguments into session options, plays the session frame by frame and saves pictures as
 * PNG files. runRender works in a fixed order: read the options, check how they combine, prepare
 * the output folder, open the session, step the frames, then draw the optional sheet from the
 * state the last frame left. Paths are made absolute on the way, because the engine changes the
 * working folder. One FlatPictures collects the frames written and the sheet's tiles and gives its
 * verdict at the end. Bad arguments return 2; a session, model or picture that fails returns 1.
 */
#include "tools/commands/render_command.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/fs/safe_write.h"
#include "core/command_line.h"
#include "core/data_folder.h"
#include "platform/gfx/png_file.h"
#include "base/text/number_text.h"
#include "tools/commands/flat_pictures.h"
#include "tools/commands/model_framing.h"
#include "tools/commands/render_session.h"
#include "core/engine.h"
#include "world/engine_state.h"
#include "platform/signals/stop_signals.h"

namespace qv::tools {

namespace {

const char kUsage[] =
    "usage: quorvane-tool render [--data DIR] [MODEL | --movie FILE.zkv [--start-frame N]] --frames N\n"
    "                            [--every K] [--fixed-step MS] [--hold VK,VK,...] [--size WxH] [--view VIEW]\n"
    "                            [--camera framed|engine] [--sheet] [--effects [--no-bloom]] [--stencil-shadows]\n"
    "                            [--toon] [--inspector] [--fade] --out DIR\n"
    "Plays the content headless and writes every Kth of N frames (default every frame) as DIR/frame_NNNNN.png.\n"
    "A MODEL (any format the engine loads) is shown by a camera framed on its bounding box, seen from\n"
    "VIEW: front (default), back, left, right, top or iso; --camera engine keeps the runtime's own camera.\n"
    "--sheet writes DIR/sheet.png, the model from every view after the N frames (60 by default).\n"
    "A .zka or .zkb file in place of the model is played on its own at the centre of the screen, and a picture\n"
    "(.png, .jpg, .zki, ...) is shown there as a movie shows one, at its size (smaller to fit). A file\n"
    "without an extension is read as what its first bytes show.\n"
    "A MODEL, picture, .zka or .zkb shows from the first frame; --fade keeps the start-up fade-in from black\n"
    "(34 steps) that the data folder's start files and --movie have.\n"
    "The clock advances 1000/60 ms a pass (the engine's 60 a second, as export's) unless --fixed-step MS.\n"
    "--movie plays that movie as the runtime's --movie does; --start-frame N starts the movie at frame N.\n"
    "--effects draws through the effect path (with its bloom unless --no-bloom), as the runtime's --effects.\n"
    "--stencil-shadows draws stencil shadow volumes, as the runtime's --stencil-shadows.\n"
    "--toon shades models with the data folder's System/Toon.JPG, as the runtime's --toon.\n"
    "--inspector draws the inspector's panels (Ctrl+F12 in the runtime) into every frame.\n";

std::string selfPath() {
    char buffer[PATH_MAX];
    // readlink writes no terminating zero, so the string is built from the length it returns. A
    // failed call gives an empty string.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

// The model from every view, three to a row, each picture at the session's size.
Result writeSheet(RenderSession& session, const std::string& path, FlatPictures& flat) {
    // One result serves each way a view can fail. No sheet is written in those cases, since the
    // file is made only after the last view.
    const Result notDrawn = Result::failure(FailureKind::NoDevice, "cannot write " + path + ": a view could not be drawn");
    const std::vector<std::string>& views = framingViews();
    constexpr std::size_t kColumns = 3;
    // Rounded up so that a part-filled last row is kept: 6 views give (6 + 2) / 3 = 2 rows, and 7
    // would give 3.
    const std::size_t rows = (views.size() + kColumns - 1) / kColumns;
    std::vector<std::uint8_t> sheet, tile;
    std::uint32_t tileW = 0, tileH = 0;
    for (std::size_t v = 0; v < views.size(); ++v) {
        std::uint32_t w = 0, h = 0;
        if (!session.renderView(views[v]) || !session.readFrame(w, h, tile)) return notDrawn;
        // The first picture sets the tile size for all. A cell without a view would stay zero,
        // that is transparent.
        if (v == 0) {
            tileW = w, tileH = h;
            sheet.assign(std::size_t(tileW) * kColumns * tileH * rows * 4, 0);
        }
        // The sheet is sized for the first tile; a view of another size would be copied past its
        // cell or past the end of the buffer.
        if (w != tileW || h != tileH) return notDrawn;
        flat.add(tile);
        // At 320 x 240, view 4 goes to column 1 of row 1: left is 320, top is 240, and with sheet
        // rows of 320 * 3 * 4 = 3840 bytes its first pixel is at 240 * 3840 + 320 * 4 = 922880.
        const std::size_t left = (v % kColumns) * tileW, top = (v / kColumns) * tileH;
        const std::size_t sheetRow = std::size_t(tileW) * kColumns * 4;
        for (std::uint32_t y = 0; y < h; ++y)
            std::copy_n(&tile[std::size_t(y) * w * 4], std::size_t(w) * 4, &sheet[(top + y) * sheetRow + left * 4]);
    }
    return gfx::writePng(path, tileW * kColumns, tileH * static_cast<std::uint32_t>(rows), sheet);
}

}  // namespace

int runRender(const Args& args, const ToolServices& services) {
    RenderSessionOptions options;
    options.services = services;
    options.frameModel = true;
    long frames = 0, every = 0;
    bool sheet = false;
    std::string out;
    auto refuse = [](const std::string& message) { return std::fprintf(stderr, "render: %s\n", message.c_str()), 2; };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option that takes a value is matched only when another argument follows; in last
        // place it falls through to "unexpected argument". Whatever follows is taken as the value,
        // even if it looks like an option.
        const bool more = i + 1 < args.size();
        if (a == "--data" && more) {
            if (Result usable = checkDataFolder(args[++i]); !usable)
                return std::fprintf(stderr, "render: %s\n", usable.message.c_str()), 2;
            options.dataDir = std::filesystem::absolute(args[i]).string();
        } else if (a == "--frames" && more) {
            std::int64_t n = 0;
            if (Result read = parseWholeNumber(a, args[++i], 1, kMaxFrames, n); !read) return refuse(read.message);
            frames = long(n);
        } else if (a == "--movie" && more) {
            std::error_code ec;
            options.movie = std::filesystem::absolute(args[++i], ec).string();
            if (ec || options.movie.empty()) return std::fprintf(stderr, "render: bad --movie\n"), 2;
        } else if (a == "--start-frame" && more) {
            std::int64_t n = 0;
            if (Result read = parseWholeNumber(a, args[++i], 0, 18000, n); !read) return refuse(read.message);
            options.startFrame = long(n);
        } else if (a == "--effects") {
            options.effects = true;
        } else if (a == "--no-bloom") {
            options.bloom = false;
        } else if (a == "--stencil-shadows") {
            options.stencilShadows = true;
        } else if (a == "--toon") {
            options.toon = true;
        } else if (a == "--every" && more) {
            std::int64_t n = 0;
            if (Result read = parseWholeNumber(a, args[++i], 1, kMaxFrames, n); !read) return refuse(read.message);
            every = long(n);
        } else if (a == "--fixed-step" && more) {
            if (Result read = parseDecimalNumber(a, args[++i], 0, false, kMaxFixedStepMs, options.stepMs); !read)
                return refuse(read.message);
        } else if (a == "--out" && more) {
            out = args[++i];
        } else if (a == "--size" && more) {
            if (Result read = parseSize(a, args[++i], 1, 8192, options.width, options.height); !read) return refuse(read.message);
        } else if (a == "--hold" && more) {
            if (Result read = parseWholeNumberList(a, args[++i], 0, 255, options.heldKeys); !read)
                return refuse(read.message);
        } else if (a == "--view" && more) {
            options.view = args[++i];
            bool known = false;
            // The names come from framingViews, so a view added there is accepted here at once;
            // the message below lists them by hand and has to be kept in step.
            for (const std::string& v : framingViews()) known = known || v == options.view;
            if (!known)
                return std::fprintf(stderr, "render: --view is one of front, back, left, right, top, iso; not '%s'\n",
                                    options.view.c_str()), 2;
        } else if (a == "--camera" && more) {
            const std::string& camera = args[++i];
            if (camera != "engine" && camera != "framed")
                return std::fprintf(stderr, "render: --camera is framed or engine, not '%s'\n", camera.c_str()), 2;
            options.frameModel = camera == "framed";
        } else if (a == "--fade") {
            options.fade = true;
        } else if (a == "--inspector") {
            options.inspector = true;
        } else if (a == "--sheet") {
            sheet = true;
        } else if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (!a.empty() && a[0] != '-' && options.model.empty()) {
            // Only one bare word is taken as the model; a second one, or a misspelt option,
            // reaches the error below.
            options.model = std::filesystem::absolute(a).string();
        } else {
            std::fprintf(stderr, "render: unexpected argument '%s'\n%s", a.c_str(), kUsage);
            return 2;
        }
    }
    // Has to come before the next test, which would otherwise refuse a --sheet given without
    // --frames.
    if (sheet && frames <= 0) frames = 60;
    if (frames <= 0 || out.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (!options.model.empty() && !options.movie.empty())
        return std::fprintf(stderr, "render: a MODEL and --movie cannot be shown together (a movie starts by "
                                    "emptying the model slots)\n"), 2;
    if (sheet && (options.model.empty() || !options.frameModel))
        return std::fprintf(stderr, "render: --sheet shows a MODEL from the framed camera's views\n"), 2;
    // For 60 frames this gives 61, and no frame from 1 to 60 is a multiple of that. With --every
    // given, a sheet run writes its frames as well.
    if (every <= 0) every = sheet ? frames + 1 : 1;  // a sheet alone writes no frames
    // The folder is checked and made before the session opens, so a bad --out is refused before
    // anything is played.
    if (Result writable = checkOutputFolder(out); !writable)
        return std::fprintf(stderr, "render: %s\n", writable.message.c_str()), 1;
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (ec) return std::fprintf(stderr, "render: cannot make %s: %s\n", out.c_str(), ec.message().c_str()), 1;
    out = std::filesystem::absolute(out).string();  // the engine changes the working folder
    options.programPath = selfPath();

    RenderSession session;
    if (Result opened = session.open(options); !opened)
        return std::fprintf(stderr, "render: %s\n", opened.message.c_str()), 1;
    // open can succeed although the model was refused, so this needs a test of its own; without it
    // the run would go on with nothing to show.
    if (!session.modelRead())
        return std::fprintf(stderr, "render: %s was not read as a model: %s; nothing to show\n", options.model.c_str(),
                            session.modelRefusal().c_str()), 1;
    std::vector<std::uint8_t> rgba;
    long written = 0;
    FlatPictures flat;
    // Ctrl+C or SIGTERM ends the run after the frame being made; the pictures so far stay.
    for (long f = 1; f <= frames && !stopRequested(); ++f) {
        if (!session.nextFrame()) {
            std::fprintf(stderr, "render: the run ended after %ld frames\n", f - 1);
            break;
        }
        if (f % every == 0) {
            std::uint32_t w = 0, h = 0;
            char name[64];
            // Five digits are a minimum: a larger number takes more, and 64 bytes hold any long.
            std::snprintf(name, sizeof name, "/frame_%05ld.png", f);
            if (!session.readFrame(w, h, rgba))
                return std::fprintf(stderr, "render: could not read back frame %ld\n", f), 1;
            // This result hides the picture counter of the same name only within the if statement;
            // the ++written below adds to the counter.
            if (Result written = gfx::writePng(out + name, w, h, rgba); !written)
                return std::fprintf(stderr, "render: %s\n", written.message.c_str()), 1;
            flat.add(rgba);
            ++written;
        }
        // Progress is shown only for runs of 120 frames or more, once every 60 frames.
        if (frames >= 120 && f % 60 == 0) std::fprintf(stderr, "render: frame %ld of %ld\n", f, frames);
    }
    // Also reached when the loop stopped early, so the sheet shows the model as the last frame
    // made left it. It counts as one picture, however many views it holds.
    if (sheet) {
        if (Result written = writeSheet(session, out + "/sheet.png", flat); !written)
            return std::fprintf(stderr, "render: %s\n", written.message.c_str()), 1;
        ++written;
    }
    // The verdict is also told whether the fade was still below 1 when the run ended; an empty
    // verdict prints nothing.
    if (const std::string said = flat.verdict(session.engine().state().fade < 1.0f); !said.empty())
        std::fprintf(stderr, "render: %s\n", said.c_str());
    std::fprintf(stderr, "render: %ld pictures in %s%s\n", written, out.c_str(), stopRequested() ? " (interrupted)" : "");
    return stopStatus(0);
}

}  // namespace qv::tools
