/*
 * Puts a queue and one worker thread in front of another export output. addPicture() and
 * addSound() copy their input into a job, hand() queues it, and work() takes jobs from the front
 * and passes them to the inner output. One mutex guards the queue, the picture count, the spare
 * buffers and the first failure. finish() lets the queue run empty and joins the worker before it
 * completes the inner output on the calling thread.
 */
#include "tools/export/export_pipeline.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "base/process/task_thread.h"

namespace qv::tools {

namespace {

// What may wait: a few frames, fewer when they are large (64 MiB in all, at least two).
constexpr std::size_t kWaitingBytes = 64u << 20;
constexpr std::size_t kMostWaiting = 8;

class PipelinedOutput final : public ExportOutput {
public:
    // At 640x480 a picture is 1,228,800 bytes and 54 would fit, so the clamp gives 8; at 3840x2160
    // it is 33,177,600 bytes and 2 fit.
    PipelinedOutput(std::unique_ptr<ExportOutput> inner, std::size_t pictureBytes)
        : inner_(std::move(inner)),
          pictureBytes_(pictureBytes),
          mostWaiting_(std::clamp<std::size_t>(kWaitingBytes / std::max<std::size_t>(pictureBytes, 1), 2, kMostWaiting)) {
        // Without a thread of its own every job is done as it is handed over.
        worker_.start([this] { work(); });
    }

    ~PipelinedOutput() override { stop(); }

    std::string encodersText() const override { return inner_->encodersText(); }

    Result addPicture(const std::uint8_t* rgba) override {
        std::vector<std::uint8_t> pixels;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // A failure also ends the wait, so the caller hears of it without waiting for room.
            changed_.wait(lock, [this] { return waitingPictures_ < mostWaiting_ || !failure_; });
            if (!failure_) return failure_;
            if (!spare_.empty()) {
                pixels = std::move(spare_.back());
                spare_.pop_back();
            }
            // The place is taken before the copy and given back by complete(), or by hand() when
            // it refuses the job, so the count covers the picture being written too.
            ++waitingPictures_;
        }
        pixels.resize(pictureBytes_);
        std::memcpy(pixels.data(), rgba, pictureBytes_);
        return hand(Job{std::move(pixels), {}});
    }

    Result addSound(const float* interleaved, std::size_t frames) override {
        if (frames == 0) return Result::success();
        return hand(Job{{}, std::vector<float>(interleaved, interleaved + frames * 2)});
    }

    Result finish() override {
        stop();
        // The worker has been joined, so failure_ and inner_ are used here without the lock.
        if (!failure_) return failure_;
        return inner_->finish();
    }

private:
    struct Job {
        std::vector<std::uint8_t> picture;  // empty: a sound job
        std::vector<float> sound;
    };

    Result hand(Job job) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!failure_) {
                if (!job.picture.empty()) --waitingPictures_;
                return failure_;
            }
            if (worker_.running()) {
                jobs_.push_back(std::move(job));
                // Both sides wait on the one condition variable, hence notify_all.
                changed_.notify_all();
                return Result::success();
            }
        }
        // Called outside the lock because complete() takes mutex_ itself. A failure here is kept
        // in failure_ and returned by the next call.
        complete(job, false);
        return Result::success();
    }

    void stop() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            closing_ = true;
            changed_.notify_all();
        }
        worker_.join();
    }

    void work() {
        for (;;) {
            Job job;
            bool failed = false;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                changed_.wait(lock, [this] { return !jobs_.empty() || closing_; });
                // Closing ends the loop only once the queue is empty, so jobs handed over earlier
                // are still taken.
                if (jobs_.empty()) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
                failed = !failure_;
            }
            complete(job, failed);
        }
    }

    // After a failure the rest is dropped (`abandoned`): the output is given up.
    void complete(Job& job, bool abandoned) {
        Result done = Result::success();
        if (!abandoned) {
            done = job.picture.empty() ? inner_->addSound(job.sound.data(), job.sound.size() / 2)
                                       : inner_->addPicture(job.picture.data());
        }
        std::lock_guard<std::mutex> lock(mutex_);
        // The first failure is the one reported; later ones do not replace it.
        if (!done && failure_) failure_ = done;
        if (!job.picture.empty()) {
            --waitingPictures_;
            spare_.push_back(std::move(job.picture));
        }
        changed_.notify_all();
    }

    std::unique_ptr<ExportOutput> inner_;
    const std::size_t pictureBytes_, mostWaiting_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;
    std::vector<std::vector<std::uint8_t>> spare_;
    std::size_t waitingPictures_ = 0;
    bool closing_ = false;
    Result failure_ = Result::success();
    TaskThread worker_;  // last: joined before anything it uses goes
};

}  // namespace

std::unique_ptr<ExportOutput> pipelinedOutput(std::unique_ptr<ExportOutput> inner, std::size_t pictureBytes) {
    return std::make_unique<PipelinedOutput>(std::move(inner), pictureBytes);
}

}  // namespace qv::tools
