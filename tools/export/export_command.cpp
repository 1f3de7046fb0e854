/*
 * Plays content offscreen and writes it, frame by frame, into a video file or a folder of pictures
 * with a sound file. The arguments are first read into one request, with its paths made absolute;
 * then the output is opened, then the engine session, since each step relies on the one before.
 * The main loop counts in output frames: for each it runs the engine passes that are due, queues
 * their sound, reads the picture back and hands both to the output. PlayEndWatch is called before
 * and after each pass to see when the content is over. The target appears only when the output's
 * finish succeeds, so an earlier return leaves an existing file as it was.
 */
#include "tools/export/export_command.h"

#include <signal.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "core/command_line.h"
#include "core/data_folder.h"
#include "core/engine.h"
#include "base/audio/frame_audio_output.h"
#include "base/fs/path_resolver.h"
#include "platform/fs/safe_write.h"
#include "platform/media/video_encoder.h"
#include "platform/signals/stop_signals.h"
#include "base/text/number_text.h"
#include "tools/export/export_end.h"
#include "tools/export/export_output.h"
#include "tools/export/export_progress.h"
#include "tools/export/export_session.h"
#include "tools/export/export_sound_queue.h"
#include "tools/export/export_timing.h"
#include "tools/media/media_on_demand.h"
#include "audio/sound_device.h"
#include "world/engine_state.h"

