// Draws the engine's rendering data with OpenGL 3.3: each camera's view of the mesh,
// skinned-mesh and line renderers and the text labels, lit by two directional lights and
// the ambient light and fogged as the scene asks, then the UI canvases in screen space.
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

namespace engine {

class World;
class Camera;
class Mesh;
class Renderer;
class RenderSystem;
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
    // One vertex of the colour-and-texture shader used for lines, labels and the UI.
    struct FlatVertex {
        float x, y, z;
        float r, g, b, a;
        float u, v;
    };
    struct View {
        Matrix4x4 view, viewProj;
        Vector3 eye, forward;
        float pixelsPerUnitAtOne = 1;  // screen pixels one world unit spans at distance 1
        bool fog = false;
    };

    void DrawCamera(Camera& cam, RenderSystem& rs, int height);
    // Queues the renderer as an instance of its mesh's batch; FlushInstances draws them all.
    // `distance` (squared, from the eye) orders the batches near to far; `inOrder` keeps the
    // order of the calls (blended pieces), joining only the last batch.
    void AddInstance(Renderer& r, const Mesh& mesh, float distance, bool inOrder = false);
    void FlushInstances();
    void DrawLine(LineRenderer& line, const View& v);
    void DrawLabel(TextLabel& label, const View& v);
    // The UI of canvases drawn under the screen overlays' strip, over it, or all of it.
    enum class UiPass { All, UnderStrip, OverStrip };
    void DrawUi(World& world, int width, int height, UiPass pass = UiPass::All);
    // What a layer above published over the whole screen (GlOverlays.cpp): the strip, the
    // canvases drawn over it, then the card, last.
    void DrawScreenOverlays(World& world, int width, int height);
    void DrawImage(const Image& img, const UiVisit& visit);
    void DrawText(const Text& text, const UiVisit& visit);
    // Draws laid-out text as textured quads; `at` maps a point of the block (pixels from its
    // top left) into the space being drawn, `alpha` fades it.
    void DrawTextPieces(const TextBlock& block, float alpha,
                        const std::function<Vector3(float, float)>& at);
    // Queues triangles (or a strip) for the flat shader with the given texture; queued
    // pieces go in one draw until the texture, the space or the clipping changes.
    void DrawFlat(const std::vector<FlatVertex>& verts, GLenum mode, GLuint texture);
    void FlushFlat();
    void UseFlat(const Matrix4x4& viewProj, const Matrix4x4& view, bool fog);
    void SetFog(GLuint program, bool on);

    GpuMesh* MeshBuffers(const Mesh& mesh);
    // The texture's pixels on the GPU; 0 when it has none to give.
    GLuint TextureOf(const Texture2D* tex);
    void Evict();

    bool ready_ = false;
    GLuint lit_ = 0, flat_ = 0;
    GLint litLoc_[16] = {};  // uniform locations, indexed by the shader's own enumerations
    GLint flatLoc_[8] = {};
    GLuint flatVao_ = 0, flatVbo_ = 0, instanceVbo_ = 0;
    struct Batch {
        GpuMesh* mesh;
        GLuint texture;
        bool mirrored;
        float nearest;
        std::vector<float> instances;
    };
    std::vector<Batch> batches_;
    std::vector<FlatVertex> flatBatch_;
    GLuint flatTexture_ = 0;
    bool flatActive_ = false, flatFog_ = false;  // the flat program is bound with these
    Matrix4x4 flatViewProj_, flatView_;
    GLuint white_ = 0;
    std::unordered_map<std::uint64_t, GpuMesh> meshes_;
    std::unordered_map<std::uint64_t, GpuTexture> textures_;
    std::unique_ptr<TextRenderer> text_;
    std::uint64_t frame_ = 0;
    std::size_t drawCalls_ = 0;
};

}  // namespace gl
}  // namespace engine
