// CachedReferences: first use stores the component's own transform, object and rectangle
// transform, a copy resolves its own, and a stored reference that has gone is looked up again.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/EngineTest.h"
#include "tolvi/tools/CachedReferences.h"
#include "tolvi/tools/ToolsTypes.h"

namespace {

using com::Tolvi::Tools::CachedReferences;
using engine::testing::TestWorld;

// Checks the lazy look-ups MyTransform, MyGameObject and MyRectTransform against the public
// backing fields that hold their results. The first four tests build a fresh TestWorld, add the
// component to an object and compare what an accessor returns with that object or with the stored
// field. Copying and destroying objects show when a stored reference must give way to a new
// look-up. The last test checks that the type registry lists the three backing fields.
TEST(CachedReferences, FirstUseStoresOwnTransformAndObject) {
    TestWorld tw;
    auto* go = tw.world().CreateGameObject("Owner");
    auto* c = go->AddComponent<CachedReferences>();
    EXPECT_FALSE(c->_MyTransform);
    EXPECT_FALSE(c->_MyGameObject);

    EXPECT_EQ(c->MyTransform(), &go->transform());
    EXPECT_EQ(c->MyGameObject(), go);
    EXPECT_EQ(c->_MyTransform.get(), &go->transform());
    EXPECT_EQ(c->_MyGameObject.get(), go);
}

TEST(CachedReferences, CopyResolvesItsOwnObject) {
    TestWorld tw;
    auto* original = tw.world().CreateGameObject("Original");
    auto* c = original->AddComponent<CachedReferences>();
    // Fills the fields before the copy is made. With empty fields the copy would look up its own
    // object anyway, and the test would say nothing about references carried over from the
    // original.
    c->MyTransform();
    c->MyGameObject();

    auto* copy = tw.world().Instantiate(*original);
    auto* cc = copy->GetComponent<CachedReferences>();
    ASSERT_NE(cc, nullptr);
    EXPECT_EQ(cc->MyTransform(), &copy->transform());
    EXPECT_EQ(cc->MyGameObject(), copy);
    EXPECT_EQ(c->MyGameObject(), original);
}

TEST(CachedReferences, StoredReferenceIsKeptUntilItsObjectIsDestroyed) {
    TestWorld tw;
    auto* go = tw.world().CreateGameObject("Owner");
    auto* other = tw.world().CreateGameObject("Other");
    auto* c = go->AddComponent<CachedReferences>();
    // Points the fields at a foreign object, so a result of `other` can come only from the stored
    // value and not from a fresh look-up on the owner.
    c->_MyTransform = &other->transform();
    c->_MyGameObject = other;

    EXPECT_EQ(c->MyTransform(), &other->transform());
    EXPECT_EQ(c->MyGameObject(), other);

    engine::Object::Destroy(other);
    tw.Step();
    EXPECT_EQ(c->MyTransform(), &go->transform());
    EXPECT_EQ(c->MyGameObject(), go);
}

TEST(CachedReferences, RectTransformIsLookedUpUntilThereIsOne) {
    TestWorld tw;
    auto* go = tw.world().CreateGameObject("Panel");
    auto* c = go->AddComponent<CachedReferences>();
    // A failed look-up must not be remembered as final, because the call after the RectTransform
    // is created has to find it.
    EXPECT_EQ(c->MyRectTransform(), nullptr);
    engine::RectTransform& rect = engine::RectTransform::Of(*go);
    EXPECT_EQ(c->MyRectTransform(), &rect);
    EXPECT_EQ(c->_MyRectTransform.get(), &rect);

    auto* copy = tw.world().Instantiate(*go);
    EXPECT_EQ(copy->GetComponent<CachedReferences>()->MyRectTransform(),
              copy->GetComponent<engine::RectTransform>());
}

TEST(CachedReferences, RegisteredWithItsBackingFields) {
    com::Tolvi::Tools::RegisterToolsTypes();
    const auto* info = engine::TypeRegistry::Find("com.Tolvi.Tools.CachedReferences");
    ASSERT_NE(info, nullptr);
    EXPECT_NE(info->Field("_MyTransform"), nullptr);
    EXPECT_NE(info->Field("_MyGameObject"), nullptr);
    EXPECT_NE(info->Field("_MyRectTransform"), nullptr);
}

}  // namespace
