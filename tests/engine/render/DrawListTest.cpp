// Each camera's draw list, built headless: culling at the edges of the view, the order and
// batches of solid and blended pieces, the lights chosen, and the cameras' order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextLabel.h"
#include "tests/support/EngineTest.h"

namespace engine {
namespace {

class DrawListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Screen::SetSize(1080, 1920);
        cam = MakeCamera("Camera", 0.0f);
        box = Mesh::Box();
    }

    Camera* MakeCamera(const char* name, float depth) {
        auto* c = tw.world().CreateGameObject(name)->AddComponent<Camera>();
        c->depth = depth;
        return c;
    }

    // A box renderer (unit box, the shared mesh unless given one) at `pos`.
    MeshRenderer* MakeBox(const std::string& name, Vector3 pos, Material* material = nullptr,
                          Mesh* mesh = nullptr) {
        GameObject* go = tw.world().CreateGameObject(name);
        go->transform().SetPosition(pos);
        go->AddComponent<MeshFilter>()->sharedMesh = mesh ? mesh : box.get();
        auto* r = go->AddComponent<MeshRenderer>();
        r->sharedMaterial = material;
        return r;
    }

    const FrameDrawLists& Build() {
        lists.Build(tw.world().GetSystem<RenderSystem>());
        return lists;
    }

    // The renderers' object names in the order a batch list draws them.
    static std::vector<std::string> Order(const DrawList& l, const std::vector<DrawBatch>& bs) {
        std::vector<std::string> out;
        for (const DrawBatch& b : bs)
            for (std::uint32_t i = b.first; i < b.first + b.count; ++i)
                out.push_back(std::string(l.items[i].renderer->gameObject().name));
        return out;
    }

    testing::TestWorld tw{1, 30};
    Camera* cam = nullptr;
    std::unique_ptr<Mesh> box;
    FrameDrawLists lists;
};

TEST_F(DrawListTest, ABoxIsCulledOnlyWhenItLiesWhollyOutsideOneSideOfTheView) {
    // The camera at the origin looks down +Z; boxes of half size 0.5 stand at distance 10,
    // and the view's half width and height are taken at their far faces, where the view is
    // widest. A near far plane keeps its test clear of depth rounding.
    cam->farClipPlane = 50.0f;
    const float z = 10.0f;
    const float halfH = (z + 0.5f) * std::tan(cam->verticalFieldOfView() * 0.5f * Mathf::Deg2Rad);
    const float halfW = halfH * cam->aspect();
    struct Case {
        const char* name;
        Vector3 pos;
        bool drawn;
    } cases[] = {
        {"centre", {0, 0, z}, true},
        {"straddles the right edge", {halfW + 0.4f, 0, z}, true},
        {"just past the right edge", {halfW + 0.6f, 0, z}, false},
        {"straddles the left edge", {-halfW - 0.4f, 0, z}, true},
        {"just past the left edge", {-halfW - 0.6f, 0, z}, false},
        {"straddles the top edge", {0, halfH + 0.4f, z}, true},
        {"just past the bottom edge", {0, -halfH - 0.6f, z}, false},
        {"across the near plane", {0, 0, cam->nearClipPlane}, true},
        {"behind the camera", {0, 0, -2}, false},
        {"across the far plane", {0, 0, cam->farClipPlane + 0.4f}, true},
        {"past the far plane", {0, 0, cam->farClipPlane + 0.6f}, false},
    };
    for (const Case& c : cases) MakeBox(c.name, c.pos);
    const FrameDrawLists& l = Build();
    ASSERT_EQ(l.lists().size(), 1u);
    const std::vector<std::string> drawn = Order(l.lists()[0], l.lists()[0].opaque);
    for (const Case& c : cases) {
        const bool in = std::find(drawn.begin(), drawn.end(), c.name) != drawn.end();
        EXPECT_EQ(in, c.drawn) << c.name;
    }
}

TEST_F(DrawListTest, BlendedPiecesGoFarToNearTiesInTheirOrderAndOnlyNeighboursShareABatch) {
    Material glass;
    glass.shader = "Legacy Shaders/Transparent/Diffuse";
    auto other = Mesh::Box();
    // Squared distances from the eye at the origin: 100, 4, then three ties at 25 (two
    // meshes), all in a wide view.
    cam->fieldOfView = 120.0f;
    MakeBox("far", {0, 0, 10}, &glass);
    MakeBox("near", {0, 0, 2}, &glass);
    MakeBox("tieA", {0, 0, 5}, &glass);
    MakeBox("tieB", {3, 0, 4}, &glass, other.get());
    MakeBox("tieC", {-3, 0, 4}, &glass);
    MakeBox("solid", {0, 0, 6});

    const DrawList& l = Build().lists()[0];
    EXPECT_EQ(Order(l, l.transparent),
              (std::vector<std::string>{"far", "tieA", "tieB", "tieC", "near"}));
    // far, tieA share the box but are not neighbours of tieC once tieB (another mesh) is
    // between them: far+tieA, tieB, tieC+near.
    ASSERT_EQ(l.transparent.size(), 3u);
    EXPECT_EQ(l.transparent[0].count, 2u);
    EXPECT_EQ(l.transparent[1].mesh, other.get());
    EXPECT_EQ(l.transparent[2].count, 2u);
    EXPECT_EQ(Order(l, l.opaque), (std::vector<std::string>{"solid"}));
}

