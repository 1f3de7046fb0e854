// inspect writes a model's long arrays as text made directly from the pools, on several threads for a
// large model: the text must be the one the whole document in memory writes, for every kind of number
// the pools hold and any number of threads. Floats read as their own shortest digits.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tools/json/json_stream.h"
#include "tools/json/model_json.h"
#include "world/model_slot.h"

namespace qv {
namespace {

std::string streamedText(const nlohmann::json& document, const std::vector<tools::StreamedArray>& arrays,
                         unsigned threads = 0) {
    std::FILE* file = std::tmpfile();
    if (!file) return {};
    tools::writeJsonWithArrays(file, document, arrays, threads);
    std::string text(static_cast<std::size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    text.resize(std::fread(text.data(), 1, text.size(), file));
    std::fclose(file);
    return text;
}

std::unique_ptr<ModelSlot> variedModel() {
    auto m = std::make_unique<ModelSlot>();
    const float values[] = {0.0f, -0.0f, 0.1f, -1.0f, 1e-7f, 3.4e38f, 123456.78f, 1.0f / 3.0f, 65536.0f, -2.5e-5f,
                            255.0f, -4096.0f, 1e14f, 1e15f, 1e16f, 16777216.0f, -0.5f, 123456792.0f,
                            std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::min(), 3e-39f,
                            std::numeric_limits<float>::max(), 0.3f, 3.2209039e-38f,
                            std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    constexpr int n = static_cast<int>(std::size(values));
    for (int i = 0; i < n; ++i) {
        const float a = values[i], b = values[(i + 3) % n], c = values[(i + 7) % n];
        m->positions.push_back({a, b, c});
        m->normals.push_back({c, a, b});
        m->smoothNormals.push_back({b, c, a});
        m->colours.push_back({a, 255, c, b});
        m->uvs.push_back({a, c});
        m->weights.push_back(VertexWeight{static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(65535 - i), b, i % 2});
    }
    m->positionCount = m->normalCount = m->colourCount = m->uvCount = n;
    for (int corners = 0; corners <= 5; ++corners) {  // 5: a damaged count, written as four corners
        Face face;
        face.cornerCount = static_cast<std::uint8_t>(corners);
        for (int k = 0; k < 4; ++k) face.corners[k] = Corner{k - 1, corners * 1000, -2147483647 - 1, 2147483647};
        face.group = corners - 2;
        face.normal = {values[corners], values[corners + 4], values[corners + 6]};
        m->faces.push_back(face);
    }
    m->faceCount = static_cast<std::int32_t>(m->faces.size());
    m->boneCount = 3;
    for (int b = 0; b < 3; ++b) {
        m->bones[b].keyTables.resize(static_cast<std::size_t>(b));  // none, one, two tables
        for (std::size_t t = 0; t < m->bones[b].keyTables.size(); ++t) {
            BoneKeyTable& table = m->bones[b].keyTables[t];
            table.keys.resize(3);
            table.keyCount = static_cast<std::int32_t>(t) * 2;  // none, and more than the capacity
            for (int k = 0; k < 3; ++k)
                table.keys[k] = BoneKey{k * 10, {values[k], values[k + 1], values[k + 2]}, {values[k + 3], 0.5f, values[k + 5], 1}, {1, values[k + 6], 2}};
        }
    }
    return m;
}

// A number's shortest digits (std::to_chars') in the shape nlohmann gives a number ("2.0", "1e-05").
template <typename T>
std::string shortestDumpText(T value) {
    if (!std::isfinite(value)) return "null";
    char expected[64];
    char* p = expected;
    T magnitude = value;
    if (std::signbit(value)) *p++ = '-', magnitude = -value;
    if (magnitude == 0) return std::string(expected, p) + "0.0";
    char scientific[48];
    const char* last = std::to_chars(scientific, scientific + sizeof scientific, magnitude, std::chars_format::scientific).ptr;
    const char* e = std::find(static_cast<const char*>(scientific), last, 'e');
    int digits = 0;
    for (const char* c = scientific; c < e; ++c)
        if (*c != '.') p[digits++] = *c;
    int exponent = 0;  // to_chars' text ends at `last`: no terminating zero to stop a parse
    std::from_chars(e + 1 + (e[1] == '+'), last, exponent);
    return std::string(expected, nlohmann::detail::dtoa_impl::format_buffer(p, digits, exponent + 1 - digits, -4, 15));
}

// The layout a model's text must have, from the rule alone: dump(2)'s (two-space indents, one member
// a line, members in key order), an array of numbers, nulls and such arrays on one line. Numbers are
// written with std::to_chars' shortest digits and strings by nlohmann, so a text checked against it
// must also read back as the values.
bool oneLineArray(const nlohmann::json& value) {
    if (!value.is_array()) return false;
    return std::all_of(value.begin(), value.end(), [](const nlohmann::json& item) {
        return item.is_number() || item.is_null() || oneLineArray(item);
    });
}

std::string ruleLayout(const nlohmann::json& value, int indent = 0) {
    if (oneLineArray(value)) {
        std::string text = "[";
        for (std::size_t i = 0; i < value.size(); ++i) text += (i ? ", " : "") + ruleLayout(value[i]);
        return text + "]";
    }
    if (value.is_number_float()) return shortestDumpText(value.get<double>());
    if (!value.is_structured() || value.empty()) return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    const std::string inner(static_cast<std::size_t>(indent) + 2, ' ');
    std::string text = value.is_object() ? "{" : "[";
    bool first = true;
    for (auto it = value.begin(); it != value.end(); ++it) {
        text += (first ? "\n" : ",\n") + inner;
        first = false;
        if (value.is_object()) text += nlohmann::json(it.key()).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ": ";
        text += ruleLayout(*it, indent + 2);
    }
    return text + "\n" + std::string(static_cast<std::size_t>(indent), ' ') + (value.is_object() ? "}" : "]");
}

// The text reads back as a document whose rule layout is the text itself: the values and the layout.
void expectRuleLayout(const std::string& text) {
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    const nlohmann::json parsed = nlohmann::json::parse(text);
    const std::string want = ruleLayout(parsed) + "\n";
    EXPECT_TRUE(text == want) << "the text differs from the rule's layout at byte "
                              << std::mismatch(text.begin(), text.end(), want.begin(), want.end()).first - text.begin();
}

TEST(ModelJson, StreamedArraysAreWrittenAsTheWholeDocumentWritesThem) {
    auto big = variedModel();
    auto empty = std::make_unique<ModelSlot>();
    for (const ModelSlot* model : {big.get(), empty.get()}) {
        std::vector<tools::StreamedArray> arrays;
        // the model two levels deep, as inspect writes it
        const nlohmann::json document = {{"file", "m.zkp"}, {"model", tools::modelToJsonStreamed(*model, nullptr, arrays)}};
        const std::string text = streamedText(document, arrays);
        EXPECT_EQ(text, tools::jsonDocumentText(tools::fillStreamedArrays(document, arrays)));
        expectRuleLayout(text);
    }
}

// The document's own text: dump(2)'s layout, escapes and all, but for arrays of numbers (and of such
// arrays) on one line; the values read back as they were.
TEST(ModelJson, DocumentTextWritesArraysOfNumbersOnOneLine) {
    using nlohmann::json;
    const struct {
        json value;
        const char* text;
    } cases[] = {
        {json::array({1.5, -2.0, 0.25}), "[1.5, -2.0, 0.25]"},
        {json::array(), "[]"},
        {json::object(), "{}"},
        {json::array({json::array(), json::array({json::array()})}), "[[], [[]]]"},
        {{{"corners", {{0, 0, 0, 0}, {1, 1, 1, 1}}}}, "{\n  \"corners\": [[0, 0, 0, 0], [1, 1, 1, 1]]\n}"},
        {json::array({1, nullptr, 4294967296ull, -9223372036854775807LL - 1}), "[1, null, 4294967296, -9223372036854775808]"},
        {json::array({1, "two"}), "[\n  1,\n  \"two\"\n]"},
        {json::array({json::array({1}), json::object()}), "[\n  [1],\n  {}\n]"},
        {json::array({true, 0}), "[\n  true,\n  0\n]"},
        {{{"a", {{"b", json::array({json::array({0.5}), 2})}}}, {"c", json::array({json::object({{"d", json::array()}})})}},
         "{\n  \"a\": {\n    \"b\": [[0.5], 2]\n  },\n  \"c\": [\n    {\n      \"d\": []\n    }\n  ]\n}"},
    };
    for (const auto& c : cases) EXPECT_EQ(tools::jsonDocumentText(c.value), std::string(c.text) + "\n") << c.text;

    const json document = {
        {"empty", {{"array", json::array()}, {"object", json::object()}}},
        {"numbers", {0, -7, 4294967296ull, -9223372036854775807LL - 1, 0.5, -2.0, 0.0, -0.0, 1e-05, 1e+16, 0.25e-3}},
        {"texts", {"plain", "quote \" and \\ backslash", "tab\tnew\nline\x01", "\xe3\x82\xb0 UTF-8", "bad \xff\xfe byte"}},
        {"nested", {{{"a", {1, {2, {3}}}}, {"b", nullptr}, {"c", true}, {"d", false}}}},
        {"\x7f key", "value"}};
    const std::string text = tools::jsonDocumentText(document);
    expectRuleLayout(text);
    // the values, but the invalid UTF-8 nlohmann replaces as it writes
    nlohmann::json valid = document;
    valid["texts"][4] = "bad \xef\xbf\xbd\xef\xbf\xbd byte";
    EXPECT_EQ(nlohmann::json::parse(text), valid);
}

float floatOfBits(std::uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

std::string floatText(float value) {
    char text[64];
    return std::string(text, tools::writeJsonFloat(text, value));
}

std::string doubleText(double value) {
    char text[64];
    return std::string(text, tools::writeJsonDouble(text, value));
}

// A float's text: its shortest digits (the least that read back to it), shaped as dump shapes a
// number; the double the in-memory document holds for it writes the same.
TEST(ModelJson, FloatsReadAsTheirShortestDigits) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.1f, "0.1"}, {0.3f, "0.3"}, {-2.0f, "-2.0"}, {0.0f, "0.0"}, {-0.0f, "-0.0"}, {1.0f / 3.0f, "0.33333334"},
        {123456.78f, "123456.78"}, {65536.5f, "65536.5"}, {0.0001f, "0.0001"}, {0.00012345f, "0.00012345"},
        {1e-5f, "1e-05"}, {1e-7f, "1e-07"}, {-2.5e-5f, "-2.5e-05"}, {3.4e38f, "3.4e+38"},
        {std::numeric_limits<float>::max(), "3.4028235e+38"}, {std::numeric_limits<float>::min(), "1.1754944e-38"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"}, {3e-39f, "3e-39"}, {3.2209039e-38f, "3.2209039e-38"},
        {16777216.0f, "16777216.0"}, {16777218.0f, "16777218.0"}, {123456792.0f, "123456790.0"},  // whole, above 2^24
        {1e14f, "100000000000000.0"}, {1e15f, "1e+15"}, {1e16f, "1e+16"}, {-4096.0f, "-4096.0"},
        {std::numeric_limits<float>::quiet_NaN(), "null"}, {std::numeric_limits<float>::infinity(), "null"},
        {-std::numeric_limits<float>::infinity(), "null"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(floatText(c.value), c.text) << c.text;
        EXPECT_EQ(doubleText(tools::shortestDecimal(c.value)), c.text) << c.text;
        if (std::isfinite(c.value)) {
            const float back = std::strtof(c.text, nullptr);
            EXPECT_EQ(std::memcmp(&back, &c.value, 4), 0) << c.text;
        }
    }
}

// Over floats of every exponent, denormals closer: the digits are std::to_chars' shortest, laid out
// by nlohmann's own number layout; they read back to the float; the in-memory double writes the same
// text. (Read as a double and then rounded to a float, two of the 2^32 floats, +-7.038531e-26, come
// back as their neighbour: their shortest digits lie that near the halfway point.)
TEST(ModelJson, FloatTextAgreesWithTheShortestDigitsEverywhere) {
    std::vector<std::uint32_t> samples;
    for (std::uint64_t bits = 0; bits < 0x100000000ull; bits += 65519) samples.push_back(static_cast<std::uint32_t>(bits));
    for (std::uint32_t bits = 1; bits < 0x00800000; bits += 509) samples.push_back(bits);
    // every exponent's power of two (its gap below is half the one above) and its neighbours, both signs
    for (std::uint32_t exponent = 0; exponent < 255; ++exponent)
        for (const std::uint32_t mantissa : {0u, 1u, 2u, 0x7ffffeu, 0x7fffffu})
            for (const std::uint32_t sign : {0u, 0x80000000u}) samples.push_back(sign | exponent << 23 | mantissa);
    int failures = 0;
    for (const std::uint32_t bits : samples) {
        if (failures >= 5) break;
        const float value = floatOfBits(bits);
        if (!std::isfinite(value)) continue;
        const std::string want = shortestDumpText(value), got = floatText(value);
        const float back = std::strtof(got.c_str(), nullptr);
        // the document's double: the one a reader makes of the float's digits, whose own shortest
        // digits are the float's
        char digits[32];
        const char* end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::scientific).ptr;
        double nearest = 0;
        std::from_chars(digits, end, nearest);
        const double held = tools::shortestDecimal(value);
        const bool ok = got == want && std::memcmp(&back, &value, 4) == 0 && std::memcmp(&held, &nearest, 8) == 0 &&
                        doubleText(held) == want && shortestDumpText(held) == want;
        if (!ok) ++failures;
        EXPECT_TRUE(ok) << std::hex << bits << ": " << got << ", not " << want << "; held " << doubleText(held);
    }
}

// A model large enough to be written in many pieces on several threads.
std::unique_ptr<ModelSlot> largeModel() {
    auto m = std::make_unique<ModelSlot>();
    constexpr int kPositions = 8000;
    for (int i = 0; i < kPositions; ++i) {
        const float x = static_cast<float>(i % 157) * 0.1f, y = static_cast<float>(i) / 7.0f;
        m->positions.push_back({x, y, std::sin(y)});
        m->smoothNormals.push_back({std::cos(x), -0.0f, 1.0f / (1 + y)});
        m->uvs.push_back({x / 15.7f, y * 1e-5f});
        m->weights.push_back(VertexWeight{static_cast<std::uint16_t>(i % 3), 0, 1.0f - x / 16, 1});
        Face face;
        face.cornerCount = 3;
        for (int k = 0; k < 3; ++k) face.corners[k] = Corner{(i + k) % kPositions, 0, 0, (i + k) % kPositions};
        face.normal = {x, 0.5f, -y};
        m->faces.push_back(face);
    }
    m->normals.push_back({0, 0, 1});
    m->colours.push_back({255, 128, 0, 255});
    m->positionCount = m->uvCount = m->faceCount = kPositions;
    m->normalCount = m->colourCount = 1;
    m->boneCount = 4;
    for (int b = 0; b < 4; ++b) {
        m->bones[b].keyTables.resize(20);
        for (BoneKeyTable& table : m->bones[b].keyTables) {
            table.keys.resize(20);
            table.keyCount = 20;
            for (int k = 0; k < 20; ++k) table.keys[k] = BoneKey{k * 3, {k * 0.25f, 0, -1}, {0, 0.70710677f, 0, 0.70710677f}, {1, 1, 1}};
        }
    }
    m->groupCount = 1;
    m->groups[0].name.assign("\x01qv-streamed-array-0\x01");  // a name that reads like a stand-in is a name
    return m;
}

TEST(ModelJson, AnyNumberOfThreadsWritesTheSameText) {
    auto model = largeModel();
    std::vector<tools::StreamedArray> arrays;
    const nlohmann::json document = {{"file", "big.zkp"}, {"model", tools::modelToJsonStreamed(*model, nullptr, arrays)}};
    const std::string alone = streamedText(document, arrays, 1);
    ASSERT_GT(alone.size(), 40u * 64 * 1024) << "too small to be cut into many pieces";
    EXPECT_EQ(alone, tools::jsonDocumentText(tools::fillStreamedArrays(document, arrays)));
    for (unsigned threads : {2u, 3u, 8u}) EXPECT_TRUE(streamedText(document, arrays, threads) == alone) << threads;
    expectRuleLayout(alone);
    const nlohmann::json parsed = nlohmann::json::parse(alone);
    EXPECT_EQ(parsed["model"]["groups"][0]["name"], "\x01qv-streamed-array-0\x01");
    EXPECT_EQ(parsed["model"]["faces"].size(), 8000u);
    EXPECT_EQ(parsed["model"]["bones"][3]["keys"][19].size(), 20u);
}

}  // namespace
}  // namespace qv
