// Tweens on game time, or on real time when asked: values and their callbacks, loops,
// delays, cancelling, transform and component-field tweens, and the lifetime of the objects
// they are attached to.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "tests/support/EngineTest.h"

namespace engine {
namespace {

// Must match the 30 frames per second given to the TestWorld in the fixture. The step counts in
// the tests rest on it: 0.1 s is 3 frames, 0.2 s is 6 and 0.5 s is 15.
constexpr float kFrame = 1.0f / 30.0f;

// Runs a piece of code from inside the frame, in its Update.
class InFrame : public Behaviour {
  public:
    std::function<void()> action;
    void Update() override {
        // The action is emptied before it is called, so it runs once however many frames follow,
        // and it may set a new action for a later Update without that one being wiped.
        if (auto f = std::exchange(action, nullptr)) f();
    }
};

// Offers both shapes that Tween::To accepts: a public field, and a private value reached through a
// getter and setter pair.
class Fader : public Behaviour {
  public:
    float alpha = 1.0f;
    Vector2 anchored() const { return anchored_; }
    void SetAnchored(Vector2 p) { anchored_ = p; }

  private:
    Vector2 anchored_;
};

class TweenTest : public ::testing::Test {
  protected:
    // Declared before go, because members are initialised in order and go is created in this
    // world.
    testing::TestWorld tw{1, 30};
    GameObject* go = tw.world().CreateGameObject("Tweened");
    std::vector<float> seen;
    int completed = 0;

    // Routes a tween's values into seen and its completion into completed, and returns the handle
    // so a test can keep it. Tweens watched in the same test share both, so their values are
    // interleaved in seen.
    TweenHandle<float> Watch(TweenHandle<float> h) {
        return h.SetOnUpdate([this](float v) { seen.push_back(v); }).SetOnComplete([this] {
            ++completed;
        });
    }
};

TEST_F(TweenTest, ValueRunsOnGameTimeAndLandsExactlyOnItsEnd) {
    // A tween started between frames advances in the very next step, so the first value seen is
    // already one frame in: 2 + 2 * (1/30) / 0.5 = 2.133. Fourteen frames are 0.467 s, and the
    // fifteenth reaches the end.
    Watch(Tween::Value(go, 2.0f, 4.0f, 0.5f));
    tw.Step(14);
    EXPECT_EQ(completed, 0);
    ASSERT_EQ(seen.size(), 14u);
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_NEAR(seen[i], 2.0f + 2.0f * (i + 1) * kFrame / 0.5f, 1e-4f);
    tw.Step();
    EXPECT_EQ(completed, 1);
    ASSERT_EQ(seen.size(), 15u);
    // Compared exactly: rounding in the summed frame times must not leak into the final value.
    EXPECT_EQ(seen.back(), 4.0f);
    tw.Step(5);
    EXPECT_EQ(seen.size(), 15u);
    EXPECT_EQ(tw.world().GetSystem<TweenSystem>().ActiveCount(), 0u);
}

TEST_F(TweenTest, CompletionRunsAfterTheLastUpdate) {
    std::vector<std::string> order;
    // The run takes 3 frames, so the values are about 1/3, 2/3 and exactly 1. The two extra steps
    // show that neither callback fires again.
    Tween::Value(go, 0.0f, 1.0f, 0.1f)
        .SetOnUpdate([&](float v) { order.push_back(v == 1.0f ? "end" : "update"); })
        .SetOnComplete([&] { order.push_back("complete"); });
    tw.Step(5);
    EXPECT_EQ(order, (std::vector<std::string>{"update", "update", "end", "complete"}));
}

TEST_F(TweenTest, TweenStartedInsideAFrameShowsItsStartValueThatFrame) {
    auto* starter = go->AddComponent<InFrame>();
    // Started from Update, the tween is shown in the same frame with no time elapsed. Its 15
    // frames of progress follow, which makes 16 values instead of the 15 of a tween started
    // between frames.
    starter->action = [&] { Watch(Tween::Value(go, 1.0f, 0.0f, 0.5f)); };
    tw.Step();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], 1.0f);
    tw.Step(15);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(seen.size(), 16u);
}

// Endless loops wrap their time every frame; over thousands of frames each value must be
// the one that wrapping with std::fmod gives, bit for bit, as seeded runs rely on it.
TEST_F(TweenTest, EndlessLoopsWrapTheirTimeExactlyAsFmodWould) {
    struct Case {
        float duration;
        bool pingPong;
    };
    for (const Case c : {Case{0.6f, true}, Case{2.0f, false}, Case{0.1f, true}, Case{kFrame, false},
                         Case{0.02f, true}, Case{0.025f, false}}) {
        SCOPED_TRACE(c.duration);
        seen.clear();
        auto h = Watch(Tween::Value(go, 0.0f, 1.0f, c.duration));
        if (c.pingPong)
            h.SetLoopPingPong();
        else
            h.SetLoopClamp();
        tw.Step(3000);
        h.Cancel();
        ASSERT_EQ(seen.size(), 3000u);
        const double d = c.duration, period = c.pingPong ? 2.0 * d : d;
        double elapsed = 0;
        for (std::size_t i = 0; i < seen.size(); ++i) {
            elapsed += static_cast<double>(kFrame);  // begun outside a frame: a frame on already
            elapsed = std::fmod(elapsed, period);
            const double phase = std::fmod(elapsed, period);
            const double ratio = !c.pingPong ? phase / d : phase < d ? phase / d : 2.0 - phase / d;
            ASSERT_EQ(seen[i], static_cast<float>(ratio)) << "frame " << i;
        }
    }
}

// A pick-up's idle motion: hover up and down and spin, forever. On `held` nothing reads it
// between frames, so its tweens are held back; on `stepped` an update callback keeps them
// stepped every frame. Whatever reads `held` must see what `stepped` shows, bit for bit.
class HeldTweenTest : public TweenTest {
  protected:
    GameObject* held = tw.world().CreateGameObject("Held");
    GameObject* stepped = tw.world().CreateGameObject("Stepped");
    GameObject* heldChild = tw.world().CreateGameObject("HeldChild", &held->transform());
    GameObject* steppedChild = tw.world().CreateGameObject("SteppedChild", &stepped->transform());
    TweenSystem& system = tw.world().GetSystem<TweenSystem>();
    std::function<void()> earlyRead;

    void SetUp() override {
        for (GameObject* o : {held, stepped}) {
            o->transform().SetLocalPosition({1, 2, 3});
            o->transform().SetLocalRotation(Quaternion::Euler({0, 30, 0}));
        }
        for (GameObject* c : {heldChild, steppedChild}) c->transform().SetLocalPosition({0, 0, 2});
        // Stepped before the objects' tweens in every pass.
        Tween::Value(go, 0.0f, 1.0f, 1.0f).SetLoopClamp().SetOnUpdate([this](float) {
            if (earlyRead) earlyRead();
        });
        Hover(held);
        Hover(stepped).SetOnUpdate([](float) {});
        Spin(held);
        Spin(stepped).SetOnUpdate([](float) {});
    }
    static TweenHandle<float> Hover(GameObject* o) {
        return Tween::MoveLocalY(o, 2.5f, 0.6f).SetEase(Ease::easeInOutQuad).SetLoopPingPong();
    }
    static TweenHandle<float> Spin(GameObject* o) {
        return Tween::RotateAround(o, {0, 1, 0}, 360, 2).SetLoopClamp();
    }
    void ExpectSamePose() {
        const Transform &h = held->transform(), &s = stepped->transform();
        const Vector3 hp = h.localPosition(), sp = s.localPosition();
        const Quaternion hr = h.localRotation(), sr = s.localRotation();
        EXPECT_EQ(hp.x, sp.x);
        EXPECT_EQ(hp.y, sp.y);
        EXPECT_EQ(hp.z, sp.z);
        EXPECT_EQ(hr.x, sr.x);
        EXPECT_EQ(hr.y, sr.y);
        EXPECT_EQ(hr.z, sr.z);
        EXPECT_EQ(hr.w, sr.w);
        const Vector3 hc = heldChild->transform().position(),
                      sc = steppedChild->transform().position();
        EXPECT_EQ(hc.x, sc.x);
        EXPECT_EQ(hc.y, sc.y);
        EXPECT_EQ(hc.z, sc.z);
    }
};

