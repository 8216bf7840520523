// Mesh data and the primitive builders: sizes, bounds, outward faces, unit normals.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/render/Mesh.h"

namespace engine {
namespace {

// Checks mesh geometry from three sources: built-in primitives, pieces merged into one mesh, and
// lists handed over by the caller. One parameterised test runs each primitive through the same
// bounds, winding and normal checks, with a table supplying the shape, its size and the bounds it
// should have. The remaining tests show that authored meshes are built when first read, that index
// lists are checked against the vertices present, and that derived data such as bounds follows the
// geometry. The last test covers moving a bounding box by a matrix.
struct PrimitiveCase {
    const char* name;
    PrimitiveType type;
    Vector3 size;
    // Kept apart from size because the two can differ: a plane ignores its height, and a capsule
    // cannot be lower than its two round ends.
    Vector3 expectedBounds;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// PrimitiveCase. Without it, a failure would show the struct as raw bytes.
void PrintTo(const PrimitiveCase& c, std::ostream* os) {
    *os << c.name;
}

class PrimitiveTest : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(PrimitiveTest, BoundsFacesAndNormals) {
    const PrimitiveCase& c = GetParam();
    auto m = Mesh::Primitive(c.type, c.size);
    ASSERT_GT(m->vertexCount(), 0);
    // Normals and uvs run parallel to the vertices. The loop below uses vertex indices to read
    // normals, so a mismatch has to stop the test here.
    ASSERT_EQ(m->normals().size(), m->vertices().size());
    ASSERT_EQ(m->uv().size(), m->vertices().size());
    ASSERT_EQ(m->triangles().size() % 3, 0u);

    const Bounds& b = m->bounds();
    EXPECT_NEAR(b.center.magnitude(), 0.0f, 1e-4f);
    for (int a = 0; a < 3; ++a)
        EXPECT_NEAR(b.size()[a], c.expectedBounds[a], 1e-3f) << "axis " << a;