TEST_F(DrawListTest, SolidPiecesBatchByMeshTextureAndFacingNearBatchesFirst) {
    auto ground = Mesh::Box({20, 1, 20});
    MakeBox("groundFar", {0, 0, 30}, nullptr, ground.get());
    MakeBox("boxFar", {0, 0, 20});
    MakeBox("boxNear", {0, 0, 4});
    MeshRenderer* flipped = MakeBox("flipped", {0, 0, 8});
    flipped->transform().SetLocalScale({-1, 1, 1});
    // A box turned inside out faces the other way, so it cannot share the box's draw.
    MeshRenderer* disabled = MakeBox("disabled", {0, 0, 5});
    disabled->SetEnabled(false);
    MakeBox("inactive", {0, 0, 5})->gameObject().SetActive(false);

    const DrawList& l = Build().lists()[0];
    ASSERT_EQ(l.opaque.size(), 3u);
    EXPECT_EQ(Order(l, l.opaque),
              (std::vector<std::string>{"boxFar", "boxNear", "flipped", "groundFar"}));
    EXPECT_FALSE(l.opaque[0].mirrored);
    EXPECT_TRUE(l.opaque[1].mirrored);
    EXPECT_FLOAT_EQ(l.opaque[0].nearest, 16.0f);
    EXPECT_TRUE(l.transparent.empty());
}

TEST_F(DrawListTest, TheItemsCarryTheBlocksColoursOverTheMaterials) {
    Material m;
    m.SetColor(Material::kMainColor, Color::red());
    m.SetColor("_EmissionColor", Color{0.1f, 0.2f, 0.3f, 1});
    MakeBox("plain", {0, 0, 5}, &m);
    MeshRenderer* tinted = MakeBox("tinted", {0, 0, 6}, &m);
    MaterialPropertyBlock block;
    block.SetColor(Material::kMainColor, Color::green());
    tinted->SetPropertyBlock(block);

    const DrawList& l = Build().lists()[0];
    ASSERT_EQ(l.items.size(), 2u);
    EXPECT_EQ(l.items[0].color, Color::red());
    EXPECT_EQ(l.items[1].color, Color::green());
    EXPECT_EQ(l.items[1].emission, (Color{0.1f, 0.2f, 0.3f, 1}));
}

TEST_F(DrawListTest, ABatchGlowsWhenAnyOfItsItemsHasAnEmissionColour) {
    // Back ends leave emission out of batches that do not glow, so one glowing item among
    // plain ones, first or last, solid or blended, must mark its whole batch. Each case has
    // a mesh of its own and a stretch of distance of its own, so it is one batch.
    Material glass;
    glass.shader = "Legacy Shaders/Transparent/Diffuse";
    struct Case {
        const char* name;
        bool blended;
        std::vector<Color> emissions;  // of the batch's items, near to far
        bool emissive;
    } cases[] = {
        {"solid, none glows", false, {Color::black(), Color::black()}, false},
        {"solid, the far one glows", false, {Color::black(), {0, 0, 0.2f, 1}}, true},
        {"solid, the near one glows", false, {{0.3f, 0, 0, 0}, Color::black()}, true},
        {"blended, none glows", true, {Color::black(), Color::black()}, false},
        {"blended, the near one glows", true, {{0, 0.1f, 0, 1}, Color::black()}, true},
    };
    cam->fieldOfView = 120.0f;
    std::vector<std::unique_ptr<Mesh>> meshes;
    float z = 3.0f;
    for (const Case& c : cases) {
        meshes.push_back(Mesh::Box());
        for (const Color& e : c.emissions) {
            MeshRenderer* r =
                MakeBox(c.name, {0, 0, z}, c.blended ? &glass : nullptr, meshes.back().get());
            z += 1.0f;
            MaterialPropertyBlock block;
            block.SetColor("_EmissionColor", e);
            r->SetPropertyBlock(block);
        }
    }
    const DrawList& l = Build().lists()[0];
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::vector<DrawBatch>& batches = c.blended ? l.transparent : l.opaque;
        auto b = std::find_if(batches.begin(), batches.end(),
                              [&](const DrawBatch& x) { return x.mesh == meshes[i].get(); });
        ASSERT_NE(b, batches.end());
        EXPECT_EQ(b->count, 2u);
        EXPECT_EQ(b->emissive, c.emissive);
    }
}

