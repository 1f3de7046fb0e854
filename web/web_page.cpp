/*
 * Carries text, questions and frames from the engine to JavaScript hooks that the page may set on
 * Module. Each C++ function passes raw pointers to a small JavaScript body, which copies what it
 * needs out of the heap before calling the hook. Showing and asking have a browser fallback when
 * their hook is absent; the frame and stop reports then do nothing.
 */
#include "web/web_page.h"

#include <emscripten.h>

#include <cstdio>

namespace qv::web {

namespace {

EM_JS(void, qv_page_show, (const char* kind, const char* text), {
    const k = UTF8ToString(kind), t = UTF8ToString(text);
    if (Module.qvShow) Module.qvShow(k, t); else console.log(k + ": " + t);
});

EM_JS(int, qv_page_ask, (const char* text), {
    const t = UTF8ToString(text);
    return Module.qvAsk ? (Module.qvAsk(t) ? 1 : 0) : (window.confirm(t) ? 1 : 0);
});

// slice copies the pixels, so the hook may keep them after the engine reuses its buffer; a
// subarray would be a view that changes with the heap.
EM_JS(void, qv_page_frame, (double number, int width, int height, const std::uint8_t* rgba, int bytes), {
    if (Module.qvFrame) Module.qvFrame(number, width, height, HEAPU8.slice(rgba, rgba + bytes));
});

EM_JS(void, qv_page_frame_done, (double number), {
    if (Module.qvFrameDone) Module.qvFrameDone(number);
});

EM_JS(void, qv_page_stopped, (const char* text), {
    if (Module.qvStopped) Module.qvStopped(UTF8ToString(text));
});

}  // namespace

void showInPage(const std::string& kind, const std::string& utf8Text) {
    qv_page_show(kind.c_str(), utf8Text.c_str());
}

bool askInPage(const std::string& utf8Text) { return qv_page_ask(utf8Text.c_str()) != 0; }

void reportFrame(long number, std::uint32_t width, std::uint32_t height, const std::uint8_t* rgba, std::size_t bytes) {
    qv_page_frame(static_cast<double>(number), static_cast<int>(width), static_cast<int>(height), rgba,
                  static_cast<int>(bytes));
}

void reportFrameDone(long number) { qv_page_frame_done(static_cast<double>(number)); }

void reportStopped(const std::string& utf8Text) { qv_page_stopped(utf8Text.c_str()); }

// The title is dropped; the text goes to stderr as well, so it is still written out when the page
// has no hook.
void PageMessageSink::show(const std::string& utf8Text, const std::string& title) {
    std::fprintf(stderr, "%s\n", utf8Text.c_str());
    showInPage("message", utf8Text);
}

bool PageMessageSink::ask(const std::string& utf8Text, const std::string&) { return askInPage(utf8Text); }

}  // namespace qv::web
