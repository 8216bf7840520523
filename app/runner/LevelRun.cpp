// Watching the levels of a run from outside the game: the game manager's state tells when
// a level starts, the stored level and tries tell its outcome.
#include "app/runner/LevelRun.h"

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Random.h"
#include "game/flow/GameManager.h"
#include "game/level/LevelManager.h"
#include "game/player/PlayerAnimations.h"
#include "game/player/PlayerEnergy.h"
#include "game/player/PlayerParts.h"
#include "game/world/RandomNPC.h"
#include "game/world/ScoreManager.h"

namespace app {

class LevelWatcher {
  public:
    LevelWatcher(engine::World& world, const LevelRunSetup& setup) : world_(world), setup_(setup) {
        unloaded_ = world.sceneUnloaded().Subscribe([this](engine::Scene) { OnUnload(); });
    }
    // The handler captured this, so it must be gone from the world before the watcher is.
    ~LevelWatcher() { world_.sceneUnloaded().Unsubscribe(unloaded_); }

    // After each frame.
    void Observe() {
        game::GameManager* gm = game::GameManager::Instance.get();
        if (!gm) return;
        if (gm != scene_.get()) Cache(*gm);
        static const std::string kNoState;
        const auto* current = gm->CurrentState();
        const std::string& state = current ? current->Name() : kNoState;
        if (!open_ && !endedHere_ && state == "Gameplay" && previous_ != "Gameplay") Open(*gm);
        if (open_) {
            // The stored level and tries are read again only once the stored settings moved.
            if (engine::PlayerPrefs::Changes() != prefsSeen_) {
                level_ = gm->Level();
                tries_ = gm->Tries();
                prefsSeen_ = engine::PlayerPrefs::Changes();
            }
            const int level = level_, tries = tries_;
            if (level != level0_)
                Close(Grabbed() ? LevelOutcome::Grabbed : LevelOutcome::Won, worn_);
            else if (tries != tries0_)
                Close(LevelOutcome::Lost, worn_);  // the parts of the frame before the break
            else if (setup_.levels && world_.gameTime() - start_ > setup_.levelTimeLimit)
                CutOff(state);
            else
                Wear(worn_);
        }
        endScreen_ = state == "EndScreen";
        previous_ = state;
    }

    // The level under way when the run stops is cut off.
    void Finish() {
        if (!open_) return;
        std::vector<game::PartId> now;
        Wear(now);
        Close(LevelOutcome::Unfinished, now);
    }

    bool Done() const {
        return setup_.levels && outcomes_ >= *setup_.levels && endedHere_ &&
               (endScreen_ || cutOff_);
    }
    std::vector<LevelRecord> TakeRecords() { return std::move(records_); }
    std::uint64_t SceneSeed() const { return sceneSeed_; }

  private:
    // A level that can never end (a creature whose hide never finishes) would hold a
    // --levels run for ever: it counts as played, unfinished, and the scene is loaded again
    // for the next level, reseeded as any other.
    void CutOff(const std::string& state) {
        engine::Debug::LogWarning(
            "Level " + std::to_string(records_.size()) +
            (current_.seed ? " (seed " + std::to_string(*current_.seed) + ")" : std::string()) +
            " ran past " + std::to_string(static_cast<long long>(setup_.levelTimeLimit)) +
            " seconds of game time, stuck in the state \"" + state +
            "\": it is reported unfinished and the run goes on with the next level");
        current_.stuckIn = state;
        Wear(worn_);
        Close(LevelOutcome::Unfinished, worn_, true);
        cutOff_ = true;
        if (!Done()) world_.RequestSceneLoad(0);
    }

    void OnUnload() {
        // A restart before the outcome (a test key) cuts the level off.
        Finish();
        if (setup_.levels) {
            sceneSeed_ = setup_.seed + records_.size();
            engine::Random::InitState(sceneSeed_);
        }
    }

    void Cache(game::GameManager& gm) {
        scene_ = &gm;
        endedHere_ = false;
        cutOff_ = false;
        previous_.clear();
        engine::GameObject* player = gm.player.get();
        parts_ = player ? player->GetComponent<game::PlayerParts>() : nullptr;
        energy_ = player ? player->GetComponent<game::PlayerEnergy>() : nullptr;
        animations_ = player ? player->GetComponent<game::PlayerAnimations>() : nullptr;
        npcs_.clear();
        for (auto* npc : world_.FindObjectsOfType<game::RandomNPC>(true))
            if (!npc->flatten) npcs_.emplace_back(npc);
    }

    void Open(game::GameManager& gm) {
        open_ = true;
        current_ = LevelRecord{};
        current_.index = static_cast<int>(records_.size());
        // Without --levels only the first level has a seed of its own.
        if (setup_.levels || records_.empty()) current_.seed = setup_.seed + records_.size();
        start_ = world_.gameTime();
        level_ = level0_ = gm.Level();
        tries_ = tries0_ = gm.Tries();
        prefsSeen_ = engine::PlayerPrefs::Changes();
        Wear(worn_);
    }

