/*
 * Holds the table of commands and the whole choice of format behind inspect. For inspect, the
 * arguments are first split into the --format name and the rest, then a format is settled from
 * that name, the file's first bytes or its extension, and its kind selects the inspector to call.
 * What was decided travels in an InspectAs beside the remaining arguments. Status 2 means a wrong
 * call and 1 a file whose format cannot be settled; otherwise the inspector's own status is
 * returned.
 */
#include "tools/commands/commands.h"

#include <cstdio>

#include "world/file_ops.h"
#include "tools/commands/convert_command.h"
#include "tools/export/export_command.h"
#include "base/fs/path_resolver.h"
#include "base/text/sjis.h"
#include "tools/commands/inspect_command.h"
#include "tools/commands/inspect_formats.h"
#include "tools/commands/inspect_media.h"
#include "tools/commands/movie_commands.h"
#include "tools/commands/render_command.h"
#include "tools/commands/script_commands.h"
#include "tools/web/web_export.h"

// The small tool (built with QV_SMALL_TOOL) leaves out the commands that need the window, audio and GL
// libraries; it hands them to the full tool beside it, so the others start like a small program.
#ifdef QV_SMALL_TOOL
#define QV_WINDOWED(run) nullptr
#else
// In the small build the macro drops its argument, so the table does not refer to runRender or
// runExport and they need not be linked.
#define QV_WINDOWED(run) run
#endif

