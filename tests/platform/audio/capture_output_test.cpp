// The capture file's creation: a target it cannot write beside is refused with the file and the reason.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/audio/capture_output.h"
#include "tests/support/temp_folder.h"

namespace qv {
namespace {

TEST(CaptureOutput, ACaptureThatCannotBeCreatedSaysWhichFileAndWhy) {
    const std::string target = (test::makeTempFolder("capture-refused") / "missing" / "capture.wav").string();
    std::unique_ptr<CaptureOutput> capture;
    const Result created = CaptureOutput::create(target, capture);
    EXPECT_FALSE(created.ok());
    EXPECT_NE(created.message.find(target), std::string::npos) << created.message;
    EXPECT_NE(created.message.find("No such file or directory"), std::string::npos) << created.message;
    EXPECT_EQ(capture, nullptr);
}

}  // namespace
}  // namespace qv
