// The window back end drawing small scenes: read the frame back and look at its pixels.
// Skipped where no video driver starts; without a display the off-screen driver is used.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
// The reader's one implementation in this test program.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include <cmath>
#include <filesystem>
#include <thread>

#include "engine/core/Application.h"
#include "engine/core/Behaviour.h"
#include "engine/haptics/Haptics.h"
#include "engine/platform/sdl/GlRenderer.h"
#include "engine/platform/sdl/GlUtil.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/VirtualCamera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/EngineTest.h"

namespace engine {
namespace {

using Pixel = std::array<std::uint8_t, 3>;

// Keeps both kinds of notice in one list, so a test can check their order against each other as
// well as their number.
class PauseWatcher final : public Behaviour {
  public:
    std::vector<std::string> seen;
    void OnApplicationPause(bool p) override { seen.push_back(p ? "pause" : "resume"); }
    void OnApplicationFocus(bool f) override { seen.push_back(f ? "focus" : "blur"); }
};

// Builds a small scene in tw's world, has the hidden window draw it through Run and compares
// chosen pixels with ExpectNear. Render settings are static and outlive a test, so they are reset
// on both sides of each one.
class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        platform = SdlPlatform::CreateHidden(error);
        // Skipping in SetUp keeps the test body from running, so the tests can rely on platform
        // being set. TearDown still runs, and resetting the null pointer there does nothing.
        if (!platform) GTEST_SKIP() << "no window: " << error;
        RenderSettings::Reset();
        // With no ambient light, a surface shows only what a test's own lights, emission or fog
        // give it.
        RenderSettings::ambientLight = Color::black();
        w = platform->pixelWidth();
        h = platform->pixelHeight();
    }
    void TearDown() override {
        platform.reset();
        RenderSettings::Reset();
    }

    World& world() { return tw.world(); }

    // A camera at `pos` looking along +Z, clearing to `bg`.
    Camera* AddCamera(Vector3 pos, Color bg) {
        GameObject* go = world().CreateGameObject("Camera");
        go->transform().SetPosition(pos);
        Camera* c = go->AddComponent<Camera>();
        c->backgroundColor = bg;
        return c;
    }
    // A unit box lit head-on by a white light along +Z.
    MeshRenderer* AddBox(Vector3 pos, Color colour) {
        GameObject* go = world().CreateGameObject("Box");
        go->transform().SetPosition(pos);
        // Each box gets a mesh of its own, so two boxes from here are two draws. The test of
        // shared meshes sets sharedMesh itself instead.
        go->AddComponent<MeshFilter>()->SetOwnedMesh(Mesh::Box());
        auto* r = go->AddComponent<MeshRenderer>();
        r->material().SetColor(colour);
        return r;
    }
    void AddSun() {
        GameObject* go = world().CreateGameObject("Sun");
        // The object keeps its default rotation, which is what makes the light shine along +Z onto
        // the face the camera sees.
        go->AddComponent<Light>()->intensity = 1.0f;
    }
    GameObject* AddCanvas() {
        GameObject* go = world().CreateGameObject("Canvas");
        RectTransform::Of(*go);
        go->AddComponent<Canvas>();
        return go;
    }
    // A UI object filling the fraction [lo, hi] of its parent.
    GameObject* AddUi(GameObject* parent, Vector2 lo, Vector2 hi) {
        GameObject* go = world().CreateGameObject("UI", &parent->transform());
        RectTransform& rt = RectTransform::Of(*go);
        rt.anchorMin = lo;
        rt.anchorMax = hi;
        // With no extra size and no offset, the rectangle is exactly the span between the anchors.
        // An anchor above 1 reaches beyond the parent, which the mask test uses.
        rt.sizeDelta = {0, 0};
        rt.SetAnchoredPosition({0, 0});
        return go;
    }
    // Can be called again on the same world: tests change the scene between calls and compare the
    // frames.
    RgbImage Run(int frames = 2) {
        RunFrames(world(), *platform, static_cast<std::uint64_t>(frames));
        return platform->ReadFrame();
    }
    // Rows count from the bottom, so a small fy is low on the screen, the same way up as the UI
    // anchors.
    Pixel At(const RgbImage& img, float fx, float fy) {
        return img.At(int(fx * float(img.width)), int(fy * float(img.height)));
    }

    testing::TestWorld tw{1, 60};
    std::unique_ptr<SdlPlatform> platform;
    int w = 0, h = 0;
};

