// The two shader programs of the GL back end and their uniforms: the lit program draws
// meshes instanced, the flat program coloured and textured triangles (lines, labels, UI).
#pragma once

#include <string>

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/platform/sdl/Gl.h"

namespace engine {
struct DrawLighting;
struct DrawLight;
}  // namespace engine

namespace engine::gl {

// Floats per instance in the instance buffer: model, colour, emission, normal matrix.
inline constexpr int kInstanceFloats = 16 + 4 + 3 + 9;

// One vertex of the flat program.
struct FlatVertex {
    float x, y, z;
    float r, g, b, a;
    float u, v;
};

// Meshes, each instance bringing its model and normal matrices, colour and emission; lit
// by the ambient light and two directional lights, fogged on view depth.
class LitProgram {
  public:
    bool Build(std::string& error);
    void Release();
    void Use() const;
    void SetView(const Matrix4x4& view, const Matrix4x4& viewProj) const;
    // The ambient light, the two lights (black past `lighting.lightCount`) and the fog.
    void SetLighting(const DrawLighting& lighting) const;
    void SetTextured(bool textured) const;

  private:
    GLuint id_ = 0;
    GLint view_ = -1, viewProj_ = -1, ambient_ = -1, lightDir_ = -1, lightColor_ = -1, tex_ = -1,
          textured_ = -1, fogMode_ = -1, fogColor_ = -1, fogParams_ = -1;
};

// Coloured, textured triangles in any space, fogged or not.
class FlatProgram {
  public:
    bool Build(std::string& error);
    void Release();
    // Binds the program for this space; with `lighting`, fogged as it says.
    void Use(const Matrix4x4& viewProj, const Matrix4x4& view, const DrawLighting* lighting) const;

  private:
    GLuint id_ = 0;
    GLint view_ = -1, viewProj_ = -1, tex_ = -1, fogMode_ = -1, fogColor_ = -1, fogParams_ = -1;
};

}  // namespace engine::gl
