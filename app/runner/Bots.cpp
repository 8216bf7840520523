// The idle and steering bots.
#include "app/runner/Bots.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "game/flow/GameManager.h"
#include "game/flow/RestartButton.h"
#include "game/player/PlayerEnergy.h"
#include "game/player/PlayerLateralMovement.h"
#include "game/player/PlayerSplineMovement.h"
#include "game/world/Obstacle.h"
#include "game/world/PickUp.h"
#include "game/world/RandomNPC.h"

namespace app {
namespace {

// What every bot does: the taps that start a level and restart after its end.
class TappingBot : public Bot {
  public:
    void Fill(engine::World& world, engine::InputFrame& in) override {
        game::GameManager* manager = game::GameManager::Instance.get();
        if (!manager) return;
        if (manager != scene_.get()) {
            // A new scene (a restart): what was cached belonged to the old one.
            scene_ = manager;
            restart_ = world.FindObjectOfType<game::RestartButton>(true);
            started_ = false;
            OnNewScene(world);
        }
        if (releaseAt_) {
            // The second half of a tap: the control clicks on the release.
            in.pointer = *releaseAt_;
            in.primaryHeld = false;
            releaseAt_.reset();
            return;
        }
        // Its name where the state keeps it: a copy every frame is work for nothing.
        static const std::string kNoState;
        const auto* current = manager->CurrentState();
        const std::string& state = current ? current->Name() : kNoState;
        // The states of play first: most frames are theirs.
        if (state == "Gameplay" || state == "EndAnimation") return Play(world, state, in);
        const engine::Vector2 middle{engine::Screen::width() * 0.5f,
                                     engine::Screen::height() * 0.4f};
        if (!started_ && state == "Start" && manager->CanInteract()) {
            started_ = true;
            return Press(middle, in, /*release=*/!Steers());
        }
        if (state == "EndScreen") {
            if (auto point = RestartPoint()) return Press(*point, in, true);
        }
    }

  protected:
    virtual bool Steers() const { return false; }
    virtual void OnNewScene(engine::World&) {}
    // The input of a frame of play (nothing: the creature goes where the path takes it).
    virtual void Play(engine::World&, const std::string&, engine::InputFrame&) {}

  private:
    void Press(engine::Vector2 at, engine::InputFrame& in, bool release) {
        in.pointer = at;
        in.primaryHeld = true;
        if (release) releaseAt_ = at;
    }

    // The middle of the restart button once a tap there would reach it.
    std::optional<engine::Vector2> RestartPoint() const {
        game::RestartButton* button = restart_.get();
        engine::EventSystem* events = engine::EventSystem::current();
        if (!button || !events || !button->gameObject().activeInHierarchy()) return std::nullopt;
        // The hit test walks the whole UI: it is asked only once the button's own control
        // takes taps, which a tap reaching it needs.
        if (!TakesTaps(button->gameObject())) return std::nullopt;
        auto* rect = button->GetComponent<engine::RectTransform>();
        if (!rect) return std::nullopt;
        const engine::Rect r = rect->screenRect();
        const engine::Vector2 p{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
        engine::Selectable* control = events->ControlAt(p);
        if (!control || &control->gameObject() != &button->gameObject()) return std::nullopt;
        return p;
    }

    // Whether the control a tap on this object goes to (its first enabled one, as the
    // event system picks it) takes taps.
    static bool TakesTaps(const engine::GameObject& go) {
        for (auto& c : go.components())
            if (auto* s = engine::ComponentAs<engine::Selectable>(c.get()); s && s->enabled())
                return s->IsInteractable();
        return false;
    }

    engine::Ref<game::GameManager> scene_;
    engine::Ref<game::RestartButton> restart_;
    bool started_ = false;
    std::optional<engine::Vector2> releaseAt_;
};

class IdleBot final : public TappingBot {};

// Looks a little way ahead along the path and picks, among a few lanes, the one with the
// most wanted items and no spikes; in the chase it flattens the bystanders in the middle
// while the energy lasts, and goes for the grab when it would run dry first.
class SteerBot final : public TappingBot {
  public:
    static constexpr float kLookAhead = 14.0f;    // world units ahead that the player weighs
    static constexpr float kReach = 1.4f;         // how near a lane an item counts as on it
    static constexpr float kChaseSeconds = 5.0f;  // energy time the chase takes, with margin

