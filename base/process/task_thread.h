#pragma once
// One thread started for a task, joined by join() or when its owner goes. The system may refuse to
// start it (too many threads, no memory for a stack): start() then says so and the owner does the
// work itself.
#include <system_error>
#include <thread>
#include <utility>

namespace qv {

class TaskThread {
public:
    TaskThread() = default;
    ~TaskThread() { join(); }
    TaskThread(TaskThread&&) noexcept = default;
    TaskThread& operator=(TaskThread&&) = delete;
    TaskThread(const TaskThread&) = delete;
    TaskThread& operator=(const TaskThread&) = delete;

    // False when no thread was started: the task has not run and will not.
    template <typename Task>
    bool start(Task&& task) {
        try {
            thread_ = std::thread(std::forward<Task>(task));
            return true;
        } catch (const std::system_error&) {
            return false;
        }
    }
    bool running() const { return thread_.joinable(); }
    void join() {
        if (thread_.joinable()) thread_.join();
    }

private:
    std::thread thread_;
};

}  // namespace qv
