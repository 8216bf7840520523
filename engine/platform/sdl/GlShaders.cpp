// The shader sources of the GL back end and the programs built from them.
//
//   Sources ......... the lit program (instanced meshes), the shared fog, the flat program
//   LitProgram ...... variants (textured or not, glowing or not, one fog mode), the view,
//                     lights and fog
//   FlatProgram ..... variants (fogged or not), the space and fog
#include "engine/platform/sdl/GlShaders.h"

#include "engine/core/Debug.h"
#include "engine/platform/sdl/GlUtil.h"
#include "engine/render/DrawList.h"

namespace engine::gl {
namespace {

// ---------------------------------------------------------------- sources

// Lit meshes are drawn instanced: every renderer sharing a mesh and a texture is one draw,
// each instance bringing its model and normal matrices, colour and emission.
const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec3 iEmission;
layout(location = 9) in vec3 iNormal0;
layout(location = 10) in vec3 iNormal1;
layout(location = 11) in vec3 iNormal2;
layout(location = 12) in vec4 aColor;
uniform mat4 uView;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec2 vUv;
out float vDepth;
out vec4 vColor;
out vec3 vEmission;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPos, 1.0);
    vNormal = mat3(iNormal0, iNormal1, iNormal2) * aNormal;
    vUv = aUv;
    vColor = iColor * aColor;
    vEmission = iEmission;
    vDepth = -(uView * world).z;
    gl_Position = uViewProj * world;
}
)";

// Fog shared by both programs: linear, exponential or squared exponential on view depth.
// A lit variant built for one mode (FOG_MODE 1 to 3) computes only that one: a software
// rasteriser works out every branch of a per-pixel choice. With FOG_MODE 0 the uniform
// chooses, which is also how fog that is off is drawn. (GLSL ES refuses an #if on a name
// never defined, so every program defines it.)
#define RUNNER_FOG_GLSL                                                                         \
    "uniform int uFogMode;\n"                                                                   \
    "uniform vec3 uFogColor;\n"                                                                 \
    "uniform vec3 uFogParams;\n"                                                                \
    "vec3 Fog(vec3 c, float d) {\n"                                                             \
    "    float f = 1.0;\n"                                                                      \
    "#if FOG_MODE == 1\n"                                                                       \
    "    f = (uFogParams.y - d) / max(uFogParams.y - uFogParams.x, 1e-4);\n"                    \
    "#elif FOG_MODE == 2\n"                                                                     \
    "    f = exp(-uFogParams.z * d);\n"                                                         \
    "#elif FOG_MODE == 3\n"                                                                     \
    "    f = exp(-(uFogParams.z * d) * (uFogParams.z * d));\n"                                  \
    "#else\n"                                                                                   \
    "    if (uFogMode == 1) f = (uFogParams.y - d) / max(uFogParams.y - uFogParams.x, 1e-4);\n" \
    "    else if (uFogMode == 2) f = exp(-uFogParams.z * d);\n"                                 \
    "    else if (uFogMode == 3) f = exp(-(uFogParams.z * d) * (uFogParams.z * d));\n"          \
    "#endif\n"                                                                                  \
    "    return mix(uFogColor, c, clamp(f, 0.0, 1.0));\n"                                       \
    "}\n"

// After the version line and the variant's defines (TEXTURED, EMISSIVE, FOG_MODE).
const char* kLitFragmentBody = RUNNER_FOG_GLSL R"(
in vec3 vNormal;
in vec2 vUv;
in float vDepth;
in vec4 vColor;
in vec3 vEmission;
uniform vec3 uAmbient;
uniform vec3 uLightDir[2];
uniform vec3 uLightColor[2];
uniform sampler2D uTex;
out vec4 outColor;
void main() {
    // Most meshes have no texture: a sample per pixel is the software rasteriser's dearest
    // step, so only the textured variant samples.
#if TEXTURED
    vec4 albedo = vColor * texture(uTex, vUv);
#else
    vec4 albedo = vColor;
#endif
    vec3 n = normalize(vNormal);
    vec3 light = uAmbient;
    for (int i = 0; i < 2; ++i) light += uLightColor[i] * max(dot(n, -uLightDir[i]), 0.0);
    // Most meshes do not glow: their variant skips interpolating an emission of zero, which
    // would add nothing.
#if EMISSIVE
    vec3 c = albedo.rgb * light + vEmission;
#else
    vec3 c = albedo.rgb * light;
#endif
    outColor = vec4(Fog(c, vDepth), albedo.a);
}
)";

const char* kFlatVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUv;
uniform mat4 uView;
uniform mat4 uViewProj;
out vec4 vColor;
out vec2 vUv;
out float vDepth;
void main() {
    vColor = aColor;
    vUv = aUv;
    vDepth = -(uView * vec4(aPos, 1.0)).z;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// After the version line and the variant's define (FOGGED).
const char* kFlatFragmentBody = "#define FOG_MODE 0\n" RUNNER_FOG_GLSL R"(
in vec4 vColor;
in vec2 vUv;
in float vDepth;
uniform sampler2D uTex;
out vec4 outColor;
void main() {
    vec4 c = vColor * texture(uTex, vUv);
    // Screen-space pieces have no fog: their variant leaves out the fog's per-pixel choice,
    // which with fog off and a black fog colour gives back the colour unchanged.
#if FOGGED
    outColor = vec4(Fog(c.rgb, vDepth), c.a);
#else
    outColor = c;
#endif
}
)";