namespace qv::tools {

namespace {

// The text ends in "formats: " without a line break because the callers print inspectFormatList()
// straight after it.
const char kInspectUsage[] =
    "usage: quorvane-tool inspect FILE [--format NAME] [OPTIONS]\n"
    "Prints what the engine makes of FILE as JSON on stdout (docs/inspect.md).\n"
    "  --format NAME        read FILE as NAME whatever its extension (a file without one is guessed\n"
    "                       from its first bytes)\n"
    "  --loaded             the records as the engine holds them after loading, with the defaults a file\n"
    "                       leaves in place: a movie's state, loaded flag, items (the fresh movie's when\n"
    "                       the file gives none) and key record sizes; a 2D animation's default key lists;\n"
    "                       a model's or flat figure's form is already the loaded record\n"
    "  models:  --pose MOTION:FRAME   the pose at that frame;  --raw   the model as the file gave it\n"
    "           (weights before the automatic binding)\n"
    "  images:  --texels OUT.png      the loaded texture's texels as a PNG, with a checksum\n"
    "  2D animations and flat figures:  --frame MOTION:FRAME   every layer, or every bone and the\n"
    "           deformed positions, at that frame;  --raw   the stored form that pack writes back\n"
    "  movies:  --frame N   every item at frame N;  --raw   the stored form that pack writes back\n"
    "  effects: --glsl   the GLSL 3.30 of every pass's programs (a Direct3D 9 file's through the compiler)\n"
    "  sounds, music, media, playlists and input recordings take no other option; an input\n"
    "  recording (--record-input) is named with --format input or known by its first line\n"
    "formats: ";

// The first argument that is neither an option nor an option's value.
std::string fileArgument(const Args& args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Each option that takes a value has to be listed here. If --frame were missing, "--frame
        // 0:10 walk.zka" would give "0:10" as the file.
        if (a == "--format" || a == "--pose" || a == "--texels" || a == "--frame") {
            // Steps onto the value, and the loop's own increment then passes it. With the option
            // as the last argument the index only runs past the end and the loop stops.
            ++i;
        } else if (a.rfind("--", 0) != 0) {
            // Only a leading "--" marks an option, so an argument with a single dash is taken as
            // the file.
            return a;
        }
    }
    // An empty result means no file was named, which inspectCommand answers with the usage text.
    return {};
}

// The first bytes of a file, enough for every signature the guess knows.
std::string headOf(const std::string& file) {
    std::string head(64, '\0');
    std::FILE* f = openContentFile(commandLinePath(file));
    // A file that cannot be opened gives the same empty head as an empty file, so the choice of
    // format goes on without bytes to look at.
    if (!f) return {};
    // Cuts the buffer to what was read: a file of 10 bytes gives a head of 10, with no zero
    // padding that a signature test could mistake for content.
    head.resize(std::fread(head.data(), 1, head.size(), f));
    std::fclose(f);
    return head;
}

// A playlist's reader takes a stream named as a playlist itself: the two are one family of readers.
InspectKind readerFamily(InspectKind kind) { return kind == InspectKind::Playlist ? InspectKind::Media : kind; }

// Each format adds its inspector here, by name.
int inspectCommand(const Args& given, const ToolServices& services) {
    // Help is looked for in a pass of its own, so it is printed even when no file is given or
    // another argument is wrong.
    for (const std::string& a : given) {
        if (a == "--help" || a == "-h") {
            std::printf("%s%s\n", kInspectUsage, inspectFormatList().c_str());
            return 0;
        }
    }
    // --format and its name are kept out of args, so the inspectors get the remaining arguments in
    // their order and learn the choice through `as`.
    Args args;
    InspectAs as;
    for (std::size_t i = 0; i < given.size(); ++i) {
        if (given[i] == "--format") {
            // The comma expression prints the message and then returns 2, not the character count
            // of fprintf.
            if (i + 1 >= given.size()) return std::fprintf(stderr, "inspect: --format wants a format name\n"), 2;
            // Takes the next argument whatever it looks like. If --format is given twice, the last
            // name wins.
            as.format = given[++i];
        } else {
            args.push_back(given[i]);
        }
    }
    const std::string file = fileArgument(args);
    if (file.empty()) {
        std::fprintf(stderr, "%s%s\n", kInspectUsage, inspectFormatList().c_str());
        return 2;
    }
    const InspectFormat* format = nullptr;
    // The first bytes, read once for every choice below that looks at them.
    const std::string head = as.format.empty() ? headOf(file) : std::string();
    // An explicit name outranks both the extension and the bytes, and headOf is not called at all
    // in that case.
    if (!as.format.empty()) {
        format = inspectFormatNamed(as.format);
        if (!format) {
            std::fprintf(stderr, "inspect: '%s' is not a format inspect reads; formats: %s\n", as.format.c_str(),
                         inspectFormatList().c_str());
            return 2;
        }
    } else if (const std::string extension = extensionOf(file), guess = guessFormatFromBytes(head);
               inspectFormatNamed(extension) && inspectFormatNamed(guess) &&
               readerFamily(inspectFormatNamed(guess)->kind) != readerFamily(inspectFormatNamed(extension)->kind)) {
        // The first bytes decide before a name that says another kind of file, as the runtime takes a
        // file (said, since the name misleads). Within a kind the name's reader looks at the bytes itself
        // (a playlist that is a stream); a name inspect does not know is refused by name below.
        format = inspectFormatNamed(guess);
        // Reached only when extension and bytes both name known formats from different reader
        // families. A playlist name over media bytes does not come here, since readerFamily maps
        // both to Media. The notice goes to stderr because stdout carries the JSON.
        std::fprintf(stderr, "inspect: %s is named .%s but its first bytes show a '%s' file: read as %s "
                             "(--format names another)\n", file.c_str(), extension.c_str(), guess.c_str(), guess.c_str());
        // The format is recorded together with the guessed flag, so an inspector can tell a choice
        // made from the bytes from one the user typed.
        as.format = guess;
        as.guessed = true;
    } else if (const std::string extension = extensionOf(file); !extension.empty()) {
        // The usual path. as.format stays empty when the extension alone settles the format, so an
        // inspector sees that nothing was forced or guessed.
        format = inspectFormatNamed(extension);
        // Recordings are tried only after the extension proves unknown; a known extension is not
        // questioned here. A file "s.txt" gets this far if txt is no format name.
        if (!format && looksLikeInputRecording(head)) {
            // Recordings are named as the user likes ("s.txt"); their lines say what they are.
            std::fprintf(stderr, "inspect: %s reads as an input recording (--format names another)\n", file.c_str());
            format = inspectFormatNamed("input");
            as.format = "input";
            as.guessed = true;
        }
        // Tested again because the recording check above may have filled in the format. The status
        // is 1 here, not 2: the command was well formed, but the file's name leads to no reader.
        if (!format) {
            std::fprintf(stderr, "inspect: %s: '%s' is not a format inspect reads; formats: %s\n", file.c_str(),
                         extension.c_str(), inspectFormatList().c_str());
            return 1;
        }
    } else {
        // Without an extension the first bytes are all there is to go by.
        const std::string guess = guessFormatFromBytes(head);
        format = guess.empty() ? nullptr : inspectFormatNamed(guess);
        if (!format) {
            // Two failures are told apart: bytes that match nothing, and bytes recognised as a
            // format that inspect has no entry for. The second message can name what was found.
            if (guess.empty())
                std::fprintf(stderr, "inspect: %s has no extension and its first bytes show no format I know; "
                                     "name one with --format (%s)\n", file.c_str(), inspectFormatList().c_str());
            else
                std::fprintf(stderr, "inspect: %s has no extension; its first bytes show a '%s' file, which is not a "
                                     "format inspect reads; formats: %s\n", file.c_str(), guess.c_str(),
                             inspectFormatList().c_str());
            return 1;
        }
        std::fprintf(stderr, "inspect: %s has no extension; its first bytes show a '%s' file: read as %s "
                             "(--format names another)\n", file.c_str(), guess.c_str(), guess.c_str());
        as.format = guess;
        as.guessed = true;
    }
    // Replaces the typed or guessed name with the table's own spelling. format is not null from
    // here on, because each branch above either found one or returned.
    if (!as.format.empty()) as.format = format->name;
    // There is no default case, so a compiler can warn when a new InspectKind has no inspector.
    // The cases called without `as` are told nothing about a forced or guessed format.
    switch (format->kind) {
        case InspectKind::Script: return inspectScriptCommand(args);
        case InspectKind::Movie: return inspectMovieCommand(args, services);
        case InspectKind::Model: return inspectModelCommand(args, services, as);
        case InspectKind::Image: return inspectImageCommand(args, services, as);
        case InspectKind::Animation: return inspectAnimationCommand(args, services);
        case InspectKind::FlatModel: return inspectFlatModelCommand(args, services);
        case InspectKind::Sound: return inspectSoundCommand(args, services, as);
        case InspectKind::Music: return inspectMusicCommand(args, services, as);
        case InspectKind::Media: return inspectMediaCommand(args, services, as);
        case InspectKind::Playlist: return inspectPlaylistCommand(args, services, as);
        case InspectKind::Effect: return inspectEffectCommand(args, services, as);
        case InspectKind::InputRecording: return inspectInputRecordingCommand(args, services, as);
    }
    // Reached only if kind holds a value outside the cases above; it gives the function a return
    // value on that path too.
    return 2;
}

// A command whose work builds no engine.
template <int (*run)(const Args&)>
int withoutServices(const Args& args, const ToolServices&) {
    // The function is a template argument, not a run-time value, so each use is an ordinary
    // function whose address fits Command::run. The services are dropped here.
    return run(args);
}

}  // namespace

