/*
 * Carries a foreign model file from disk into a model slot and supplies the tools the format
 * readers build on. importFile either hands the open file to the format or reads it whole and goes
 * through runImport; both meet in importWith, which starts a new model, runs the format's fill and
 * then settles the pools, with or without normals. A failing fill ends in refuseImport, which
 * starts the slot afresh. Fills add data through the append functions, where the model's counts
 * and not the vector sizes say how much is in use. The number and line readers work on text views
 * that need not end in a null character.
 */
#include "assets/import/import_support.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>

#include "assets/slot_operations.h"
#include "assets/import/importers.h"
#include "world/context.h"
#include "world/engine_state.h"
#include "world/file_ops.h"
#include "base/fs/path_resolver.h"
#include "base/text/floating_text.h"

namespace qv::import {

// The flag has to be set before Model3_Init, as the record made there takes it. Left set after a
// failure, it would apply to the next model created, whichever that is.
ModelSlot* startImport(EngineContext& engine, int slot) {
    engine.state().fullCapacityNext = true;
    if (!Model3_Init(engine, slot)) {
        engine.state().fullCapacityNext = false;  // the flag is one-shot; no record took it
        return nullptr;
    }
    return modelAt(engine, slot);
}

namespace {
// Logs why a file was refused and puts a new empty model back in the slot (named after the file when
// it had been opened and the format names it).
Result refuseImport(EngineContext& engine, int slot, const std::string& path, bool named, Result why) {
    engine.log("import of %s failed: %s", path.c_str(), why.message.c_str());
    // Starting again drops whatever the fill had appended before it failed, so no half-read model
    // stays in the slot.
    if (ModelSlot* model = startImport(engine, slot)) {
        if (named) model->fileName = path;
    }
    return why;
}
}  // namespace

namespace {
// The import road around a fill: a new full-capacity model, the fill, then normals or settled pools.
template <typename Fill>
Result importWith(EngineContext& engine, int slot, const std::string& path, const ImportFormat& format, Fill fill) {
    ModelSlot* model = startImport(engine, slot);
    if (!model) return Result::failure(FailureKind::TooLarge, "model slot outside the table");  // Model3_Init said so
    // Named before the fill runs, so the fill already finds the path in the model.
    model->fileName = path;
    if (Result r = fill(*model); !r) return refuseImport(engine, slot, path, format.nameRefusedModel, std::move(r));
    // computeModelNormals settles the pools itself before computing, so the arrays match the
    // counts on either branch.
    if (format.computeNormals)
        computeModelNormals(*model);
    else
        settlePools(*model);
    model->rebuild = 1;
    return Result::success();
}
}  // namespace

Result runImport(EngineContext& engine, int slot, const std::string& path, std::string_view bytes,
                 const ImportFormat& format) {
    return importWith(engine, slot, path, format,
                      [&](ModelSlot& model) { return format.fill(engine, slot, model, path, bytes); });
}

Result importFile(EngineContext& engine, int slot, const std::string& path, const ImportFormat& format) {
    if (format.fillFromFile) {
        std::FILE* file = openContentFile(path, input_limits::kModel);
        if (!file)
            return refuseImport(engine, slot, path, false, Result::failure(FailureKind::NotFound, "cannot open the file"));
        // The result is kept until the file is closed, so success and refusal both close it here;
        // a fill must leave the file open.
        Result r = importWith(engine, slot, path, format,
                              [&](ModelSlot& model) { return format.fillFromFile(engine, slot, model, path, file); });
        std::fclose(file);
        return r;
    }
    std::string bytes;
    if (!readContentFile(path, bytes, input_limits::kModel))
        return refuseImport(engine, slot, path, false, Result::failure(FailureKind::NotFound, "cannot open the file"));
    return runImport(engine, slot, path, bytes, format);
}

namespace {
// Puts the value at index `count`, which needs a pool of at least `count` elements. Surplus
// elements are cut off first: with 10 elements and a count of 4, the pool shrinks to 4, the value
// lands at index 4 and the count becomes 5. At capacity nothing changes.
template <typename T, typename Allocator>
bool appendTo(std::vector<T, Allocator>& pool, std::int32_t& count, const T& value, std::size_t capacity) {
    if (count < 0 || static_cast<std::size_t>(count) >= capacity) return false;
    if (pool.size() > static_cast<std::size_t>(count)) pool.resize(count);
    pool.push_back(value);
    ++count;
    return true;
}
}  // namespace

bool appendPosition(ModelSlot& model, Vec3 p) {
    if (!appendTo(model.positions, model.positionCount, p, kFullPoolCapacity)) return false;
    // Weights run parallel to positions, so the last one after this resize belongs to the new
    // position. It is reset because the resize may have kept an older entry at that index.
    model.weights.resize(model.positionCount);
    VertexWeight& w = model.weights.back();
    w = VertexWeight{};
    w.autoBind = 1;
    return true;
}
bool appendNormal(ModelSlot& model, Vec3 n) { return appendTo(model.normals, model.normalCount, n, kFullPoolCapacity); }
bool appendColour(ModelSlot& model, Vec4 c) { return appendTo(model.colours, model.colourCount, c, kFullPoolCapacity); }
bool appendUv(ModelSlot& model, Vec2 uv) { return appendTo(model.uvs, model.uvCount, uv, kFullPoolCapacity); }
bool appendFace(ModelSlot& model, const Face& face) {
    return appendTo(model.faces, model.faceCount, face, kFullFaceCapacity);
}

// The pools are cut or grown to their counts. Weights are only ever added, marked for automatic
// binding, so bindings a fill has already set survive.
void settlePools(ModelSlot& model) {
    model.positions.resize(model.positionCount);
    model.normals.resize(model.normalCount);
    model.colours.resize(model.colourCount);
    model.uvs.resize(model.uvCount);
    model.faces.resize(model.faceCount);
    if (model.weights.size() < model.positions.size()) {
        VertexWeight w{};
        w.autoBind = 1;
        model.weights.resize(model.positions.size(), w);
    }
    model.skinnedPositions.resize(model.positions.size());
    model.smoothNormals.resize(model.positions.size());
}

namespace {
// The same six characters as isspace in the C locale, tested without a locale and without trouble
// over negative char values.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
}  // namespace

// The number at p as strtod reads it; the end of the number, or null when there is none. Plain
// decimals of up to 18 digits are read directly (exactly as strtod rounds them); anything else goes
// through readFloating.
const char* readDecimal(const char* p, const char* end, double& value) {
    const char* start = p;
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
    std::uint64_t mantissa = 0;
    int digits = 0, fraction = 0;
    while (p < end && *p >= '0' && *p <= '9' && digits < 18) mantissa = mantissa * 10 + (*p++ - '0'), ++digits;
    if (p < end && *p == '.') {
        ++p;
        while (p < end && *p >= '0' && *p <= '9' && digits < 18) mantissa = mantissa * 10 + (*p++ - '0'), ++digits, ++fraction;
    }
    // Digits left over after 18, an exponent or a second point send the number to the slow road,
    // which starts again from its first character.
    const bool plain = digits > 0 && !(p < end && ((*p >= '0' && *p <= '9') || *p == 'e' || *p == 'E' || *p == '.'));
    // Below 2^53 the mantissa is exact as a double, and so are powers of ten up to 1e18, so the
    // single division rounds correctly. "12.50" gives mantissa 1250 and fraction 2, hence 1250 /
    // 100 = 12.5.
    if (plain && mantissa < (std::uint64_t(1) << 53)) {
        static constexpr double kPowers[19] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9,
                                               1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
        const double v = static_cast<double>(mantissa) / kPowers[fraction];
        value = negative ? -v : v;
        return p;
    }
    p = start;
    // A leading plus is stepped over here. "+-5" is refused, since readFloating would otherwise be
    // handed "-5".
    if (p < end && *p == '+' && ++p < end && *p == '-') return nullptr;
    const FloatingRead r = readFloating(p, end, value);
    if (r.outOfRange) value = 0;
    return r.end;
}

// Text after the number is ignored, so a line may keep its line feed: "3.5\n" gives 3.5.
double parseDecimal(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    double value = 0;
    return readDecimal(text.data() + i, text.data() + text.size(), value) ? value : 0;
}

int parseInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    // from_chars accepts a minus but no plus, so the plus is skipped by hand.
    if (i < text.size() && text[i] == '+') ++i;
    long long value = 0;
    const auto r = std::from_chars(text.data() + i, text.data() + text.size(), value);
    // The value is not set on overflow of long long, so the sign character decides which end of
    // the range is returned. Smaller excesses, such as 3000000000, are clamped below.
    if (r.ec == std::errc::result_out_of_range) return text[i] == '-' ? INT_MIN : INT_MAX;
    if (r.ec != std::errc()) return 0;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

void NumberScanner::skipBlanks() {
    while (pos_ < text_.size() && isBlank(text_[pos_])) ++pos_;
}

// Failure is sticky: from "1 x 3" three reads give 1, 0 and 0, and the 3 is never reached.
double NumberScanner::decimal() {
    if (failed_) return 0;
    skipBlanks();
    double value = 0;
    const char* end = readDecimal(text_.data() + pos_, text_.data() + text_.size(), value);
    if (!end) {
        failed_ = true;
        return 0;
    }
    pos_ = static_cast<std::size_t>(end - text_.data());
    return value;
}

int NumberScanner::integer() {
    if (failed_) return 0;
    skipBlanks();
    std::size_t i = pos_;
    if (i < text_.size() && text_[i] == '+') ++i;
    long long value = 0;
    const auto r = std::from_chars(text_.data() + i, text_.data() + text_.size(), value);
    if (r.ec != std::errc() && r.ec != std::errc::result_out_of_range) {
        failed_ = true;
        return 0;
    }
    // An out-of-range number is still consumed and does not count as a failure: "99999999999 7"
    // gives 0 and then 7. Unlike parseInteger, nothing is clamped.
    pos_ = static_cast<std::size_t>(r.ptr - text_.data());
    if (r.ec != std::errc() || value > INT_MAX || value < INT_MIN) return 0;
    return static_cast<int>(value);
}

// Keeps the unread rest of the piece and appends the next 64 KiB of the file; false at its end.
bool LineReader::readMore(std::size_t maxChars) {
    constexpr std::size_t kPiece = 64 * 1024;
    const std::size_t rest = text_.size() - pos_;  // less than maxChars: no line feed was in it
    // As the rest is shorter than maxChars, the buffer made below suffices for every later call
    // with the same maxChars. For 256 it holds 65792 bytes, and at most 255 + 65536 are wanted.
    const std::size_t want = rest + std::max(kPiece, maxChars);
    if (piece_.size() < want) {
        // a new buffer, as the rest still lies in the old one; room for every later rest too
        std::vector<char> bigger(std::max(kPiece, maxChars) + maxChars);
        if (rest > 0) std::memcpy(bigger.data(), text_.data() + pos_, rest);
        piece_.swap(bigger);
    } else if (rest > 0) {
        // Source and target lie in the same buffer and may overlap, which memcpy does not allow.
        std::memmove(piece_.data(), text_.data() + pos_, rest);
    }
    const std::size_t n = std::fread(piece_.data() + rest, 1, piece_.size() - rest, file_);
    text_ = std::string_view(piece_.data(), rest + n);
    pos_ = 0;
    // At the end of the file the rest is still in text_, so a last line without a line feed is not
    // lost.
    return n > 0;
}

bool LineReader::next(std::string_view& line, std::size_t maxChars) {
    // A limit of 0 would hand out empty lines for ever without moving on.
    if (maxChars == 0) return false;
    for (;;) {
        const std::size_t limit = std::min(text_.size() - pos_, maxChars);
        const void* nl = limit > 0 ? std::memchr(text_.data() + pos_, '\n', limit) : nullptr;
        // The order of the tests matters: more is read only when neither a line feed nor a full
        // line is at hand. When readMore fails it has moved the rest but not changed its length,
        // so `limit` still holds.
        if (nl || limit == maxChars || !file_ || !readMore(maxChars)) {
            if (pos_ >= text_.size()) return false;
            // With maxChars 4, "abcdef\n" comes as "abcd" and then "ef\n".
            const std::size_t n = nl ? static_cast<const char*>(nl) - (text_.data() + pos_) + 1 : limit;
            line = text_.substr(pos_, n);
            pos_ += n;
            return true;
        }
    }
}

}  // namespace qv::import

namespace qv {

// Takes the extension without its dot, in upper or lower case; null means no importer here handles
// it. The table holds only addresses of the formats, so it does not depend on the order in which
// they are initialised.
const import::ImportFormat* importFormatFor(std::string_view extension) {
    static constexpr struct {
        const char* extension;
        const import::ImportFormat* format;
    } kByExtension[] = {{"dxf", &import::kDxfImport}, {"lwo", &import::kLwoImport}, {"mqo", &import::kMqoImport},
                        {"mx", &import::kMxImport},   {"rok", &import::kRokImport}, {"x", &import::kXImport}};
    for (const auto& e : kByExtension)
        if (equalsIgnoringCase(extension, e.extension)) return e.format;
    return nullptr;
}

}  // namespace qv
