// Drawing the level map: every thing drawn is a convex outline on the ground plane (world
// X and Z), filled pixel by pixel; the picture frames all of them with a margin.
#include "app/runner/LevelMap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "app/runner/LevelDump.h"
#include "engine/physics/Collider.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/spline/SplineComputer.h"
#include "engine/spline/SplineMesh.h"
#include "game/level/LevelManager.h"
#include "game/level/PlatformCreator.h"
#include "game/world/Multiplier.h"
#include "game/world/NPC.h"
#include "game/world/Obstacle.h"
#include "game/world/PickUp.h"
#include "game/world/RandomNPC.h"

namespace app {
namespace {

using engine::Vector2;
using engine::Vector3;

constexpr float kMargin = 4;         // world units around what is drawn
constexpr float kMostPixels = 2048;  // along the picture's longer side
constexpr float kMostPixelsPerUnit = 8;
constexpr float kSampleSpacing = 0.5f;  // world units between the road's samples
// Odd, so that the square Canvas::Fill draws has a middle pixel with one more on each side.
constexpr int kSmallest = 3;            // pixels: an item is never drawn smaller
constexpr float kFlat = 1.0f;           // world units: end-stage meshes up to this tall are floor

// The corners must form a convex outline, because Canvas::Fill tests each pixel against all edges;
// they may run clockwise or anticlockwise.
struct Shape {
    std::vector<Vector2> corners;  // world X, Z, in order around the outline
    Rgb colour;
    bool keepVisible = false;  // drawn at least kSmallest pixels wide
};

// Height is dropped. From here on the `y` of a Vector2 in this file means world Z.
Vector2 Ground(Vector3 p) {
    return {p.x, p.z};
}

// A rectangle (or an ellipse, for round meshes) of `size` about `centre` in the space
// `toWorld` maps.
std::vector<Vector2> Footprint(const engine::Matrix4x4& toWorld, Vector3 centre, Vector3 size,
                               bool round) {
    // Only the X and Z sizes count, taken at the height of the centre. Each corner goes through
    // the matrix by itself, so turned and scaled objects keep their true outline; a tilted box
    // shows its middle slice, not its full shadow.
    std::vector<Vector2> out;
    const float hx = size.x * 0.5f, hz = size.z * 0.5f;
    if (round) {
        // With 24 sides the outline lies at most about 0.9% of the radius inside the true circle,
        // under one pixel for a radius of 80 pixels.
        constexpr int kSides = 24;
        for (int i = 0; i < kSides; ++i) {
            const float a = 2.0f * 3.14159265f * float(i) / float(kSides);
            out.push_back(Ground(
                toWorld.MultiplyPoint3x4(centre + Vector3{std::cos(a) * hx, 0, std::sin(a) * hz})));
        }
    } else {
        // The corners go round the rectangle; swapping two would cross the edges and break the
        // convex outline that filling needs.
        for (Vector2 c : {Vector2{-1, -1}, Vector2{1, -1}, Vector2{1, 1}, Vector2{-1, 1}})
            out.push_back(
                Ground(toWorld.MultiplyPoint3x4(centre + Vector3{c.x * hx, 0, c.y * hz})));
    }
    return out;
}

// The band a spline's road covers, as one quad per pair of samples.
void Band(const engine::SplineComputer& spline, float width, Rgb colour, std::vector<Shape>& out) {
    const double length = spline.CalculateLength();
    // Written as a negation so that a NaN length is refused as well as zero.
    if (spline.pointCount() < 2 || !(length > 0)) return;
    // Rounded up, so the average spacing stays within kSampleSpacing: a road 10.2 units long gives
    // 20.4, hence 21 quads. Very short roads still get two.
    const int n = std::max(2, static_cast<int>(std::ceil(length / kSampleSpacing)));
    engine::SplineSample prev = spline.Evaluate(0.0);
    for (int i = 1; i <= n; ++i) {
        const engine::SplineSample next = spline.Evaluate(double(i) / double(n));
        // Half the road's width at each sample, scaled by that sample's own size, so the band
        // narrows and widens along the spline.
        const Vector3 r0 = prev.right() * (width * prev.size * 0.5f);
        const Vector3 r1 = next.right() * (width * next.size * 0.5f);
        out.push_back({{Ground(prev.position - r0), Ground(prev.position + r0),
                        Ground(next.position + r1), Ground(next.position - r1)},
                       colour});
        // In a corner tighter than the road is wide, the quads fold over on the inside
        // and leave wedges open on the outside: a disc at the joint covers them.
        if (engine::Vector3::Dot(prev.forward, next.forward) < 0.999f) {
            // For unit directions, 0.999 is a turn of about 2.6 degrees between two samples. The
            // disc is as wide as the road at the joint.
            const float r = width * next.size * 0.5f;
            out.push_back(
                {Footprint(engine::Matrix4x4::identity(), next.position, {2 * r, 0, 2 * r}, true),
                 colour});
        }
        // The next quad starts on the edge where this one ended, so no gap opens between them.
        prev = next;
    }
}

// The width of the first channel's mesh along X, times the channel's scale: a mesh 2 units wide at
// scale 3 gives 6. Without a channel or mesh the width is 1, so the road can still be drawn.
float RoadWidth(engine::SplineMesh* mesh) {
    if (!mesh || mesh->GetChannelCount() == 0) return 1;
    engine::SplineMesh::Channel& c = mesh->GetChannel(0);
    if (!c.mesh) return 1;
    return c.mesh->bounds().size().x * c.scale.x;
}

// The spline assigned to the mesh goes first, then one on the same object. The result may be null,
// which callers must check.
engine::SplineComputer* SplineOf(engine::SplineMesh& mesh) {
    if (engine::SplineComputer* s = mesh.spline.get()) return s;
    return mesh.gameObject().GetComponent<engine::SplineComputer>();
}

// The primitives that look round from above when upright; other meshes are drawn as the rectangle
// of their bounds.
bool Round(const engine::Mesh& mesh) {
    using P = engine::PrimitiveType;
    return mesh.primitive == P::Cylinder || mesh.primitive == P::Sphere ||
           mesh.primitive == P::Capsule || mesh.primitive == P::Cone;
}

// The end stage: everything under the path generator's cursor, which the level build
// leaves at the path's end.
void EndStage(engine::Transform& t, bool inZone, std::vector<Shape>& floors,
              std::vector<Shape>& paths, std::vector<Shape>& marks) {
    engine::GameObject& go = t.gameObject();
    // An inactive object ends the walk here, so nothing below it is drawn either.
    if (!go.activeInHierarchy()) return;
    if (auto* mesh = go.GetComponent<engine::SplineMesh>()) {
        // The walk stops at a spline mesh, even one without a spline: its children are not
        // visited.
        if (engine::SplineComputer* s = SplineOf(*mesh))
            Band(*s, RoadWidth(mesh), map_colour::kEndPath, paths);
        return;
    }
    if (go.GetComponent<game::NPC>() || go.GetComponent<game::RandomNPC>()) {
        // One circle, a unit across before scaling, stands for the whole bystander; returning here
        // keeps the meshes of its body off the map.
        marks.push_back(
            {Footprint(t.localToWorldMatrix(), {}, {1, 0, 1}, true), map_colour::kBystander, true});
        return;
    }
    // Passed down by value, so everything below a Multiplier counts as a zone while its siblings
    // do not.
    inZone = inZone || go.GetComponent<game::Multiplier>() != nullptr;
    auto* filter = go.GetComponent<engine::MeshFilter>();
    if (filter && filter->sharedMesh) {
        const engine::Mesh& mesh = *filter->sharedMesh;
        const engine::Bounds& b = mesh.bounds();
        // The absolute value allows for mirrored objects, whose scale is negative. A mesh 2 units
        // high at scale 0.1 is 0.2 tall and drawn; at scale 3 it is 6 tall and left out.
        const float tall = b.size().y * std::fabs(t.lossyScale().y);
        // Walls and posts would hide the floor under them from above.
        if (tall <= kFlat)
            (inZone ? marks : floors)
                .push_back({Footprint(t.localToWorldMatrix(), b.center, b.size(), Round(mesh)),
                            inZone ? map_colour::kZone : map_colour::kEndStage});
    }
    // Reached also when this object's own mesh was too tall or absent, so a floor below a wall in
    // the hierarchy is still found.
    for (engine::Transform* child : t.children()) EndStage(*child, inZone, floors, paths, marks);
}

// Looks for the kinds in the same order as ItemTouchable, so the colour and `on` speak of the same
// component.
Rgb ItemColour(engine::GameObject& item, bool& on) {
    on = ItemTouchable(item);
    if (auto* part = item.GetComponentInChildren<game::PickUpPart>(true)) {
        switch (part->partType) {
            case game::PartType::head:
                return map_colour::kHead;
            case game::PartType::torso:
                return map_colour::kTorso;
            case game::PartType::legs:
                return map_colour::kLegs;
        }
        // A part type outside the three cases ends up here.
        return map_colour::kOtherItem;
    }
    if (item.GetComponentInChildren<game::PickUpEnergy>(true)) return map_colour::kEnergy;
    if (item.GetComponentInChildren<game::Obstacle>(true)) return map_colour::kSpikes;
    return map_colour::kOtherItem;
}

void Items(engine::World& world, std::vector<Shape>& out) {
    world.ForEachObject([&](engine::GameObject& go) {
        if (go.name != "Pick-Ups") return;
        for (engine::Transform* child : go.transform().children()) {
            engine::GameObject& item = child->gameObject();
            bool on = true;
            Rgb colour = ItemColour(item, on);
            // The kind stays readable in the darker shade: the head colour 255, 214, 0 becomes
            // 102, 85, 0.
            if (!on) colour = map_colour::SwitchedOff(colour);
            // The outline of what the creature touches: the trigger on the item's model.
            const auto* box = item.GetComponentInChildren<engine::BoxCollider>(true);
            // An item without a box collider is drawn as a square of 1.5 units about its own
            // origin. Both forms set keepVisible, so small items survive on a large level's map.
            out.push_back(box ? Shape{Footprint(box->transform().localToWorldMatrix(), box->center,
                                                box->size, false),
                                      colour, true}
                              : Shape{Footprint(item.transform().localToWorldMatrix(), {},
                                                {1.5f, 0, 1.5f}, false),
                                      colour, true});
        }
    });
}

// Paints into a map it does not own. The map's corner, scale, size and pixels must be set before
// the first Fill; later shapes overwrite earlier ones.
class Canvas {
  public:
    explicit Canvas(LevelMap& map) : map_(map) {}

