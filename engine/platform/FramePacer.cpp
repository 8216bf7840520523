#include "engine/platform/FramePacer.h"

#include <algorithm>

namespace engine {

bool FramePacer::Due(double now, int frameRate) {
    if (last_ >= 0) {
        // A long gap (a stall, a time away) says nothing of the display.
        const double gap = std::min(now - last_, 0.1);
        refresh_ = refresh_ > 0 ? refresh_ * 0.9 + gap * 0.1 : gap;
    }
    last_ = now;
    const double step = 1.0 / std::max(1, frameRate);
    // A refresh up to half an interval early still takes the frame, so jitter in the calls
    // does not push it to the refresh after.
    const double slack = std::min(refresh_, step) / 2;
    if (next_ < 0 || now > next_ + step) next_ = now;  // the first, or far behind: from now
    if (now + slack < next_) return false;
    next_ += step;
    return true;
}

}  // namespace engine
