/*
 * Runs counted work through three ways of using threads, runParts, TaskThread and WorkerGroup, and
 * checks that each piece is done once and that nothing is still running when the call or the
 * object ends. Work items note their thread or raise a counter, and the test thread reads these
 * after the join or the return. The last part repeats the checks with new threads refused, where
 * runParts and WorkerGroup must do the work on the caller and TaskThread must report that it did
 * not start.
 */
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/process/run_parts.h"
#include "base/process/task_thread.h"
#include "base/process/worker_group.h"
#include "tests/support/without_threads.h"

namespace qv {
namespace {

using test::checkWithoutThreads;
using test::WithoutThreads;

// Which thread ran each part, and how often each ran.
struct PartLog {
    // Sized up front so that no entry moves while threads write. Counts start at 0 and the ids at
    // the value that stands for no thread.
    explicit PartLog(int parts) : threads(static_cast<std::size_t>(parts)), calls(static_cast<std::size_t>(parts)) {}
    // The lock also covers a part that is wrongly run twice at once: both calls are then counted
    // instead of racing.
    void record(int part) {
        std::lock_guard lock(mutex);
        threads[static_cast<std::size_t>(part)] = std::this_thread::get_id();
        ++calls[static_cast<std::size_t>(part)];
    }
    // Reads without the lock, so call it only when the parts have returned.
    bool eachOnce() const {
        for (int c : calls)
            if (c != 1) return false;
        return true;
    }
    std::mutex mutex;
    std::vector<std::thread::id> threads;
    std::vector<int> calls;
};

class RunParts : public ::testing::TestWithParam<int> {};

// Part 0 belongs to the calling thread and each later part to a thread of its own, so 8 parts mean
// 7 further threads. The inner loop compares each pair of those once.
TEST_P(RunParts, EachPartOnceThePartsAfterTheFirstOnThreadsOfTheirOwn) {
    const int parts = GetParam();
    PartLog log(parts);
    runParts(parts, [&](int p) { log.record(p); });
    EXPECT_TRUE(log.eachOnce());
    EXPECT_EQ(log.threads[0], std::this_thread::get_id());
    for (int p = 1; p < parts; ++p) {
        EXPECT_NE(log.threads[static_cast<std::size_t>(p)], std::this_thread::get_id()) << "part " << p;
        for (int q = 1; q < p; ++q) EXPECT_NE(log.threads[static_cast<std::size_t>(p)], log.threads[static_cast<std::size_t>(q)]);
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, RunParts, ::testing::Values(1, 2, 3, 8));

TEST(RunParts, NoPartsCallsNothing) {
    // A plain int will do here, because for zero or a negative count the function must not be
    // called at all.
    int calls = 0;
    runParts(0, [&](int) { ++calls; });
    runParts(-3, [&](int) { ++calls; });
    EXPECT_EQ(calls, 0);
}

TEST(RunParts, EveryPartReturnsBeforeTheCall) {
    // The helpers' parts outlast the calling thread's: the call must still wait for them.
    std::atomic<int> done{0};
    runParts(4, [&](int p) {
        // Makes the helpers finish well after part 0. A call that did not wait would see fewer
        // than 4 below.
        if (p > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ++done;
    });
    EXPECT_EQ(done.load(), 4);
}

TEST(TaskThread, RunsItsTaskAndJoinsWhenItGoes) {
    std::atomic<bool> ran{false};
    std::thread::id where;
    {
        TaskThread t;
        EXPECT_FALSE(t.running());
        ASSERT_TRUE(t.start([&] {
            // Keeps the task busy while running() is asked, and makes the end of the scope arrive
            // first, so that the destructor has something to wait for.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            where = std::this_thread::get_id();
            ran = true;
        }));
        EXPECT_TRUE(t.running());
    }
    EXPECT_TRUE(ran.load());
    // A plain variable can be read here because the join in the destructor comes between the write
    // and this read.
    EXPECT_NE(where, std::this_thread::get_id());
}

TEST(WorkerGroup, EveryItemOnceByAParticipantOfTheGroup) {
    WorkerGroup group(3);
    EXPECT_EQ(group.requestedHelpers(), 3);
    // Three helpers and the caller, who works too. Participant numbers therefore run from 0 to 3
    // and can index storage kept for each of them.
    ASSERT_EQ(group.participants(), 4);
    // Two jobs in a row on the same threads.
    for (int count : {1, 37, 200}) {
        // Atomic, so that an item handed out twice at the same time shows as 2. One item leaves
        // most participants idle; 37 and 200 do not divide evenly into nothing left over for three
        // helpers.
        std::vector<std::atomic<int>> calls(static_cast<std::size_t>(count));
        std::atomic<bool> badParticipant{false};
        group.run(count, [&](int item, int participant) {
            if (participant < 0 || participant >= group.participants()) badParticipant = true;
            ++calls[static_cast<std::size_t>(item)];
        });
        EXPECT_FALSE(badParticipant.load());
        for (int i = 0; i < count; ++i) EXPECT_EQ(calls[static_cast<std::size_t>(i)].load(), 1) << "item " << i;
    }
}

TEST(WorkerGroup, AnItemsExceptionComesOutOnceTheOthersAreDone) {
    WorkerGroup group(2);
    std::atomic<int> done{0};
    EXPECT_THROW(group.run(50,
                           [&](int item, int) {
                               if (item == 7) throw std::runtime_error("item 7");
                               ++done;
                           }),
                 std::runtime_error);
    // Item 7 throws before it counts, so 49 of the 50 remain. The exception must not cancel them,
    // and it reaches the caller only after they are done.
    EXPECT_EQ(done.load(), 49);
    // The group stays usable after a failed job.
    done = 0;
    group.run(10, [&](int, int) { ++done; });
    EXPECT_EQ(done.load(), 10);
}

// The system refuses every new thread: each facility leaves the work to the calling thread.
struct RefusedCase {
    const char* name;
    bool (*check)();
};

bool partsRunOnTheCaller() {
    PartLog log(5);
    runParts(5, [&](int p) { log.record(p); });
    if (!log.eachOnce()) return false;
    for (const std::thread::id& id : log.threads)
        if (id != std::this_thread::get_id()) return false;
    return true;
}

bool taskThreadSaysItDidNotStart() {
    bool ran = false;
    TaskThread t;
    const bool started = t.start([&] { ran = true; });
    // Joining a thread that never started must return at once, and the task must not have been run
    // on the caller instead.
    t.join();
    return !started && !t.running() && !ran;
}

bool groupWorksAlone() {
    WorkerGroup group(3);
    // requestedHelpers keeps the 3 asked for, while participants counts who is really there: the
    // caller alone.
    if (group.participants() != 1 || group.requestedHelpers() != 3) return false;
    std::vector<int> calls(20);
    bool others = false;
    group.run(20, [&](int item, int participant) {
        // Plain variables are enough, since the only participant is the caller, number 0.
        others = others || participant != 0;
        ++calls[static_cast<std::size_t>(item)];
    });
    for (int c : calls)
        if (c != 1) return false;
    return !others;
}

class WithoutThreadsToStart : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(WithoutThreadsToStart, TheCallerDoesTheWork) {
    const WithoutThreads outcome = checkWithoutThreads(GetParam().check);
    // Where the system cannot be made to refuse threads, the check proves nothing, so the test is
    // skipped rather than passed or failed.
    if (outcome == WithoutThreads::CannotRefuse) GTEST_SKIP() << "this system starts threads past the limit";
    EXPECT_EQ(outcome, WithoutThreads::Held);
}

INSTANTIATE_TEST_SUITE_P(Facilities, WithoutThreadsToStart,
                         ::testing::Values(RefusedCase{"RunParts", partsRunOnTheCaller},
                                           RefusedCase{"TaskThread", taskThreadSaysItDidNotStart},
                                           RefusedCase{"WorkerGroup", groupWorksAlone}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv
