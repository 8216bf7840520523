// The main-thread queue, through which the back ends of outside services hand their results
// (an ad loaded, the social SDK ready) to the game's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/World.h"

namespace services::sdk {

// Work handed back to the main thread on a later frame, once the engine's unscaled clock
// reaches its time. Headless the unscaled clock is the virtual one, so runs repeat exactly.
class MainThreadQueue final : public engine::WorldSystem {
  public:
    // Beside the review completions, before routines resume.
    static constexpr engine::SystemPhase kPhase = engine::SystemPhase::Update;
    static constexpr int kOrder = 101;

    explicit MainThreadQueue(engine::World& world) : world_(world) {}
    // Runs `work` on the first frame after this one whose unscaled time is at least
    // now + `delaySeconds`.
    void Post(double delaySeconds, std::function<void()> work);
    void Update() override;
    std::size_t pending() const { return pending_.size(); }
    // How much work was ever posted.
    std::uint64_t posted() const { return seq_; }
    // The delays of the pending work in posting order, for inspection.
    std::vector<double> PendingDelays() const;

  private:
    struct Pending {
        std::function<void()> work;
        double due;
        double delay;
        std::uint64_t frame;
        std::uint64_t seq;
    };
    engine::World& world_;
    std::vector<Pending> pending_;
    std::uint64_t seq_ = 0;
};

// Posts on the current world's queue; without a running world the work is dropped with a
// warning (nothing would ever deliver it).
void PostToMainThread(double delaySeconds, std::function<void()> work);

}  // namespace services::sdk
