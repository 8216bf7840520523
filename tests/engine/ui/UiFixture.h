// A screen-sized canvas with an event system, and helpers that build UI objects in code.
#pragma once

#include <gtest/gtest.h>

#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "tests/support/EngineTest.h"

namespace engine::testing {

// Public, so case tables can arrange scenes through it.
class UiTest : public ::testing::Test {
  public:
    // The canvas must exist before a test calls root(), which dereferences it.
    void SetUp() override {
        Screen::SetSize(1080, 1920);
        canvas = MakeCanvas("Canvas", 0);
        tw.world().CreateGameObject("EventSystem")->AddComponent<EventSystem>();
    }
    // Screen settings are static and outlive the test. SetUp resets only the size, so insets left
    // here would shift the next test's canvas.
    void TearDown() override {
        Screen::SetSize(1080, 1920);
        Screen::SetSafeInsets({});
    }

    Canvas* MakeCanvas(const char* name, int order) {
        GameObject* go = tw.world().CreateGameObject(name);
        RectTransform::Of(*go);
        auto* c = go->AddComponent<Canvas>();
        c->sortingOrder = order;
        return c;
    }
    // A rectangle of `size` at `pos` from its parent's centre.
    RectTransform& MakeRect(const char* name, Transform& parent, Vector2 pos, Vector2 size) {
        GameObject* go = tw.world().CreateGameObject(name, &parent);
        RectTransform& r = RectTransform::Of(*go);
        // This is the full size only while the anchors coincide. A test that spreads them
        // afterwards gets the anchor span added to it.
        r.sizeDelta = size;
        r.SetAnchoredPosition(pos);
        return r;
    }
    Image* MakeImage(const char* name, Transform& parent, Vector2 pos, Vector2 size) {
        return MakeRect(name, parent, pos, size).gameObject().AddComponent<Image>();
    }
    // The listener keeps the raw `clicks` pointer and writes through it on each click, so the
    // counter must be non-null and outlive the button's last click.
    Button* MakeButton(const char* name, Transform& parent, Vector2 pos, Vector2 size,
                       int* clicks) {
        Image* img = MakeImage(name, parent, pos, size);
        auto* b = img->gameObject().AddComponent<Button>();
        b->targetGraphic = img;
        b->onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }
    Transform& root() { return canvas->transform(); }

    TestWorld tw;
    // Not owned: the object belongs to the world in `tw`. Null until SetUp has run.
    Canvas* canvas = nullptr;
};

}  // namespace engine::testing
