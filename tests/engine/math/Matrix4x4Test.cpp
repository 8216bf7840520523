// Transform matrices: TRS composition, inverse, point and vector mapping, perspective divide.
#include <gtest/gtest.h>

#include <vector>

#include "engine/math/Matrix4x4.h"
#include "tests/engine/math/MathTestUtil.h"

namespace engine {
namespace {

using mathtest::Near;

// Builds matrices from a shared table of position, rotation and scale, and checks them against the
// same mapping done directly with quaternion and vector arithmetic. The composition test
// establishes that TRS agrees with that arithmetic; the inverse and product tests then build on
// TRS. The last test sets a matrix element by hand and uses a projection, since TRS matrices keep
// w at 1 and cannot show the divide.
struct Trs {
    Vector3 pos;
    Quaternion rot;
    Vector3 scale;
};

// The product test picks entries 3 and 4 by index, so keep those two rotated and unevenly scaled
// when adding rows.
const std::vector<Trs> kTransforms = {
    {{0, 0, 0}, Quaternion::identity(), {1, 1, 1}},
    {{1, 2, 3}, Quaternion::identity(), {1, 1, 1}},
    {{0, 0, 0}, Quaternion::Euler(0, 90, 0), {1, 1, 1}},
    {{-4, 0.5f, 9}, Quaternion::Euler(30, -60, 15), {2, 0.5f, 3}},
    {{10, -20, 5}, Quaternion::Euler(-80, 200, 45), {0.25f, 4, 1}},
};

TEST(Matrix4x4, TrsScalesThenRotatesThenTranslates) {
    const std::vector<Vector3> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-2, 3, 0.5f}};
    for (const auto& t : kTransforms) {
        const Matrix4x4 m = Matrix4x4::TRS(t.pos, t.rot, t.scale);
        // Elements are addressed as row, then column, and the translation sits in column 3.
        EXPECT_FLOAT_EQ(m(0, 3), t.pos.x);
        EXPECT_FLOAT_EQ(m(1, 3), t.pos.y);
        EXPECT_FLOAT_EQ(m(2, 3), t.pos.z);
        EXPECT_FLOAT_EQ(m(3, 3), 1.0f);
        for (Vector3 p : points) {
            const Vector3 expected = t.pos + t.rot * Vector3::Scale(t.scale, p);
            EXPECT_TRUE(Near(m.MultiplyPoint(p), expected)) << p;
            EXPECT_TRUE(Near(m.MultiplyPoint3x4(p), expected)) << p;
            // MultiplyVector leaves out the translation, so the expected value has no t.pos.
            EXPECT_TRUE(Near(m.MultiplyVector(p), t.rot * Vector3::Scale(t.scale, p))) << p;
        }
    }
    EXPECT_TRUE(Near(Matrix4x4::TRS({0, 0, 0}, Quaternion::Euler(0, 90, 0), {1, 1, 1})
                         .MultiplyPoint(Vector3::forward()),
                     Vector3::right()));
}

TEST(Matrix4x4, InverseUndoesAndProductComposes) {
    const Vector3 p{0.3f, -7, 2};
    for (const auto& t : kTransforms) {
        const Matrix4x4 m = Matrix4x4::TRS(t.pos, t.rot, t.scale);
        const Matrix4x4 inv = m.inverse();
        // Two mappings in a row add up rounding error, hence the wider tolerance.
        EXPECT_TRUE(Near(inv.MultiplyPoint(m.MultiplyPoint(p)), p, 1e-3f));
        const Matrix4x4 id = m * inv;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_NEAR(id(r, c), r == c ? 1.0f : 0.0f, 1e-4f);
    }
    const Matrix4x4 a =
        Matrix4x4::TRS(kTransforms[3].pos, kTransforms[3].rot, kTransforms[3].scale);
    const Matrix4x4 b =
        Matrix4x4::TRS(kTransforms[4].pos, kTransforms[4].rot, kTransforms[4].scale);
    // The right-hand factor acts first: a * b maps a point through b and then through a.
    EXPECT_TRUE(Near((a * b).MultiplyPoint(p), a.MultiplyPoint(b.MultiplyPoint(p)), 1e-3f));
}

TEST(Matrix4x4, MultiplyPointDividesByW) {
    // The default matrix has to be the identity for the expectations below to hold.
    Matrix4x4 m;
    m.m[3][3] = 2.0f;  // w of every point doubles
    // Here w becomes 2, so (2, 4, 6) is halved, while MultiplyPoint3x4 skips the divide and
    // returns it unchanged.
    EXPECT_TRUE(Near(m.MultiplyPoint({2, 4, 6}), {1, 2, 3}));
    EXPECT_TRUE(Near(m.MultiplyPoint3x4({2, 4, 6}), {2, 4, 6}));
    const Vector4 h = m * Vector4{2, 4, 6, 1};
    EXPECT_EQ(h, (Vector4{2, 4, 6, 2}));

    // A perspective projection maps the near and far planes to depths -1 and 1.
    const Matrix4x4 proj = Matrix4x4::Perspective(60, 1.5f, 0.5f, 100);
    EXPECT_NEAR(proj.MultiplyPoint({0, 0, -0.5f}).z, -1.0f, 1e-4f);
    EXPECT_NEAR(proj.MultiplyPoint({0, 0, -100}).z, 1.0f, 1e-4f);
    // Half of the 60 degree vertical field of view is 30 degrees, so at depth 10 the top edge is
    // at tan(30°) * 10, about 5.77, and must map to y = 1.
    const Vector3 edge = proj.MultiplyPoint({0, std::tan(30 * Mathf::Deg2Rad) * 10, -10});
    EXPECT_NEAR(edge.y, 1.0f, 1e-4f);
}

}  // namespace
}  // namespace engine
