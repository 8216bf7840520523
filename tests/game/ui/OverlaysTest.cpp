// The black fade and its hold on interaction and the restart, the centred announcement's
// pop and fade, and the swipe hint, through real frames.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/Application.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/flow/GameManager.h"
#include "game/flow/OnMouseDown.h"
#include "game/ui/BlackFade.h"
#include "game/ui/CenteredAnnouncement.h"
#include "game/ui/Onboarding.h"
#include "tests/game/ui/UiTestHelpers.h"
#include "tests/support/EngineTest.h"

namespace {

using engine::Color;
using engine::LogType;
using game::BlackFade;
using game::CenteredAnnouncement;
using game::GameManager;
using game::testing::ExpectNear;
using game::testing::kUiFps;

// ---- BlackFade

// A scene of a game manager waiting in "Start" for a tap, and the black overlay.
class BlackFadeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        tap = std::make_unique<game::OnMouseDown>();
        tap->targetState = "Gameplay";
        tw.world().SetSceneBuilder([this](engine::World& w, int, engine::Scene&) {
            ++builds;
            if (withManager) {
                auto* m = w.CreateGameObject("GameManager")->AddComponent<GameManager>();
                m->statesData.resize(3);
                m->statesData[0].name = "Boot";
                m->statesData[1].name = "Start";
                m->statesData[1].stateChangeConditions = {tap.get()};
                m->statesData[2].name = "Gameplay";
            }
            auto* go = w.CreateGameObject("Fade");
            if (withGroup) go->AddComponent<engine::CanvasGroup>();
            go->AddComponent<BlackFade>();
        });
    }
    void Load() {
        tw.world().LoadSceneNow(0);
        engine::Application::targetFrameRate = kUiFps;  // the game manager asked for 30
        group = engine::GameObject::Find("Fade")->GetComponent<engine::CanvasGroup>();
    }
    void RunMs(int ms) { tw.Step(ms * kUiFps / 1000); }
    std::string State() {
        return GameManager::Instance ? GameManager::Instance->CurrentStateName() : "<none>";
    }

    engine::testing::TestWorld tw{1, kUiFps};
    std::unique_ptr<game::OnMouseDown> tap;
    bool withManager = true, withGroup = true;
    int builds = 0;
    engine::CanvasGroup* group = nullptr;
};

TEST_F(BlackFadeTest, FadesFromBlackThenAllowsInteraction) {
    Load();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->alpha, 1.0f);
    RunMs(100);
    EXPECT_EQ(group->alpha, 1.0f);  // the 0.1 s delay
    RunMs(100);
    EXPECT_NEAR(group->alpha, 0.5f, 1e-4f);  // linear
    EXPECT_EQ(State(), "Start");

    // A tap before the fade has ended does nothing, and does not count later either.
    tw.Tap();
    RunMs(70);
    EXPECT_FALSE(GameManager::Instance->CanInteract());
    EXPECT_EQ(State(), "Start");
    tw.Step();  // 0.3 s: the fade ends
    EXPECT_EQ(group->alpha, 0.0f);
    EXPECT_TRUE(GameManager::Instance->CanInteract());
    RunMs(100);
    EXPECT_EQ(State(), "Start");

    tw.Tap();
    EXPECT_EQ(State(), "Gameplay");
    EXPECT_EQ(tw.log().Count(LogType::Error), 0u);
}

TEST_F(BlackFadeTest, FadingToBlackRestartsTheGame) {
    Load();
    RunMs(500);
    engine::Ref<GameManager> old(GameManager::Instance.get());
    ASSERT_TRUE(old->CanInteract());
    engine::GameObject::Find("Fade")->GetComponent<BlackFade>()->FadeIn();
    EXPECT_EQ(group->alpha, 0.0f);
    RunMs(100);
    EXPECT_NEAR(group->alpha, 0.5f, 1e-4f);
    EXPECT_EQ(builds, 1);
    RunMs(100);  // the fade ends and the scene reloads at the end of that frame
    EXPECT_EQ(builds, 2);
    EXPECT_FALSE(old);
    ASSERT_TRUE(GameManager::Instance);
    EXPECT_FALSE(GameManager::Instance->CanInteract());
    group = engine::GameObject::Find("Fade")->GetComponent<engine::CanvasGroup>();
    EXPECT_EQ(group->alpha, 1.0f);  // the new scene starts black again
    EXPECT_EQ(tw.log().Count(LogType::Error), 0u);
}

