// Materials, per-renderer material copies, property blocks, textures and sprites.
#include <gtest/gtest.h>

#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextLabel.h"
#include "engine/render/Texture.h"
#include "tests/support/EngineTest.h"

namespace engine {
namespace {

// Follows material values from where they are set to what a renderer shows. A renderer reads the
// shared material until material() swaps in a private copy, and a property block can override
// values without touching either. The same fields and keywords are also written by name through
// the type registry, as content does. Further tests cover pixel access with its limits, the lists
// RenderSystem keeps of active components, and line positions. Those that need game objects build
// a fresh TestWorld, so lists and logs start anew.
TEST(MaterialTest, UnsetPropertiesReadDefaultsAndKeywordsToggle) {
    Material m;
    EXPECT_EQ(m.color(), Color::white());
    EXPECT_EQ(m.GetFloat("_Metallic"), 0.0f);
    EXPECT_EQ(m.mainTexture(), nullptr);
    m.SetColor(Color::red());
    m.SetColor("_EmissionColor", Color::blue());
    m.SetColor("_EmissionColor", Color::green());  // replaces, does not add
    // The SetColor without a name writes "_Color", so the two entries are "_Color" and
    // "_EmissionColor"; writing the latter twice replaced its value.
    EXPECT_EQ(m.properties.colors.size(), 2u);
    EXPECT_EQ(m.GetColor("_Color"), Color::red());
    EXPECT_EQ(m.GetColor("_EmissionColor"), Color::green());

    m.EnableKeyword("_EMISSION");
    m.EnableKeyword("_EMISSION");
    EXPECT_EQ(m.keywords.size(), 1u);
    EXPECT_TRUE(m.IsKeywordEnabled("_EMISSION"));
    m.DisableKeyword("_EMISSION");
    EXPECT_FALSE(m.IsKeywordEnabled("_EMISSION"));
}

// The first call to material() clones the shared material and puts the clone into sharedMaterial;
// later calls return that same clone. Edits made through it therefore stay away from the other
// renderers that still point at the original.
TEST(MaterialTest, MaterialAccessGivesEachRendererItsOwnCopy) {
    testing::TestWorld tw;
    Material shared("Standard");
    shared.name = "Floor";
    shared.SetColor(Color::gray());
    auto* a = tw.world().CreateGameObject("A")->AddComponent<MeshRenderer>();
    auto* b = tw.world().CreateGameObject("B")->AddComponent<MeshRenderer>();
    a->sharedMaterial = &shared;
    b->sharedMaterial = &shared;

    Material& own = a->material();
    EXPECT_EQ(&own, &a->material()) << "the copy is made once";
    // From here both routes lead to the copy, so code that needs the original has to keep its own
    // pointer to it.
    EXPECT_EQ(a->sharedMaterial.get(), &own);
    EXPECT_EQ(own.name, "Floor (Instance)");
    own.SetColor(Color::red());
    own.DisableKeyword("_EMISSION");
    EXPECT_EQ(shared.color(), Color::gray());
    EXPECT_EQ(b->sharedMaterial.get(), &shared);

    // A copy of the object owns a copy of the copy.
    GameObject* copy = tw.world().Instantiate(a->gameObject());
    auto* c = copy->GetComponent<MeshRenderer>();
    EXPECT_TRUE(c->hasMaterialInstance());
    // If Instantiate only carried the pointer over, both renderers would edit one material, and c
    // would be left without it once a drops its copy below.
    EXPECT_NE(c->sharedMaterial.get(), &own);
    EXPECT_EQ(c->sharedMaterial->color(), Color::red());

    // A new shared material gets its own copy on the next access; the old copy is gone.
    Ref<Material> old = &own;
    Material other;
    a->sharedMaterial = &other;
    // Assigning a material is enough to end the instance state; no call to material() is needed
    // for that.
    EXPECT_FALSE(a->hasMaterialInstance());
    a->material().SetColor(Color::blue());
    // The Ref reads as false once its material is destroyed. The reference own dangles from here
    // on and must not be used again.
    EXPECT_FALSE(old);
    EXPECT_EQ(other.color(), Color::white());

    // No shared material at all: the copy starts from plain white.
    auto* d = tw.world().CreateGameObject("D")->AddComponent<MeshRenderer>();
    EXPECT_EQ(d->material().color(), Color::white());
}

// A block changes what one renderer shows while the material keeps its values, so renderers can
// differ without each needing a material copy.
TEST(MaterialTest, PropertyBlockOverridesOnlyItsRenderer) {
    testing::TestWorld tw;
    Material shared;
    shared.SetColor(Color::gray());
    auto* r = tw.world().CreateGameObject("R")->AddComponent<MeshRenderer>();
    r->sharedMaterial = &shared;
    EXPECT_FALSE(r->HasPropertyBlock());
    EXPECT_EQ(r->EffectiveColor(), Color::gray());

    MaterialPropertyBlock block;
    block.SetColor("_Color", Color::red());
    block.SetFloat("_Metallic", 0.5f);
    r->SetPropertyBlock(block);
    block.Clear();  // the renderer holds its own copy
    EXPECT_EQ(r->EffectiveColor(), Color::red());
    EXPECT_EQ(shared.color(), Color::gray());
    MaterialPropertyBlock out;
    r->GetPropertyBlock(out);
    EXPECT_EQ(out.GetFloat("_Metallic"), 0.5f);
    // Setting an empty block is how an override is removed: the renderer then reports no block at
    // all, not an empty one.
    r->SetPropertyBlock(MaterialPropertyBlock{});
    EXPECT_FALSE(r->HasPropertyBlock());
}

// Drives a material by field and method names with JSON values, the route content takes.
// Registration has to come before the lookup, or Find has nothing to return.
TEST(MaterialTest, ContentWritesPropertiesAndKeywords) {
    RegisterRenderTypes();
    const TypeInfo* info = TypeRegistry::Find("engine.Material");
    ASSERT_NE(info, nullptr);
    Material m;
    info->Field("colors")->set(&m, Json::parse(R"([{"name": "_Color", "value": [1, 0, 0, 1]}])"),
                               nullptr);
    info->Field("keywords")->set(&m, Json::parse(R"(["_EMISSION"])"), nullptr);
    EXPECT_EQ(m.color(), Color::red());
    EXPECT_TRUE(m.IsKeywordEnabled("_EMISSION"));
    info->Method("DisableKeyword", true)->invoke(&m, "_EMISSION", nullptr);
    EXPECT_FALSE(m.IsKeywordEnabled("_EMISSION"));
}

TEST(TextureTest, PixelBlocksAndReadability) {
    testing::TestWorld tw;
    Texture2D t(4, 3, Color::black());
    t.SetPixel(1, 2, Color::red());
    t.SetPixel(2, 2, Color::green());
    EXPECT_EQ(t.GetPixel(1, 2), Color::red());
    // x = -5 clamps to 0 and y = 99 to the last row, 3 - 1 = 2.
    EXPECT_EQ(t.GetPixel(-5, 99), t.GetPixel(0, 2)) << "coordinates clamp to the edge";
    // The arguments are x, y, width, height: two pixels of row 2, starting at x = 1.
    EXPECT_EQ(t.GetPixels(1, 2, 2, 1), (std::vector<Color>{Color::red(), Color::green()}));
    EXPECT_EQ(t.GetPixels().size(), 12u);

    // A block is not clamped as a single pixel is. Columns 3 and 4 are asked for, but the last
    // column is 3, so the whole request yields nothing and logs an error.
    EXPECT_TRUE(t.GetPixels(3, 0, 2, 1).empty());
    EXPECT_TRUE(tw.log().ContainsSubstring(LogType::Error, "lies outside"));
    // The texture holds 4 x 3 = 12 pixels, so a list of 5 is refused.
    EXPECT_FALSE(t.SetPixels(std::vector<Color>(5)));

    t.isReadable = false;
    t.name = "Atlas";
    EXPECT_TRUE(t.GetPixels().empty());
    EXPECT_TRUE(tw.log().Contains(LogType::Error, "Texture 'Atlas' is not readable"));
}

TEST(TextureTest, AuthoredPixelsFitTheAuthoredSize) {
    RegisterRenderTypes();
    const TypeInfo* info = TypeRegistry::Find("engine.Texture2D");
    Texture2D t;
    // Content fields arrive in any order; short pixel lists are padded with white.
    info->Field("pixels")->set(&t, Json::parse("[[1, 0, 0, 1]]"), nullptr);
    // The pixels were set before any size was known, so their count can only be fitted later: 2 x
    // 1 needs two pixels, one was given, and the second becomes white.
    info->Field("width")->set(&t, 2, nullptr);
    info->Field("height")->set(&t, 1, nullptr);
    EXPECT_EQ(t.GetPixels(), (std::vector<Color>{Color::red(), Color::white()}));

    auto tex = std::make_unique<Texture2D>(8, 8);
    auto s = Sprite::Create(tex.get(), Rect(2, 2, 4, 3));
    // The centre is the corner plus half the size: 2 + 4/2 = 4 and 2 + 3/2 = 3.5.
    EXPECT_EQ(s->rect.center(), (Vector2{4.0f, 3.5f}));
    EXPECT_EQ(s->texture.get(), tex.get());
}

// A component is listed only while both its own switch and its object's are on.
TEST(RenderSystemTest, ListsWhatIsDrawn) {
    testing::TestWorld tw;
    GameObject* go = tw.world().CreateGameObject("Zone");
    auto* floor = go->AddComponent<MeshRenderer>();
    auto* label = go->AddComponent<TextLabel>();
    auto& rs = tw.world().GetSystem<RenderSystem>();
    EXPECT_EQ(rs.renderers(), (std::vector<Renderer*>{floor}));
    EXPECT_EQ(rs.labels(), (std::vector<TextLabel*>{label}));
    // The renderer is switched off by both means and the label by one, so reactivating the object
    // below brings back the label alone.
    floor->SetEnabled(false);
    go->SetActive(false);
    EXPECT_TRUE(rs.renderers().empty());
    EXPECT_TRUE(rs.labels().empty());
    go->SetActive(true);
    EXPECT_TRUE(rs.renderers().empty()) << "still switched off itself";
    EXPECT_EQ(rs.labels().size(), 1u);
}

// A copy of a live, listed object is listed on its own; switching one off and on again
// lists it once more, at the end, and never twice.
TEST(RenderSystemTest, CopiesAndReEnabledRenderersAreListedOnceInOrder) {
    testing::TestWorld tw;
    GameObject* a = tw.world().CreateGameObject("A");
    auto* ra = a->AddComponent<MeshRenderer>();
    auto* la = a->AddComponent<TextLabel>();
    GameObject* b = tw.world().Instantiate(*a);
    auto* rb = b->GetComponent<MeshRenderer>();
    auto* lb = b->GetComponent<TextLabel>();
    auto& rs = tw.world().GetSystem<RenderSystem>();
    EXPECT_EQ(rs.renderers(), (std::vector<Renderer*>{ra, rb}));
    EXPECT_EQ(rs.labels(), (std::vector<TextLabel*>{la, lb}));
    ra->SetEnabled(false);
    // Repeating a call with the same value must change nothing; the doubled SetEnabled(true) below
    // would otherwise list ra twice.
    ra->SetEnabled(false);
    EXPECT_EQ(rs.renderers(), (std::vector<Renderer*>{rb}));
    ra->SetEnabled(true);
    ra->SetEnabled(true);
    EXPECT_EQ(rs.renderers(), (std::vector<Renderer*>{rb, ra}));
    // Switching the whole object off and on re-lists its components just as SetEnabled does, so la
    // moves behind lb.
    a->SetActive(false);
    a->SetActive(true);
    EXPECT_EQ(rs.labels(), (std::vector<TextLabel*>{lb, la}));
    // Both lists must drop b's components at once, since rb and lb point at destroyed objects
    // afterwards.
    tw.world().DestroyImmediate(b);
    EXPECT_EQ(rs.renderers(), (std::vector<Renderer*>{ra}));
    EXPECT_EQ(rs.labels(), (std::vector<TextLabel*>{la}));
}

TEST(LineRendererTest, PositionsGrowAndIgnoreOutOfRange) {
    testing::TestWorld tw;
    auto* line = tw.world().CreateGameObject("L")->AddComponent<LineRenderer>();
    line->SetPositionCount(2);
    line->SetPosition(1, {1, 2, 3});
    // With a count of 2 the valid indices are 0 and 1. Writing to 5 is ignored and does not grow
    // the line, and reading it gives zero.
    line->SetPosition(5, {9, 9, 9});
    EXPECT_EQ(line->GetPosition(1), (Vector3{1, 2, 3}));
    EXPECT_EQ(line->GetPosition(5), Vector3::zero());
    // Growing keeps the positions already set and fills the new ones with zero.
    line->SetPositionCount(3);
    EXPECT_EQ(line->positions(), (std::vector<Vector3>{{0, 0, 0}, {1, 2, 3}, {0, 0, 0}}));
}

}  // namespace
}  // namespace engine
