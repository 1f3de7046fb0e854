/*
 * Shares a job's items between the caller and its helpers through one atomic counter. runJob
 * publishes the job under the mutex, wakes the helpers, takes items itself, then waits for
 * working_ to reach 0. Calls to it must not overlap, since they would share these fields.
 */
#include "base/process/worker_group.h"

namespace qv {

WorkerGroup::WorkerGroup(int helpers) : requested_(helpers) {
    try {
        threads_.reserve(static_cast<std::size_t>(helpers > 0 ? helpers : 0));
        for (int i = 0; i < helpers; ++i) {
            threads_.emplace_back();
            if (!threads_.back().start([this, i] { loop(i + 1); })) {
                // The refused record must go: working_ is set from threads_.size(), so runJob
                // would wait forever for a helper that never started.
                threads_.pop_back();
                break;
            }
        }
    } catch (const std::exception&) {
        // No room for the threads' records: the group works with those it has (perhaps none).
        if (!threads_.empty() && !threads_.back().running()) threads_.pop_back();
    }
}

WorkerGroup::~WorkerGroup() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (TaskThread& t : threads_) t.join();
}

void WorkerGroup::takeItems(int participant) {
    // Relaxed order is enough, as the mutex already publishes job_ and count_; the counter only
    // hands out distinct numbers.
    for (int item = next_.fetch_add(1, std::memory_order_relaxed); item < count_;
         item = next_.fetch_add(1, std::memory_order_relaxed)) {
        try {
            job_.call(job_.work, item, participant);
        } catch (...) {
            std::lock_guard<std::mutex> lock(mutex_);
            // Only the first exception is kept, and the remaining items still run.
            if (!failure_) failure_ = std::current_exception();
        }
    }
}

void WorkerGroup::runJob(int count, Job job) {
    if (count <= 0) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job_ = job;
        count_ = count;
        next_.store(0, std::memory_order_relaxed);
        // Each helper checks in, even one that finds no items left, so none still reads job_ when
        // it is cleared.
        working_ = static_cast<int>(threads_.size());
        failure_ = nullptr;
        ++jobNumber_;
    }
    wake_.notify_all();
    takeItems(0);
    std::exception_ptr failure;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        finished_.wait(lock, [this] { return working_ == 0; });
        job_ = Job{};
        count_ = 0;
        failure = failure_;
        failure_ = nullptr;
    }
    if (failure) std::rethrow_exception(failure);
}

void WorkerGroup::loop(int participant) {
    std::uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // Comparing numbers catches a job published before this wait began, when its
            // notification had no sleeper to wake.
            wake_.wait(lock, [&] { return stopping_ || jobNumber_ != seen; });
            if (stopping_) return;
            seen = jobNumber_;
        }
        takeItems(participant);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (--working_ == 0) finished_.notify_one();
        }
    }
}

}  // namespace qv