TEST_F(HeldTweenTest, AnObjectNothingReadsIsHeldAndShowsTheSteppedPoseWhenRead) {
    tw.Step(2);
    EXPECT_EQ(system.HeldCount(), 2u);
    EXPECT_EQ(system.ActiveCount(), 5u);
    EXPECT_TRUE(Tween::IsTweening(held));
    tw.Step(1000);  // long enough for the loops to wrap many times
    ExpectSamePose();
    // Once read it is stepped every frame again.
    EXPECT_EQ(system.HeldCount(), 0u);
    tw.Step(37);
    ExpectSamePose();
}

TEST_F(HeldTweenTest, ReadingOnlyAChildBringsTheHeldParentUpToDate) {
    tw.Step(500);
    const Vector3 hc = heldChild->transform().position();
    const Vector3 sc = steppedChild->transform().position();
    EXPECT_EQ(hc.x, sc.x);
    EXPECT_EQ(hc.y, sc.y);
    EXPECT_EQ(hc.z, sc.z);
    EXPECT_EQ(system.HeldCount(), 0u);
}

TEST_F(HeldTweenTest, CancellingStopsAHeldObjectWhereSteppingWouldHaveLeftIt) {
    tw.Step(333);
    Tween::Cancel(held);
    Tween::Cancel(stepped);
    EXPECT_FALSE(Tween::IsTweening(held));
    tw.Step(10);
    ExpectSamePose();
}

TEST_F(HeldTweenTest, ReadsInsideTheFrameSeeTheSteppedPoseBeforeAndAfterTheTweens) {
    // Update runs before the tweens advance, LateUpdate after.
    struct Probe : public Behaviour {
        GameObject* target = nullptr;
        std::vector<float> early, late;
        void Update() override { early.push_back(target->transform().localPosition().y); }
        void LateUpdate() override { late.push_back(target->transform().localPosition().y); }
    };
    tw.Step(200);
    auto* a = tw.world().CreateGameObject("ProbeA")->AddComponent<Probe>();
    auto* b = tw.world().CreateGameObject("ProbeB")->AddComponent<Probe>();
    a->target = held;
    b->target = stepped;
    tw.Step(50);
    EXPECT_EQ(a->early, b->early);
    EXPECT_EQ(a->late, b->late);
    ExpectSamePose();
}

TEST_F(HeldTweenTest, ANewTweenOrAWriteOnAHeldObjectComesAfterItsHeldWork) {
    tw.Step(150);
    ASSERT_EQ(system.HeldCount(), 2u);
    Tween::Scale(held, {2, 2, 2}, 0.5f);
    Tween::Scale(stepped, {2, 2, 2}, 0.5f);
    tw.Step(90);
    ExpectSamePose();
    EXPECT_EQ(held->transform().localScale().x, stepped->transform().localScale().x);
    for (GameObject* o : {held, stepped}) {
        Vector3 p = o->transform().localPosition();
        o->transform().SetLocalPosition({p.x + 1, p.y, p.z});
    }
    tw.Step(150);
    ExpectSamePose();
}