    for (const Vector3& n : m->normals()) EXPECT_NEAR(n.magnitude(), 1.0f, 1e-4f);
    const auto& v = m->vertices();
    const auto& t = m->triangles();
    for (std::size_t i = 0; i < t.size(); i += 3) {
        // The indices are checked before they are used, as a bad one would read past the end of
        // the vertex list.
        ASSERT_LT(t[i], v.size());
        ASSERT_LT(t[i + 1], v.size());
        ASSERT_LT(t[i + 2], v.size());
        Vector3 a = v[t[i]], bb = v[t[i + 1]], cc = v[t[i + 2]];
        // The cross product points to the side given by the winding order, and its length is twice
        // the triangle's area, so zero means a collapsed face.
        Vector3 face = Vector3::Cross(bb - a, cc - a);
        ASSERT_GT(face.sqrMagnitude(), 0.0f) << "degenerate face " << i / 3;
        // Every shape is convex around the origin (the plane faces up), so a face whose
        // winding points outward also points away from the centre.
        Vector3 centroid = (a + bb + cc) / 3.0f;
        // The plane's centroids lie in the plane itself, at right angles to its normal, so their
        // dot product would be 0 and tell nothing; up is used instead.
        Vector3 out = c.type == PrimitiveType::Plane ? Vector3::up() : centroid;
        EXPECT_GT(Vector3::Dot(face, out), 0.0f) << "face " << i / 3 << " winds inward";
        // Only the sign of the dot product matters, so the sum of the three normals need not be
        // divided or normalised.
        Vector3 normals = m->normals()[t[i]] + m->normals()[t[i + 1]] + m->normals()[t[i + 2]];
        EXPECT_GT(Vector3::Dot(face, normals), 0.0f)
            << "face " << i / 3 << " disagrees with its normals";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PrimitiveTest,
    ::testing::Values(PrimitiveCase{"Box", PrimitiveType::Box, {2, 1, 3}, {2, 1, 3}},
                      PrimitiveCase{"Sphere", PrimitiveType::Sphere, {1, 1, 1}, {1, 1, 1}},
                      PrimitiveCase{"Cylinder", PrimitiveType::Cylinder, {1, 2, 1}, {1, 2, 1}},
                      PrimitiveCase{"Capsule", PrimitiveType::Capsule, {1, 2, 1}, {1, 2, 1}},
                      PrimitiveCase{
                          "ShortCapsule", PrimitiveType::Capsule, {1, 0.5f, 1}, {1, 1, 1}},
                      PrimitiveCase{"Plane", PrimitiveType::Plane, {10, 1, 4}, {10, 0, 4}},
                      PrimitiveCase{"Cone", PrimitiveType::Cone, {1, 2, 1}, {1, 2, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MeshTest, AuthoredPrimitiveIsBuiltOnFirstUseAndSetDataWins) {
    Mesh asset;
    asset.primitive = PrimitiveType::Box;
    asset.size = {4, 4, 4};
    // Reading the count triggers the build, after both primitive and size are set. A box has 6
    // faces x 4 corners = 24 vertices, because faces with different normals cannot share them.
    EXPECT_EQ(asset.vertexCount(), 24);
    EXPECT_EQ(asset.bounds().size(), (Vector3{4, 4, 4}));

    Mesh own;
    own.primitive = PrimitiveType::Sphere;
    // Explicit vertices take the place of the authored sphere, which must not be built over them
    // on a later read.
    own.SetVertices({{0, 0, 0}, {1, 2, 3}, {-1, 0, 5}});
    EXPECT_EQ(own.vertexCount(), 3);
    EXPECT_EQ(own.bounds().min(), (Vector3{-1, 0, 0}));
    EXPECT_EQ(own.bounds().max(), (Vector3{1, 2, 5}));
}

TEST(MeshTest, PiecesMergeIntoOneMeshThatCarriesEachPiecesColourWhereItWasPlaced) {
    Mesh merged;
    MeshPiece body;  // a unit box at the origin
    body.color = Color(0.5f, 0.3f, 0.2f, 1);
    MeshPiece belt;  // a flat, turned box off to the side
    belt.position = {2, 0, 0};
    belt.rotation = Quaternion::Euler(0, 90, 0);
    belt.scale = {4, 0.5f, 1};
    belt.color = Color(0.1f, 0.1f, 0.1f, 1);
    merged.pieces = {body, belt};
    // Two boxes of 24 vertices each; the first read does the merge.
    ASSERT_EQ(merged.vertexCount(), 48);
    ASSERT_EQ(merged.colors().size(), 48u);
    ASSERT_EQ(merged.normals().size(), 48u);
    EXPECT_EQ(merged.triangles().size(), 2 * Mesh::Box()->triangles().size());
    for (int i = 0; i < 48; ++i) {
        // Pieces are appended in list order: vertices 0 to 23 belong to the body, 24 to 47 to the
        // belt.
        const Color want = i < 24 ? body.color : belt.color;
        EXPECT_EQ(merged.colors()[std::size_t(i)], want) << i;
        // The belt's uneven scale would stretch or shrink its normals, so they have to come out at
        // unit length again.
        EXPECT_NEAR(merged.normals()[std::size_t(i)].magnitude(), 1.0f, 1e-5f);
    }
    for (std::uint32_t i : merged.triangles()) EXPECT_LT(i, 48u);
    // Turned a quarter about y, the belt's 4-unit length lies along z, centred on x = 2.
    EXPECT_NEAR(merged.bounds().max().z, 2.0f, 1e-4f);
    // The belt's 1-unit depth now lies along x, giving 2 + 0.5 = 2.5. The smallest x below comes
    // from the body instead.
    EXPECT_NEAR(merged.bounds().max().x, 2.5f, 1e-4f);
    EXPECT_NEAR(merged.bounds().min().x, -0.5f, 1e-4f);
    // A plain mesh has no colours; setting a wrong count leaves it without.
    Mesh plain;
    plain.primitive = PrimitiveType::Box;
    EXPECT_TRUE(plain.colors().empty());
    plain.SetColors({Color::white()});
    EXPECT_TRUE(plain.colors().empty());
}

// Merged meshes share the primitives they are made of; each piece still has its own size.
TEST(MeshTest, PiecesOfOnePrimitiveMergeEachAtItsOwnSize) {
    // The first size comes back at the end, to show that the sizes built in between have not
    // altered or replaced the shared unit box.
    const Vector3 sizes[] = {{1, 1, 1}, {1, 2, 1}, {1, 1, 3}, {4, 1, 1}, {1, 1, 1}};
    for (const Vector3& size : sizes) {
        Mesh merged;
        MeshPiece piece;
        piece.size = size;
        merged.pieces = {piece};
        SCOPED_TRACE(testing::Message() << size.x << " " << size.y << " " << size.z);
        EXPECT_EQ(merged.bounds().max(), size * 0.5f);
        EXPECT_EQ(merged.vertices(), Mesh::Box(size)->vertices());
    }
}

TEST(MeshTest, TrianglesAreChecked) {
    Mesh m;
    m.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    EXPECT_THROW(m.SetTriangles({0, 1}), std::invalid_argument);
    // Three vertices allow the indices 0 to 2, so 3 is refused.
    EXPECT_THROW(m.SetTriangles({0, 1, 3}), std::invalid_argument);
    m.SetTriangles({0, 2, 1});
    m.RecalculateNormals();
    // Cross((0,1,0), (1,0,0)) points down -Z.
    EXPECT_NEAR(Vector3::Dot(m.normals()[0], Vector3::back()), 1.0f, 1e-5f);
    // Fewer vertices than the indices need: the faces go rather than point past the end.
    m.SetVertices({{0, 0, 0}, {1, 0, 0}});
    // With two vertices left, index 2 has no target. The normals go too, as there were three of
    // them.
    EXPECT_TRUE(m.triangles().empty());
    EXPECT_TRUE(m.normals().empty());
}

// A swapped-in geometry is the mesh's as if set list by list, the old lists come back for
// reuse, and bad indices are refused before anything changes.
TEST(MeshTest, SwappedGeometryIsTheMeshsAndTheOldListsComeBack) {
    Mesh set, swapped;
    const std::vector<Vector3> v{{0, 0, 0}, {2, 0, 0}, {0, 3, -1}}, n(3, Vector3::up());
    const std::vector<Vector2> uv{{0, 0}, {1, 0}, {0, 1}};
    set.SetVertices(v);
    set.SetNormals(n);
    set.SetUVs(uv);
    set.SetTriangles({0, 2, 1});
    // Starting with one vertex and one colour shows that the swap drops colours that no longer
    // match the new vertices.
    swapped.SetVertices({{9, 9, 9}});
    swapped.SetColors({Color::red()});
    // Working copies, because SwapGeometry exchanges the caller's lists with the mesh's own.
    std::vector<Vector3> sv = v, sn = n;
    std::vector<Vector2> suv = uv;
    std::vector<std::uint32_t> st{0, 2, 1};
    const std::uint64_t before = swapped.version();
    swapped.SwapGeometry(sv, sn, suv, st);
    EXPECT_EQ(swapped.vertices(), set.vertices());
    EXPECT_EQ(swapped.normals(), set.normals());
    EXPECT_EQ(swapped.uv(), set.uv());
    EXPECT_EQ(swapped.triangles(), set.triangles());
    EXPECT_EQ(swapped.bounds(), set.bounds());
    EXPECT_TRUE(swapped.colors().empty());
    // Anything that caches by version relies on this change to notice the new geometry.
    EXPECT_NE(swapped.version(), before);
    EXPECT_EQ(sv, (std::vector<Vector3>{{9, 9, 9}})) << "the previous vertices come back";

    std::vector<std::uint32_t> bad{0, 1, 3};
    std::vector<Vector3> v2 = v, n2 = n;
    std::vector<Vector2> uv2 = uv;
    EXPECT_THROW(swapped.SwapGeometry(v2, n2, uv2, bad), std::invalid_argument);
    EXPECT_EQ(swapped.triangles(), set.triangles()) << "unchanged by the refused swap";
    // After a refusal the caller still holds its own indices.
    EXPECT_EQ(bad, (std::vector<std::uint32_t>{0, 1, 3}));
}

TEST(BoundsTest, TransformedHoldsTheMovedCorners) {
    Bounds b({0, 0, 0}, {2, 2, 2});
    Matrix4x4 m = Matrix4x4::TRS({10, 0, 0}, Quaternion::Euler(0, 45, 0), {1, 1, 1});
    Bounds t = b.Transformed(m);
    EXPECT_NEAR(t.center.x, 10.0f, 1e-5f);
    // Turned by 45 degrees, the half sizes 1 and 1 add up along x: cos 45 + sin 45 = 1.414. The
    // turn is about y, so that extent stays 1.
    EXPECT_NEAR(t.extents.x, std::sqrt(2.0f), 1e-4f);
    EXPECT_NEAR(t.extents.y, 1.0f, 1e-5f);
    EXPECT_TRUE(t.Contains({10 + 1.4f, 0, 0}));
    // This box starts at x = 11, inside the reach of 10 + 1.414; the next one starts at 13, beyond
    // it.
    EXPECT_TRUE(t.Intersects(Bounds({12, 0, 0}, {2, 2, 2})));
    EXPECT_FALSE(t.Intersects(Bounds({14, 0, 0}, {2, 2, 2})));
}

}  // namespace
}  // namespace engine