    // `counts`: an unfinished level that still counts as one of the run's levels.
    void Close(LevelOutcome outcome, const std::vector<game::PartId>& worn, bool counts = false) {
        open_ = false;
        endedHere_ = true;
        current_.outcome = outcome;
        current_.time = world_.gameTime() - start_;
        for (game::PartId id : worn) current_.parts.push_back(game::PartIdName(id));
        const game::PlayerEnergy* energy = energy_.get();
        current_.energy = energy ? energy->energy : 0;
        game::GameManager* gm = scene_.get();
        const game::ScoreManager* score = gm ? gm->ScoreManager() : nullptr;
        current_.score = score ? score->GetScore() : 0;
        current_.multiplier = score ? score->Multipler() : 0;
        records_.push_back(std::move(current_));
        if (outcome == LevelOutcome::Unfinished && !counts) return;
        ++outcomes_;
        if (setup_.onOutcome) setup_.onOutcome(outcomes_);
    }

    void Wear(std::vector<game::PartId>& out) const {
        out.clear();
        const game::PlayerParts* parts = parts_.get();
        if (!parts) return;
        auto add = [&](game::PartId id) {
            if (id != game::PartId::none) out.push_back(id);
        };
        add(parts->headSlot.currentPart);
        add(parts->torsoSlot.currentPart);
        for (const game::Slot& leg : parts->legsSlots) add(leg.currentPart);
    }

    // A bystander in the creature's hands: the win came by a grab.
    bool Grabbed() const {
        const game::PlayerAnimations* anim = animations_.get();
        const engine::Transform* hands = anim ? anim->grabbedItemParent.get() : nullptr;
        // Without this test, a bystander that has no parent would match the missing hands and turn
        // a win into a grab.
        if (!hands) return false;
        for (const auto& npc : npcs_)
            if (npc && npc->transform().parent() == hands) return true;
        return false;
    }

    engine::World& world_;
    const LevelRunSetup& setup_;
    engine::Event<engine::Scene>::Token unloaded_ = 0;
    engine::Ref<game::GameManager> scene_;
    engine::Ref<game::PlayerParts> parts_;
    engine::Ref<game::PlayerEnergy> energy_;
    engine::Ref<game::PlayerAnimations> animations_;
    std::vector<engine::Ref<game::RandomNPC>> npcs_;
    std::vector<LevelRecord> records_;
    LevelRecord current_;
    std::vector<game::PartId> worn_;
    std::string previous_;
    double start_ = 0;
    int level0_ = 0, tries0_ = 0;
    int level_ = 0, tries_ = 0;  // as last read
    std::uint64_t prefsSeen_ = 0;
    std::size_t outcomes_ = 0;
    std::uint64_t sceneSeed_ = setup_.seed;
    bool open_ = false;
    bool endedHere_ = false;  // this scene's level has had its outcome
    bool endScreen_ = false;
    bool cutOff_ = false;  // this scene's level ran past the time limit
};

const char* LevelOutcomeName(LevelOutcome outcome) {
    switch (outcome) {
        case LevelOutcome::Won:
            return "won";
        case LevelOutcome::Grabbed:
            return "grabbed";
        case LevelOutcome::Lost:
            return "lost";
        case LevelOutcome::Unfinished:
            // Leaves the switch for the final return, which also covers a value outside the enum.
            break;
    }
    return "unfinished";
}

LevelRun::LevelRun(engine::World& world, engine::Platform& platform, LevelRunSetup setup)
    : world_(world),
      platform_(platform),
      setup_(std::move(setup)),
      watcher_(std::make_unique<LevelWatcher>(world, setup_)) {
    watcher_->Observe();
}

LevelRun::~LevelRun() = default;

bool LevelRun::Done() const {
    return stopped_ || (setup_.frames != 0 && result_.frames >= setup_.frames) ||
           engine::Application::QuitRequested() || watcher_->Done();
}

void LevelRun::Step() {
    // The content's level shape was refused: no level of this run can be built.
    if (!history_) history_ = world_.FindSystem<game::LevelHistory>();
    if (history_ && history_->levelsRefused > 0) {
        result_.refused = history_->refusal;
        stopped_ = true;
        return;
    }
    if (!engine::PollFrameInput(world_, platform_)) {
        stopped_ = true;
        return;
    }
    engine::InputFrame& in = world_.input();
    if (setup_.script)
        setup_.script(world_.frameCount() + 1, in);
    else if (setup_.bot)
        setup_.bot->Fill(world_, in);
    engine::RunFrame(world_, platform_);
    ++result_.frames;
    watcher_->Observe();
}

LevelRunResult LevelRun::Finish() {
    watcher_->Finish();
    result_.levels = watcher_->TakeRecords();
    result_.levelSeed = watcher_->SceneSeed();
    return std::move(result_);
}

LevelRunResult RunLevels(engine::World& world, engine::Platform& platform,
                         const LevelRunSetup& setup) {
    LevelRun run(world, platform, setup);
    while (!run.Done()) run.Step();
    return run.Finish();
}

}  // namespace app
