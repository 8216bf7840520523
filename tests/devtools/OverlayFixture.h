// The shipped debug overlay in a small scene of its own, with helpers to find its parts and
// to drive it with touches, taps and keys.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "devtools/Console.h"
#include "devtools/TolviDebugger.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/EngineTest.h"

namespace Tolvi::testing {

class OverlayTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the scene again (the overlay survives, the scene's copy of it goes).
    void Reload();

    TolviDebugger& debugger() { return *TolviDebugger::instance; }
    Console& console() { return *debugger().console; }
    // A part of the overlay by its path below the overlay's root.
    engine::GameObject& Part(const std::string& path);
    // The screen point at the centre of a part.
    engine::Vector2 CentreOf(const std::string& path);
    // The panel's anchored position (0 in view, its height when put away).
    float PanelY();
    float PanelHeight();

    // Two fingers from `from` moving by `dy` pixels (negative: down) over `frames` frames,
    // then lifted.
    void TwoFingerSwipe(float dy, int frames, bool lift = true);
    void PressKey(engine::KeyCode k);
    void Type(const std::string& text);  // into the focused field, then Return

    engine::testing::TestWorld tw;
};

}  // namespace Tolvi::testing
