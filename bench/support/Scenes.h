// Scene pieces shared by the benchmarks: a level-sized path and a walking rig's animator.
#pragma once

#include <functional>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/Behaviour.h"
#include "engine/spline/SplinePoint.h"

namespace bench {

// A path like a generated level: ten corners, straights of 32 units in four steps; 65 points.
inline std::vector<engine::SplinePoint> LevelPathPoints() {
    using engine::Vector3;
    std::vector<engine::SplinePoint> pts{engine::SplinePoint({0, 0, 0})};
    Vector3 pos, dir = Vector3::forward();
    for (int c = 0; c <= 10; ++c) {
        for (int i = 0; i < 4; ++i) pts.emplace_back(pos += dir * 8.0f);
        if (c == 10) break;
        pts.emplace_back(pos += dir * 24.0f);
        dir = dir == Vector3::forward() ? (c % 4 ? Vector3::right() : Vector3::left())
                                        : Vector3::forward();
        pts.emplace_back(pos += dir * 24.0f);
    }
    return pts;
}

// The player rig's graph: idle, walk, four-legged walk and hide, driven by "isWalking",
// "Legs" and the "Hide" trigger; `onStep` runs halfway through each walk cycle.
inline void AuthorWalkerGraph(engine::Animator& a, std::function<void()> onStep) {
    using namespace engine;
    a.parameters = {{"isWalking", AnimatorParameterType::Bool, false, 0},
                    {"Legs", AnimatorParameterType::Int, false, 0},
                    {"Hide", AnimatorParameterType::Trigger, false, 0}};
    AnimatorState idle{"Idle", 1.0f, 30, true, {}, {}};
    idle.transitions.push_back({"Walk", false, 1, {{"isWalking", AnimatorConditionMode::If, 0}}});
    AnimatorState walk{"Walk", 0.8f, 30, true, {}, {}};
    walk.transitions.push_back(
        {"Idle", false, 1, {{"isWalking", AnimatorConditionMode::IfNot, 0}}});
    walk.transitions.push_back({"Walk4", false, 1, {{"Legs", AnimatorConditionMode::Equals, 4}}});
    AnimatorState walk4{"Walk4", 0.8f, 30, true, {}, {}};
    walk4.transitions.push_back({"Walk", false, 1, {{"Legs", AnimatorConditionMode::NotEqual, 4}}});
    AnimatorState hide{"Hide", 0.5f, 30, false, {}, {}};
    hide.transitions.push_back({"Idle", true, 1, {}});
    AnimatorStateEvent step;
    step.normalizedTime = 0.5f;
    step.onEvent.AddListener(std::move(onStep));
    walk.events.push_back(step);
    walk4.events.push_back(step);
    a.states = {idle, walk, walk4, hide};
    a.anyStateTransitions = {{"Hide", false, 1, {{"Hide", AnimatorConditionMode::If, 0}}}};
}

// Feeds its animator every frame, as the player's animation component does.
struct WalkerFeeder : engine::Behaviour {
    engine::Animator* animator = nullptr;
    int frame = 0;
    void Update() override {
        ++frame;
        animator->SetBool("isWalking", (frame / 20) % 2 == 0);
        animator->SetInteger("Legs", (frame / 45) % 5);
        if (frame % 90 == 0) animator->SetTrigger("Hide");
    }
};

}  // namespace bench