// Tween callbacks that read a held object in the middle of the tweens' pass, one started
// before the object's tweens and one after: each sees what it would see if every tween
// were stepped, and the order of the pass stays the order of starting.
TEST_F(HeldTweenTest, ReadsFromOtherTweensSeeTheirPlaceInThePass) {
    bool reading = false;
    std::vector<float> heldSeen, steppedSeen;
    auto reader = [&](float) {
        if (!reading) return;
        heldSeen.push_back(held->transform().localPosition().y);
        steppedSeen.push_back(stepped->transform().localPosition().y);
    };
    Tween::Value(go, 0.0f, 1.0f, 1.0f).SetLoopClamp().SetOnUpdate(reader);
    std::vector<float> heldEarly, steppedEarly;
    earlyRead = [&] {
        if (!reading) return;
        heldEarly.push_back(held->transform().localPosition().y);
        steppedEarly.push_back(stepped->transform().localPosition().y);
    };
    tw.Step(100);
    ASSERT_EQ(system.HeldCount(), 2u);
    reading = true;
    tw.Step(20);
    ASSERT_EQ(heldSeen.size(), 20u);
    EXPECT_EQ(heldSeen, steppedSeen);
    EXPECT_EQ(heldEarly, steppedEarly);
    EXPECT_NE(heldEarly, heldSeen);  // the early reader sees the frame before
    ExpectSamePose();
}

TEST_F(HeldTweenTest, ADestroyedHeldObjectTakesItsTweensWithIt) {
    tw.Step(5);
    ASSERT_EQ(system.HeldCount(), 2u);
    Object::Destroy(held);
    tw.Step();
    EXPECT_EQ(system.HeldCount(), 0u);
    EXPECT_EQ(system.ActiveCount(), 3u);
    EXPECT_EQ(tw.log().Count(LogType::Error) + tw.log().Count(LogType::Exception), 0u);
}

TEST_F(TweenTest, PingPongOnceGoesThereAndBackAndEndsWhereItStarted) {
    // One ping-pong is a full round trip and the duration is that of one leg: 6 frames up and 6
    // back. At frame 11 the value is still about 1/6, and frame 12 completes on the start value.
    Watch(Tween::Value(go, 0.0f, 1.0f, 0.2f).SetLoopPingPong(1));
    tw.Step(6);
    EXPECT_NEAR(seen.back(), 1.0f, 1e-4f);  // the peak at one leg
    tw.Step(5);
    EXPECT_EQ(completed, 0);
    EXPECT_GT(seen.back(), 0.0f);
    tw.Step();
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(seen.back(), 0.0f);

    // The same on a transform: the pick-up's pop returns to scale 1.
    go->transform().SetLocalScale(Vector3::one());
    Tween::Scale(go, {1.2f, 1.2f, 1.2f}, 0.1f).SetLoopPingPong(1);
    tw.Step(3);
    EXPECT_NEAR(go->transform().localScale().x, 1.2f, 1e-4f);
    tw.Step(3);
    EXPECT_EQ(go->transform().localScale(), Vector3::one());
    EXPECT_FALSE(Tween::IsTweening(go));
}

TEST_F(TweenTest, PingPongCountsRoundTripsAndForeverNeverCompletes) {
    Watch(Tween::Value(go, 0.0f, 1.0f, 0.1f).SetLoopPingPong(3));
    // Without a count the loop is endless, so it is still active after ten seconds, about fifty
    // round trips.
    auto forever = Tween::Value(go, 0.0f, 1.0f, 0.1f).SetLoopPingPong();
    tw.Step(17);
    EXPECT_EQ(completed, 0);
    tw.Step();  // 3 round trips of 0.2 seconds
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(seen.back(), 0.0f);
    tw.RunFor(10);
    EXPECT_TRUE(forever.IsActive());
}

TEST_F(TweenTest, ClampLoopRestartsFromTheStartValue) {
    // Two cycles of 6 frames each. Frame 5 is at 5/6, and frame 7 is at 1/6 because the time past
    // the cycle's end carries over. Unlike a ping-pong, the last cycle stops on the end value, at
    // frame 12.
    Watch(Tween::Value(go, 0.0f, 1.0f, 0.2f).SetLoopClamp(2));
    tw.Step(5);
    EXPECT_NEAR(seen.back(), 5 * kFrame / 0.2f, 1e-4f);
    tw.Step(2);  // past the first cycle: back near the start
    EXPECT_NEAR(seen.back(), 1 * kFrame / 0.2f, 1e-3f);
    tw.Step(4);
    EXPECT_EQ(completed, 0);
    tw.Step();
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(seen.back(), 1.0f);
}

