/*
 * The stderr sinks hold no state, while the recording ones append each text to public vectors in
 * call order and print nothing. Asking a question returns at once in both message sinks, without
 * waiting for anyone.
 */
#pragma once
// Message and log sinks on stderr, and a sink that records for tests.
#include <string>
#include <vector>

#include "base/services.h"

namespace qv {

class StderrMessageSink final : public MessageSink {
public:
    void show(const std::string& utf8Text, const std::string& title) override;
    bool ask(const std::string& utf8Text, const std::string& title) override;
};

class StderrLogSink final : public LogSink {
public:
    void line(const std::string& utf8Line) override;
};

class RecordingMessageSink final : public MessageSink {
public:
    void show(const std::string& utf8Text, const std::string& title) override {
        shown.push_back(utf8Text);
        titles.push_back(title);
    }
    bool ask(const std::string& utf8Text, const std::string&) override {
        asked.push_back(utf8Text);
        return answer;
    }
    std::vector<std::string> shown;
    // Runs parallel to shown, index for index; ask() drops its title.
    std::vector<std::string> titles;  // the caption of each shown box
    std::vector<std::string> asked;
    // What ask() returns; set it to false beforehand to follow the No path.
    bool answer = true;
};

class RecordingLogSink final : public LogSink {
public:
    void line(const std::string& utf8Line) override { lines.push_back(utf8Line); }
    std::vector<std::string> lines;
};

}  // namespace qv
