#include "tools/json/json_stream.h"

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <exception>
#include <mutex>

#include "base/process/run_parts.h"
#include "base/process/usable_cores.h"

namespace qv::tools {

namespace {

void put(std::FILE* out, std::string_view text) { std::fwrite(text.data(), 1, text.size(), out); }

// dump(2) of a value placed two levels deep: every line after the first moves right by four spaces.
std::string nested(const nlohmann::json& value) {
    const std::string text = value.dump(2);
    std::string shifted;
    shifted.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        shifted.push_back(c);
        if (c == '\n') shifted.append("    ");
    }
    return shifted;
}

}  // namespace

StreamedJsonObject::StreamedJsonObject(std::FILE* out, const nlohmann::json& head, std::string arrayKey) : out_(out) {
    std::string text = head.empty() ? std::string("{") : head.dump(2);
    if (!head.empty()) {
        text.resize(text.size() - 2);  // the closing "\n}"
        text += ",";
    }
    put(out_, text + "\n  " + nlohmann::json(arrayKey).dump() + ": [");
}

void StreamedJsonObject::push(const nlohmann::json& item) {
    put(out_, std::string(items_++ ? "," : "") + "\n    " + nested(item));
}

void StreamedJsonObject::finish(const nlohmann::json& tail) {
    if (finished_) return;
    finished_ = true;
    std::string text = items_ ? "\n  ]" : "]";
    if (tail.is_object() && !tail.empty()) {
        // The tail's own dump without its braces: its members at the object's indent.
        const std::string members = tail.dump(2);
        text += ',';
        if (members.size() > 3) text.append(members.begin() + 1, members.end() - 2);  // less "{" and "\n}"
    }
    put(out_, text + "\n}\n");
}

namespace {

// A marker is a binary value, which no model's data makes, its subtype the array's index.
long markerIndex(const nlohmann::json& value) {
    if (!value.is_binary() || !value.get_binary().has_subtype()) return -1;
    return static_cast<long>(value.get_binary().subtype());
}

// Pieces of about this size: the unit the writers flush, and what a thread makes at a time.
constexpr std::size_t kPieceChars = 64 * 1024;
// Fewer items than this in all the arrays are written on the calling thread alone.
constexpr std::size_t kParallelItems = 8192;
constexpr unsigned kMaxThreads = 8;

// The document's own text up to an array, and that array cut into pieces of `step` items.
struct Segment {
    std::string text;
    const StreamedArray* array = nullptr;  // none after the document's last text
    int indent = 0;                        // the items'
    std::size_t step = 1;
    std::size_t pieces() const { return array ? (array->count + step - 1) / step : 0; }
};

// Appends items [begin, end) of `array`.
void makeItems(JsonText& out, const StreamedArray& array, std::size_t begin, std::size_t end, int indent) {
    if (array.text) {
        array.text(out, begin, end, indent);
        return;
    }
    for (std::size_t i = begin; i < end; ++i) {
        if (array.oneLine) {
            if (i) out.append(", ");
        } else {
            char* p = out.room(static_cast<std::size_t>(indent) + kIndentSlack + 2);
            if (i) *p++ = ',';
            out.commit(writeNewLine(p, indent));
        }
        appendJson(out, array.item(i), indent);
    }
}

void makePiece(JsonText& out, const Segment& segment, std::size_t piece) {
    const std::size_t begin = piece * segment.step;
    makeItems(out, *segment.array, begin, std::min(segment.array->count, begin + segment.step), segment.indent);
}

// The document cut at its arrays: its text is made here, each array's "[" and "]" included, and only
// the arrays' items are left to make. The plan holds no item: it grows with the number of arrays.
class Plan {
public:
    explicit Plan(const std::vector<StreamedArray>& arrays) : arrays_(arrays) {}

    std::vector<Segment> cut(const nlohmann::json& document) {
        appendJson(text_, document, 0, &Plan::onMarker, this);
        text_.append("\n");
        segments_.push_back(Segment{std::string(text_.view())});
        return std::move(segments_);
    }

private:
    static bool onMarker(void* context, const nlohmann::json& value, int indent) {
        auto& self = *static_cast<Plan*>(context);
        const long index = markerIndex(value);
        if (index < 0 || static_cast<std::size_t>(index) >= self.arrays_.size()) return false;
        self.cutAt(self.arrays_[static_cast<std::size_t>(index)], indent);
        return true;
    }
    void cutAt(const StreamedArray& array, int indent) {
        if (array.count == 0) {
            text_.append("[]");
            return;
        }
        text_.append("[");
        segments_.push_back(Segment{std::string(text_.view()), &array, indent + 2, itemsPerPiece(array, indent + 2)});
        text_.clear();
        if (!array.oneLine) text_.commit(writeNewLine(text_.room(static_cast<std::size_t>(indent) + kIndentSlack + 1), indent));
        text_.append("]");
    }
    // Items of about kPieceChars, judged by the first item's text.
    std::size_t itemsPerPiece(const StreamedArray& array, int indent) {
        sample_.clear();
        makeItems(sample_, array, 0, 1, indent);
        return std::clamp<std::size_t>(kPieceChars / std::max<std::size_t>(sample_.size(), 1), 1, array.count);
    }