    void Fill(const Shape& s) {
        if (s.corners.size() < 3) return;
        std::vector<Vector2> p;
        // The bounds start inverted, so the first corner sets all four.
        float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
        for (Vector2 c : s.corners) {
            const Vector2 q{(c.x - map_.minX) * map_.pixelsPerUnit,
                            (c.y - map_.minZ) * map_.pixelsPerUnit};
            p.push_back(q);
            x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
            y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
        }
        if (s.keepVisible && (x1 - x0 < kSmallest || y1 - y0 < kSmallest)) {
            // The square is centred on the pixel holding the middle: a centre at 10.6 falls in
            // pixel 10, so columns 9 to 11 are painted. The outline itself is still filled
            // afterwards, which keeps the length of a long, thin shape.
            const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
            Rect(static_cast<int>(std::floor(cx)) - kSmallest / 2,
                 static_cast<int>(std::floor(cy)) - kSmallest / 2, kSmallest, s.colour);
        }
        // Pixels whose centre is inside: on the same side of every edge.
        const int ix0 = std::max(0, static_cast<int>(std::floor(x0)));
        const int iy0 = std::max(0, static_cast<int>(std::floor(y0)));
        const int ix1 = std::min(map_.image.width - 1, static_cast<int>(std::ceil(x1)));
        const int iy1 = std::min(map_.image.height - 1, static_cast<int>(std::ceil(y1)));
        for (int y = iy0; y <= iy1; ++y) {
            for (int x = ix0; x <= ix1; ++x) {
                const Vector2 c{float(x) + 0.5f, float(y) + 0.5f};
                bool neg = false, pos = false;
                for (std::size_t i = 0; i < p.size() && !(neg && pos); ++i) {
                    const Vector2 a = p[i], b = p[(i + 1) % p.size()];
                    // The sign tells on which side of the edge the pixel centre lies: for the edge
                    // from (0, 0) to (10, 0) and the centre (5.5, 2.5) it is 25, so positive.
                    // Zero, on the edge itself, counts for neither side, so quads sharing an edge
                    // leave no unpainted line between them.
                    const float cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
                    neg = neg || cross < 0;
                    pos = pos || cross > 0;
                }
                if (!(neg && pos)) Put(x, y, s.colour);
            }
        }
    }

