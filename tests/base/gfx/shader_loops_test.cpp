// Effect shaders cannot hang or exhaust the engine: only loops that end (and soon) are taken, arrays are
// capped, and an effect of our format with such code is refused naming its file's line.
#include <gtest/gtest.h>

#include <string>

#include "base/gfx/effect.h"
#include "base/gfx/recording_device.h"
#include "base/gfx/shader_loops.h"

namespace qv::gfx {
namespace {

// Each row hands one piece of shader code to checkShaderBounds. The rows at the limit come in
// pairs: counting from 0, i < 256 makes 256 turns and is taken, while i < 257 and i <= 256 both
// make 257 and are refused. A step can also miss its end: i != 7 with i += 2 goes 0, 2, 4, 6, 8
// and never equals 7.
TEST(ShaderLoops, OnlyLoopsThatEndAreTaken) {
    const struct {
        const char* code;
        const char* refusal;  // null: taken
    } kCases[] = {
        {"for (int i = 0; i < 6; ++i) s += t[i];", nullptr},
        {"for (int y = -1; y <= 2; y++) { for (int x = 2; x > -2; x -= 1) s += 1.0; }", nullptr},
        {"for (float f = 0.0; f < 1.0; f += 0.25) s += f;", nullptr},
        {"for (int i = 0; i < 256; i++) s += 1.0;", nullptr},
        {"for (int i = 10; i < 0; i++) s += 1.0;  // never runs", nullptr},
        {"for (int i = 0; i < 257; i++) s += 1.0;", "(1): a loop of 257 turns; at most 256"},
        {"for (int i = 0; i <= 256; i++) s += 1.0;", "a loop of 257 turns"},
        {"for (int i = 0; i != 7; i += 2) s += 1.0;", "this loop never ends"},
        {"for (int i = 0; i < 8; i -= 1) s += 1.0;", "this loop never ends"},
        {"for (int i = 0; i < 8; i += 0) s += 1.0;", "this loop never ends"},
        {"for (int i = 0; i < n; i++) s += 1.0;", "a for loop needs a loop index with a constant start"},
        {"for (;;) s += 1.0;", "a for loop needs"},
        {"for (int i = 0; i < 8; i++) { i = 0; }", "the loop index i is written inside its loop"},
        {"for (int i = 0; i < 8; i++) s += float(i--);", "the loop index i is written"},
        {"\nwhile (s < 1.0) s += 0.1;", "(2): a \"while\" loop may never end"},
        {"do { s += 0.1; } while (s < 1.0);", "a \"do\" loop may never end"},
        {"float big[67108864];", "an array of 67108864 elements; at most 1024"},
        {"float fine[1024]; // while in a comment is no loop", nullptr},
    };
    for (const auto& c : kCases) {
        const Result r = checkShaderBounds(c.code, "a.fx");
        if (!c.refusal) {
            EXPECT_TRUE(r.ok()) << c.code << ": " << r.message;
        } else {
            EXPECT_EQ(r.kind, FailureKind::Unsupported) << c.code;
            EXPECT_NE(r.message.find(c.refusal), std::string::npos) << c.code << ": " << r.message;
            // rfind from position 0 can match at the start alone, so this holds just when the
            // message opens with the file name and a bracket.
            EXPECT_EQ(r.message.rfind("a.fx(", 0), 0u) << r.message;
        }
    }
}

TEST(ShaderLoops, AnEffectOfOurFormatWithALoopThatNeverEndsIsRefusedAtItsLine) {
    // The while loop stands on the eighth line of the whole text but on the third of its fragment
    // program. The expected Loop.fx(8) therefore proves that lines are counted from the top of the
    // file.
    const std::string text =
        "QVFX 1\n"
        "vertex V\nvoid main() { gl_Position = qv_Position; }\nend\n"
        "fragment F\nvoid main() {\n  float s = 0.0;\n  while (s < 1.0) s += 0.0;\n  qv_FragColor = vec4(s);\n}\nend\n"
        "technique T\n  pass P\n    program V F\n  end\nend\n";
    RecordingDevice device;
    Effect* effect = nullptr;
    const Result r = CreateEffectFromText(device, text, "Loop.fx", effect);
    EXPECT_EQ(effect, nullptr);
    // A refusal to show, not a file of another format that a slot would replace by its own.
    EXPECT_EQ(r.kind, FailureKind::BadFormat);
    EXPECT_NE(r.message.find("Loop.fx(8): a \"while\" loop may never end"), std::string::npos) << r.message;
}

}  // namespace
}  // namespace qv::gfx