const std::vector<Command>& commands() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // inspect, render and export give no usage text, which leaves usage null and makes them answer
    // --help themselves. A row wrapped in QV_WINDOWED can have a null run, so it must be tested
    // before the call.
    static const std::vector<Command> table = {
        {"asm", "assemble a script program: asm SOURCE -o Program.ZKS", withoutServices<assembleCommand>,
         "usage: quorvane-tool asm SOURCE -o Program.ZKS\n"
         "Assembles the text form of a script program (docs/script.md) into a compiled Program.ZKS.\n"},
        {"disasm", "disassemble Program.ZKS into the assembler's text form", withoutServices<disassembleCommand>,
         "usage: quorvane-tool disasm Program.ZKS [-o SOURCE]\n"
         "Writes the program in the assembler's text form (on stdout without -o).\n"},
        {"run-script", "run Program.ZKS headless: run-script FILE --steps N [--hold VK,...] [--break F:I] --json",
         runScriptCommand,
         "usage: quorvane-tool run-script Program.ZKS --steps N [--hold VK,VK,...] --json\n"
         "       quorvane-tool run-script Program.ZKS --break FUNCTION:INSTRUCTION [--steps N] [--hold ...] --json\n"
         "Runs N fixed steps of the program in its own folder with the keys held and prints, as JSON, each\n"
         "step's runtime, variables, texts and changed objects and models, and the request list after the\n"
         "last step.\n"
         "  --steps N      the number of steps (with --break, the most it runs: ten million by default)\n"
         "  --hold VK,...  the virtual-key codes held down from the first step\n"
         "  --break FUNCTION:INSTRUCTION  run until the breakpoint stops the program (a function's number or\n"
         "                 name, an instruction index) and print the state the inspector's script panel shows;\n"
         "                 status 1 when it is never reached, 2 when it names no instruction\n"
         "  --json         JSON output (the only form)\n"},
        {"inspect",
         "print a file as JSON: Program.ZKS (the script store), movies (--frame, --raw, --loaded), models (--pose, "
         "--raw, --loaded), images (--texels), 2D animations and flat figures (--frame, --raw, --loaded), sounds, "
         "music, media, playlists, effect files and input recordings",
         inspectCommand},
        {"pack", "FILE.json -o FILE: write the movie, 2D animation or flat figure that inspect --raw printed",
         withoutServices<packCommand>,
         "usage: quorvane-tool pack FILE.json -o FILE.zkv|zka|zkb\n"
         "Writes the ZKV movie, ZKA animation or ZKB figure that a JSON of its stored form (inspect FILE --raw)\n"
         "describes (docs/movie.md, docs/anim2d.md).\n"},
        {"convert", "IN OUT.zkp: write a model the runtime loads as a ZKP 2006000 file", runConvert,
         "usage: quorvane-tool convert [--verbose] IN OUT.zkp\n"
         "  IN: a model the runtime loads (zkp, mqo, lwo, dxf, rok, mx, x); --verbose prints the load's log.\n"},
        {"render", "play headless and write frames as PNG pictures; MODEL framed by its bounding box (--view, --sheet)",
         QV_WINDOWED(runRender)},
        {"export", "play offscreen into a video file (.mp4, .webm, .mkv) or a folder of PNG pictures and a WAV",
         QV_WINDOWED(runExport)},
        {"web-export", "DATA_FOLDER OUT_FOLDER: a folder that plays the content on any static web server",
         withoutServices<webExportCommand>,
         "usage: quorvane-tool web-export DATA_FOLDER OUT_FOLDER [--page BUILT_PAGE]\n"
         "Writes the page, the engine built for browsers (make web) and the content packed into data.pack;\n"
         "the page is found with --page, $QV_WEB_PAGE, web/ beside the tool or share/quorvane/web.\n"},
        {"web-pack", "FOLDER OUT.pack: pack a content folder for the page (?data=OUT.pack)",
         withoutServices<webPackCommand>,
         "usage: quorvane-tool web-pack FOLDER OUT.pack\n"
         "Packs every file of FOLDER into one file the page loads with ?data=OUT.pack.\n"},
    };
    return table;
}

}  // namespace qv::tools
