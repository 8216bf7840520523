// The scripted players of headless runs. Both tap to start on the first frame the game
// allows it and tap the restart button as soon as it takes taps; the steering bot also
// reads the level (path, items, spikes) and steers as a decent player would.
#pragma once

#include <memory>

#include "app/runner/Options.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/math/Matrix4x4.h"

namespace app {

// Follows a frame that moves and turns (the rig's world-to-local matrix, sampled once a
// frame), so that a point seen outside the box a bot looks in (bounds on its local x and z)
// is looked at again only once the frame may have moved or turned enough to bring it in.
// The points themselves are taken to stay where they are.
class FrameMotion {
  public:
    // A point, when it was seen: how far outside the box, how far from the frame's origin.
    struct Seen {
        double gap = 0, distance = 0;
        double turned = 0, moved = 0, carried = 0;
    };

    void Follow(const engine::Matrix4x4& toLocal, engine::Vector3 origin);
    void Reset() { *this = FrameMotion{}; }
    // At the last sample, a point at `world` whose local x or z lay `gap` outside the box.
    Seen Note(double gap, engine::Vector3 world) const;
    // Whether its local x or z may have changed by its gap since (with room for rounding).
    bool MayHaveCome(const Seen& seen) const {
        const double turned = turned_ - seen.turned, moved = moved_ - seen.moved;
        const double change = seen.distance * turned + turned * moved + (carried_ - seen.carried);
        return change + 1e-2 + 1e-5 * seen.distance >= seen.gap;
    }

  private:
    // Sums over the samples of how much the local x and z axes (rows of the matrix) turned,
    // how far the origin moved, and how far that moved a point's offsets: an offset seen at
    // distance D has changed by at most D * dTurned + dTurned * dMoved + dCarried.
    bool sampled_ = false;
    engine::Vector3 origin_, side_, forward_;
    double turned_ = 0, moved_ = 0, carried_ = 0;
};

class Bot {
  public:
    virtual ~Bot() = default;
    // Fills the input of the coming frame from what the world shows after the last one.
    virtual void Fill(engine::World& world, engine::InputFrame& in) = 0;
};

std::unique_ptr<Bot> MakeBot(BotKind kind);

}  // namespace app
