// What each camera draws, as plain data a back end turns into its own calls: the camera's
// view and clearing, the light it is lit by, the meshes in the view grouped into batches
// in drawing order (opaque near to far, then blended far to near), its lines and labels.
// Built headless from the render system's lists; nothing here knows a graphics API.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector.h"
#include "engine/render/Bounds.h"
#include "engine/render/Camera.h"

namespace engine {

class Renderer;
class Mesh;
class Material;
class Texture2D;
class LineRenderer;
class TextLabel;

// Where a camera looks from and how it starts its part of the frame.
struct DrawView {
    Matrix4x4 view, viewProj;
    Vector3 eye, forward;
    float verticalFieldOfView = 60.0f;  // degrees
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color background;
};

// A directional light as the shader takes it: the way it shines and its colour times its
// intensity.
struct DrawLight {
    Vector3 direction{0, -1, 0};
    Color color{0, 0, 0, 0};
};

// The scene's light and fog at the time the list was built.
struct DrawLighting {
    Color ambient;
    std::array<DrawLight, 2> lights{};  // the two brightest directional lights; black if fewer
    int lightCount = 0;
    bool fog = false;
    FogMode fogMode = FogMode::ExponentialSquared;
    Color fogColor;
    float fogStart = 0, fogEnd = 300, fogDensity = 0.01f;
};

// One renderer's mesh in the view: what, where, in which colours.
struct DrawItem {
    const Renderer* renderer = nullptr;
    const Mesh* mesh = nullptr;
    const Texture2D* texture = nullptr;  // the main texture, null when it has no pixels to give
    Matrix4x4 model;
    Color color, emission;
    float distance = 0;  // squared, from the eye
    bool mirrored = false;
};

// Items drawn together: the same mesh, texture and facing, `count` items from `first`.
struct DrawBatch {
    const Mesh* mesh = nullptr;
    const Texture2D* texture = nullptr;
    bool mirrored = false;
    float nearest = 0;  // the nearest item's squared distance
    std::uint32_t first = 0, count = 0;
    // Some item has an emission colour; without one a back end can leave emission out.
    bool emissive = false;
};

struct DrawList {
    const Camera* camera = nullptr;
    DrawView view;
    DrawLighting lighting;
    // Opaque batches, near batches first so what they cover fails the depth test early.
    std::vector<DrawBatch> opaque;
    // Blended batches, far to near; only neighbours in that order share a batch.
    std::vector<DrawBatch> transparent;
    std::vector<DrawItem> items;  // the batches' items, each batch's in a row
    std::vector<const LineRenderer*> lines;
    std::vector<const TextLabel*> labels;

    void Clear();
};

// Shaders that blend rather than write depth: by name ("Transparent", "Fade") or keyword.
bool IsTransparent(const Material* m);

// Whether a mesh's bounds under `model` lie wholly outside one side of the view volume.
bool OutsideView(const Matrix4x4& model, const Bounds& bounds, const Matrix4x4& viewProj);

// The two brightest enabled directional lights (the first listed wins a tie).
void ChooseLights(const std::vector<Light*>& lights, DrawLighting& out);

// The draw lists of a frame: one per active camera, in increasing depth (cameras of equal
// depth in the order they were enabled). Kept between frames so their storage is reused.
class FrameDrawLists {
  public:
    void Build(const RenderSystem& rs);
    void Clear() { used_ = 0; }
    std::span<const DrawList> lists() const { return {lists_.data(), used_}; }

  private:
    void BuildFor(const Camera& cam, const RenderSystem& rs, DrawList& out);
    static DrawView ViewOf(const Camera& cam);
    static DrawLighting SceneLighting(const RenderSystem& rs);
    // The renderers in view, solid and blended apart, and the lines.
    void CollectItems(const RenderSystem& rs, DrawList& out);
    std::vector<DrawList> lists_;
    std::size_t used_ = 0;
    std::vector<const Camera*> cameras_;
    std::vector<DrawItem> opaque_, transparent_;
    std::vector<std::uint32_t> batchOf_;
};

}  // namespace engine
