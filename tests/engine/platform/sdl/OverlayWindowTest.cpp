// The screen overlays in the window: the strip along the bottom and the card over
// everything, drawn after the world and its UI.
#include <gtest/gtest.h>

#include "engine/platform/ScreenOverlay.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/EngineTest.h"

namespace engine {
namespace {

using Pixel = std::array<std::uint8_t, 3>;

// Each test sets overlays and canvases on tw's world, lets Run draw it and reads single pixels
// back. The camera clears to blue and no overlay or canvas here is blue, so a blue pixel means
// that nothing covered the world at that point.
class OverlayWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        platform = SdlPlatform::CreateHidden(error);
        // A skip here also keeps the test body from running, so the tests use platform without a
        // null check.
        if (!platform) GTEST_SKIP() << "no window: " << error;
        Camera* cam = tw.world().CreateGameObject("Camera")->AddComponent<Camera>();
        cam->backgroundColor = {0, 0, 1, 1};
    }
    RgbImage Run() {
        RunFrames(tw.world(), *platform, 2);
        return platform->ReadFrame();
    }
    // A canvas with one image over the fraction [lo, hi] of the screen.
    Canvas* AddCanvasImage(Vector2 lo, Vector2 hi, Color color, int order) {
        GameObject* go = tw.world().CreateGameObject("Canvas");
        RectTransform::Of(*go);
        Canvas* canvas = go->AddComponent<Canvas>();
        canvas->sortingOrder = order;
        GameObject* ui = tw.world().CreateGameObject("UI", &go->transform());
        RectTransform& rt = RectTransform::Of(*ui);
        rt.anchorMin = lo;
        rt.anchorMax = hi;
        // With no extra size and no offset, the rectangle is exactly the span between the two
        // anchors.
        rt.sizeDelta = {0, 0};
        rt.SetAnchoredPosition({0, 0});
        ui->AddComponent<Image>()->color = color;
        return canvas;
    }
    // Rows count from the bottom, so fy 0.05 lies near the lower edge. Both fractions must stay
    // below 1, as 1 would give the column or row just past the picture.
    static Pixel At(const RgbImage& img, float fx, float fy) {
        return img.At(int(fx * float(img.width)), int(fy * float(img.height)));
    }

    testing::TestWorld tw{1, 60};
    std::unique_ptr<SdlPlatform> platform;
};

TEST_F(OverlayWindowTest, TheStripCoversTheBottomOnly) {
    // The strip takes the lowest tenth of the screen, so the probes at 0.05 and 0.15 fall on
    // either side of its upper edge.
    tw.world().GetSystem<ScreenOverlays>().SetStrip(
        {"Banner", 0.1f, Color(1, 0, 0, 1), Color::white()});
    RgbImage img = Run();
    EXPECT_EQ(At(img, 0.02f, 0.05f), (Pixel{255, 0, 0}));
    EXPECT_EQ(At(img, 0.02f, 0.15f), (Pixel{0, 0, 255})) << "the world above the strip";
}

TEST_F(OverlayWindowTest, TheCardCoversEverythingAndShowsItsText) {
    auto& overlays = tw.world().GetSystem<ScreenOverlays>();
    overlays.SetStrip({"Banner", 0.1f, Color(1, 0, 0, 1), Color::white()});
    overlays.SetCard({"Interstitial ad", "Closes in 3", Color(0, 1, 0, 1), Color::black()});
    RgbImage img = Run();
    EXPECT_EQ(At(img, 0.5f, 0.05f), (Pixel{0, 255, 0})) << "over the strip";
    EXPECT_EQ(At(img, 0.5f, 0.8f), (Pixel{0, 255, 0}));
    // The title's row holds dark text on the card.
    int dark = 0;
    // The band is 40 rows around 0.58 of the height. The card is pure green and its text black, so
    // a green value under 128 marks a pixel mostly covered by a letter.
    const int row = int(0.58f * float(img.height));
    for (int y = row - 20; y < row + 20; ++y)
        for (int x = 0; x < img.width; ++x)
            if (img.At(x, y)[1] < 128) ++dark;
    EXPECT_GT(dark, 50);

    // The strip is still set, so the probe sits at 0.8, well above it, to see the world again.
    overlays.ClearCard();
    img = Run();
    EXPECT_EQ(At(img, 0.5f, 0.8f), (Pixel{0, 0, 255}));
}

TEST_F(OverlayWindowTest, ACanvasDrawnOverTheStripStaysInViewUnderTheCard) {
    auto& overlays = tw.world().GetSystem<ScreenOverlays>();
    overlays.SetStrip({"Banner", 0.1f, Color(1, 0, 0, 1), Color::white()});
    // The game's screens on the left, a developer overlay on the right, both at the bottom.
    AddCanvasImage({0, 0}, {0.5f, 0.2f}, Color(0, 1, 0, 1), 10);
    // Both images reach up to 0.2 and the strip to 0.1: at 0.05 image and strip compete, at 0.15
    // only the image is there.
    AddCanvasImage({0.5f, 0}, {1, 0.2f}, Color::white(), 100)->drawnOverStrip = true;
    RgbImage img = Run();
    EXPECT_EQ(At(img, 0.25f, 0.05f), (Pixel{255, 0, 0})) << "the strip covers the game's screens";
    EXPECT_EQ(At(img, 0.25f, 0.15f), (Pixel{0, 255, 0}));
    EXPECT_EQ(At(img, 0.75f, 0.05f), (Pixel{255, 255, 255})) << "the overlay is drawn over it";

    // Black differs from the strip and from both images, so the probe can only pass on the card
    // itself.
    overlays.SetCard({"Interstitial ad", "Closes in 3", Color(0, 0, 0, 1), Color::white()});
    img = Run();
    EXPECT_EQ(At(img, 0.75f, 0.05f), (Pixel{0, 0, 0})) << "the card still covers everything";

    overlays.ClearCard();
    overlays.ClearStrip();
    img = Run();
    EXPECT_EQ(At(img, 0.25f, 0.05f), (Pixel{0, 255, 0})) << "without a strip all is drawn";
    EXPECT_EQ(At(img, 0.75f, 0.05f), (Pixel{255, 255, 255}));
}

}  // namespace
}  // namespace engine