// The tolerance absorbs rounding: half of 255 is 127.5 and may be read back as 127 or 128.
void ExpectNear(Pixel got, Pixel want, int tolerance = 3) {
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(int(got[std::size_t(i)]), int(want[std::size_t(i)]), tolerance)
            << "channel " << i << " of (" << int(got[0]) << ", " << int(got[1]) << ", "
            << int(got[2]) << ")";
}

TEST_F(WindowTest, SetsTheScreenToTheDrawableSize) {
    EXPECT_EQ(Screen::width(), w);
    EXPECT_EQ(Screen::height(), h);
    EXPECT_GT(h, w);  // portrait
}

TEST_F(WindowTest, DrawsALitBoxOverTheBackground) {
    // The camera looks from z = -5 at a unit box whose front face is at z = -0.5, so the box
    // covers the centre and leaves the corners to the background.
    AddCamera({0, 0, -5}, {0, 0, 1, 0});
    AddBox({0, 0, 0}, {0.8f, 0.2f, 0.2f});
    AddSun();
    RgbImage img = Run();
    ASSERT_EQ(img.width, w);
    // Full head-on light leaves the material's colour unchanged: 0.8 x 255 = 204 and 0.2 x 255 =
    // 51.
    ExpectNear(At(img, 0.5f, 0.5f), {204, 51, 51});
    ExpectNear(At(img, 0.02f, 0.02f), {0, 0, 255});
}

