// Fuzz target for input recordings: any bytes read without a fault; a refusal names its line, and
// what was read before it keeps its passes in order with kinds that have names.
#include <cstdint>
#include <cstdlib>
#include <deque>

#include "core/input_record.h"
#include "fuzz/memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::MemoryFile file(data, size);
    if (!file.ok()) return 0;
    std::deque<qv::RecordedEvent> events;
    const qv::Result read = qv::readInputRecording(file.path(), events);
    if (!read && (read.kind != qv::FailureKind::BadFormat || read.message.find(file.path() + ":") != 0)) std::abort();
    long last = 0;
    for (const qv::RecordedEvent& e : events) {
        if (e.pass < last) std::abort();
        last = e.pass;
        qv::WindowEvent::Kind back;
        if (!qv::windowEventKindOfName(qv::windowEventKindName(e.event.kind), back) || back != e.event.kind) std::abort();
    }
    return 0;
}
