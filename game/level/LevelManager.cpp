// The level build, and the load-time check that the scene's level can end.
#include "game/level/LevelManager.h"

#include <algorithm>
#include <deque>
#include <set>

#include "engine/animation/Animator.h"
#include "engine/core/Debug.h"
#include "game/flow/AnimationEvents.h"
#include "game/flow/GameManager.h"
#include "game/player/PlayerAnimations.h"

namespace game {
namespace {

// "Rig/Player/Quadruped": the object's names from the scene's root.
std::string PathOf(const engine::GameObject& go) {
    std::string path = go.name;
    for (const engine::Transform* p = go.transform().parent(); p; p = p->parent())
        path = p->gameObject().name + "/" + path;
    return path;
}

// An event list entry that ends the level: the hide's end on AnimationEvents, or a win.
bool EndsTheLevel(const engine::EventList::Entry& e) {
    engine::Object* target = e.target.object();
    if (!e.bound || !target) return false;
    auto has = [&](auto* component, std::string_view suffix) {
        return component && e.description.ends_with(suffix);
    };
    auto* go = dynamic_cast<engine::GameObject*>(target);
    auto* events =
        go ? go->GetComponent<AnimationEvents>() : dynamic_cast<AnimationEvents*>(target);
    auto* manager = go ? go->GetComponent<GameManager>() : dynamic_cast<GameManager*>(target);
    return has(events, ".OnHideComplete") || has(manager, ".Win");
}

// Empty when the animator, given the trigger "Hide", reaches a state whose events end the
// level; otherwise what is missing.
std::string WhyTheHideCannotEnd(const engine::Animator& animator) {
    const auto named = [](const engine::AnimatorParameter& p) { return p.name == "Hide"; };
    if (std::none_of(animator.parameters.begin(), animator.parameters.end(), named))
        return "it has no parameter \"Hide\"";
    auto onHide = [](const engine::AnimatorTransition& t) {
        return std::any_of(t.conditions.begin(), t.conditions.end(), [](const auto& c) {
            return c.parameter == "Hide" && c.mode == engine::AnimatorConditionMode::If;
        });
    };
    std::deque<std::string> open;
    for (const auto& t : animator.anyStateTransitions)
        if (onHide(t)) open.push_back(t.destination);
    for (const auto& s : animator.states)
        for (const auto& t : s.transitions)
            if (onHide(t)) open.push_back(t.destination);
    if (open.empty()) return "none of its transitions is taken on \"Hide\"";
    // The states the hide may lead through, from the ones it enters.
    std::set<std::string> seen;
    while (!open.empty()) {
        const std::string name = open.front();
        open.pop_front();
        if (!seen.insert(name).second) continue;
        for (const auto& s : animator.states) {
            if (s.name != name) continue;
            for (const auto& ev : s.events)
                for (const auto& e : ev.onEvent.entries())
                    if (EndsTheLevel(e)) return {};
            for (const auto& t : s.transitions) open.push_back(t.destination);
        }
    }
    return "no state it enters on \"Hide\" calls game.AnimationEvents.OnHideComplete";
}

}  // namespace

void LevelManager::Awake() {
    if (!platformCreator)
        platformCreator = gameObject().world().FindObjectOfType<PlatformCreator>();
    if (!itemManager) itemManager = gameObject().world().FindObjectOfType<PlaceableItemManager>();
    // Said once a run for each scene file, not at every restart.
    LevelHistory& history = gameObject().world().GetSystem<LevelHistory>();
    const std::string& file = gameObject().world().activeScene().file;
    if (std::find(history.checkedScenes.begin(), history.checkedScenes.end(), file) ==
        history.checkedScenes.end()) {
        history.checkedScenes.push_back(file);
        for (const std::string& problem : EndProblems(gameObject().world()))
            engine::Debug::LogWarning((file.empty() ? std::string() : file + ": ") + problem);
    }
}

std::vector<std::string> LevelManager::EndProblems(engine::World& world) {
    std::vector<std::string> out;
    // Without a game manager no state is ever entered, so none can be stuck.
    if (!world.FindObjectOfType<GameManager>(true)) return out;
    const std::string consequence =
        ": a level that reaches the end of its path stays in \"EndAnimation\" for ever";
    // The game manager hides the object tagged "Player".
    PlayerAnimations* animations = nullptr;
    for (PlayerAnimations* a : world.FindObjectsOfType<PlayerAnimations>(true))
        if (a->gameObject().CompareTag("Player")) {
            animations = a;
            break;
        }
    if (!animations) {
        out.push_back(
            "no object tagged \"Player\" carries game.PlayerAnimations, so the creature "
            "cannot hide" +
            consequence);
        return out;
    }
    const std::string owner = PathOf(animations->gameObject());
    const std::pair<const char*, engine::Animator*> rigs[] = {
        {"quadrupedAnimator", animations->quadrupedAnimator.get()},
        {"bipedAnimator", animations->bipedAnimator.get()}};
    for (const auto& [field, animator] : rigs) {
        if (!animator) {
            out.push_back(owner + ": game.PlayerAnimations has no " + field +
                          ", so that rig cannot end its hide" + consequence);
        } else if (const std::string why = WhyTheHideCannotEnd(*animator); !why.empty()) {
            out.push_back(PathOf(animator->gameObject()) + ": the animator cannot end the hide (" +
                          why + ")" + consequence);
        }
    }
    return out;
}

void LevelManager::InitializeLevel() {
    LevelHistory& history = gameObject().world().GetSystem<LevelHistory>();
    if (PlatformCreator* creator = platformCreator.get()) {
        // Refused before anything is built: such a shape would take the machine's memory.
        const std::string refusal = PlatformCreator::ShapeRefusal(
            platformLenght, platformStraight, creator->pointsPerStraightSection);
        if (!refusal.empty()) {
            const std::string& file = gameObject().world().activeScene().file;
            // The points per straight belong to the path generator, on an object of its own.
            const bool pointsField = refusal.find("pointsPerStraightSection") != std::string::npos;
            history.refusal = (file.empty() ? std::string() : file + ": ") + PathOf(gameObject()) +
                              ": game.LevelManager: " + refusal +
                              (pointsField ? " (pointsPerStraightSection on " +
                                                 PathOf(creator->gameObject()) + ")"
                                           : std::string()) +
                              ": no level is built";
            ++history.levelsRefused;
            engine::Debug::LogError(history.refusal);
            return;
        }
        creator->GeneratePlaform(platformLenght, platformStraight);
        levelIndex_ = history.levelsBuilt++;
    } else {
        engine::Debug::LogError("PlatformCreator was not found!");
    }
    if (PlaceableItemManager* items = itemManager.get())
        items->PlaceItems();
    else
        engine::Debug::LogError("PlaceableItemManager was not found!");
}

}  // namespace game