TEST_F(WindowTest, LightingFogAndEmissionShadeTheSurface) {
    struct Case {
        const char* name;
        bool sun;
        Color ambient;
        bool fog;
        Color emission;
        Pixel want;
    };
    // The ambient case gives 0.8 x 0.5 x 255 = 102, the emission case 0.5 x 255 = 127.5, read as
    // 128. In the fog case the face is 4.5 units away and the fog is full at 1, so only the fog's
    // cyan is left.
    const Case cases[] = {
        {"ambient only", false, {0.5f, 0.5f, 0.5f}, false, Color::black(), {102, 102, 102}},
        {"no light at all", false, Color::black(), false, Color::black(), {0, 0, 0}},
        {"emission glows unlit", false, Color::black(), false, {0, 0.5f, 0}, {0, 128, 0}},
        {"fog past its end", true, Color::black(), true, Color::black(), {0, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh world for each case keeps one case's box and light out of the next. The window
        // is shared, since starting one is not part of what is tested.
        testing::TestWorld local{1, 60};
        RenderSettings::Reset();
        RenderSettings::ambientLight = c.ambient;
        RenderSettings::fog = c.fog;
        RenderSettings::fogMode = FogMode::Linear;
        RenderSettings::fogColor = {0, 1, 1};
        RenderSettings::fogStartDistance = 0.5f;
        RenderSettings::fogEndDistance = 1.0f;
        World& wd = local.world();
        GameObject* cam = wd.CreateGameObject("Camera");
        cam->transform().SetPosition({0, 0, -5});
        // None of the wanted colours is white, so a box that is not drawn at all fails every case.
        cam->AddComponent<Camera>()->backgroundColor = Color::white();
        GameObject* box = wd.CreateGameObject("Box");
        box->AddComponent<MeshFilter>()->SetOwnedMesh(Mesh::Box());
        auto* r = box->AddComponent<MeshRenderer>();
        r->material().SetColor({0.8f, 0.8f, 0.8f});
        // The surface is made black for the emission case, so that whatever shows can only come
        // from the emission.
        if (c.emission != Color::black()) {
            r->material().SetColor(Color::black());
            r->material().SetColor("_EmissionColor", c.emission);
        }
        if (c.sun) wd.CreateGameObject("Sun")->AddComponent<Light>();
        RunFrames(wd, *platform, 2);
        ExpectNear(At(platform->ReadFrame(), 0.5f, 0.5f), c.want);
    }
}

TEST_F(WindowTest, LinesAreFoggedAsTheSceneSaysAndTheUiNever) {
    // A red line across the view 5 units away, a white image in the corner, a cyan fog.
    struct Case {
        const char* name;
        bool fog;
        FogMode mode;
        // The linear mode goes by start and end, the two exponential modes by density. Each row
        // sets the values its mode does not use so that they would not matter.
        float start, end, density;
        Pixel line;
    };
    const Pixel red{255, 0, 0}, cyan{0, 255, 255};
    // The line is 5 units away. Linear fog from 0.5 to 1 has long covered it and fog from 100 has
    // not begun. A density of 10 leaves about e^-50 of the line's colour, or far less when
    // squared, and a density of 0 leaves all of it. The first row has values that would give cyan
    // in any mode, so only the switch keeps it red.
    const Case cases[] = {
        {"fog off", false, FogMode::Linear, 0.5f, 1.0f, 10.0f, red},
        {"linear, past its end", true, FogMode::Linear, 0.5f, 1.0f, 0.0f, cyan},
        {"linear, before its start", true, FogMode::Linear, 100.0f, 200.0f, 0.0f, red},
        {"exponential, dense", true, FogMode::Exponential, 0.0f, 300.0f, 10.0f, cyan},
        {"exponential, thin", true, FogMode::Exponential, 0.0f, 300.0f, 0.0f, red},
        {"squared, dense", true, FogMode::ExponentialSquared, 0.0f, 300.0f, 10.0f, cyan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TestWorld local{1, 60};
        RenderSettings::Reset();
        RenderSettings::ambientLight = Color::black();
        RenderSettings::fog = c.fog;
        RenderSettings::fogMode = c.mode;
        RenderSettings::fogColor = {0, 1, 1};
        RenderSettings::fogStartDistance = c.start;
        RenderSettings::fogEndDistance = c.end;
        RenderSettings::fogDensity = c.density;
        World& wd = local.world();
        GameObject* cam = wd.CreateGameObject("Camera");
        cam->transform().SetPosition({0, 0, -5});
        cam->AddComponent<Camera>()->backgroundColor = Color::black();
        auto* line = wd.CreateGameObject("Line")->AddComponent<LineRenderer>();
        line->SetPositions({{-3, 0, 0}, {3, 0, 0}});
        // One unit of width puts the line well over the centre pixel that is probed.
        line->startWidth = line->endWidth = 1.0f;
        line->startColor = line->endColor = Color::red();
        GameObject* canvas = wd.CreateGameObject("Canvas");
        RectTransform::Of(*canvas);
        canvas->AddComponent<Canvas>();
        GameObject* ui = wd.CreateGameObject("UI", &canvas->transform());
        RectTransform& rt = RectTransform::Of(*ui);
        rt.anchorMin = {0, 0};
        rt.anchorMax = {0.25f, 0.25f};
        rt.sizeDelta = {0, 0};
        ui->AddComponent<Image>()->color = Color::white();
        RunFrames(wd, *platform, 2);
        const RgbImage frame = platform->ReadFrame();
        ExpectNear(At(frame, 0.5f, 0.5f), c.line);
        // Cyan fog has no red, so any fog on the white image would lower its red channel.
        ExpectNear(At(frame, 0.1f, 0.1f), {255, 255, 255});
    }
}

TEST_F(WindowTest, SharedMeshesDrawTogetherEachWithItsOwnColourAndTexture) {
    AddCamera({0, 0, -5}, {0, 0, 0, 0});
    AddSun();
    // Three boxes of one mesh: plain red, plain green, and white under a blue texture.
    auto mesh = Mesh::Box();
    Texture2D tex(1, 1);
    tex.SetPixel(0, 0, Color::blue());
    tex.Apply();
    // Unit boxes 1.2 apart leave gaps of 0.2, so each probe can hit only its own box.
    const Vector3 at[3] = {{-1.2f, 0, 0}, {0, 0, 0}, {1.2f, 0, 0}};
    const Color colour[3] = {Color::red(), Color::green(), Color::white()};
    for (int i = 0; i < 3; ++i) {
        GameObject* go = world().CreateGameObject("Box");
        go->transform().SetPosition(at[i]);
        // The three filters point at one mesh held by this test, and the third material at a
        // texture held here too. Both must stay alive for as long as frames are drawn.
        go->AddComponent<MeshFilter>()->sharedMesh = mesh.get();
        auto* r = go->AddComponent<MeshRenderer>();
        r->material().SetColor(colour[i]);
        // The texture is multiplied by the material's colour, so white lets its blue through
        // unchanged.
        if (i == 2) r->material().SetMainTexture(&tex);
    }
    RgbImage frame = Run();
    // This is the perspective projection for a vertical field of view of 60 degrees, hence the
    // half angle of 30, at a distance of 5 - 0.5 = 4.5. In a 540 x 960 view it gives about 222
    // pixels or 0.41 of the width, so the outer probes are at about 0.09 and 0.91.
    const float dx = 1.2f * float(frame.height) / (2.0f * std::tan(30.0f * 3.14159265f / 180.0f)) /
                     4.5f / float(frame.width);  // 1.2 units at the boxes' front face
    ExpectNear(At(frame, 0.5f - dx, 0.5f), {255, 0, 0});
    ExpectNear(At(frame, 0.5f, 0.5f), {0, 255, 0});
    ExpectNear(At(frame, 0.5f + dx, 0.5f), {0, 0, 255});
}

TEST_F(WindowTest, TheLiveVirtualCameraDrivesTheCamera) {
    // The camera itself looks away from the box; the virtual camera looks at it.
    Camera* cam = AddCamera({0, 0, -5}, {0, 0, 0, 0});
    cam->transform().SetRotation(Quaternion::Euler(0, 180, 0));
    // The brain is what passes the virtual camera's pose on to this camera. Without it the camera
    // would keep looking away and the centre would be black.
    cam->gameObject().AddComponent<CameraBrain>();
    GameObject* vc = world().CreateGameObject("Virtual");
    vc->transform().SetPosition({0, 0, -5});
    vc->AddComponent<VirtualCamera>();
    AddBox({0, 0, 0}, {0, 0.8f, 0});
    AddSun();
    ExpectNear(At(Run(), 0.5f, 0.5f), {0, 204, 0});
}

TEST_F(WindowTest, AChangedMeshIsUploadedAgain) {
    AddCamera({0, 0, -5}, {0, 0, 0, 0});
    MeshRenderer* box = AddBox({0, 0, 0}, {1, 1, 1});
    AddSun();
    ExpectNear(At(Run(), 0.5f, 0.5f), {255, 255, 255});

    // The same mesh object is edited in place. The renderer has already drawn it, so it has to
    // notice the new vertices although the pointer has not changed.
    Mesh* mesh = box->GetComponent<MeshFilter>()->ownedMesh();
    std::vector<Vector3> moved = mesh->vertices();
    for (Vector3& v : moved) v.x += 3.0f;  // off to the right, out of the centre
    mesh->SetVertices(moved);
    // A single frame must be enough to show the change. The box now spans x from 2.5 to 3.5, and
    // the centre shows the black background.
    ExpectNear(At(Run(1), 0.5f, 0.5f), {0, 0, 0});
}

TEST_F(WindowTest, UiImagesFillAndFadeOverTheScene) {
    AddCamera({0, 0, -5}, {0, 0, 0, 0});
    GameObject* canvas = AddCanvas();
    // Left half: green, filled horizontally to half its width.
    GameObject* bar = AddUi(canvas, {0, 0}, {0.5f, 1});
    Image* img = bar->AddComponent<Image>();
    img->color = {0, 1, 0};
    img->type = ImageType::Filled;
    img->fillMethod = FillMethod::Horizontal;
    // The bar spans 0 to 0.5 of the screen, so half of it ends at 0.25. The probe at 0.1 is inside
    // the filled part, the one at 0.4 inside the bar but past the fill.
    img->SetFillAmount(0.5f);
    // Right half: white at half the group's alpha.
    GameObject* faded = AddUi(canvas, {0.5f, 0}, {1, 1});
    // The group sits on the same object as the image. White at half alpha over black gives 127.5,
    // read as 128.
    faded->AddComponent<CanvasGroup>()->alpha = 0.5f;
    faded->AddComponent<Image>()->color = Color::white();

    RgbImage frame = Run();
    ExpectNear(At(frame, 0.1f, 0.5f), {0, 255, 0});
    ExpectNear(At(frame, 0.4f, 0.5f), {0, 0, 0});
    ExpectNear(At(frame, 0.75f, 0.5f), {128, 128, 128});
}

TEST_F(WindowTest, AWatcherIsToldOfEachClearAndDrawOnceBeforeAndOnceAfter) {
    // What the benchmark's draw-by-draw table stands on: every GL clear and draw of the
    // frame is bracketed, in order, and described.
    struct Log final : gl::GlRenderer::DrawWatcher {
        std::vector<std::string> seen;
        void Before() override { seen.push_back("before"); }
        void After(const std::string& what) override { seen.push_back(what); }
    } log;
    AddCamera({0, 0, -5}, {0, 0, 0, 0});
    AddSun();
    AddBox({-1, 0, 0}, Color::red());
    AddBox({1, 0, 0}, Color::green());
    AddUi(AddCanvas(), {0, 0}, {0.5f, 0.5f})->AddComponent<Image>()->color = Color::white();
    // Steps the world once without the window, because the draws below go straight to a renderer
    // and bypass RunFrames.
    tw.Step();

    // A second renderer, separate from the window's own. It makes no context, so it depends on the
    // one the platform created in SetUp.
    gl::GlRenderer renderer;
    std::string error;
    ASSERT_TRUE(renderer.Init(error)) << error;
    gl::FrameTarget target;
    ASSERT_TRUE(target.Ensure(64, 64));
    target.Bind();
    renderer.Watch(&log);
    renderer.Draw(world(), 64, 64);
    // The renderer was given a pointer to a local, so it is taken back before the unwatched draw.
    // The size check below would fail if that draw still reached the log.
    renderer.Watch(nullptr);
    renderer.Draw(world(), 64, 64);  // unwatched: nothing more is told
    // Binds the default framebuffer again, so that nothing later draws into the small target.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    // A clear, the two boxes (each its own mesh) and the image.
    ASSERT_EQ(log.seen.size(), 2 * (1 + renderer.drawCalls()));
    // The clear is not counted as a draw call: one clear and three draws make four events and
    // eight entries. The count is still 3 after two calls of Draw, so it covers one frame and does
    // not add up.
    ASSERT_EQ(renderer.drawCalls(), 3u);
    // Even entries are the notices before an event, odd ones its description. A box has 6 faces of
    // 2 triangles, hence 12 below, and an image is one quad of 2.
    for (std::size_t i = 0; i < log.seen.size(); i += 2) EXPECT_EQ(log.seen[i], "before");
    EXPECT_EQ(log.seen[1], "camera clear");
    EXPECT_EQ(log.seen[3], "Box x1, 12 triangles");
    EXPECT_EQ(log.seen[5], "Box x1, 12 triangles");
    EXPECT_EQ(log.seen[7], "flat, 2 triangles");
}

TEST_F(WindowTest, AMaskClipsItsBranch) {
    AddCamera({0, 0, -5}, {0, 0, 0, 0});
    GameObject* canvas = AddCanvas();
    // The mask covers the left half; its child spans twice its width, the whole screen.
    GameObject* mask = AddUi(canvas, {0, 0}, {0.5f, 1});
    mask->AddComponent<RectMask2D>();
    AddUi(mask, {0, 0}, {2, 1})->AddComponent<Image>()->color = Color::red();
    // A sibling outside the mask is not clipped.
    AddUi(canvas, {0.75f, 0}, {1, 0.5f})->AddComponent<Image>()->color = Color::blue();
    RgbImage frame = Run();
    ExpectNear(At(frame, 0.25f, 0.5f), {255, 0, 0});
    // This point is inside the child's rectangle but right of the mask's edge at 0.5, so without
    // clipping it would be red.
    ExpectNear(At(frame, 0.6f, 0.5f), {0, 0, 0});
    ExpectNear(At(frame, 0.9f, 0.25f), {0, 0, 255});
}

TEST_F(WindowTest, ASpriteShowsItsPixels) {
    AddCamera({0, 0, -5}, {0, 0, 0, 0});
    GameObject* canvas = AddCanvas();
    Texture2D tex(2, 1);
    tex.SetPixel(0, 0, Color::red());
    tex.SetPixel(1, 0, Color::blue());
    tex.Apply();
    // The sprite covers both pixels and the image fills the screen, so each pixel takes up half
    // the width. The probes stay far from the middle, where the two colours meet.
    auto sprite = Sprite::Create(&tex, Rect(0, 0, 2, 1));
    Image* img = AddUi(canvas, {0, 0}, {1, 1})->AddComponent<Image>();
    img->sprite = sprite.get();
    RgbImage frame = Run();
    ExpectNear(At(frame, 0.1f, 0.5f), {255, 0, 0});
    ExpectNear(At(frame, 0.9f, 0.5f), {0, 0, 255});

    // New pixels show once applied.
    tex.SetPixel(0, 0, Color::green());
    tex.Apply();
    // One frame must be enough for the applied pixels to reach the screen, with sprite and image
    // left untouched.
    ExpectNear(At(Run(1), 0.1f, 0.5f), {0, 255, 0});
}

TEST_F(WindowTest, TextIsDrawnInsideItsRectangle) {
    AddCamera({0, 0, -5}, {0, 0, 0, 0});
    GameObject* canvas = AddCanvas();
    Text* text = AddUi(canvas, {0, 0.5f}, {1, 1})->AddComponent<Text>();
    // Only the first four letters are tagged, so red and white must both appear. If the tag were
    // drawn as text or ignored, one of the checks below would notice.
    text->SetText("<color=#FF0000>HHHH</color>HHHH");
    text->fontSize = 60;
    text->alignment = TextAnchor::MiddleCenter;
    RgbImage frame = Run();
    int red = 0, white = 0, below = 0;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            Pixel p = frame.At(x, y);
            // Rows count from the bottom, so this is the lower half, outside the text's rectangle.
            // There even the faintest pixel counts as a spill.
            if (y < frame.height / 2) {
                below += p[0] > 0 || p[1] > 0 || p[2] > 0;
            } else {
                // The limits leave out the blended pixels at the letters' edges, so only nearly
                // pure red or white is counted.
                red += p[0] > 200 && p[1] < 60 && p[2] < 60;
                white += p[0] > 200 && p[1] > 200 && p[2] > 200;
            }
        }
    }
    EXPECT_GT(red, 100);
    EXPECT_GT(white, 100);
    EXPECT_EQ(below, 0);
    // Real glyph widths are measured now: "H" is wider than the half-size estimate.
    EXPECT_GT(text->preferredWidth(), 8 * 0.5f * 60);
}

TEST_F(WindowTest, LongTextWrapsWithinItsWidth) {
    AddCamera({0, 0, -5}, {0, 0, 0, 0});
    GameObject* canvas = AddCanvas();
    Text* text = AddUi(canvas, {0.3f, 0.2f}, {0.7f, 0.8f})->AddComponent<Text>();
    text->SetText("the creature walks along the path by itself and collects its parts");
    text->fontSize = 30;
    RgbImage frame = Run();
    // The bounds start inside out, so the first lit pixel replaces all four. If nothing is drawn,
    // right stays -1 and the assertion below stops the test.
    int left = frame.width, right = -1, top = -1, bottom = frame.height;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
            if (frame.At(x, y)[0] > 100) {
                left = std::min(left, x);
                right = std::max(right, x);
                // The top is the largest y, because rows count from the bottom.
                top = std::max(top, y);
                bottom = std::min(bottom, y);
            }
    ASSERT_GE(right, 0);
    EXPECT_GE(left, int(0.3f * float(frame.width)));
    // One pixel of slack, since the fraction is cut down to a whole pixel.
    EXPECT_LE(right, int(0.7f * float(frame.width)) + 1);
    EXPECT_LE(top, int(0.8f * float(frame.height)) + 1);  // upper left: from the top edge
    EXPECT_GT(top - bottom, 3 * 30);                      // more than three lines
}

TEST_F(WindowTest, TheScreenshotIsTheLastFrame) {
    AddCamera({0, 0, -5}, {1, 0.5f, 0, 0});
    Run();
    testing::TempDir dir;
    const std::string path = dir.path() + "/shot.png";
    std::string error;
    ASSERT_TRUE(platform->SaveScreenshot(path, error)) << error;
    int pw = 0, ph = 0, n = 0;
    // The last argument asks for three channels whatever the file holds, so px can be read as RGB
    // triples.
    unsigned char* px = stbi_load(path.c_str(), &pw, &ph, &n, 3);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(pw, w);
    EXPECT_EQ(ph, h);
    // The scene is nothing but background, so the first pixel stands for the whole picture. 0.5 x
    // 255 = 127.5 is read as 128.
    ExpectNear({px[0], px[1], px[2]}, {255, 128, 0});
    stbi_image_free(px);
}

TEST_F(WindowTest, ClosingTheWindowEndsTheRunAndMinimisingPauses) {
    PauseWatcher* watcher = world().CreateGameObject("Watcher")->AddComponent<PauseWatcher>();
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    for (Uint8 ev : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED,
                     SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_FOCUS_GAINED}) {
        e.window.event = ev;
        // SDL copies the event into its queue, so the same variable can be refilled for the next
        // one. All four are then handled within the single frame below.
        SDL_PushEvent(&e);
    }
    EXPECT_EQ(RunFrames(world(), *platform, 1), 1u);
    EXPECT_EQ(watcher->seen, (std::vector<std::string>{"blur", "pause", "resume", "focus"}));

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // The quit is seen before the first frame is counted, so none of the ten allowed frames runs.
    EXPECT_EQ(RunFrames(world(), *platform, 10), 0u);
}