  protected:
    bool Steers() const override { return true; }

    void OnNewScene(engine::World& world) override {
        // One walk over the scene for all of them, each the first in scene order (inactive
        // objects too); the bystander to grab is the last that is not flattened.
        game::PlayerSplineMovement* walk = nullptr;
        game::PlayerLateralMovement* lateral = nullptr;
        game::PlayerEnergy* energy = nullptr;
        game::RandomNPC* grabbable = nullptr;
        world.ForEachObject([&](engine::GameObject& go) {
            for (auto& c : go.components()) {
                if (!walk) walk = engine::ComponentAs<game::PlayerSplineMovement>(c.get());
                if (!lateral) lateral = engine::ComponentAs<game::PlayerLateralMovement>(c.get());
                if (!energy) energy = engine::ComponentAs<game::PlayerEnergy>(c.get());
                if (auto* npc = engine::ComponentAs<game::RandomNPC>(c.get()); npc && !npc->flatten)
                    grabbable = npc;
            }
        });
        walk_ = walk;
        lateral_ = lateral;
        energy_ = energy;
        grabbable_ = grabbable;
        items_.clear();
        rig_.Reset();
    }

    void Play(engine::World& world, const std::string& state, engine::InputFrame& in) override {
        game::PlayerLateralMovement* lateral = lateral_.get();
        game::PlayerSplineMovement* walk = walk_.get();
        if (!lateral || !walk) return;
        if (items_.empty()) Gather(world);
        const float target = state == "Gameplay" ? Lane(*walk, *lateral) : ChaseTarget(*walk);
        // Held where it moves the creature about a third of the way there this frame.
        const float width = static_cast<float>(engine::Screen::width());
        const float x = lateral->transform().localPosition().x;
        const float sensitivity = lateral->inputSensitivity > 0 ? lateral->inputSensitivity : 1;
        const float d = std::clamp((target - x) * 0.3f / sensitivity, -0.05f, 0.05f);
        in.pointer = {(lateral->prevTouch + d) * width, engine::Screen::height() * 0.5f};
        in.primaryHeld = true;
    }

  private:
    // How far outside the lanes' reach an item's offset (rig space) may be before it counts
    // for none of them: lanes go to 3.5 either side, an item reaches kReach from its own.
    static constexpr float kSideReach = 3.5f + kReach + 1e-2f;

    // An item far from where it could count is not looked at again until the rig has moved
    // or turned enough to bring it there: pick-ups and spikes stay where the level put them
    // (their models bob and spin, not they).
    struct Item {
        engine::Ref<engine::GameObject> object;
        enum Kind { Energy, Part, Spikes } kind;
        bool far = false;
        FrameMotion::Seen seen;
    };

    // The active energies, then parts, then spikes, each kind in scene order: one walk over
    // the scene.
    void Gather(engine::World& world) {
        std::vector<Item> parts, spikes;
        world.ForEachObject([&](engine::GameObject& go) {
            if (!go.activeInHierarchy()) return;
            for (auto& c : go.components()) {
                if (engine::ComponentAs<game::PickUpEnergy>(c.get()))
                    items_.push_back({&go, Item::Energy, false, {}});
                if (engine::ComponentAs<game::PickUpPart>(c.get()))
                    parts.push_back({&go, Item::Part, false, {}});
                if (engine::ComponentAs<game::ObstacleSpikes>(c.get()))
                    spikes.push_back({&go, Item::Spikes, false, {}});
            }
        });
        items_.insert(items_.end(), parts.begin(), parts.end());
        items_.insert(items_.end(), spikes.begin(), spikes.end());
    }

