#pragma once
// One job cut into parts, each on a thread of its own for the length of the call.
#include <cstddef>
#include <vector>

#include "base/process/task_thread.h"

namespace qv {

// Calls part(p) once for every p of [0, parts) and returns when all are done: part 0 on the calling
// thread, the others on threads started for them. Once the system refuses a thread, that part and the
// ones after it are the calling thread's, after part 0.
template <typename Part>
void runParts(int parts, Part&& part) {
    if (parts <= 0) return;
    std::vector<TaskThread> helpers;
    helpers.reserve(static_cast<std::size_t>(parts - 1));
    int started = 1;
    for (; started < parts; ++started) {
        helpers.emplace_back();
        if (!helpers.back().start([&part, p = started] { part(p); })) break;
    }
    part(0);
    for (int p = started; p < parts; ++p) part(p);
    for (TaskThread& helper : helpers) helper.join();
}

}  // namespace qv
