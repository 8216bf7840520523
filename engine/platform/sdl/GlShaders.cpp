// The shader sources of the GL back end and the programs built from them.
//
//   Sources ......... the lit program (instanced meshes), the shared fog, the flat program
//   LitProgram ...... building, the view, the lights and fog, texturing
//   FlatProgram ..... building, the space and fog
#include "engine/platform/sdl/GlShaders.h"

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
#define RUNNER_FOG_GLSL                                                                         \
    "uniform int uFogMode;\n"                                                                   \
    "uniform vec3 uFogColor;\n"                                                                 \
    "uniform vec3 uFogParams;\n"                                                                \
    "vec3 Fog(vec3 c, float d) {\n"                                                             \
    "    float f = 1.0;\n"                                                                      \
    "    if (uFogMode == 1) f = (uFogParams.y - d) / max(uFogParams.y - uFogParams.x, 1e-4);\n" \
    "    else if (uFogMode == 2) f = exp(-uFogParams.z * d);\n"                                 \
    "    else if (uFogMode == 3) f = exp(-(uFogParams.z * d) * (uFogParams.z * d));\n"          \
    "    return mix(uFogColor, c, clamp(f, 0.0, 1.0));\n"                                       \
    "}\n"

const char* kLitFragment = "#version 330 core\n" RUNNER_FOG_GLSL R"(
in vec3 vNormal;
in vec2 vUv;
in float vDepth;
in vec4 vColor;
in vec3 vEmission;
uniform vec3 uAmbient;
uniform vec3 uLightDir[2];
uniform vec3 uLightColor[2];
uniform sampler2D uTex;
uniform bool uTextured;
out vec4 outColor;
void main() {
    // Most meshes have no texture: a sample per pixel is the software rasteriser's dearest step.
    vec4 albedo = uTextured ? vColor * texture(uTex, vUv) : vColor;
    vec3 n = normalize(vNormal);
    vec3 light = uAmbient;
    for (int i = 0; i < 2; ++i) light += uLightColor[i] * max(dot(n, -uLightDir[i]), 0.0);
    vec3 c = albedo.rgb * light + vEmission;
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

const char* kFlatFragment = "#version 330 core\n" RUNNER_FOG_GLSL R"(
in vec4 vColor;
in vec2 vUv;
in float vDepth;
uniform sampler2D uTex;
out vec4 outColor;
void main() {
    vec4 c = vColor * texture(uTex, vUv);
    outColor = vec4(Fog(c.rgb, vDepth), c.a);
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

}  // namespace

// ---------------------------------------------------------------- lit program

bool LitProgram::Build(std::string& error) {
    id_ = BuildProgram(kLitVertex, kLitFragment, error);
    if (!id_) return false;
    view_ = glGetUniformLocation(id_, "uView");
    viewProj_ = glGetUniformLocation(id_, "uViewProj");
    ambient_ = glGetUniformLocation(id_, "uAmbient");
    lightDir_ = glGetUniformLocation(id_, "uLightDir");
    lightColor_ = glGetUniformLocation(id_, "uLightColor");
    tex_ = glGetUniformLocation(id_, "uTex");
    textured_ = glGetUniformLocation(id_, "uTextured");
    fogMode_ = glGetUniformLocation(id_, "uFogMode");
    fogColor_ = glGetUniformLocation(id_, "uFogColor");
    fogParams_ = glGetUniformLocation(id_, "uFogParams");
    return true;
}

void LitProgram::Release() {
    if (id_) glDeleteProgram(id_);
    id_ = 0;
}

void LitProgram::Use() const {
    glUseProgram(id_);
}

void LitProgram::SetView(const Matrix4x4& view, const Matrix4x4& viewProj) const {
    glUniformMatrix4fv(view_, 1, GL_FALSE, view.data());
    glUniformMatrix4fv(viewProj_, 1, GL_FALSE, viewProj.data());
}

void LitProgram::SetLighting(const DrawLighting& l) const {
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
    glUniform3f(ambient_, l.ambient.r, l.ambient.g, l.ambient.b);
    glUniform3fv(lightDir_, 2, dirs);
    glUniform3fv(lightColor_, 2, colours);
    glUniform1i(tex_, 0);
    SetFog(fogMode_, fogColor_, fogParams_, &l);
}

void LitProgram::SetTextured(bool textured) const {
    glUniform1i(textured_, textured ? 1 : 0);
}

// ---------------------------------------------------------------- flat program

bool FlatProgram::Build(std::string& error) {
    id_ = BuildProgram(kFlatVertex, kFlatFragment, error);
    if (!id_) return false;
    view_ = glGetUniformLocation(id_, "uView");
    viewProj_ = glGetUniformLocation(id_, "uViewProj");
    tex_ = glGetUniformLocation(id_, "uTex");
    fogMode_ = glGetUniformLocation(id_, "uFogMode");
    fogColor_ = glGetUniformLocation(id_, "uFogColor");
    fogParams_ = glGetUniformLocation(id_, "uFogParams");
    return true;
}

void FlatProgram::Release() {
    if (id_) glDeleteProgram(id_);
    id_ = 0;
}

void FlatProgram::Use(const Matrix4x4& viewProj, const Matrix4x4& view,
                      const DrawLighting* lighting) const {
    glUseProgram(id_);
    glUniformMatrix4fv(viewProj_, 1, GL_FALSE, viewProj.data());
    glUniformMatrix4fv(view_, 1, GL_FALSE, view.data());
    glUniform1i(tex_, 0);
    SetFog(fogMode_, fogColor_, fogParams_, lighting);
}

}  // namespace engine::gl