// The shape calculations are static functions, so these tests need no window and also run where
// the WindowTest fixture skips.
TEST(LetterboxTest, TheGameKeepsItsShapeCentredInAnyWindow) {
    using V = SdlPlatform::ViewRect;
    struct Case {
        const char* name;
        int w, h;
        V want;
    };
    // The view is x, y, width, height. At 1000 x 960 the bars are (1000 - 540) / 2 = 230 wide. At
    // 1920 x 1080 the width is 1080 x 0.5625 = 607.5, rounded to 608, and x is (1920 - 608) / 2 =
    // 656. The sliver's height is 1 / 0.5625, rounded to 2.
    const Case cases[] = {
        {"its own shape fills the window", 540, 960, {0, 0, 540, 960}},
        {"wider: bars left and right", 1000, 960, {230, 0, 540, 960}},
        {"taller: bars above and below", 540, 1200, {0, 120, 540, 960}},
        {"landscape", 1920, 1080, {656, 0, 608, 1080}},
        {"a sliver still shows a pixel", 1, 900, {0, 449, 1, 2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SdlPlatform::Letterbox(c.w, c.h, 540.0f / 960.0f), c.want) << c.name;
}

TEST(LetterboxTest, TallPhonesAreFilledAndOnlyShapesBeyondGetBars) {
    using V = SdlPlatform::ViewRect;
    struct Case {
        const char* name;
        int w, h;
        V want;
    };
    // Shapes between the two limits fill the window. 900 x 2300 is narrower than 9:21, so the
    // height is held at 900 x 21 / 9 = 2100 with bars of 100. 1200 x 1920 is wider than 9:16, so
    // the width is held at 1080 with bars of 60.
    const Case cases[] = {
        {"9:16 fills", 1080, 1920, {0, 0, 1080, 1920}},
        {"19.5:9 fills", 1080, 2340, {0, 0, 1080, 2340}},
        {"20:9 fills", 1080, 2400, {0, 0, 1080, 2400}},
        {"9:21 fills", 900, 2100, {0, 0, 900, 2100}},
        {"narrower than 9:21: bars above and below", 900, 2300, {0, 100, 900, 2100}},
        {"wider than 9:16: bars left and right", 1200, 1920, {60, 0, 1080, 1920}},
        {"landscape keeps 9:16", 1920, 1080, {656, 0, 608, 1080}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SdlPlatform::FitView(c.w, c.h, 9.0f / 16.0f, SdlPlatform::kNarrowestAspect),
                  c.want)
            << c.name;
}

TEST_F(WindowTest, LosingFocusPausesUntilItComesBackAndTheFrameDoesNotCountTheTimeAway) {
    PauseWatcher* watcher = world().CreateGameObject("Watcher")->AddComponent<PauseWatcher>();
    RunFrames(world(), *platform, 2);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
    // Focus comes back half a second later, from another thread as a desktop would send it.
    std::thread back([] {
        // The run below waits while the focus is away, so the event that ends the wait has to come
        // from another thread.
        SDL_Delay(500);
        SDL_Event g{};
        g.type = SDL_WINDOWEVENT;
        g.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
        SDL_PushEvent(&g);
    });
    const double before = world().realTime();
    RunFrames(world(), *platform, 1);
    // The thread must be joined before its object goes out of scope, or the program is terminated.
    // So no assertion that leaves the test may stand between its start and this line.
    back.join();
    EXPECT_EQ(watcher->seen, (std::vector<std::string>{"blur", "pause", "resume", "focus"}));
    // At least half a second passes on the wall clock, so a bound of 0.25 fails if the wait is
    // added to the world's time.
    EXPECT_LT(world().realTime() - before, 0.25) << "the time away is not a frame's time";
}

TEST_F(WindowTest, AHostThatSeesTheGameGoAwaySendsTheWindowsNoticesOnce) {
    PauseWatcher* watcher = world().CreateGameObject("Watcher")->AddComponent<PauseWatcher>();
    RunFrames(world(), *platform, 2);
    platform->SetAway(true);
    platform->SetAway(true);  // told twice (hidden, then the phone locked): one notice
    EXPECT_TRUE(platform->away());
    // The notices arrive during SetAway itself, as no frame has run since.
    EXPECT_EQ(watcher->seen, (std::vector<std::string>{"blur", "pause"}));
    // Longer than the 0.25 allowed below, so time away that was counted would show.
    SDL_Delay(400);
    platform->SetAway(false);
    EXPECT_FALSE(platform->away());
    EXPECT_EQ(watcher->seen, (std::vector<std::string>{"blur", "pause", "resume", "focus"}));
    const double before = world().realTime();
    RunFrames(world(), *platform, 1);
    EXPECT_LT(world().realTime() - before, 0.25) << "the time away is not a frame's time";
}

TEST_F(WindowTest, TheUiKeepsClearOfTheSafeInsetsThatFallInsideTheView) {
    platform->SetSafeInsets(0, 0, 40, 30);
    RunFrames(world(), *platform, 1);
    EXPECT_EQ(Screen::safeInsets(), (ScreenInsets{0, 0, 40, 30}));
    EXPECT_EQ(Screen::width(), w) << "the scene still fills the view";
    // Insets wider than the side bars take only what reaches into the view.
    const SdlPlatform::ViewRect v = platform->view();
    // view.x is the width of the left side bar, so this inset reaches 12 pixels past the bar into
    // the view. The new value is readable at once, without a frame in between.
    platform->SetSafeInsets(v.x + 12, 0, 0, 0);
    EXPECT_EQ(Screen::safeInsets(), (ScreenInsets{12, 0, 0, 0}));
    platform->SetSafeInsets(0, 0, 0, 0);
    EXPECT_EQ(Screen::safeInsets(), ScreenInsets{});
}

TEST_F(WindowTest, AfterTheContextIsGivenBackTheGameDrawsOn) {
    AddCamera({0, 0, -5}, {0, 0, 1, 0});
    AddBox({0, 0, 0}, {0.8f, 0.2f, 0.2f});
    AddSun();
    GameObject* ui = AddUi(AddCanvas(), {0, 0}, {0.1f, 0.1f});
    ui->AddComponent<Image>()->color = {0, 1, 0, 1};
    const RgbImage before = Run();
    std::string error;
    // Only the drawing side is rebuilt. The world and its objects stay as they are, and the next
    // Run must show them from scratch.
    ASSERT_TRUE(platform->RestoreRenderer(error)) << error;
    const RgbImage after = Run();
    ASSERT_EQ(after.width, before.width);
    // The three probes cover a lit mesh, a UI image and the camera's clear, each of which has to
    // work again.
    ExpectNear(At(after, 0.5f, 0.5f), {204, 51, 51});
    ExpectNear(At(after, 0.05f, 0.05f), {0, 255, 0});
    ExpectNear(At(after, 0.9f, 0.9f), {0, 0, 255});
}

TEST_F(WindowTest, AVirtualClockRunStepsByTheFrameRateAndIgnoresTheDesktop) {
    // The fixture's window is released before another is made with different options.
    platform.reset();
    std::string error;
    SdlWindowOptions o;
    o.hidden = true;
    o.virtualClock = true;
    platform = SdlPlatform::Create(o, error);
    ASSERT_TRUE(platform) << error;
    PauseWatcher* watcher = world().CreateGameObject("Watcher")->AddComponent<PauseWatcher>();
    AddCamera({0, 0, -5}, {1, 0, 0, 0});
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // No event for the focus coming back follows. If this one were heeded, the run would pause and
    // the watcher would have entries.
    SDL_PushEvent(&e);
    testing::TempDir dir;
    // Shots are asked for by frame number before the run. Of the four frames run below, the third
    // is reached and the fiftieth is not.
    platform->ScreenshotAt(3, dir.path() + "/three.png");
    platform->ScreenshotAt(50, dir.path() + "/fifty.png");
    EXPECT_EQ(RunFrames(world(), *platform, 4), 4u);
    EXPECT_TRUE(watcher->seen.empty());
    // The virtual clock adds exactly 1/60 of a second a frame, however long the frame really took.
    EXPECT_NEAR(world().gameTime(), 4.0 / 60.0, 1e-9);
    std::vector<std::string> lines;
    // The report is false as soon as one requested shot was not taken, and it still lists the one
    // that was.
    EXPECT_FALSE(platform->ScreenshotReport(lines));
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "screenshot written to " + dir.path() + "/three.png (frame 3)",
                         "no screenshot " + dir.path() +
                             "/fifty.png (frame 50): the run ended before it"}));
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/three.png"));
}

TEST_F(WindowTest, FramesArePacedToTheTargetRate) {
    // The target rate is static and would carry over into other tests, so it is put back right
    // after the measurement.
    const int saved = Application::targetFrameRate;
    Application::targetFrameRate = 20;
    const Uint64 start = SDL_GetPerformanceCounter();
    RunFrames(world(), *platform, 5);
    const double seconds =
        double(SDL_GetPerformanceCounter() - start) / double(SDL_GetPerformanceFrequency());
    Application::targetFrameRate = saved;
    // Five frames at 20 per second: four waits of 50 ms at least.
    EXPECT_GE(seconds, 0.19);
}

}  // namespace
}  // namespace engine
