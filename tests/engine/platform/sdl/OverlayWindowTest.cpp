// The screen overlays in the window: the strip along the bottom and the card over
// everything, drawn after the world and its UI.
#include <gtest/gtest.h>

#include "engine/platform/ScreenOverlay.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/render/Camera.h"
#include "tests/support/EngineTest.h"

namespace engine {
namespace {

using Pixel = std::array<std::uint8_t, 3>;

// Each test draws through a hidden SDL window and reads the pixels back. The scene holds only a
// camera that clears to blue, so a blue pixel means no overlay covers that spot.
class OverlayWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        platform = SdlPlatform::CreateHidden(error);
        // Skipping returns from SetUp at once, and gtest then leaves the test body out, so no test
        // meets a null platform.
        if (!platform) GTEST_SKIP() << "no window: " << error;
        Camera* cam = tw.world().CreateGameObject("Camera")->AddComponent<Camera>();
        cam->backgroundColor = {0, 0, 1, 1};
    }
    RgbImage Run() {
        RunFrames(tw.world(), *platform, 2);
        return platform->ReadFrame();
    }
    // Takes fractions of the frame counted from the bottom left: fy 0.05 is near the bottom. Keep
    // both below 1, as 1.0 gives an index one past the last pixel.
    static Pixel At(const RgbImage& img, float fx, float fy) {
        return img.At(int(fx * float(img.width)), int(fy * float(img.height)));
    }

    testing::TestWorld tw{1, 60};
    std::unique_ptr<SdlPlatform> platform;
};

TEST_F(OverlayWindowTest, TheStripCoversTheBottomOnly) {
    // The strip takes 0.1 of the height, so the sample at 0.05 falls inside it and the one at 0.15
    // above it.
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
    // The card's green channel is 255 and its text is black, so a green value below 128 counts as
    // text in this band of 40 rows.
    const int row = int(0.58f * float(img.height));
    for (int y = row - 20; y < row + 20; ++y)
        for (int x = 0; x < img.width; ++x)
            if (img.At(x, y)[1] < 128) ++dark;
    EXPECT_GT(dark, 50);

    // The strip is still set, so the sample is taken at 0.8, where clearing the card uncovers the
    // blue background.
    overlays.ClearCard();
    img = Run();
    EXPECT_EQ(At(img, 0.5f, 0.8f), (Pixel{0, 0, 255}));
}

}  // namespace
}  // namespace engine
