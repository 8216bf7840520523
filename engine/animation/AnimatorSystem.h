// Advances every enabled animator once per frame, after every component's Update, so the
// parameters set in this frame's Update take effect in this frame; then puts the current
// state's curves on their targets.
#pragma once

#include <vector>

#include "engine/core/World.h"

namespace engine {

class Animator;

class AnimatorSystem final : public WorldSystem {
  public:
    static constexpr SystemPhase kPhase = SystemPhase::Update;
    static constexpr int kOrder = 10;

    explicit AnimatorSystem(World&) { animators_.reserve(64); }
    static AnimatorSystem& Of(World& w) { return w.GetSystem<AnimatorSystem>(); }

    void Update() override;
    void Add(Animator& a);
    void Remove(Animator& a);
    std::size_t count() const { return live_; }

  private:
    std::vector<Animator*> animators_;
    std::size_t live_ = 0;
    bool dirty_ = false;
};

}  // namespace engine