namespace qv::tools {

namespace {

// Goes to stdout when help is asked for, and to stderr below the message when an argument is
// unexpected or --out is absent.
const char kUsage[] =
    "usage: quorvane-tool export [--data DIR] [START_FILE] --out FILE [--fps N] [--size WxH] [--start-frame N]\n"
    "                            [--frames N | --until-end] [--replay-input FILE] [--avoid-encoder NAME] [--verbose]\n"
    "Plays what quorvane plays (START_FILE, else the data folder's start file) offscreen at the engine's 60\n"
    "passes a second (1000/60 ms each) and writes, at N frames a second, the pass nearest each frame's time\n"
    "(every second pass at 30) with the mixed sound (effects and music), so the content lasts as long at every N:\n"
    "  FILE.mp4    H.264 pictures (MPEG-4 part 2 where FFmpeg has no H.264 encoder), AAC sound\n"
    "  FILE.webm   VP9 (or VP8) pictures, Opus (or Vorbis) sound\n"
    "  FILE.mkv    H.264 (or MPEG-4 part 2) pictures, FLAC sound\n"
    "  FOLDER/     numbered PNG pictures (frame_00001.png, ...) and sound.wav (a trailing slash names a folder)\n"
    "START_FILE: a movie (.zkv, played as the File menu opens one), a script program (.zks, run from its\n"
    "folder), a 2D animation (.zka) or flat figure (.zkb) at the centre, or a model of a format the engine loads.\n"
    "  --fps N              frames per second, 1 to 240 (default 60)\n"
    "  --size WxH           the picture's size (default 640x480, the design space scaled to it); a video file\n"
    "                       needs an even width and height\n"
    "  --start-frame N      the movie starts at frame N\n"
    "  --frames N           at most N frames\n"
    "  --until-end          until the content ends (the default): the last movie of a movie's chain (a repeating\n"
    "                       movie, or a chain that comes back to a movie it played: one pass), a script program;\n"
    "                       --frames still caps it (by default at ten minutes)\n"
    "  --replay-input FILE  play the messages the runtime's --record-input wrote, at their passes\n"
    "  --avoid-encoder NAME treat FFmpeg's encoder NAME as missing: the next one for the container is taken\n"
    "  --verbose            the engine's diagnostic log on stderr\n"
    "The file is written under a temporary name beside FILE and put in place when it is complete; an existing\n"
    "FILE is replaced only then. Ctrl+C ends the export early with a complete file of the frames so far\n"
    "(exit status 130).\n";

constexpr int kMaxFps = 240;
// Bounds a run given no --frames, so content without an end still stops: at 60 frames a second the
// cap is 60 x 600 = 36000 frames.
constexpr long kDefaultCapSeconds = 600;
// The rate Opus takes, and one that gives 24, 25, 30 and 60 frames a second whole samples each.
constexpr int kSampleRate = 48000;

// Leaves one byte of the buffer unused and builds the string from the returned length, because
// readlink writes no terminating zero. The result is empty when the link can't be read.
std::string selfPath() {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

// Everything parseRequest gathers for runExport. Once parsing has succeeded, frames is no longer
// 0: it holds the given count or the default cap, so the frame loop has a limit in either case.
struct ExportRequest {
    ExportSessionOptions session;
    ExportTarget target;
    ExportFormat format;
    long frames = 0;  // 0: not given
    bool untilEnd = false;
};

// Reads the arguments; 0 when the export can start, else the exit status (the reason is printed).
int parseRequest(const Args& args, ExportRequest& request) {
    std::string out;
    long fps = 60;
    // The comma expression prints the reason and then yields 2, the status for arguments that
    // can't be used, so a branch can report and return in one statement.
    auto refuse = [](const std::string& message) { return std::fprintf(stderr, "export: %s\n", message.c_str()), 2; };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option that takes a value matches its branch only if another argument follows. A
        // trailing "--fps" therefore falls through to the last branch and is reported as
        // unexpected, and args[++i] can't run past the end.
        const bool more = i + 1 < args.size();
        std::int64_t n = 0;
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            // Negative because 0 already means that the export can start; runExport turns it into
            // exit status 0.
            return -1;
        } else if (a == "--data" && more) {
            if (Result usable = checkDataFolder(args[++i]); !usable)
                return std::fprintf(stderr, "export: %s\n", usable.message.c_str()), 2;
            request.session.dataDir = std::filesystem::absolute(args[i]).string();
        } else if (a == "--out" && more) {
            out = args[++i];
        } else if (a == "--fps" && more) {
            if (Result read = parseWholeNumber(a, args[++i], 1, kMaxFps, n); !read) return refuse(read.message);
            fps = long(n);
        } else if (a == "--size" && more) {
            // Only the range is checked here. Whether odd sizes are allowed depends on the target,
            // and --out may come later on the line, so that check waits until all arguments are
            // read.
            if (Result read = parseSize(a, args[++i], 2, 8192, request.session.width, request.session.height); !read) return refuse(read.message);
        } else if (a == "--start-frame" && more) {
            if (Result read = parseWholeNumber(a, args[++i], 0, kMovieMaxFrames, n); !read) return refuse(read.message);
            request.session.startFrame = long(n);
        } else if (a == "--frames" && more) {
            if (Result read = parseWholeNumber(a, args[++i], 1, kMaxFrames, n); !read) return refuse(read.message);
            request.frames = long(n);
        } else if (a == "--until-end") {
            request.untilEnd = true;
        } else if (a == "--replay-input" && more) {
            request.session.replayInput = std::filesystem::absolute(args[++i]).string();
        } else if (a == "--avoid-encoder" && more) {
            // A mistyped name is refused here, as it would otherwise have no effect and the
            // unwanted encoder could still be picked. The option may be repeated; each name is
            // added to the list.
            MediaOnDemand ownMedia;  // when the program hands no encoders
            MediaOnDemand& encoders = request.session.services.encoders ? *request.session.services.encoders : ownMedia;
            if (!encoders.isKnownEncoderName(args[++i]))
                return refuse("--avoid-encoder " + args[i] + ": no encoder has that name");
            request.format.avoidedEncoders.push_back(args[i]);
        } else if (a == "--verbose") {
            request.session.verbose = true;
        } else if (!a.empty() && a[0] != '-' && request.session.startFile.empty()) {
            // Only the first bare argument becomes the start file. A second one finds startFile
            // filled, fails the condition above and is reported as unexpected.
            std::error_code ec;
            request.session.startFile = std::filesystem::absolute(a, ec).lexically_normal().string();
            if (ec) return std::fprintf(stderr, "export: bad START_FILE '%s'\n", a.c_str()), 2;
        } else {
            std::fprintf(stderr, "export: unexpected argument '%s'\n%s", a.c_str(), kUsage);
            return 2;
        }
    }
    if (out.empty()) {
        std::fprintf(stderr, "export: --out FILE is wanted\n%s", kUsage);
        return 2;
    }
    // A start file that is not there would leave the engine playing its fresh movie: said at once instead.
    if (!request.session.startFile.empty()) {
        if (Result readable = checkContentFile(commandLinePath(request.session.startFile)); !readable)
            return std::fprintf(stderr, "export: %s\n", readable.message.c_str()), 1;
    }
    // back() needs a non-empty string, which the check for --out above has ensured.
    if (out.back() != '/' && std::filesystem::is_directory(out)) {
        std::fprintf(stderr, "export: %s is a folder: name it with a trailing slash to write PNG pictures and a WAV "
                     "file into it\n", out.c_str());
        return 1;
    }
    // This clears the whole target before filling it, so the absolute path has to be set after the
    // call, as happens below.
    if (Result target = exportTargetOf(out, request.target); !target) return refuse(target.message);
    if (!request.target.folder && (request.session.width % 2 || request.session.height % 2)) {
        return refuse("--size " + std::to_string(request.session.width) + "x" + std::to_string(request.session.height) +
                      ": a video file's pictures have an even width and height (a folder of PNG pictures takes any)");
    }
    // The engine changes the working folder: every path is made absolute before it starts.
    request.target.path = std::filesystem::absolute(out).string();
    // A folder's path keeps its closing slash whatever absolute() returned.
    if (request.target.folder && request.target.path.back() != '/') request.target.path += '/';
    if (Result writable = request.target.folder ? checkOutputFolder(request.target.path) : checkOutputPath(request.target.path);
        !writable)
        return std::fprintf(stderr, "export: %s\n", writable.message.c_str()), 1;
    // Without --frames the export runs until the end, even if --until-end was not given. With both
    // options, the end and the given count each stop it; with --frames alone the content's end is
    // not watched for. Both tests look for 0, so this one must come before the cap is filled in.
    if (request.frames == 0) request.untilEnd = true;
    if (request.frames == 0) request.frames = fps * kDefaultCapSeconds;
    request.format.framesPerSecond = int(fps);
    request.format.width = int(request.session.width);
    request.format.height = int(request.session.height);
    request.format.sampleRate = kSampleRate;
    request.session.stepMs = 1000.0 / kPassesPerSecond;
    request.session.programPath = selfPath();
    return 0;
}

// The play time of a number of frames: 90 frames at 60 a second give "1.50 s".
std::string secondsText(long frames, int fps) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", double(frames) / fps);
    return text;
}

