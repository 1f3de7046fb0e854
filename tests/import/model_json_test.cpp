// inspect writes a model's long arrays as text made directly from the pools: the text must be the one
// the whole document in memory dumps to, for every kind of number the pools hold.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tools/json_stream.h"
#include "tools/model_json.h"
#include "world/model_slot.h"

namespace qv {
namespace {

// The position after writing is taken as the text's size, and the final resize cuts the string to
// what was really read back. Without a temporary file the result is empty, which fails the
// comparison in the test.
std::string streamedText(const nlohmann::json& document, const std::vector<tool::StreamedArray>& arrays) {
    std::FILE* file = std::tmpfile();
    if (!file) return {};
    tool::writeJsonWithArrays(file, document, arrays);
    std::string text(static_cast<std::size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    text.resize(std::fread(text.data(), 1, text.size(), file));
    std::fclose(file);
    return text;
}

// Values are picked for their spelling: negative zero, fractions with no exact binary form, very
// small and very large numbers, 16777216 (where floats stop holding every integer), and NaN and
// infinity, which JSON cannot express as numbers.
std::unique_ptr<ModelSlot> variedModel() {
    auto m = std::make_unique<ModelSlot>();
    const float values[] = {0.0f, -0.0f, 0.1f, -1.0f, 1e-7f, 3.4e38f, 123456.78f, 1.0f / 3.0f, 65536.0f, -2.5e-5f,
                            255.0f, -4096.0f, 1e14f, 1e15f, 1e16f, 16777216.0f, -0.5f,
                            std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    constexpr int n = static_cast<int>(std::size(values));
    for (int i = 0; i < n; ++i) {
        // Offsets 3 and 7 wrap round the 19 values, so each value visits each of a, b and c. At i
        // = 18 they are infinity, 0.1 and 123456.78.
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
        // The last two fields are the ends of the 32-bit range; the lowest is written as a
        // subtraction because 2147483648 does not fit an int. All four corners are filled whatever
        // cornerCount says.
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
            // Bone 1's table gets count 0, bone 2's get 0 and 2, while each holds three keys, so
            // the count and the vector's size differ throughout.
            table.keyCount = static_cast<std::int32_t>(t) * 2;  // none, and more than the capacity
            for (int k = 0; k < 3; ++k)
                table.keys[k] = BoneKey{k * 10, {values[k], values[k + 1], values[k + 2]}, {values[k + 3], 0.5f, values[k + 5], 1}, {1, values[k + 6], 2}};
        }
    }
    return m;
}

TEST(ModelJson, StreamedArraysAreWrittenAsTheWholeDocumentDumps) {
    auto big = variedModel();
    auto empty = std::make_unique<ModelSlot>();
    // The default-made model covers the arrays with nothing in them.
    for (const ModelSlot* model : {big.get(), empty.get()}) {
        std::vector<tool::StreamedArray> arrays;
        // the model two levels deep, as inspect writes it
        const nlohmann::json document = {{"file", "m.zkp"}, {"model", modelToJsonStreamed(*model, nullptr, arrays)}};
        // Both sides use the same document and arrays, so only the way of writing differs. The
        // indent of 2 and the closing newline are part of the comparison, which is exact to the
        // byte.
        const std::string expected =
            tool::fillStreamedArrays(document, arrays).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
        EXPECT_EQ(streamedText(document, arrays), expected);
    }
}

}  // namespace
}  // namespace qv
