/*
 * Turns argv into a ParsedArguments in two stages. parseArguments walks the arguments from left to
 * right, gives up at the first bad one with its text in `error`, and leaves a model path as a
 * quoted line. applyOpenedPath then finds out what that path is, and either keeps the quoted line
 * or moves the path into the options and clears the line. Both stages take the quotes off again
 * through modelPathOfCommandLine. Paths are settled while parsing, since a relative one would mean
 * something else after the change of folder.
 */
#include "core/command_line.h"

#include <cstdlib>
#include <filesystem>

#include "base/fs/option_paths.h"
#include "core/content_kind.h"
#include "core/open_target.h"
#include "world/file_ops.h"
#include "base/text/number_text.h"

namespace qv {

namespace {

// The original was handed absolute paths by the shell; ours may be relative to where the program was
// started, and start-up changes into the data folder before it loads the model. A name that is not
// there stays relative and is looked up in the data folder.
std::string absoluteIfExisting(const std::string& path) {
    // With an error_code the filesystem calls report a failure instead of throwing. A failed
    // exists() counts as not there, and a failed absolute() hands back the name as typed.
    std::error_code ec;
    if (path.empty() || path[0] == '/' || !std::filesystem::exists(path, ec)) return path;
    // Started in /home/a, an existing "m/../b.zkp" becomes "/home/a/b.zkp". lexically_normal works
    // on the text alone and asks nothing of the disk.
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return ec ? path : absolute.lexically_normal().string();
}

}  // namespace

// Nothing ties this text to the chain of options in parseArguments: an option added, renamed or
// given another range there has to be changed here by hand.
std::string usageText() {
    return "usage: quorvane [options] [MODEL.zkp]\n"
           "Plays the content of the data folder (Movie.ZKV, Start.ZKA or Program.ZKS), or the ZKP model named.\n"
           "  --data DIR          data folder (default: Data beside the program)\n"
           "  --headless          no window: render offscreen\n"
           "  --frames N          end after N rendered frames\n"
           "  --fixed-step MS     the clock advances MS milliseconds per main-loop pass\n"
           "  --screenshot FILE   write the last frame as PNG\n"
           "  --audio-out FILE    record the sound into a WAV file (follows --fixed-step; no sound device)\n"
           "  --mute              no sound from the sound device\n"
           "  --volume PERCENT    volume of the sound device, 0 to 100\n"
           "  --movie FILE.zkv    play that movie as the File menu opens one\n"
           "  --start-frame N     start the movie at frame N\n"
           "  --web-page URL      the page the menu's download command opens (else web-page in\n"
           "                      $XDG_CONFIG_HOME/quorvane/settings)\n"
           "  --stencil-shadows   draw stencil shadow volumes (else stencil-shadows = on in the settings file);\n"
           "                      --no-stencil-shadows leaves them off\n"
           "  --toon              toon shading with the ramp System/Toon.JPG (else toon = on in the settings\n"
           "                      file); --no-toon leaves it off\n"
           "  --record-input FILE write every key, mouse and menu message with its pass to FILE\n"
           "  --replay-input FILE play the messages of FILE at their passes (with --fixed-step: exactly)\n"
           "  --inspector         start with the inspector open (Ctrl+F12 opens and closes it)\n"
           "  --effects           draw through the effect path (System/HLSL_3D.fx, HLSL_2D.fx: shadow map,\n"
           "                      depth of field, bloom); else effects = on in the settings file\n"
           "  --no-bloom          the effect path without its bloom pass (else bloom = off in the settings file)\n"
           "  --verbose           diagnostic log on stderr\n"
           "  --help              this text\n"
           "  --version           the version\n";
}

// Options read before an error stay set in the result, so `error` has to be looked at before the
// rest is used. --help and --version only set their flags and do not end the walk: a bad option
// after them still gives an error.
ParsedArguments parseArguments(const std::vector<std::string>& args) {
    ParsedArguments parsed;
    // Takes the next argument whatever it looks like, an empty one or one that starts with "--"
    // included; options that refuse an empty value test for it themselves. `i` is a reference, so
    // the loop goes on behind the value and does not read it as an argument of its own.
    auto needValue = [&](std::size_t& i, const std::string& name, std::string& value) {
        if (i + 1 >= args.size()) {
            parsed.error = "option " + name + " needs a value";
            return false;
        }
        value = args[++i];
        return true;
    };
    // An output name is fixed here, from where the program was started: start-up changes folders.
    auto outputValue = [&](std::size_t& i, const std::string& name, std::string& path) {
        // `path` is the option's own field, so the name as typed stays in `value` and the field is
        // left to absoluteOutputPath. On failure the comma stores the message first and then
        // yields false.
        std::string value;
        if (!needValue(i, name, value)) return false;
        if (Result fixed = absoluteOutputPath(name, value, path); !fixed) return parsed.error = fixed.message, false;
        return true;
    };
    // Lists the options that take a value. One added below but not here would let its second value
    // silently replace the first. Plain switches may be repeated, since they store the same
    // constant again.
    if (const std::string twice = repeatedOption(args, {"--data", "--frames", "--fixed-step", "--screenshot",
                                                       "--audio-out", "--volume", "--movie", "--start-frame",
                                                       "--web-page", "--record-input", "--replay-input"});
        !twice.empty()) {
        parsed.error = "option " + twice + " is given twice";
        return parsed;
    }
    bool haveLine = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // rfind from position 0 can match only at the start, so this asks whether the argument
        // begins with "--". An argument with a single dash, such as "-x", is therefore a plain
        // one, and so is an empty one.
        if (a.rfind("--", 0) != 0) {
            // The first plain argument is the path; the original received it wrapped in quotes.
            if (!haveLine) {
                // The quotes are needed because modelPathOfCommandLine drops the first and last
                // character without looking at them; a bare a.zkp would come back as ".zk".
                parsed.commandLine = "\"" + absoluteIfExisting(a) + "\"";
                haveLine = true;
            }
            // Further plain arguments are skipped without an error.
            continue;
        }
        std::string value;
        if (a == "--help") {
            parsed.showHelp = true;
        } else if (a == "--version") {
            parsed.showVersion = true;
        } else if (a == "--headless") {
            parsed.options.headless = true;
        } else if (a == "--verbose") {
            parsed.options.verbose = true;
        } else if (a == "--inspector") {
            parsed.options.inspector = true;
        } else if (a == "--data") {
            if (!needValue(i, a, value)) return parsed;
            if (value.empty()) {
                parsed.error = "--data needs a folder name, not ''";
                return parsed;
            }
            // The engine changes into the data folder and names files under it by its path: a relative
            // name is taken from where the program was started, once.
            std::error_code ec;
            const std::filesystem::path folder = std::filesystem::absolute(value, ec);
            // Unlike absoluteIfExisting this does not ask whether the folder is there. If no
            // absolute path can be made, the name is kept as typed.
            parsed.options.dataDir = ec ? value : folder.lexically_normal().string();
        } else if (a == "--stencil-shadows" || a == "--no-stencil-shadows") {
            // Both spellings store a definite value, so the later one on the line wins. The field
            // keeps its initial value only when neither is given, which leaves the choice to the
            // settings file.
            parsed.options.stencilShadows = a == "--stencil-shadows" ? 1 : 0;
        } else if (a == "--toon" || a == "--no-toon") {
            parsed.options.toon = a == "--toon" ? 1 : 0;
        } else if (a == "--effects") {
            parsed.options.effects = 1;
        } else if (a == "--no-bloom") {
            parsed.options.bloom = 0;
        } else if (a == "--mute") {
            parsed.options.mute = true;
        } else if (a == "--audio-out") {
            if (!outputValue(i, a, parsed.options.audioOut)) return parsed;
        } else if (a == "--volume") {
            if (!needValue(i, a, value)) return parsed;
            double percent = 0;
            // The comma expression stores the message and then returns the whole struct; `percent`
            // reaches the options only after a successful read.
            if (Result read = parseDecimalNumber(a, value, 0, true, 100, percent); !read)
                return parsed.error = read.message, parsed;
            parsed.options.volumePercent = percent;
        } else if (a == "--web-page") {
            if (!needValue(i, a, value)) return parsed;
            parsed.options.webPage = value;
        } else if (a == "--record-input") {
            if (!outputValue(i, a, parsed.options.recordInput)) return parsed;
        } else if (a == "--replay-input") {
            if (!needValue(i, a, value)) return parsed;
            // Made absolute for the same reason as the output names, but only when the file is
            // there; otherwise the name stays as typed.
            parsed.options.replayInput = absoluteIfExisting(value);
        } else if (a == "--screenshot") {
            if (!outputValue(i, a, parsed.options.screenshot)) return parsed;
        } else if (a == "--frames") {
            if (!needValue(i, a, value)) return parsed;
            std::int64_t n = 0;
            if (Result read = parseWholeNumber(a, value, 1, kMaxFrames, n); !read)
                return parsed.error = read.message, parsed;
            // The upper bound of 1,000,000,000 is below 2,147,483,647, so the cast loses nothing
            // even where long has 32 bits.
            parsed.options.frames = static_cast<long>(n);
        } else if (a == "--movie") {
            if (!needValue(i, a, value)) return parsed;
            if (value.empty()) {
                parsed.error = "--movie needs the path of a ZKV file";
                return parsed;
            }
            // Taken from where the program was started when it is there, else from the data folder.
            parsed.options.movie = absoluteIfExisting(value);
        } else if (a == "--start-frame") {
            if (!needValue(i, a, value)) return parsed;
            std::int64_t n = 0;
            // The lowest value is 0 here and 1 for --frames: this is a position in the movie, the
            // other a count.
            if (Result read = parseWholeNumber(a, value, 0, 18000, n); !read)
                return parsed.error = read.message, parsed;
            parsed.options.startFrame = static_cast<long>(n);
        } else if (a == "--fixed-step") {
            if (!needValue(i, a, value)) return parsed;
            double ms = 0;
            if (Result read = parseDecimalNumber(a, value, 0, false, kMaxFixedStepMs, ms); !read)
                return parsed.error = read.message, parsed;
            parsed.options.fixedStepMs = ms;
        } else {
            parsed.error = "unknown option " + a;
            return parsed;
        }
    }
    const RuntimeOptions& o = parsed.options;
    // Runs after the loop because the options may come in any order. Options that were not given
    // take part as empty names. `error` is still empty here, as each earlier error has already
    // returned.
    if (Result apart = checkOutputsApart({{"--screenshot", o.screenshot}, {"--audio-out", o.audioOut},
                                          {"--record-input", o.recordInput}},
                                         {{"--replay-input", o.replayInput}, {"--movie", o.movie},
                                          {"model", modelPathOfCommandLine(parsed.commandLine)}});
        !apart)
        parsed.error = apart.message;
    return parsed;
}