// The frame count to show as the total: the cap, or what the playing movie has left (in passes).
long totalFor(const ExportRequest& request, const EngineState& st, long passesRun, bool& estimated) {
    // With --frames alone the total is simply that count. Otherwise it is 0 when no movie is
    // playing or a script runs, as their length can't be told. For a movie, passes run and passes
    // left are added, so 120 run and 180 left make 300 passes, which are converted to output
    // frames and limited by the cap. A named next movie makes the figure an estimate, since the
    // chain may go on.
    estimated = false;
    if (!request.untilEnd) return request.frames;
    if (st.movieState != MoviePlaying || st.runMode == RunScript) return 0;
    estimated = !st.movie.nextMovie.empty();
    return std::min(request.frames, framesWithinPasses(passesRun + PlayEndWatch::movieFramesLeft(st),
                                                       request.format.framesPerSecond));
}

}  // namespace

// Returns 0 after help, the status from parseRequest when the arguments are refused, 1 when
// opening, reading back or writing fails, and otherwise what stopStatus makes of the result.
int runExport(const Args& args, const ToolServices& services) {
    ExportRequest request;
    request.session.services = services;
    if (const int status = parseRequest(args, request); status != 0) return status < 0 ? 0 : status;

    // Ctrl+C and SIGTERM (caught from the start of the program) end the frame loop; the frames so far
    // are finished into the target.
    // The encoders are chosen and the temporary output made before anything plays: a missing encoder
    // or a folder that takes no files is said at once.
    MediaOnDemand ownMedia;  // when the program hands no encoders
    // The fallback is declared before the output and the session, so it is destroyed after them.
    MediaOnDemand& encoders = services.encoders ? *services.encoders : ownMedia;
    std::unique_ptr<ExportOutput> output;
    if (Result opened = ExportOutput::open(request.target, request.format, encoders, output); !opened)
        return std::fprintf(stderr, "export: %s: %s\n", request.target.path.c_str(), opened.message.c_str()), 1;
    std::fprintf(stderr, "export: %s: %s, %dx%d at %d fps\n", request.target.path.c_str(), output->encodersText().c_str(),
                 request.format.width, request.format.height, request.format.framesPerSecond);

    // The mix is asked for pass by pass, so a sound starts at the first sample of its pass's time.
    FrameAudioOutput audio(request.format.sampleRate, kPassesPerSecond);
    // The session gets a plain pointer to this object. It is declared first and therefore outlives
    // the session.
    request.session.audio = &audio;
    ExportSession session;
    if (Result opened = session.open(request.session); !opened)
        return std::fprintf(stderr, "export: %s\n", opened.message.c_str()), 1;
    Engine& engine = session.engine();
    const int fps = request.format.framesPerSecond;
    // Only a notice: the export still starts, and the frame cap ends it.
    if (request.untilEnd && !PlayEndWatch::hasEnd(engine.state()))
        std::fprintf(stderr, "export: what plays has no end: --until-end stops after %ld frames (%s)\n", request.frames,
                     secondsText(request.frames, fps).c_str());

    ExportProgress progress(stderr, ::isatty(STDERR_FILENO) == 1);
    PlayEndWatch end;
    SoundQueue sound;
    std::vector<std::uint8_t> rgba;
    std::string ending;
    // done counts finished output frames and passesRun counts engine passes. They differ unless
    // the rate is 60: at 30 frames a second there are about two passes to a frame, and above 60
    // several frames share one.
    long done = 0, passesRun = 0;
    bool runEnded = false;
    // Closes the progress display before printing the message. The return that follows destroys
    // the output without a finish, so the target is not put in place.
    auto fail = [&progress](const std::string& message) {
        progress.close();
        return std::fprintf(stderr, "export: %s; nothing written\n", message.c_str()), 1;
    };
    while (done < request.frames && ending.empty() && !stopRequested()) {
        // The passes up to the one this frame shows; content that ends before it ends the export.
        const long due = passForFrame(done + 1, fps);
        // Runs no pass at all when the frame shows the pass already reached, as happens above 60
        // frames a second; the same picture is then read back again.
        while (passesRun < due && ending.empty() && !stopRequested()) {
            // Must see the state before the pass runs: it notes whether this pass shows a movie's
            // last frame, and afterwards the next movie of a chain may already be loaded.
            end.before(engine.state());
            // Audio passes are numbered from 1, while passesRun still holds the number of those
            // completed.
            audio.beginFrame(std::uint64_t(passesRun) + 1);
            // A pass that fails to run is not counted and its sound is not queued.
            if (!session.nextFrame()) {
                runEnded = true;
                break;
            }
            ++passesRun;
            // Queue first, then clear, so the pass's samples are neither lost nor left to be
            // queued again.
            sound.add(audio.samples());
            audio.clear();
            if (request.untilEnd) ending = end.after(engine.state());
        }
        // If the content ends on pass 3 while the frame needs pass 4, the frame is dropped. If it
        // ends on pass 4 itself, the frame is still written and the outer condition stops the
        // loop.
        if (passesRun < due) break;
        std::uint32_t w = 0, h = 0;
        // addPicture takes only a pointer, so a picture of another size would be read wrongly or
        // past its end; the size is compared here, before it is handed on.
        if (!session.readFrame(w, h, rgba) || int(w) != request.format.width || int(h) != request.format.height) {
            progress.close();
            return std::fprintf(stderr, "export: frame %ld could not be read back; nothing written\n", done + 1), 1;
        }
        if (Result added = output->addPicture(rgba.data()); !added) return fail(added.message);
        // The goal is counted from the start of the export, not from the previous frame, so
        // rounding can't add up at rates that don't divide 48000. At 30 frames a second each frame
        // has 1600 samples per channel, which makes 4800 after the third.
        if (Result added = sound.handThrough(soundFramesThrough(done + 1, fps, request.format.sampleRate), *output); !added)
            return fail(added.message);
        ++done;
        bool estimated = false;
        const long total = totalFor(request, engine.state(), passesRun, estimated);
        progress.update(done, total, estimated);
    }
    progress.close();
    const bool interrupted = stopRequested();
    // Leaves before finish, so no empty file or folder replaces an existing one.
    if (done == 0) {
        std::fprintf(stderr, "export: %s before the first frame: nothing written\n",
                     interrupted ? "interrupted" : "the run ended");
        return stopStatus(1);
    }
    // The last frame's time runs past its pass: the rest of its sound is mixed on without a pass (what
    // plays goes on playing), and silence where nothing can be mixed.
    const std::uint64_t soundEnd = soundFramesThrough(done, fps, request.format.sampleRate);
    // Also keeps the unsigned subtraction below from wrapping. If one pass of 800 samples has run
    // and the frame lasts 1600, 800 are lacking and the mix is asked for through 800 + 800 = 1600.
    if (sound.handed() + sound.waitingFrames() < soundEnd) {
        audio.mixThrough(soundFramesOfPasses(passesRun, request.format.sampleRate) +
                         (soundEnd - sound.handed() - sound.waitingFrames()));
        pumpAudio(engine);
        sound.add(audio.samples());
        audio.clear();
        sound.padTo(soundEnd);
    }
    if (Result added = sound.handThrough(soundEnd, *output); !added) return fail(added.message);
    // The step that puts the result in place; all pictures and sound must have been handed over by
    // now.
    if (Result finished = output->finish(); !finished)
        return std::fprintf(stderr, "export: %s; nothing written\n", finished.message.c_str()), 1;

    const double seconds = progress.secondsSoFar();
    const double media = double(done) / fps;
    std::string how;
    // The order matters because several can hold at once: an interruption is named first, then a
    // run that ended, then the content's own end, and the cap only if none of these applies.
    if (interrupted) how = std::string("interrupted (") + (stopSignal() == SIGTERM ? "SIGTERM" : "Ctrl+C") + "): the frames so far";
    else if (runEnded) how = "the run ended";
    else if (!ending.empty()) how = ending;
    else if (request.untilEnd) how = "stopped at the cap of " + std::to_string(request.frames) + " frames before the end";
    else how = "the frames asked for";
    // The last figure is play time divided by time spent: 10 s of content written in 4 s gives
    // 2.5x. It is 0.0 if no time was measured, which avoids a division by zero.
    std::fprintf(stderr, "export: wrote %s: %ld frames (%s), %s; %.1fx real time\n", request.target.path.c_str(), done,
                 secondsText(done, fps).c_str(), how.c_str(),
                 seconds > 0 ? media / seconds : 0.0);
    return stopStatus(0);
}

}  // namespace qv::tools
