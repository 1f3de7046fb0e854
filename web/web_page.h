#pragma once
// What the engine tells the page around the canvas: boxes and notices as lines under the picture,
// questions through the browser's own dialog, frames handed to the page's capture hook.
#include <cstdint>
#include <string>

#include "base/services.h"

namespace qv::web {

// A line in the page's notice area (UTF-8); `kind` is "message", "notice" or "log".
void showInPage(const std::string& kind, const std::string& utf8Text);
// The page's own Yes/No dialog.
bool askInPage(const std::string& utf8Text);
// Hands frame `number` (RGBA rows, top first) to the page's capture hook, when it has one.
void reportFrame(long number, std::uint32_t width, std::uint32_t height, const std::uint8_t* rgba, std::size_t bytes);
// Frame `number` has been drawn (the page's keys of the tests go in at such moments).
void reportFrameDone(long number);
// The engine has stopped ("終了"): the page says so.
void reportStopped(const std::string& utf8Text);

class PageMessageSink final : public MessageSink {
public:
    void show(const std::string& utf8Text, const std::string& title) override;
    bool ask(const std::string& utf8Text, const std::string& title) override;
};

class PageLogSink final : public LogSink {
public:
    explicit PageLogSink(std::string kind) : kind_(std::move(kind)) {}
    void line(const std::string& utf8Line) override { showInPage(kind_, utf8Line); }

private:
    std::string kind_;
};

}  // namespace qv::web