TEST_F(BlackFadeTest, WithoutAGameManagerTheFadesRunAndSaySo) {
    withManager = false;
    Load();
    RunMs(300);
    EXPECT_EQ(group->alpha, 0.0f);
    EXPECT_EQ(tw.log().Texts(LogType::Error),
              std::vector<std::string>{"GameManager was not found!"});
    engine::GameObject::Find("Fade")->GetComponent<BlackFade>()->FadeIn();
    RunMs(300);
    EXPECT_EQ(group->alpha, 1.0f);
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(tw.log().Count(LogType::Error), 2u);
}

TEST_F(BlackFadeTest, WithoutACanvasGroupItSaysSo) {
    withGroup = false;
    Load();
    EXPECT_TRUE(tw.log().Contains(LogType::Error, "canvasGroup of Fade was not found!"));
    engine::GameObject::Find("Fade")->GetComponent<BlackFade>()->FadeIn();
    RunMs(500);
    EXPECT_EQ(builds, 1);
    EXPECT_FALSE(GameManager::Instance->CanInteract());
}

// ---- CenteredAnnouncement

class AnnouncementTest : public ::testing::Test {
  protected:
    CenteredAnnouncement* Make(const char* name) {
        auto* go = tw.world().CreateGameObject(name);
        go->AddComponent<engine::Text>()->color = Color::white();
        return go->AddComponent<CenteredAnnouncement>();
    }
    void RunMs(int ms) { tw.Step(ms * kUiFps / 1000); }
    engine::testing::TestWorld tw{1, kUiFps};
};

// "x3" for 1 s in white: 0.15 s up to 1.5 and 0.15 s back, fully visible for 0.5 s in all,
// then a linear fade to transparent over the second.
TEST_F(AnnouncementTest, PopsHoldsThenFadesOverItsTime) {
    CenteredAnnouncement* a = Make("Announcement");
    EXPECT_EQ(CenteredAnnouncement::instance.get(), a);
    EXPECT_EQ(a->tmp->color, Color(0, 0, 0, 0));  // invisible until announced
    auto scale = [&] { return a->transform().localScale().x; };

    a->transform().SetLocalScale({0.2f, 0.2f, 0.2f});
    a->Announce("x3", 1.0f, Color::white());
    EXPECT_EQ(scale(), 1.0f);
    EXPECT_EQ(a->tmp->text(), "x3");
    RunMs(70);
    EXPECT_GT(scale(), 1.0f + 0.5f * (7.0f / 15.0f));  // easeOutQuad: ahead of linear
    RunMs(80);
    EXPECT_NEAR(scale(), 1.5f, 1e-4f);
    RunMs(150);
    EXPECT_EQ(scale(), 1.0f);
    RunMs(200);
    ExpectNear(a->tmp->color, Color::white());  // still fully visible at 0.5 s
    RunMs(500);
    ExpectNear(a->tmp->color, Color(1, 1, 1, 0.5f));
    RunMs(490);
    EXPECT_GT(a->tmp->color.a, 0.0f);
    tw.Step();
    ExpectNear(a->tmp->color, Color(1, 1, 1, 0), 0);
    EXPECT_FALSE(engine::Tween::IsTweening(&a->gameObject()));
}

TEST_F(AnnouncementTest, ANewAnnouncementCancelsTheRunningOne) {
    CenteredAnnouncement* a = Make("Announcement");
    a->Announce("x2", 1.0f, Color::white());
    RunMs(100);
    EXPECT_GT(a->transform().localScale().x, 1.2f);
    const Color yellow(1, 0.9f, 0.1f, 1);
    a->Announce("x3", 1.0f, yellow);
    EXPECT_EQ(a->transform().localScale().x, 1.0f);
    EXPECT_EQ(a->tmp->text(), "x3");
    ExpectNear(a->tmp->color, yellow);
    // The first one's fade would start at 0.5 s; the second holds its colour until 0.6 s
    // and is half gone at 1.1 s.
    RunMs(450);
    ExpectNear(a->tmp->color, yellow);
    RunMs(550);
    ExpectNear(a->tmp->color, Color(1, 0.9f, 0.1f, 0.5f));
}