    float Lane(game::PlayerSplineMovement& walk, game::PlayerLateralMovement& lateral) {
        engine::Transform& rig = walk.transform();
        const float energy = energy_ ? energy_->energy : 1.0f;
        // Energy counts most while the bar is low; parts score either way.
        const float energyWeight = 1.0f + 2.0f * (1.0f - energy);
        ahead_.clear();
        // InverseTransformPoint's matrix, inverted once for every item.
        const engine::Matrix4x4 toRig = rig.localToWorldMatrix().inverse();
        rig_.Follow(toRig, rig.position());
        for (Item& item : items_) {
            if (item.far && !rig_.MayHaveCome(item.seen)) continue;
            engine::GameObject* go = item.object.get();
            if (!go || !go->activeInHierarchy()) continue;
            const engine::Vector3 world = go->transform().position();
            const engine::Vector3 p = toRig.MultiplyPoint3x4(world);
            // Out of every lane's reach: too far ahead or not ahead, or too far aside.
            const double gap = std::max({0.5 - p.z, p.z - static_cast<double>(kLookAhead),
                                         std::fabs(static_cast<double>(p.x)) - kSideReach});
            if (gap > 0) {
                item.far = true;
                item.seen = rig_.Note(gap, world);
                continue;
            }
            item.far = false;
            if (p.z <= 0.5f || p.z >= kLookAhead) continue;
            // Nearer items matter more: they must be met first.
            const float nearness = 1.0f - p.z / (kLookAhead * 1.5f);
            float w = item.kind == Item::Energy ? energyWeight
                      : item.kind == Item::Part ? 0.5f
                                                : -4.0f;
            ahead_.push_back({p.x, w * nearness});
        }
        const float x = lateral.transform().localPosition().x;
        const float range = lateral.maxRange > 0 ? std::min(lateral.maxRange, 3.5f) : 3.0f;
        float best = x, bestScore = -1e9f;
        for (float lane = -range; lane <= range + 1e-3f; lane += 0.5f) {
            float score = -0.02f * std::fabs(lane - x);
            for (const auto& [ax, w] : ahead_)
                if (std::fabs(ax - lane) < kReach) score += w;
            if (score > bestScore) bestScore = score, best = lane;
        }
        return best;
    }

    float ChaseTarget(game::PlayerSplineMovement& walk) const {
        const game::PlayerEnergy* energy = energy_.get();
        const float left = energy ? energy->energy * energy->fullDepletionDuration : 0;
        game::RandomNPC* npc = grabbable_.get();
        if (left >= kChaseSeconds || !npc) return 0;
        return walk.transform().InverseTransformPoint(npc->transform().position()).x;
    }

    engine::Ref<game::PlayerSplineMovement> walk_;
    engine::Ref<game::PlayerLateralMovement> lateral_;
    engine::Ref<game::PlayerEnergy> energy_;
    engine::Ref<game::RandomNPC> grabbable_;
    std::vector<Item> items_;
    std::vector<std::pair<float, float>> ahead_;  // sideways offset and weight
    FrameMotion rig_;
};

}  // namespace

void FrameMotion::Follow(const engine::Matrix4x4& toLocal, engine::Vector3 origin) {
    const engine::Vector3 side{toLocal.m[0][0], toLocal.m[1][0], toLocal.m[2][0]};
    const engine::Vector3 forward{toLocal.m[0][2], toLocal.m[1][2], toLocal.m[2][2]};
    if (sampled_) {
        // A local offset is row . (world - origin): between two samples it changes by
        // (row' - row) . (world - origin) + row' . (origin - origin').
        const double step = (origin - origin_).magnitude();
        turned_ += std::max((side - side_).magnitude(), (forward - forward_).magnitude());
        moved_ += step;
        carried_ += std::max(side.magnitude(), forward.magnitude()) * step;
    }
    sampled_ = true;
    origin_ = origin, side_ = side, forward_ = forward;
}

FrameMotion::Seen FrameMotion::Note(double gap, engine::Vector3 world) const {
    return {gap, (world - origin_).magnitude(), turned_, moved_, carried_};
}

std::unique_ptr<Bot> MakeBot(BotKind kind) {
    if (kind == BotKind::Idle) return std::make_unique<IdleBot>();
    return std::make_unique<SteerBot>();
}

}  // namespace app