    const std::vector<StreamedArray>& arrays_;
    JsonText text_, sample_;
    std::vector<Segment> segments_;
};

void writeAlone(std::FILE* out, const std::vector<Segment>& plan) {
    JsonText text;
    for (const Segment& segment : plan) {
        text.append(segment.text);
        for (std::size_t piece = 0; piece < segment.pieces(); ++piece) {
            makePiece(text, segment, piece);
            if (text.size() >= kPieceChars) put(out, text.view()), text.clear();
        }
    }
    put(out, text.view());
}

// The plan's pieces (every segment's text, then its array's pieces), numbered in order and made by
// `threads` threads, the calling one among them. Each takes the next number once its slot (number %
// slots) is free, makes the piece there, and, when it is the oldest piece not yet written, writes it
// and every later one already made: at most `slots` pieces are held, and nobody waits for a writer
// or hands work over unless all the slots are full. Four slots a thread: pieces differ in cost, and
// with two a slow one at the head soon held every thread up.
class ParallelWriter {
public:
    ParallelWriter(std::FILE* out, const std::vector<Segment>& plan, unsigned threads)
        : out_(out), plan_(plan), slots_(4 * threads), threads_(threads) {
        for (const Segment& segment : plan_) {
            firstPiece_.push_back(total_);
            total_ += 1 + segment.pieces();
        }
    }

    void write() {
        // Every thread takes pieces until none is left, so a part the system gave no thread finds
        // nothing to do by the time the calling thread comes to it.
        runParts(static_cast<int>(threads_), [this](int) { work(); });
        if (failure_) std::rethrow_exception(failure_);
    }

private:
    // A cache line each: the threads write theirs while the writer reads another.
    struct alignas(64) Slot {
        JsonText text;
        const Segment* segment = nullptr;  // the piece is that segment's text
        bool made = false;
    };

    void work() {
        JsonText text;  // the piece is made here, then swapped into its slot
        std::unique_lock lock(mutex_);
        for (;;) {
            while (taken_ < total_ && taken_ >= written_ + slots_.size()) {
                ++waiting_;
                room_.wait(lock);
                --waiting_;
            }
            if (taken_ >= total_) return;
            const std::size_t n = taken_++;
            Slot& slot = slots_[n % slots_.size()];
            lock.unlock();
            try {
                make(slot, n, text);
            } catch (...) {
                slot.segment = nullptr;
                slot.text.clear();
                std::lock_guard failed(failureMutex_);
                if (!failure_) failure_ = std::current_exception();
            }
            lock.lock();
            slot.made = true;
            if (n == written_ && !writing_) writeMade(lock);
        }
    }
    // Writes the oldest pieces while they are made.
    void writeMade(std::unique_lock<std::mutex>& lock) {
        writing_ = true;
        for (;;) {
            Slot& slot = slots_[written_ % slots_.size()];
            if (written_ >= total_ || !slot.made) break;
            lock.unlock();
            put(out_, slot.segment ? std::string_view(slot.segment->text) : slot.text.view());
            lock.lock();
            slot.made = false;
            ++written_;
            if (waiting_) room_.notify_one();
        }
        writing_ = false;
    }
    void make(Slot& slot, std::size_t n, JsonText& text) {
        const auto s = static_cast<std::size_t>(std::upper_bound(firstPiece_.begin(), firstPiece_.end(), n) - firstPiece_.begin()) - 1;
        const std::size_t piece = n - firstPiece_[s];
        slot.segment = piece == 0 ? &plan_[s] : nullptr;
        if (piece == 0) return;
        text.clear();
        makePiece(text, plan_[s], piece - 1);
        text.swap(slot.text);
    }

    std::FILE* out_;
    const std::vector<Segment>& plan_;
    std::vector<std::size_t> firstPiece_;
    std::size_t total_ = 0;
    std::vector<Slot> slots_;
    unsigned threads_;
    std::mutex mutex_, failureMutex_;
    std::condition_variable room_;
    std::size_t taken_ = 0, written_ = 0, waiting_ = 0;
    bool writing_ = false;
    std::exception_ptr failure_;
};

}  // namespace

nlohmann::json streamedArrayMarker(std::size_t index) {
    return nlohmann::json::binary({}, index);
}

void writeJsonWithArrays(std::FILE* out, const nlohmann::json& document, const std::vector<StreamedArray>& arrays,
                         unsigned threads) {
    if (threads == 0) threads = std::clamp(usableCoreCount(), 1u, kMaxThreads);
    const std::vector<Segment> plan = Plan(arrays).cut(document);
    std::size_t items = 0;
    for (const StreamedArray& a : arrays) items += a.count;
    if (threads > 1 && items >= kParallelItems) ParallelWriter(out, plan, threads).write();
    else writeAlone(out, plan);
}

nlohmann::json fillStreamedArrays(nlohmann::json document, const std::vector<StreamedArray>& arrays) {
    if (document.is_binary()) {
        const long index = markerIndex(document);
        if (index >= 0 && static_cast<std::size_t>(index) < arrays.size()) {
            const StreamedArray& array = arrays.at(static_cast<std::size_t>(index));
            nlohmann::json filled = nlohmann::json::array();
            for (std::size_t i = 0; i < array.count; ++i) filled.push_back(array.item(i));
            return filled;
        }
    } else if (document.is_structured()) {
        for (auto& child : document) child = fillStreamedArrays(std::move(child), arrays);
    }
    return document;
}

std::string jsonDocumentText(const nlohmann::json& document) {
    JsonText text;
    appendJson(text, document);
    text.append("\n");
    return std::string(text.view());
}

}  // namespace qv::tools