TEST_F(TweenTest, RotateAroundSpinsFromItsStartRotationForever) {
    go->transform().SetLocalRotation(Quaternion::Euler(0, 30, 0));
    // 360 degrees in 2 s is 90 degrees in half a second, added to the starting 30 gives 120. The
    // angle must build on the start rotation, or it would read 90.
    auto spin = Tween::RotateAround(go, Vector3::up(), 360.0f, 2.0f).SetLoopClamp();
    tw.RunFor(0.5);
    EXPECT_NEAR(go->transform().localEulerAngles().y, 120.0f, 0.05f);
    tw.RunFor(2.0);  // one full turn later the spin has restarted: same angle again
    EXPECT_NEAR(go->transform().localEulerAngles().y, 120.0f, 0.05f);
    EXPECT_TRUE(spin.IsActive());

    // A single half turn ends exactly on 180 degrees from the start.
    auto* other = tw.world().CreateGameObject("Turner");
    // 0.25 s is 7.5 frames, so the last frame overshoots the duration and the progress has to be
    // cut off at the end. Easing changes the way there but not the final angle.
    Tween::RotateAround(other, Vector3::up(), 180.0f, 0.25f).SetEase(Ease::easeInOutQuad);
    tw.RunFor(0.3);
    EXPECT_EQ(other->transform().localRotation(), Quaternion::Euler(0, 180, 0));
}

TEST_F(TweenTest, DelayHoldsTheStartAndTransformStartsAreReadWhenItEnds) {
    Watch(Tween::Value(go, 0.0f, 1.0f, 0.2f).SetDelay(0.1f));
    go->transform().SetPosition({1, 0, 0});
    // Both tweens wait 3 frames, then run for 6. The start position is read when the wait ends, so
    // halfway the object is at 2.5, between 2 and 3. Had it been read at creation, the halfway
    // point between 1 and 3 would be 2.
    Tween::Move(go, {3, 0, 0}, 0.2f).SetDelay(0.1f);
    tw.Step(2);
    EXPECT_TRUE(seen.empty());
    go->transform().SetPosition({2, 0, 0});  // moved during the delay
    tw.Step();                               // the delay ends on this frame
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], 0.0f);
    EXPECT_EQ(go->transform().position(), Vector3(2, 0, 0));
    tw.Step(3);
    EXPECT_NEAR(go->transform().position().x, 2.5f, 1e-4f);
    tw.Step(3);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(go->transform().position(), Vector3(3, 0, 0));
}

TEST_F(TweenTest, EasingShapesTheRunButNotTheEnd) {
    // Nine frames sample the curve at ninths. Frame 5, at t = 0.556, lies close to the peak and
    // gives about 1.10, so the values pass the end before settling on it.
    Watch(Tween::Value(go, 0.0f, 1.0f, 0.3f).SetEase(Ease::easeOutBack));
    tw.Step(9);
    float peak = *std::max_element(seen.begin(), seen.end());
    EXPECT_GT(peak, 1.05f);
    EXPECT_EQ(seen.back(), 1.0f);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, CancelStopsEveryTweenOfThatObjectWithoutCompletion) {
    auto* other = tw.world().CreateGameObject("Other");
    Watch(Tween::Value(go, 0.0f, 1.0f, 0.5f));
    // Two different kinds of tween on one object, so the cancel has to find both.
    Watch(Tween::MoveLocalX(go, 5.0f, 0.5f));
    int otherDone = 0;
    Tween::Value(other, 0.0f, 1.0f, 0.2f).SetOnComplete([&] { ++otherDone; });
    tw.Step(3);
    Tween::Cancel(go);
    EXPECT_FALSE(Tween::IsTweening(go));
    EXPECT_TRUE(Tween::IsTweening(other));
    // Position and update count are taken after the cancel, so anything written later by either
    // tween would show up as a difference.
    float x = go->transform().localPosition().x;
    std::size_t updates = seen.size();
    tw.RunFor(1);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(seen.size(), updates);
    EXPECT_EQ(go->transform().localPosition().x, x);  // stopped where it was
    EXPECT_EQ(otherDone, 1);
}

