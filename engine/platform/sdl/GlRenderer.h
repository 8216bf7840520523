// Draws a frame with OpenGL 3.3 (WebGL 2 in a browser): each camera's draw list (built by
// engine/render) turned into instanced mesh draws, lines and labels, lit by two directional
// lights and the ambient light and fogged as the list says; then the UI canvases and the
// screen overlays in screen space. The class's work is split by job:
//   GlRenderer.cpp ...... life, the frame's passes, the flat batch shared by the passes
//   GlWorldPass.cpp ..... a camera's draw list: clearing, instanced batches, lines, labels
//   GlUiPass.cpp ........ UI canvases (images, fills, texts) and the screen overlays
//   GlResources.cpp ..... GPU copies of meshes and textures, and letting them go
//   GlShaders.cpp ....... the two programs and their uniforms
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector.h"
#include "engine/platform/sdl/Gl.h"
#include "engine/platform/sdl/GlShaders.h"
#include "engine/render/DrawList.h"

namespace engine {

class World;
class Mesh;
class Texture2D;
class Image;
class Text;
class TextLabel;
class LineRenderer;
struct UiVisit;

namespace gl {

class TextRenderer;
struct TextBlock;

class GlRenderer {
  public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Compiles the shaders; needs a current GL context. False and `error` on failure.
    bool Init(std::string& error);
    void SetContentRoot(const std::string& root);

    // One frame of `world` into the bound frame buffer of `width` × `height` pixels.
    void Draw(World& world, int width, int height);

    // Draw calls the last frame made, for the benchmark.
    std::size_t drawCalls() const { return drawCalls_; }

    // Told before and after each clear and draw call of a frame, with what it drew: how the
    // benchmark times and counts the pixels of each on its own. None in the game.
    struct DrawWatcher {
        virtual ~DrawWatcher() = default;
        virtual void Before() = 0;
        virtual void After(const std::string& what) = 0;
    };
    void Watch(DrawWatcher* watcher) { watcher_ = watcher; }

    // GPU copies held now (meshes and textures), for checking that the caches let go.
    std::size_t cachedMeshes() const { return meshes_.size(); }
    std::size_t cachedTextures() const { return textures_.size(); }

  private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ebo = 0;
        GLsizei indices = 0;
        std::uint64_t version = 0;
        std::uint64_t lastUsed = 0;
    };
    struct GpuTexture {
        GLuint id = 0;
        std::uint64_t version = 0;
        std::uint64_t lastUsed = 0;
    };

    // --- the world pass (GlWorldPass.cpp)
    void DrawCamera(const DrawList& list);
    void ClearFor(const DrawView& view);
    void BeginLit(const DrawList& list);
    // Every item's instance data in one upload, then one instanced draw per batch in order.
    void UploadInstances(const DrawList& list);
    void DrawBatches(const std::vector<DrawBatch>& batches, const std::vector<DrawItem>& items);
    void DrawLinesAndLabels(const DrawList& list);
    void DrawLine(const LineRenderer& line, const DrawList& list);
    // Every camera's labels laid out before anything of the frame is drawn: a text put into
    // the atlas while queued draws still use it makes a software GL finish them first.
    void LayOutLabels(int height);
    void DrawLabel(const TextLabel& label, const DrawList& list, const TextBlock& block, float px);

    // --- the UI and overlay pass (GlUiPass.cpp)
    // The UI of canvases drawn under the screen overlays' strip, over it, or all of it.
    enum class UiPass { All, UnderStrip, OverStrip };
    void DrawUi(World& world, int width, int height, UiPass pass = UiPass::All);
    // What a layer above published over the whole screen: the strip, the canvases drawn
    // over it, then the card, last.
    void DrawScreenOverlays(World& world, int width, int height);
    void DrawImage(const Image& img, const UiVisit& visit);
    // The sprite's texture and its part of it (none: untextured), and its shape.
    struct SpritePart {
        GLuint texture = 0;
        Vector2 uv0{0, 0}, uv1{1, 1};
        float aspect = 0;
    };
    SpritePart SpritePartOf(const Image& img);
    // The part of the rectangle (in [0, 1]²) the image covers: all of it, or the sprite's
    // shape centred when the image keeps its aspect.
    struct ImageBox {
        Vector2 lo{0, 0}, hi{1, 1};
    };
    static ImageBox FittedBox(const Image& img, float aspect, float width, float height);
    // Triangles, in the unit square, of what the image's fill leaves showing.
    static std::vector<Vector2> FilledPart(const Image& img);
    void DrawText(const Text& text, const UiVisit& visit);

    // --- the flat batch (GlRenderer.cpp)
    // Draws laid-out text as textured quads; `at` maps a point of the block (pixels from its
    // top left) into the space being drawn, `alpha` fades it.
    void DrawTextPieces(const TextBlock& block, float alpha,
                        const std::function<Vector3(float, float)>& at);
    // Queues triangles (or a strip) for the flat shader with the given texture; queued
    // pieces go in one draw until the texture, the space or the clipping changes.
    void DrawFlat(const std::vector<FlatVertex>& verts, GLenum mode, GLuint texture);
    void FlushFlat();
    // Binds the flat program for a space; `fog` (the camera's list) fogs it.
    void UseFlat(const Matrix4x4& viewProj, const Matrix4x4& view, const DrawLighting* fog);

    // --- GPU resources (GlResources.cpp)
    GpuMesh* MeshBuffers(const Mesh& mesh);
    // Points the bound mesh's instance attributes at the instance buffer from instance `first`.
    void PointInstances(std::uint32_t first);
    // A flat vertex buffer no earlier draw of this frame used.
    GLuint NextFlatBuffer();
    // The texture's pixels on the GPU; 0 when it has none to give.
    GLuint TextureOf(const Texture2D* tex);
    void Evict();
    void ReleaseAll();

    bool ready_ = false;
    LitProgram lit_;
    FlatProgram flat_;
    GLuint flatVao_ = 0, instanceVbo_ = 0;
    std::vector<GLuint> flatVbos_;
    std::size_t flatNext_ = 0;
    FrameDrawLists lists_;
    std::vector<float> instances_;
    std::vector<FlatVertex> flatBatch_;
    std::vector<TextBlock> labelBlocks_;  // this frame's labels, camera by camera, in order
    std::vector<float> labelSizes_;       // the pixel size each was laid out at
    std::size_t labelNext_ = 0;
    GLuint flatTexture_ = 0;
    bool flatActive_ = false;  // the flat program is bound with the space below
    const DrawLighting* flatFog_ = nullptr;
    Matrix4x4 flatViewProj_, flatView_;
    GLuint white_ = 0;
    std::unordered_map<std::uint64_t, GpuMesh> meshes_;
    std::unordered_map<std::uint64_t, GpuTexture> textures_;
    std::unique_ptr<TextRenderer> text_;
    std::uint64_t frame_ = 0;
    std::size_t drawCalls_ = 0;
    DrawWatcher* watcher_ = nullptr;
};

}  // namespace gl
}  // namespace engine
