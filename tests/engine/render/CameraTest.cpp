// The camera brain following the live virtual camera, blends, noise, and render settings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "engine/render/Camera.h"
#include "engine/render/VirtualCamera.h"
#include "tests/support/EngineTest.h"

namespace engine {
namespace {

// Exercises the camera brain and virtual cameras in a headless world, then camera flags, field of
// view and scene render settings. The fixture gives each brain test a fresh world with one real
// camera carrying the brain. Tests change virtual cameras first and then step the world, because
// the brain's choice and the real camera's pose are read only after a step. The two bit-for-bit
// tests instead call UpdateState directly and compare the virtual camera's own state. Screen size
// and render settings are static, so they outlive a single test's world.
class BrainTest : public ::testing::Test {
  protected:
    // Priority is written after the component is added, so a new camera takes part with its
    // intended priority from the next step or update on.
    VirtualCamera* MakeVcam(const char* name, int priority, Vector3 pos) {
        auto* go = tw.world().CreateGameObject(name);
        go->transform().SetPosition(pos);
        auto* v = go->AddComponent<VirtualCamera>();
        v->priority = priority;
        return v;
    }
    Vector3 CameraPos() { return cam->transform().position(); }

    // The 50 is the step rate: one Step lasts 0.02 s, the figure the noise-time check relies on.
    testing::TestWorld tw{1, 50};
    Camera* cam = nullptr;
    CameraBrain* brain = nullptr;
    void SetUp() override {
        auto* go = tw.world().CreateGameObject("Main Camera");
        go->tag = "MainCamera";
        cam = go->AddComponent<Camera>();
        brain = go->AddComponent<CameraBrain>();
    }
};

TEST_F(BrainTest, HighestPriorityDrivesTheCameraWithCuts) {
    auto* game = MakeVcam("Game", 10, {0, 5, -10});
    auto* end = MakeVcam("End", 5, {3, 2, 1});
    end->fieldOfView = 40;
    tw.Step();
    EXPECT_EQ(brain->activeVirtualCamera(), game);
    EXPECT_EQ(CameraPos(), (Vector3{0, 5, -10}));

    end->priority = 100;  // raised from game code
    tw.Step();
    EXPECT_EQ(brain->activeVirtualCamera(), end);
    EXPECT_EQ(CameraPos(), (Vector3{3, 2, 1}));
    // With blendTime left alone the lens cuts over together with the position, so a single step
    // already shows exactly 40.
    EXPECT_EQ(cam->fieldOfView, 40.0f);

    // Switched off, it drops out; destroyed, likewise.
    end->gameObject().SetActive(false);
    tw.Step();
    EXPECT_EQ(brain->activeVirtualCamera(), game);
    Object::Destroy(&game->gameObject());
    tw.Step();
    EXPECT_EQ(brain->activeVirtualCamera(), nullptr);
    EXPECT_EQ(CameraPos(), (Vector3{0, 5, -10})) << "no live camera leaves the camera where it is";
    EXPECT_EQ(Camera::main(), cam);
}

TEST_F(BrainTest, EqualPrioritiesGoToTheOneEnabledLast) {
    auto* a = MakeVcam("A", 10, {1, 0, 0});
    auto* b = MakeVcam("B", 10, {2, 0, 0});
    tw.Step();
    EXPECT_EQ(brain->activeVirtualCamera(), b);
    // Switching off and on again makes this the latest enabled, although it was created first and
    // its priority never changed.
    a->SetEnabled(false);
    a->SetEnabled(true);
    tw.Step();
    EXPECT_EQ(brain->activeVirtualCamera(), a);
}

TEST_F(BrainTest, BlendMovesOverTheBlendTime) {
    brain->blendTime = 1.0f;
    brain->blendStyle = CameraBlendStyle::Linear;
    auto* a = MakeVcam("A", 10, {0, 0, 0});
    // The first camera must be live before the second exists; otherwise there would be no earlier
    // pose to blend from.
    tw.Step();
    EXPECT_EQ(CameraPos(), Vector3::zero()) << "the first camera cuts in";
    auto* b = MakeVcam("B", 20, {10, 0, 0});
    b->fieldOfView = 30;
    a->fieldOfView = 60;
    tw.RunFor(0.5);
    EXPECT_TRUE(brain->isBlending());
    // Half of a one-second linear blend from 0 to 10 is 5. Each step moves 10 * 0.02 = 0.2, so the
    // tolerance allows the blend to be one step early or late.
    EXPECT_NEAR(CameraPos().x, 5.0f, 0.21f);
    // From 60 to 30 the midpoint is 45, at 0.6 degrees a step, so again about one step of slack.
    EXPECT_NEAR(cam->fieldOfView, 45.0f, 0.7f);
    // 0.5 + 0.6 = 1.1 s, past the end of the blend, so the position can be compared exactly.
    tw.RunFor(0.6);
    EXPECT_FALSE(brain->isBlending());
    EXPECT_EQ(CameraPos(), (Vector3{10, 0, 0}));
}

TEST_F(BrainTest, NoiseShakesByAmplitudeGain) {
    auto* v = MakeVcam("Game", 10, {0, 0, 0});
    auto* noise = v->gameObject().AddComponent<CameraNoise>();
    EXPECT_EQ(v->noise(), noise);
    // The noise component is given only a pointer to this profile, so it has to stay alive for as
    // long as the world is stepped.
    NoiseProfile profile;
    profile.position.push_back({{3, 3, 0}, {1, 1, 0}});
    profile.orientation.push_back({{2, 2, 2}, {5, 5, 5}});

    // Without a profile there is nothing to shake with.
    tw.Step(5);
    EXPECT_EQ(CameraPos(), Vector3::zero());

    noise->profile = &profile;
    noise->amplitudeGain = 0;
    tw.Step(5);
    EXPECT_EQ(CameraPos(), Vector3::zero());

    noise->amplitudeGain = 1;
    float maxOffset = 0;
    for (int i = 0; i < 40; ++i) {
        tw.Step();
        maxOffset = std::max(maxOffset, CameraPos().magnitude());
        EXPECT_LE(std::fabs(CameraPos().x), 1.0f + 1e-4f);
        EXPECT_EQ(CameraPos().z, 0.0f);
    }
    // The upper bounds in the loop would also hold for a camera that never moved; this proves that
    // it does shake.
    EXPECT_GT(maxOffset, 0.05f);
    // The same noise time gives twice the offset at twice the gain.
    Vector3 one = noise->PositionOffset();
    noise->amplitudeGain = 2;
    EXPECT_NEAR((noise->PositionOffset() - one * 2.0f).magnitude(), 0.0f, 1e-5f);
    // The frequency gain speeds the noise time up.
    float t0 = noise->noiseTime();
    noise->frequencyGain = 3;
    tw.Step();
    EXPECT_NEAR(noise->noiseTime() - t0, 3 * 0.02f, 1e-5f);
}

// A stage turned down to 0 still adds its zeros of either sign, and the pose shows them
// wherever they tell (a zero in the pose; sums that are not finite): bit for bit the full sum.
TEST_F(BrainTest, ASilentNoiseStageGivesThePoseOfTheFullSum) {
    const float inf = std::numeric_limits<float>::infinity();
    NoiseProfile profile;
    profile.position.push_back({{3, 3, 1}, {1, 1, 1}});
    profile.position.push_back({{0.7f, 5, 2}, {-2, 0.5f, 3}});
    profile.orientation.push_back({{2, 2, 2}, {5, 5, 5}});
    NoiseProfile unbounded = profile;
    // Infinity times a gain of 0 is NaN, so the full sum is not finite here, and skipping the
    // stage because its gain is 0 would give a different pose.
    unbounded.orientation.push_back({{1, 1, 1}, {inf, 0, 0}});
    const Quaternion turn = Quaternion::Euler(10, 20, 30);
    // A unit quaternion, since 0.36 + 0.64 = 1, whose x and z are negative zeros that adding or
    // multiplying by zeros can flip.
    const Quaternion signedZeros{-0.0f, 0.6f, -0.0f, 0.8f};
    struct Case {
        Vector3 position;
        Quaternion rotation;
        NoiseProfile* profile;
        float gain;
    };
    const Case cases[] = {
        {{1, 2, 3}, turn, &profile, 0.0f},
        {{0, 2, 3}, turn, &profile, -0.0f},
        {{1, 2, 3}, signedZeros, &profile, 0.0f},
        {{1, 2, 3}, {-0.0f, -0.0f, -0.0f, 1}, &profile, 0.0f},
        {{0, 2, 3}, signedZeros, nullptr, 1.0f},
        {{1, 2, 3}, turn, &unbounded, 0.0f},
        {{1, 2, 3}, signedZeros, &profile, 1.0f},
    };
    int i = 0;
    for (const Case& c : cases) {
        auto* v = MakeVcam("Cam", 10, c.position);
        v->transform().SetRotation(c.rotation);
        auto* noise = v->gameObject().AddComponent<CameraNoise>();
        noise->profile = c.profile;
        noise->amplitudeGain = c.gain;
        for (int frame = 0; frame < 3; ++frame) {
            // Time is advanced by hand and the world is not stepped inside this loop, so the
            // offsets read below belong to the same noise time that UpdateState used.
            noise->Advance(0.37f);
            v->UpdateState();
            const Quaternion r = v->transform().rotation();
            // The offset is turned into the camera's own axes, and the noise turn multiplies on
            // the right. Keep this order of operations: regrouping the float arithmetic can change
            // the last bits.
            const Vector3 p = v->transform().position() + r * noise->PositionOffset();
            const Quaternion q = r * Quaternion::Euler(noise->OrientationOffset());
            const CameraState& got = v->state();
            // Bytes are compared because == treats 0.0 and -0.0 as equal and a NaN as unequal to
            // itself.
            EXPECT_EQ(std::memcmp(&got.position, &p, sizeof p), 0)
                << "case " << i << ": " << got.position << " against " << p;
            EXPECT_EQ(std::memcmp(&got.rotation, &q, sizeof q), 0)
                << "case " << i << ": " << got.rotation << " against " << q;
        }
        Object::Destroy(&v->gameObject());
        // Lets the destroyed camera leave the world before the next case makes its own.
        tw.Step();
        ++i;
    }
}

// A camera that follows and looks: its state is its transform's pose after the move and the
// turn, bit for bit, signed zeros included.
TEST_F(BrainTest, AFollowingLookingCameraStatesItsTransformsPose) {
    auto* rig = tw.world().CreateGameObject("Rig");
    // As a child of the rig, the look target moves and turns with it, so each place changes both
    // the follow and the aim.
    auto* look = tw.world().CreateGameObject("Look", &rig->transform());
    look->transform().SetLocalPosition({0, 1, 4});
    auto* v = MakeVcam("Cam", 10, {0, 0, 0});
    v->follow = &rig->transform();
    v->followOffset = {-0.0f, 11, -15};
    v->lookAt = &look->transform();
    // The last place repeats the one before it, covering an update in which nothing has moved.
    const Vector3 places[] = {{0, 0, 0}, {-0.0f, 0, 3}, {2.5f, -0.0f, 7}, {2.5f, -0.0f, 7}};
    for (const Vector3& at : places) {
        rig->transform().SetPosition(at);
        rig->transform().SetRotation(Quaternion::Euler(0, at.x * 10.0f, 0));
        v->UpdateState();
        const Vector3 p = v->transform().position();
        const Quaternion q = v->transform().rotation();
        EXPECT_EQ(std::memcmp(&v->state().position, &p, sizeof p), 0) << v->state().position;
        EXPECT_EQ(std::memcmp(&v->state().rotation, &q, sizeof q), 0) << v->state().rotation;
        // Measured from the position after the follow move; a dot product of 1 means the camera
        // faces the target from where it ended up.
        const Vector3 toTarget = look->transform().position() - p;
        EXPECT_NEAR(Vector3::Dot(v->transform().forward(), toTarget.normalized()), 1.0f, 1e-5f);
    }
}

TEST(CameraTest, DepthFlagsCombine) {
    testing::TestWorld tw;
    auto* cam = tw.world().CreateGameObject("C")->AddComponent<Camera>();
    cam->depthTextureMode = DepthTextureMode::MotionVectors;
    cam->depthTextureMode |= DepthTextureMode::Depth;
    // 5 is binary 101: two separate bits, so adding Depth kept MotionVectors.
    EXPECT_EQ(static_cast<int>(cam->depthTextureMode), 5);
    EXPECT_TRUE(HasFlag(cam->depthTextureMode, DepthTextureMode::Depth));
    EXPECT_FALSE(HasFlag(cam->depthTextureMode, DepthTextureMode::DepthNormals));
    // Looking down +Z, a point ahead lies on the view's -Z axis.
    Vector3 ahead = cam->worldToCameraMatrix().MultiplyPoint3x4({0, 0, 5});
    EXPECT_NEAR(ahead.z, -5.0f, 1e-5f);
}

TEST(CameraShapeTest, ATallPhoneSeesAsFarToTheSidesAsNineBySixteen) {
    testing::TestWorld tw;
    Camera* cam = tw.world().CreateGameObject("Camera")->AddComponent<Camera>();
    cam->fieldOfView = 60;
    // Half the width seen at distance 1. At 1080x1920 that is tan(30°) * 0.5625, about 0.325; at
    // 1080x2340 the aspect falls to about 0.4615, so the vertical angle must grow to about 70.3
    // degrees to match.
    auto halfWidthTan = [&] {
        return std::tan(cam->verticalFieldOfView() * 0.5f * Mathf::Deg2Rad) * cam->aspect();
    };
    Screen::SetSize(1080, 1920);
    EXPECT_EQ(cam->verticalFieldOfView(), 60.0f) << "the reference shape draws as authored";
    const float sides = halfWidthTan();
    for (auto [w, h] : {std::pair{1080, 2340}, {1080, 2400}, {720, 1680}}) {
        Screen::SetSize(w, h);
        EXPECT_GT(cam->verticalFieldOfView(), 60.0f) << w << "x" << h;
        EXPECT_NEAR(halfWidthTan(), sides, 1e-5f) << w << "x" << h;
    }
    Screen::SetSize(1920, 1080);
    EXPECT_EQ(cam->verticalFieldOfView(), 60.0f) << "wider screens keep the vertical angle";
    // Puts the reference shape back, since the static screen size carries over to later tests.
    Screen::SetSize(1080, 1920);
}

TEST(RenderSettingsTest, SceneValuesApplyAndResetOnUnload) {
    testing::TestWorld tw;
    tw.world().SetSceneBuilder([](World& w, int, Scene& s) {
        s.name = "Main";
        WorldBatch batch(w);  // fields first, then Awake, as content loading does
        auto* rs = w.CreateGameObject("Render")->AddComponent<SceneRenderSettings>();
        rs->fog = true;
        rs->fogColor = Color::blue();
    });
    tw.world().LoadSceneNow(0);
    EXPECT_EQ(RenderSettings::fogColor, Color::blue());
    EXPECT_TRUE(RenderSettings::fog);
    // Written straight to the static settings, so the reset has to undo later changes as well as
    // the scene component's own values.
    RenderSettings::fogColor = Color::black();  // tinted at the end of a level
    // The same scene index is loaded again, now without a settings component, so what is read
    // afterwards can only be the defaults.
    tw.world().SetSceneBuilder([](World&, int, Scene& s) { s.name = "Empty"; });
    tw.world().LoadSceneNow(0);
    EXPECT_FALSE(RenderSettings::fog);
    EXPECT_EQ(RenderSettings::fogColor, (Color{0.5f, 0.5f, 0.5f, 1.0f}));
}

}  // namespace
}  // namespace engine
