#pragma once
// A few threads that share out the items of one job with the thread that asks for it, owned by the
// record that needs them (no process-wide pool): started with the record, joined when it goes.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <type_traits>
#include <vector>

#include "base/process/task_thread.h"

namespace qv {

class WorkerGroup {
public:
    // `helpers` threads besides the caller of run().
    explicit WorkerGroup(int helpers);
    ~WorkerGroup();
    WorkerGroup(const WorkerGroup&) = delete;
    WorkerGroup& operator=(const WorkerGroup&) = delete;

    // The threads that take part in a job, the caller included; participant 0 is the caller. Fewer
    // than asked for when the system would not start them all.
    int participants() const { return static_cast<int>(threads_.size()) + 1; }
    int requestedHelpers() const { return requested_; }
    // Calls work(item, participant) once for every item of [0, count), items taken in turn by whichever
    // participant is free; returns when all are done. An exception of an item is thrown here once the
    // others have finished. `work` is only referred to, never copied: a frame's job allocates nothing.
    template <typename Work>
    void run(int count, Work&& work) {
        runJob(count, Job{&work, [](void* w, int item, int participant) { (*static_cast<std::remove_reference_t<Work>*>(w))(item, participant); }});
    }

private:
    struct Job {
        void* work = nullptr;
        void (*call)(void* work, int item, int participant) = nullptr;
    };
    void runJob(int count, Job job);
    void loop(int participant);
    void takeItems(int participant);

    const int requested_;
    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    Job job_;
    int count_ = 0;
    std::atomic<int> next_{0};
    int working_ = 0;  // helpers still in the current job
    std::uint64_t jobNumber_ = 0;
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::vector<TaskThread> threads_;  // last: they start once everything they use is made
};

}  // namespace qv