TEST_F(DrawListTest, TheTwoBrightestEnabledDirectionalLightsLightTheList) {
    struct L {
        LightType type;
        float intensity;
        bool enabled;
    };
    struct Case {
        const char* name;
        std::vector<L> lights;
        std::vector<int> chosen;  // indices into lights, brightest first
    } cases[] = {
        {"none", {}, {}},
        {"one", {{LightType::Directional, 0.5f, true}}, {0}},
        {"brightest two of four",
         {{LightType::Directional, 0.5f, true},
          {LightType::Directional, 2.0f, true},
          {LightType::Directional, 0.7f, true},
          {LightType::Directional, 1.5f, true}},
         {1, 3}},
        {"a tie keeps the first listed",
         {{LightType::Directional, 1.0f, true},
          {LightType::Directional, 1.0f, true},
          {LightType::Directional, 1.0f, true}},
         {0, 1}},
        {"point and disabled lights do not count",
         {{LightType::Point, 9.0f, true},
          {LightType::Directional, 5.0f, false},
          {LightType::Directional, 0.2f, true}},
         {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Light*> made;
        for (std::size_t i = 0; i < c.lights.size(); ++i) {
            GameObject* go = tw.world().CreateGameObject("Light" + std::to_string(i));
            go->transform().SetForward({float(i), -2.0f, 1.0f});
            auto* light = go->AddComponent<Light>();
            light->type = c.lights[i].type;
            light->intensity = c.lights[i].intensity;
            light->color = {0.5f, 1.0f, 0.25f, 1.0f};
            made.push_back(light);
        }
        // Listed, then switched off, as a scene does it.
        for (std::size_t i = 0; i < c.lights.size(); ++i)
            if (!c.lights[i].enabled) made[i]->SetEnabled(false);
        DrawLighting lit;
        ChooseLights(made, lit);
        ASSERT_EQ(lit.lightCount, int(c.chosen.size()));
        for (std::size_t k = 0; k < c.chosen.size(); ++k) {
            const Light* want = made[std::size_t(c.chosen[k])];
            const Vector3 dir = want->transform().forward().normalized();
            EXPECT_NEAR((lit.lights[k].direction - dir).magnitude(), 0.0f, 1e-6f);
            EXPECT_EQ(lit.lights[k].color, want->color * want->intensity);
        }
        for (std::size_t k = c.chosen.size(); k < 2; ++k)
            EXPECT_EQ(lit.lights[k].color, (Color{0, 0, 0, 0}));
    }
}

TEST_F(DrawListTest, ACameraWithNothingInViewHasAnEmptyListWithItsView) {
    cam->backgroundColor = Color::blue();
    cam->clearFlags = CameraClearFlags::Depth;
    cam->transform().SetPosition({1, 2, 3});
    MakeBox("behind", {1, 2, -5});
    const FrameDrawLists& l = Build();
    ASSERT_EQ(l.lists().size(), 1u);
    const DrawList& list = l.lists()[0];
    EXPECT_EQ(list.camera, cam);
    EXPECT_TRUE(list.opaque.empty());
    EXPECT_TRUE(list.transparent.empty());
    EXPECT_TRUE(list.items.empty());
    EXPECT_EQ(list.view.clearFlags, CameraClearFlags::Depth);
    EXPECT_EQ(list.view.background, Color::blue());
    EXPECT_EQ(list.view.eye, (Vector3{1, 2, 3}));

    // No camera enabled: no list at all.
    cam->SetEnabled(false);
    EXPECT_EQ(Build().lists().size(), 0u);
}

TEST_F(DrawListTest, CamerasDrawInIncreasingDepthEqualDepthsInTheOrderEnabled) {
    cam->depth = 2;
    Camera* under = MakeCamera("under", -1);
    Camera* first = MakeCamera("first", 0);
    Camera* second = MakeCamera("second", 0);
    Camera* off = MakeCamera("off", -5);
    off->SetEnabled(false);
    MakeBox("box", {0, 0, 5});

    const FrameDrawLists& l = Build();
    std::vector<const Camera*> order;
    for (const DrawList& list : l.lists()) order.push_back(list.camera);
    EXPECT_EQ(order, (std::vector<const Camera*>{under, first, second, cam}));
    // Every camera sees the box; a list built again from fewer cameras drops the rest.
    for (const DrawList& list : l.lists()) EXPECT_EQ(list.items.size(), 1u);
    under->SetEnabled(false);
    first->SetEnabled(false);
    EXPECT_EQ(Build().lists().size(), 2u);
    EXPECT_EQ(lists.lists()[0].camera, second);
}

TEST_F(DrawListTest, LinesAndLabelsOfActiveObjectsAreListed) {
    auto* line = tw.world().CreateGameObject("Line")->AddComponent<LineRenderer>();
    tw.world().CreateGameObject("Off line")->AddComponent<LineRenderer>()->SetEnabled(false);
    auto* label = tw.world().CreateGameObject("Label")->AddComponent<TextLabel>();
    tw.world()
        .CreateGameObject("Off label")
        ->AddComponent<TextLabel>()
        ->gameObject()
        .SetActive(false);
    const DrawList& l = Build().lists()[0];
    EXPECT_EQ(l.lines, (std::vector<const LineRenderer*>{line}));
    EXPECT_EQ(l.labels, (std::vector<const TextLabel*>{label}));
    EXPECT_TRUE(l.items.empty());
}

}  // namespace
}  // namespace engine
