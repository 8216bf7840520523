// Picks the display refreshes a frame runs on, for a loop that is called back once per refresh
// and cannot wait (a browser): a frame is due once a frame's time has passed since the last
// one, by the clock, so the target rate holds whatever the display's rate (at 30 frames a
// second, every other refresh at 60 Hz, every fourth at 120 Hz).
#pragma once

#include <algorithm>

// Inline: the window back end, which uses it, is a module that takes from the runner only
// what the runner itself links.
namespace engine {

class FramePacer {
  public:
    // Called on every refresh with the time in seconds and the target frame rate: whether a
    // frame runs on this one.
    bool Due(double now, int frameRate) {
        if (last_ >= 0) {
            // A long gap (a stall, a time away) says nothing of the display.
            const double gap = std::min(now - last_, 0.1);
            refresh_ = refresh_ > 0 ? refresh_ * 0.9 + gap * 0.1 : gap;
        }
        last_ = now;
        const double step = 1.0 / std::max(1, frameRate);
        // A refresh up to half an interval early still takes the frame, so jitter in the
        // calls does not push it to the refresh after.
        const double slack = std::min(refresh_, step) / 2;
        if (next_ < 0 || now > next_ + step) next_ = now;  // the first, or far behind: from now
        if (now + slack < next_) return false;
        next_ += step;
        return true;
    }
    // After a time away (a hidden page): the next call starts afresh.
    void Reset() { next_ = -1; }
    double refreshInterval() const { return refresh_; }

  private:
    double next_ = -1;    // when the next frame is due; < 0: the next call takes one
    double last_ = -1;    // the previous call
    double refresh_ = 0;  // the display's refresh interval, averaged over the calls
};

}  // namespace engine