  private:
    void Rect(int x, int y, int side, Rgb colour) {
        for (int j = y; j < y + side; ++j)
            for (int i = x; i < x + side; ++i) Put(i, j, colour);
    }
    void Put(int x, int y, Rgb colour) {
        // Clips each pixel, so Rect may reach over the picture's border.
        if (x < 0 || y < 0 || x >= map_.image.width || y >= map_.image.height) return;
        // Three bytes to a pixel, row after row from the bottom: in a picture 100 wide, x 2 and y
        // 1 start at byte (100 + 2) * 3 = 306.
        const std::size_t at =
            (std::size_t(y) * std::size_t(map_.image.width) + std::size_t(x)) * 3;
        std::copy(colour.begin(), colour.end(), map_.image.pixels.begin() + long(at));
    }
    LevelMap& map_;
};

}  // namespace

LevelMap::Pixel LevelMap::PixelOf(Vector3 p) const {
    // The same mapping as in Canvas::Fill. floor, unlike a plain cast, sends a place just left of
    // the picture to -1 and not to 0. With minX -4 and 8 pixels per unit, x 1.3 falls in pixel 42.
    return {static_cast<int>(std::floor((p.x - minX) * pixelsPerUnit)),
            static_cast<int>(std::floor((p.z - minZ) * pixelsPerUnit))};
}

std::optional<LevelMap> DrawLevelMap(engine::World& world, std::string& error) {
    const std::optional<BuiltLevel> built = FindBuiltLevel(world, error);
    if (!built) return std::nullopt;
    game::PlatformCreator* creator = &built->creator;

    // In drawing order: the road, the end stage's floor, its paths, zones and bystanders,
    // then the items on top.
    std::vector<Shape> shapes, floors, paths, marks;
    if (engine::SplineComputer* path = creator->splineComputer.get())
        Band(*path, RoadWidth(creator->splineMesh.get()), map_colour::kRoad, shapes);
    // The end stage is optional: without a guide its three lists stay empty.
    if (engine::Transform* guide = creator->guide.get())
        EndStage(*guide, false, floors, paths, marks);
    // The walk meets floors, paths and marks mixed together; joining the lists only now keeps a
    // floor from covering a zone found before it.
    for (auto* list : {&floors, &paths, &marks})
        shapes.insert(shapes.end(), list->begin(), list->end());
    Items(world, shapes);

    // The frame depends on every shape, which is why all are collected before any is drawn. If no
    // finite corner turns up, x0 stays above x1 and the check below reports it.
    float x0 = std::numeric_limits<float>::max(), z0 = x0, x1 = -x0, z1 = -x0;
    for (const Shape& s : shapes)
        for (Vector2 c : s.corners) {
            if (!std::isfinite(c.x) || !std::isfinite(c.y)) continue;
            x0 = std::min(x0, c.x), x1 = std::max(x1, c.x);
            z0 = std::min(z0, c.y), z1 = std::max(z1, c.y);
        }
    if (x0 > x1) {
        error = "the level has nothing to draw";
        return std::nullopt;
    }
    LevelMap map;
    map.minX = x0 - kMargin;
    map.minZ = z0 - kMargin;
    const float wide = x1 - x0 + 2 * kMargin, deep = z1 - z0 + 2 * kMargin;
    // Small levels get the full 8 pixels per unit; above 256 units the longer side is held to
    // about 2048 pixels, so 1024 units give 2 pixels each.
    map.pixelsPerUnit = std::min(kMostPixelsPerUnit, kMostPixels / std::max(wide, deep));
    // Rounded up, so that a last partly covered column or row is kept.
    map.image.width = std::max(1, static_cast<int>(std::ceil(wide * map.pixelsPerUnit)));
    map.image.height = std::max(1, static_cast<int>(std::ceil(deep * map.pixelsPerUnit)));
    map.image.pixels.resize(std::size_t(map.image.width) * std::size_t(map.image.height) * 3);
    // The whole picture starts in the ground colour, which stays wherever no shape is filled.
    for (std::size_t i = 0; i < map.image.pixels.size(); i += 3)
        std::copy(map_colour::kGround.begin(), map_colour::kGround.end(),
                  map.image.pixels.begin() + long(i));
    Canvas canvas(map);
    for (const Shape& s : shapes) canvas.Fill(s);
    return map;
}

bool WriteLevelMap(engine::World& world, const std::string& path, std::string& error) {
    std::optional<LevelMap> map = DrawLevelMap(world, error);
    // The file is only written once the drawing succeeded; `error` comes from whichever step
    // failed.
    return map && engine::WritePng(path, map->image, error);
}

}  // namespace app