TEST_F(TweenTest, CallbacksMayCancelAndStartTweens) {
    // A completion that starts the next stage (show, then move back and forth forever).
    Tween::Scale(go, Vector3::one() * 2.0f, 0.1f).SetOnComplete([&] {
        // Runs inside the completion callback, while the tweens are being advanced, so a new one
        // must be able to join at that moment.
        Watch(Tween::Value(go, 10.0f, 20.0f, 0.1f).SetLoopPingPong());
    });
    tw.Step(3);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], 10.0f);  // the next stage shows its start value in the same frame
    // An update that cancels every tween of its own object, itself included.
    Tween::Value(go, 0.0f, 1.0f, 1.0f).SetOnUpdate([&](float v) {
        // With a duration of 1 s this fires by frame 7, where v is 0.233. It removes the running
        // tween from within its own callback and the endless ping-pong with it, which is why
        // nothing is left on the object.
        if (v > 0.2f) Tween::Cancel(go);
    });
    tw.RunFor(1);
    EXPECT_FALSE(Tween::IsTweening(go));
    EXPECT_EQ(completed, 0);
}

TEST_F(TweenTest, TweenOfADestroyedObjectStopsSilently) {
    Watch(Tween::Value(go, 0.0f, 1.0f, 0.5f));
    Tween::Scale(go, Vector3::zero(), 0.5f);
    tw.Step(2);
    Object::Destroy(go);
    tw.Step();  // destroyed at the end of this frame
    // Counted only after the step, because destruction takes effect at the end of the frame and
    // the tween may still update until then.
    std::size_t updates = seen.size();
    tw.RunFor(1);
    EXPECT_EQ(seen.size(), updates);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(tw.world().GetSystem<TweenSystem>().ActiveCount(), 0u);
    // Stopping must be quiet: a tween that touched the destroyed object and logged an error or
    // exception would fail here.
    EXPECT_EQ(tw.log().Count(LogType::Error) + tw.log().Count(LogType::Exception), 0u);
}

