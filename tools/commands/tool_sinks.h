#pragma once
// What a tool's engine says, gathered in the order it came: messages it would show in a box, its
// diagnostic log and its notices. Each line also goes to stderr after the command's name, so that a
// refused file says why even when only the exit status is looked at.
#include <string>
#include <vector>

#include "base/services.h"

namespace qv::tools {

class ToolSinks final : public MessageSink, public LogSink {
public:
    explicit ToolSinks(std::string command) : command_(std::move(command)) {}
    void show(const std::string& utf8Text, const std::string& title) override;
    // Questions are answered Yes, as a user who wants the file loaded would.
    bool ask(const std::string& utf8Text, const std::string& title) override;
    void line(const std::string& utf8Line) override;

    // The platform services for an engine that reports here: messages, log and notices.
    void attachTo(Platform& platform) {
        platform.messages = this;
        platform.log = this;
        platform.notices = this;
    }

    std::vector<std::string> lines;

private:
    void add(const std::string& text);
    std::string command_;
};

}  // namespace qv::tools
