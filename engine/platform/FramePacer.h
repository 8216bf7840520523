// Picks the display refreshes a frame runs on, for a loop that is called back once per refresh
// and cannot wait (a browser): a frame is due once a frame's time has passed since the last
// one, by the clock, so the target rate holds whatever the display's rate (at 30 frames a
// second, every other refresh at 60 Hz, every fourth at 120 Hz).
#pragma once

namespace engine {

class FramePacer {
  public:
    // Called on every refresh with the time in seconds and the target frame rate: whether a
    // frame runs on this one.
    bool Due(double now, int frameRate);
    // After a time away (a hidden page): the next call starts afresh.
    void Reset() { next_ = -1; }
    double refreshInterval() const { return refresh_; }

  private:
    double next_ = -1;    // when the next frame is due; < 0: the next call takes one
    double last_ = -1;    // the previous call
    double refresh_ = 0;  // the display's refresh interval, averaged over the calls
};

}  // namespace engine