// Fog off, or the scene's fog as the list carries it.
void SetFog(GLint mode, GLint colour, GLint params, const DrawLighting* l) {
    const bool on = l && l->fog;
    glUniform1i(mode, on ? 1 + static_cast<int>(l->fogMode) : 0);
    const DrawLighting none;
    const DrawLighting& f = l ? *l : none;
    glUniform3f(colour, f.fogColor.r, f.fogColor.g, f.fogColor.b);
    glUniform3f(params, f.fogStart, f.fogEnd, f.fogDensity);
}

// The uniforms both programs have: the camera, the texture and the fog.
template <class Variant>
void FindSharedUniforms(Variant& v) {
    v.view = glGetUniformLocation(v.id, "uView");
    v.viewProj = glGetUniformLocation(v.id, "uViewProj");
    v.tex = glGetUniformLocation(v.id, "uTex");
    v.fogMode = glGetUniformLocation(v.id, "uFogMode");
    v.fogColor = glGetUniformLocation(v.id, "uFogColor");
    v.fogParams = glGetUniformLocation(v.id, "uFogParams");
}

}  // namespace

// ---------------------------------------------------------------- lit program

bool LitProgram::Build(std::string& error) {
    // The variant for plain meshes without fog, so faults in the sources show at once.
    return Compile(variants_[0][0][0], false, false, 0, error);
}

bool LitProgram::Compile(Variant& v, bool textured, bool emissive, int fogMode,
                         std::string& error) {
    const std::string fragment = "#version 330 core\n#define TEXTURED " +
                                 std::to_string(textured ? 1 : 0) + "\n#define EMISSIVE " +
                                 std::to_string(emissive ? 1 : 0) + "\n#define FOG_MODE " +
                                 std::to_string(fogMode) + "\n" + kLitFragmentBody;
    v.id = BuildProgram(kLitVertex, fragment.c_str(), error);
    if (!v.id) {
        v.failed = true;
        return false;
    }
    FindSharedUniforms(v);
    v.ambient = glGetUniformLocation(v.id, "uAmbient");
    v.lightDir = glGetUniformLocation(v.id, "uLightDir");
    v.lightColor = glGetUniformLocation(v.id, "uLightColor");
    return true;
}

void LitProgram::Release() {
    for (auto& byTexture : variants_)
        for (auto& byEmission : byTexture)
            for (Variant& v : byEmission) {
                if (v.id) glDeleteProgram(v.id);
                v = {};
            }
}

void LitProgram::Begin(const Matrix4x4& view, const Matrix4x4& viewProj,
                       const DrawLighting& lighting) {
    ++stamp_;
    view_ = view;
    viewProj_ = viewProj;
    lighting_ = lighting;
}

bool LitProgram::Use(bool textured, bool emissive) {
    const int fog = lighting_.fog ? 1 + static_cast<int>(lighting_.fogMode) : 0;
    Variant& v = variants_[textured ? 1 : 0][emissive ? 1 : 0][fog];
    if (!v.id && !v.failed) {
        std::string error;
        if (!Compile(v, textured, emissive, fog, error))
            Debug::LogError("A shader variant cannot be built: " + error);
    }
    if (!v.id) return false;
    glUseProgram(v.id);
    if (v.stamp != stamp_) {
        Upload(v);
        v.stamp = stamp_;
    }
    return true;
}

void LitProgram::Upload(const Variant& v) const {
    const DrawLighting& l = lighting_;
    glUniformMatrix4fv(v.view, 1, GL_FALSE, view_.data());
    glUniformMatrix4fv(v.viewProj, 1, GL_FALSE, viewProj_.data());
    float dirs[6] = {0, -1, 0, 0, -1, 0}, colours[6] = {};
    for (int i = 0; i < l.lightCount && i < 2; ++i) {
        const DrawLight& d = l.lights[std::size_t(i)];
        dirs[i * 3] = d.direction.x;
        dirs[i * 3 + 1] = d.direction.y;
        dirs[i * 3 + 2] = d.direction.z;
        colours[i * 3] = d.color.r;
        colours[i * 3 + 1] = d.color.g;
        colours[i * 3 + 2] = d.color.b;
    }
    glUniform3f(v.ambient, l.ambient.r, l.ambient.g, l.ambient.b);
    glUniform3fv(v.lightDir, 2, dirs);
    glUniform3fv(v.lightColor, 2, colours);
    glUniform1i(v.tex, 0);
    SetFog(v.fogMode, v.fogColor, v.fogParams, &l);
}

// ---------------------------------------------------------------- flat program

bool FlatProgram::Build(std::string& error) {
    return Compile(fogged_, true, error) && Compile(plain_, false, error);
}

bool FlatProgram::Compile(Variant& v, bool fogged, std::string& error) {
    const std::string fragment = std::string("#version 330 core\n#define FOGGED ") +
                                 (fogged ? "1" : "0") + "\n" + kFlatFragmentBody;
    v.id = BuildProgram(kFlatVertex, fragment.c_str(), error);
    if (!v.id) return false;
    FindSharedUniforms(v);
    return true;
}

void FlatProgram::Release() {
    for (Variant* v : {&fogged_, &plain_}) {
        if (v->id) glDeleteProgram(v->id);
        *v = {};
    }
}

void FlatProgram::Use(const Matrix4x4& viewProj, const Matrix4x4& view,
                      const DrawLighting* lighting) const {
    // Without a camera's lighting nothing is fogged; a camera's pieces keep the fog's
    // uniforms, fog on or off, as the lit meshes beside them do.
    const Variant& v = lighting ? fogged_ : plain_;
    glUseProgram(v.id);
    glUniformMatrix4fv(v.viewProj, 1, GL_FALSE, viewProj.data());
    glUniformMatrix4fv(v.view, 1, GL_FALSE, view.data());
    glUniform1i(v.tex, 0);
    if (lighting) SetFog(v.fogMode, v.fogColor, v.fogParams, lighting);
}

}  // namespace engine::gl