// Changes `parsed` only on success. A movie named this way replaces the one of --movie, and a
// folder replaces the one of --data.
Result applyOpenedPath(ParsedArguments& parsed, const std::string& dataFolder) {
    const std::string named = modelPathOfCommandLine(parsed.commandLine);
    if (named.empty()) return Result::success();
    std::error_code ec;
    std::string path = named;
    // The place where the program was started goes first, the data folder second: with "/d" as
    // data folder, "m/a.zkv" not found here is tried as "/d/m/a.zkv". Absolute names are left out
    // because joining one to a folder yields the absolute name again. If neither is there, `path`
    // stays as named.
    if (!std::filesystem::exists(path, ec) && path[0] != '/' && !dataFolder.empty()) {
        const std::filesystem::path inData = std::filesystem::path(dataFolder) / path;
        if (std::filesystem::exists(inData, ec)) path = inData.lexically_normal().string();
    }
    const OpenTarget target = openTargetOf(path, false);
    switch (target.kind) {
        // The line is built anew because `path` may have gained the data folder. Returning here
        // skips the clearing below, which would lose the model.
        case OpenKind::Model: parsed.commandLine = "\"" + path + "\""; return Result::success();
        case OpenKind::Movie: parsed.options.movie = path; break;
        case OpenKind::Animation:
        case OpenKind::Script: parsed.options.startFile = path; break;
        case OpenKind::DataFolder: {
            const std::filesystem::path folder = std::filesystem::absolute(path, ec);
            parsed.options.dataDir = ec ? path : folder.lexically_normal().string();
            break;
        }
        // With no file to read, only the extension can tell that a model was meant; the quoted
        // line then stays as it was.
        case OpenKind::Missing:
            // A ZKP model that is not there is the model loader's to report, in its box.
            if (namesZkpModel(named)) return Result::success();
            return Result::failure(FailureKind::NotFound,
                                   named + ": nothing has this name here or in the data folder " + dataFolder);
        default: return Result::failure(FailureKind::Unsupported, named + ": " + target.why);
    }
    // Reached by movies, animations, scripts and folders. Their path now sits in the options, and
    // left in the line it would be taken for a model as well.
    parsed.commandLine.clear();
    return Result::success();
}

std::string modelPathOfCommandLine(const std::string& commandLine) {
    // The original dropped the first and the last character, quotes or not.
    if (commandLine.size() <= 2) return {};
    // `"a.zkp"` with its quotes has 7 characters and gives the 5 from position 1, a.zkp. The test
    // above turns an empty pair of quotes into no path, and keeps size() - 2 from wrapping round
    // on shorter lines.
    return commandLine.substr(1, commandLine.size() - 2);
}

// Looks at the name alone, so it also answers for a file that does not exist.
bool namesZkpModel(const std::string& path) { return equalsIgnoringCase(extensionOf(path), "zkp"); }

// The extension is tested first, so the file is opened only when its name does not settle the
// matter.
bool takesAsZkpModel(const std::string& path) { return namesZkpModel(path) || formatOfFile(path) == "zkp"; }

}  // namespace qv
