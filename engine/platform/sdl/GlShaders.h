// The two shader programs of the GL back end and their uniforms: the lit program draws
// meshes instanced, the flat program coloured and textured triangles (lines, labels, UI).
#pragma once

#include <cstdint>
#include <string>

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/platform/sdl/Gl.h"
#include "engine/render/DrawList.h"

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
// by the ambient light and two directional lights, fogged on view depth. Built in variants,
// textured or not, glowing or not and for one fog mode, each the first time it is drawn with.
class LitProgram {
  public:
    // Builds the plain variant, so a fault in the sources shows at start.
    bool Build(std::string& error);
    void Release();
    // The camera's view, light and fog for the draws that follow, in whichever variant.
    void Begin(const Matrix4x4& view, const Matrix4x4& viewProj, const DrawLighting& lighting);
    // Binds the variant for textured or plain meshes, with or without emission; false (said
    // once in the log) when it cannot be built.
    bool Use(bool textured, bool emissive);

  private:
    struct Variant {
        GLuint id = 0;
        GLint view = -1, viewProj = -1, ambient = -1, lightDir = -1, lightColor = -1, tex = -1,
              fogMode = -1, fogColor = -1, fogParams = -1;
        std::uint64_t stamp = 0;  // the Begin whose values it holds
        bool failed = false;
    };
    bool Compile(Variant& v, bool textured, bool emissive, int fogMode, std::string& error);
    void Upload(const Variant& v) const;

    Variant variants_[2][2][4];  // [textured][emissive][fog: 0 off, else 1 + FogMode]
    std::uint64_t stamp_ = 0;
    Matrix4x4 view_, viewProj_;
    DrawLighting lighting_;
};

// Coloured, textured triangles in any space, fogged or not: a variant for a camera's
// pieces (lines, labels), fogged as its lighting says, and one without fog for the screen.
class FlatProgram {
  public:
    bool Build(std::string& error);
    void Release();
    // Binds the program for this space; with `lighting`, fogged as it says.
    void Use(const Matrix4x4& viewProj, const Matrix4x4& view, const DrawLighting* lighting) const;

  private:
    struct Variant {
        GLuint id = 0;
        GLint view = -1, viewProj = -1, tex = -1, fogMode = -1, fogColor = -1, fogParams = -1;
    };
    static bool Compile(Variant& v, bool fogged, std::string& error);
    Variant fogged_, plain_;
};

}  // namespace engine::gl
