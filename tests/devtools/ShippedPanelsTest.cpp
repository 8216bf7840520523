// The reflection panels on the shipped main scene: the game marks nothing for the panels, so
// the variables panel stays empty through a level and the actions panel lists no row; the
// one marked member of the whole registry is the save library's static Clear, which belongs
// to no component.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/runner/RegisterTypes.h"
#include "devtools/Actions.h"
#include "devtools/DebuggingVariables.h"
#include "devtools/TolviDebugger.h"
#include "engine/content/Content.h"
#include "engine/core/Settings.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "tests/support/EngineTest.h"

namespace {

constexpr std::uint32_t kAnyMark =
    engine::kConsoleFunction | engine::kConsoleField | engine::kDebugField;

TEST(ShippedPanelsTest, OnlySaverClearIsMarkedInTheWholeRegistry) {
    app::RegisterAllTypes();
    std::vector<std::string> marked;
    for (const engine::TypeInfo* t : engine::TypeRegistry::All()) {
        if (t->fullName.starts_with("tests.")) continue;  // other tests' own classes
        for (const auto& f : t->fields)
            if (f.marks & kAnyMark) marked.push_back(t->fullName + "." + f.name);
        for (const auto& m : t->methods)
            if (m.marks & kAnyMark) marked.push_back(t->fullName + "." + m.name);
        for (const auto& s : t->statics)
            if (s.marks & kAnyMark) marked.push_back(t->fullName + "." + s.name);
        for (const auto& m : t->staticMethods)
            if (m.marks & kAnyMark) marked.push_back(t->fullName + "." + m.name);
    }
    EXPECT_EQ(marked, std::vector<std::string>{"com.Tolvi.Saver.Saver.Clear"});
}

TEST(ShippedPanelsTest, TheMainScenesPanelsListNothingThroughALevel) {
    app::RegisterAllTypes();
    engine::testing::TestWorld tw{7};
    const std::string root = engine::Settings::ContentRoot();
    engine::InstallContent(tw.world(), root, root + "/scenes/main.json");
    tw.world().LoadSceneNow(0);
    tw.RunFor(0.5);  // the level and its items are built, the world objects armed
    Tolvi::TolviDebugger* debugger = Tolvi::TolviDebugger::instance.get();
    ASSERT_TRUE(debugger) << "the main scene has no debug overlay";
    ASSERT_TRUE(debugger->debuggingVariables && debugger->action);

    debugger->RefreshDebuggableVariables();
    tw.Step();
    EXPECT_TRUE(debugger->debuggingVariables->instancedObjs.empty())
        << debugger->debuggingVariables->instancedObjs.size() << " variables rows";

    // The actions window rebuilds its rows whenever it is selected.
    debugger->ShowDebugger();
    for (std::size_t i = 0; i < debugger->windows.size(); ++i) {
        debugger->SetActiveWindow(static_cast<int>(i));
        tw.Step();
        EXPECT_TRUE(debugger->action->instantedPanels.empty())
            << debugger->action->instantedPanels.size() << " actions rows in window " << i;
    }
}

TEST(ShippedPanelsTest, TheOverlayIsDrawnOverTheBannerStripAndTheGamesScreensUnderIt) {
    app::RegisterAllTypes();
    engine::testing::TestWorld tw{7};
    const std::string root = engine::Settings::ContentRoot();
    engine::InstallContent(tw.world(), root, root + "/scenes/main.json");
    tw.world().LoadSceneNow(0);
    tw.Step();
    Tolvi::TolviDebugger* debugger = Tolvi::TolviDebugger::instance.get();
    ASSERT_TRUE(debugger && debugger->canvas);
    EXPECT_TRUE(debugger->canvas->drawnOverStrip)
        << "the error notification must show over the banner";
    for (engine::Canvas* c : tw.world().FindObjectsOfType<engine::Canvas>(true)) {
        if (c == debugger->canvas.get() || !c->isRootCanvas()) continue;
        EXPECT_FALSE(c->drawnOverStrip) << c->gameObject().name << " would cover the banner";
    }
}

}  // namespace
