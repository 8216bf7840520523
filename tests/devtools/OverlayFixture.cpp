// The overlay fixture.
#include "tests/devtools/OverlayFixture.h"

#include "devtools/DevtoolsTypes.h"
#include "engine/content/Content.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace Tolvi::testing {

namespace {
const char* kScene = R"({"name": "Overlay", "objects": [{"template": "DebugOverlay"}]})";
}

// The order matters: the screen size, the types and the content root are set before the scene text
// that relies on them is loaded. A failed assertion here makes the framework skip the test body,
// so tests can use debugger() and console() without a null check.
void OverlayTest::SetUp() {
    engine::Screen::SetSize(1080, 1920);
    RegisterDevtoolsTypes();
    engine::World& w = tw.world();
    w.GetSystem<engine::ContentStore>().SetRoot(engine::Settings::ContentRoot());
    // The scene index is ignored, so each load builds the same one-object scene; Reload() depends
    // on this.
    w.SetSceneBuilder([](engine::World& world, int, engine::Scene& s) {
        engine::ContentLoader::LoadSceneText(world, kScene, "overlay_test.json", &s);
    });
    w.LoadSceneNow(0);
    ASSERT_TRUE(TolviDebugger::instance) << "the scene has no overlay";
    ASSERT_TRUE(debugger().console);
    tw.Step();  // the overlay's first frame
}

// Both values are static and outlive the test's world, so a test that pauses time must not leave
// the next one paused.
void OverlayTest::TearDown() {
    engine::Screen::SetSize(1080, 1920);
    engine::Time::timeScale = 1;
}

void OverlayTest::Reload() {
    tw.world().RequestSceneLoad(0);
    tw.Step();  // loaded at the end of this frame
    tw.Step();  // the scene's copy of the overlay goes at the end of this one
}

// A missing part fails the test without stopping it; the overlay's root stands in because a
// reference has to be returned.
engine::GameObject& OverlayTest::Part(const std::string& path) {
    engine::Transform* t = debugger().transform().Find(path);
    if (!t) ADD_FAILURE() << "no part " << path;
    return t ? t->gameObject() : debugger().gameObject();
}

engine::Vector2 OverlayTest::CentreOf(const std::string& path) {
    auto* r = Part(path).GetComponent<engine::RectTransform>();
    return r ? r->screenRect().center() : engine::Vector2{};
}

float OverlayTest::PanelY() {
    return debugger().container->anchoredPosition().y;
}

float OverlayTest::PanelHeight() {
    debugger().container->EnsureUpToDate();
    return debugger().container->rect().height;
}

void OverlayTest::TwoFingerSwipe(float dy, int frames, bool lift) {
    const engine::Vector2 a{400, 1000}, b{700, 1000};
    for (int i = 0; i <= frames; ++i) {
        // With dy = -300 and frames = 3 the offsets are 0, -100, -200 and -300, four steps in all.
        // Zero frames gives one step at the full offset.
        const float f = frames > 0 ? dy * float(i) / float(frames) : dy;
        tw.next().fingers.push_back({0, a + engine::Vector2{0, f}});
        tw.next().fingers.push_back({1, b + engine::Vector2{0, f}});
        tw.Step();
    }
    // A lifted finger still counts, as ended, on the frame it is lifted.
    if (lift) tw.Step(2);
}

void OverlayTest::PressKey(engine::KeyCode k) {
    tw.next().keysDown.push_back(k);
    tw.Step();
}

void OverlayTest::Type(const std::string& text) {
    tw.next().text = text + "\n";
    tw.Step();
}

}  // namespace Tolvi::testing
