#pragma once
// Frames one display refresh apart. The original presented with interval one, so each present waited
// for the vertical retrace and a frame came about once per fixed step; where the swap does not wait
// (a virtual display, a driver or compositor without vsync) the rest of the period is waited out here.
namespace qv {

class FramePacer {
public:
    // A refresh rate of 0 or less (the display does not say) counts as 60 Hz.
    explicit FramePacer(double refreshHz) : periodMs_(refreshHz > 0 ? 1000.0 / refreshHz : 1000.0 / 60.0) {}

    double periodMs() const { return periodMs_; }

    // A present returned at nowMs: how long to wait before the next pass. Frames are counted from the
    // end of the last wait, so a swap that waits for the retrace itself adds nothing; a slow frame is
    // not made up by shorter ones.
    double waitAfterPresent(double nowMs) {
        double wait = 0;
        if (started_) {
            const double elapsed = nowMs - lastMs_;
            if (elapsed >= 0 && elapsed < periodMs_) wait = periodMs_ - elapsed;
        }
        started_ = true;
        lastMs_ = nowMs + wait;
        return wait;
    }

private:
    double periodMs_;
    double lastMs_ = 0;
    bool started_ = false;
};

}  // namespace qv