TEST_F(AnnouncementTest, InstanceFindsTheSceneOneOrSaysThereIsNone) {
    CenteredAnnouncement* first = Make("First");
    CenteredAnnouncement* second = Make("Second");
    EXPECT_EQ(CenteredAnnouncement::Instance(), second);  // the last one created
    engine::Object::Destroy(&second->gameObject());
    tw.Step();
    EXPECT_EQ(CenteredAnnouncement::Instance(), first);
    EXPECT_EQ(tw.log().Count(LogType::Error), 0u);
    engine::Object::Destroy(&first->gameObject());
    tw.Step();
    EXPECT_EQ(CenteredAnnouncement::Instance(), nullptr);
    EXPECT_TRUE(tw.log().Contains(LogType::Error, "CenteredAnnouncement was not found!"));
}

TEST_F(AnnouncementTest, WithoutItsTextItSaysSoAndAnnouncesNothing) {
    auto* a = tw.world().CreateGameObject("Bare")->AddComponent<CenteredAnnouncement>();
    EXPECT_TRUE(tw.log().Contains(LogType::Error, "tmp of Bare was not found!"));
    a->Announce("x2", 1.0f, Color::white());
    RunMs(1000);
    EXPECT_EQ(tw.log().Count(LogType::Exception), 0u);
}

// ---- Onboarding

class OnboardingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        hint = tw.world().CreateGameObject("Hint");
        hint->SetActive(false);
        hand = tw.world().CreateGameObject("Hand", &hint->transform());
        hand->transform().SetLocalPosition({7, 8, 9});
        onboarding = hint->AddComponent<game::Onboarding>();
        onboarding->hand = hand;
        onboarding->amplitud = 100;
        onboarding->time = 0.5f;
    }
    void RunMs(int ms) { tw.Step(ms * kUiFps / 1000); }
    float x() { return hand->transform().localPosition().x; }
    std::size_t tweens() { return tw.world().GetSystem<engine::TweenSystem>().ActiveCount(); }

    engine::testing::TestWorld tw{1, kUiFps};
    engine::GameObject* hint = nullptr;
    engine::GameObject* hand = nullptr;
    game::Onboarding* onboarding = nullptr;
};

TEST_F(OnboardingTest, SlidesTheHandBackAndForthWhileActive) {
    hint->SetActive(true);
    game::testing::ExpectNear(hand->transform().localPosition(), {-100, 0, 0});
    RunMs(250);
    EXPECT_NEAR(x(), 0.0f, 1e-3f);
    RunMs(250);
    EXPECT_NEAR(x(), 100.0f, 1e-3f);
    RunMs(500);
    EXPECT_NEAR(x(), -100.0f, 1e-3f);
    RunMs(10000);
    EXPECT_EQ(tweens(), 1u);  // without end
}

// Each activation cancels the hand's slide first and deactivation cancels it too, so
// endless tweens never pile up on the hand.
TEST_F(OnboardingTest, ActivationsNeverStackSlides) {
    for (int i = 0; i < 3; ++i) {
        hint->SetActive(true);
        RunMs(130);
        EXPECT_EQ(tweens(), 1u);
        hint->SetActive(false);
        EXPECT_FALSE(engine::Tween::IsTweening(hand));
        const float stoppedAt = x();
        RunMs(200);
        EXPECT_EQ(x(), stoppedAt);
    }
    hint->SetActive(true);
    onboarding->OnEnable();  // entered again while the slide runs
    EXPECT_EQ(tweens(), 1u);
    RunMs(500);
    EXPECT_NEAR(x(), 100.0f, 1e-3f);
}

TEST_F(OnboardingTest, WithoutAHandItSaysSo) {
    onboarding->hand = nullptr;
    hint->SetActive(true);
    EXPECT_TRUE(tw.log().Contains(LogType::Error, "hand of Hint was not found!"));
    hint->SetActive(false);
    EXPECT_EQ(tw.log().Count(LogType::Exception), 0u);
}

}  // namespace