TEST_F(TweenTest, TransformTweensReachTheirTargetsAndLeaveOtherAxes) {
    auto* parent = tw.world().CreateGameObject("Parent");
    // Sets world and local positions apart: with the parent at x = 10, local (4, 5, 6) is world
    // (14, 5, 6). A Move to world (11, 2, 3) must therefore end at local (1, 2, 3).
    parent->transform().SetPosition({10, 0, 0});
    struct Case {
        const char* name;
        std::function<void(GameObject*)> start;
        Vector3 position, localPosition, scale;
    } cases[] = {
        {"Move",
         [](GameObject* g) {
             Tween::Move(g, {11, 2, 3}, 0.2f);
         },
         {11, 2, 3},
         {1, 2, 3},
         {1, 2, 1}},
        {"MoveLocal",
         [](GameObject* g) {
             Tween::MoveLocal(g, {1, 2, 3}, 0.2f);
         },
         {11, 2, 3},
         {1, 2, 3},
         {1, 2, 1}},
        {"MoveLocalX",
         [](GameObject* g) { Tween::MoveLocalX(g, -4, 0.2f); },
         {6, 5, 6},
         {-4, 5, 6},
         {1, 2, 1}},
        {"MoveLocalY",
         [](GameObject* g) { Tween::MoveLocalY(g, 7, 0.2f); },
         {14, 7, 6},
         {4, 7, 6},
         {1, 2, 1}},
        {"MoveLocalZ",
         [](GameObject* g) { Tween::MoveLocalZ(g, 3.5f, 0.2f); },
         {14, 5, 3.5f},
         {4, 5, 3.5f},
         {1, 2, 1}},
        {"Scale",
         [](GameObject* g) {
             Tween::Scale(g, {1.6f, 1.6f, 1.6f}, 0.2f);
         },
         {14, 5, 6},
         {4, 5, 6},
         {1.6f, 1.6f, 1.6f}},
        {"ScaleY",
         [](GameObject* g) { Tween::ScaleY(g, 0.05f, 0.2f); },
         {14, 5, 6},
         {4, 5, 6},
         {1, 0.05f, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* g = tw.world().CreateGameObject(c.name, &parent->transform());
        g->transform().SetLocalPosition({4, 5, 6});
        // An uneven scale shows whether ScaleY leaves x and z alone and whether Scale sets all
        // three axes.
        g->transform().SetLocalScale({1, 2, 1});
        c.start(g);
        // Half of the 6 frames: the tween must still be running here and be gone after the other
        // half.
        tw.Step(3);
        EXPECT_TRUE(Tween::IsTweening(g));
        tw.Step(3);
        EXPECT_FALSE(Tween::IsTweening(g));
        EXPECT_EQ(g->transform().position(), c.position);
        EXPECT_EQ(g->transform().localPosition(), c.localPosition);
        EXPECT_EQ(g->transform().localScale(), c.scale);
    }
}

TEST_F(TweenTest, VectorAndColourValuesInterpolateEveryChannel) {
    std::vector<Vector3> vectors;
    std::vector<Color> colours;
    // Only z changes, from 4 to 0, so it reads 2 halfway while x and y have equal ends. The colour
    // below does the same with alpha alone.
    Tween::Value(go, Vector3(0, 2, 4), Vector3(0, 2, 0), 0.2f).SetOnUpdate([&](Vector3 v) {
        vectors.push_back(v);
    });
    Tween::Value(go, Color(1, 1, 1, 1), Color(1, 1, 1, 0), 0.2f).SetOnUpdate([&](Color c) {
        colours.push_back(c);
    });
    tw.Step(3);
    EXPECT_NEAR(vectors.back().z, 2.0f, 1e-4f);
    EXPECT_NEAR(colours.back().a, 0.5f, 1e-4f);
    EXPECT_EQ(colours.back().r, 1.0f);
    tw.Step(3);
    EXPECT_EQ(vectors.back(), Vector3(0, 2, 0));
    EXPECT_EQ(colours.back(), Color(1, 1, 1, 0));
}

TEST_F(TweenTest, ComponentFieldsAndAccessorsTweenFromTheirCurrentValue) {
    auto* fader = go->AddComponent<Fader>();
    fader->alpha = 0.5f;
    fader->SetAnchored({0, 100});
    int done = 0;
    // No start value is passed; it is taken from the component. Halfway, alpha is 0.75 between 0.5
    // and 1, and the anchored y is 50 between 100 and 0.
    Tween::To(fader, &Fader::alpha, 1.0f, 0.2f).SetOnComplete([&] { ++done; });
    Tween::To(fader, &Fader::anchored, &Fader::SetAnchored, Vector2(0, 0), 0.2f);
    tw.Step(3);
    EXPECT_NEAR(fader->alpha, 0.75f, 1e-4f);
    EXPECT_NEAR(fader->anchored().y, 50.0f, 1e-3f);
    tw.Step(3);
    EXPECT_EQ(fader->alpha, 1.0f);
    EXPECT_EQ(fader->anchored(), Vector2(0, 0));
    EXPECT_EQ(done, 1);

    // The component goes away while its object stays: the tween stops with it.
    Tween::To(fader, &Fader::alpha, 0.0f, 0.2f).SetOnComplete([&] { ++done; });
    tw.Step();
    Object::Destroy(fader);
    tw.RunFor(0.5);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(Tween::IsTweening(go));
}

TEST_F(TweenTest, GameTimeScaleStopsTweens) {
    Watch(Tween::Value(go, 0.0f, 1.0f, 0.2f));
    tw.Step(2);
    // Thirty frozen frames add no progress: the value stays at 2/6, and 4 more frames at normal
    // scale finish the run of 6.
    Time::timeScale = 0;
    tw.Step(30);
    EXPECT_EQ(completed, 0);
    EXPECT_NEAR(seen.back(), 2 * kFrame / 0.2f, 1e-4f);
    Time::timeScale = 1;
    tw.Step(4);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, UnscaledTweensKeepRealPaceWhateverTheTimeScale) {
    // Frozen game (scale 0) and slowed game (scale 0.5): the unscaled tween and its delay
    // run on real time in both, the game-time one stands still or runs at half pace.
    for (float scale : {0.0f, 0.5f}) {
        SCOPED_TRACE(scale);
        seen.clear();
        completed = 0;
        // Local to the loop body and captured by reference, so the tween writing to it must be
        // gone before the body ends.
        std::vector<float> game;
        Time::timeScale = scale;
        Watch(Tween::Value(go, 0.0f, 1.0f, 0.2f).SetDelay(0.1f).SetUseUnscaledTime());
        Tween::Value(go, 0.0f, 1.0f, 0.2f).SetOnUpdate([&](float v) { game.push_back(v); });
        tw.Step(6);  // 0.1 s of delay, then 0.1 s of the tween
        ASSERT_FALSE(seen.empty());
        EXPECT_NEAR(seen.back(), 0.5f, 1e-4f);
        // 6 frames at scale 0.5 count as 3 of the 6 needed, which is 0.5. At scale 0 the expected
        // value is 0, and an entry must still exist, so updates are called even when no game time
        // passes.
        EXPECT_NEAR(game.back(), scale * 6 * kFrame / 0.2f, 1e-4f);
        tw.Step(3);
        EXPECT_EQ(completed, 1);
        EXPECT_EQ(seen.back(), 1.0f);
        // After 9 frames the game-time tween is unfinished at either scale. Left running, it would
        // write into the game vector after that is gone.
        Tween::Cancel(go);
    }
    Time::timeScale = 1;

    // Switched back to game time before it starts, it stands still at scale 0 again.
    Time::timeScale = 0;
    Watch(Tween::Value(go, 0.0f, 1.0f, 0.2f).SetUseUnscaledTime().SetUseUnscaledTime(false));
    // Emptied so that the value checked below comes from this tween and not from the last pass of
    // the loop.
    seen.clear();
    tw.Step(10);
    EXPECT_EQ(seen.back(), 0.0f);
    Time::timeScale = 1;
}

TEST_F(TweenTest, RestartingEveryFrameReusesThePool) {
    auto& tweens = tw.world().GetSystem<TweenSystem>();
    for (int i = 0; i < 200; ++i) {
        Tween::Cancel(go);
        // Each 3-frame tween is cancelled after one step, so 200 are started but one is alive at a
        // time. Without reuse of cancelled entries the pool would grow towards 200, well above the
        // limit of 64.
        Tween::Scale(go, Vector3::one(), 0.1f).SetOnUpdate([this](Vector3 v) {
            seen.push_back(v.x);
        });
        tw.Step();
    }
    EXPECT_EQ(tweens.ActiveCount(), 1u);
    EXPECT_LE(tweens.PoolSize(), 64u);
}

TEST_F(TweenTest, HandlesOfFinishedTweensAndMissingTargetsDoNothing) {
    auto h = Watch(Tween::Value(go, 0.0f, 1.0f, 0.1f));
    tw.Step(3);
    EXPECT_FALSE(h.IsActive());
    // The handle outlives its tween. Neither the setters nor Cancel may bring it back, and the
    // completion count stays at 1.
    h.SetLoopPingPong().SetDelay(1).Cancel();  // no effect on a finished tween
    EXPECT_EQ(completed, 1);

    // A null target gives an inactive handle and a logged error, whereas cancelling on null simply
    // has to return.
    auto none = Tween::Value(nullptr, 0.0f, 1.0f, 0.1f);
    EXPECT_FALSE(none.IsActive());
    EXPECT_TRUE(tw.log().Contains(LogType::Error, "Tween target is missing"));
    Tween::Cancel(nullptr);
}

}  // namespace
}  // namespace engine
