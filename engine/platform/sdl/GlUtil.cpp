// Shader programs, textures and the off-screen frame target.
#include "engine/platform/sdl/GlUtil.h"

#include <cstring>
#include <vector>

namespace engine::gl {
namespace {

// Turns GLSL text into linked programs, uploads RGBA pixels as textures, and keeps an off-screen
// framebuffer that can be copied to the window. BuildProgram compiles each stage, then links them;
// a zero handle means failure, with the driver's log left in error. FrameTarget::Ensure has to
// succeed before BlitToWindow has anything to copy. Everything here needs a current GL context,
// and the texture functions leave their texture bound.
GLuint Compile(GLenum kind, const char* source, std::string& error) {
    GLuint s = glCreateShader(kind);
#if defined(__EMSCRIPTEN__)
    // WebGL 2 takes GLSL ES 3.00, which the shaders are apart from their first line and the
    // precision it asks for.
    std::string es;
    constexpr const char* kDesktop = "#version 330 core\n";
    if (std::strncmp(source, kDesktop, std::strlen(kDesktop)) == 0) {
        es = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
        es += source + std::strlen(kDesktop);
        // source now points into es, which is declared outside this block so that its buffer lasts
        // until glShaderSource has copied the text.
        source = es.c_str();
    }
#endif
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // The reported length includes the terminating null. At least one zeroed byte is kept, so
        // an empty log still reads as an empty string.
        std::vector<char> log(static_cast<std::size_t>(len > 1 ? len : 1));
        glGetShaderInfoLog(s, len, nullptr, log.data());
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                " shader: " + log.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, std::string& error) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, error);
    if (!vs) return 0;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // While attached, the shaders are only marked for deletion; they go with the program, which
    // leaves p as the one handle to free.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<std::size_t>(len > 1 ? len : 1));
        glGetProgramInfoLog(p, len, nullptr, log.data());
        error = std::string("link: ") + log.data();
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

GLuint MakeTexture(int width, int height, const std::uint8_t* rgba, bool smooth) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
    // Only level 0 is uploaded, so the filter must not use mipmaps: GL's default minifying filter
    // does, and would leave the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Rows are read without padding. At an alignment of 8, a row of 3 pixels (12 bytes) would be
    // read as 16.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return t;
}

void UpdateTexture(GLuint texture, int width, int height, const std::uint8_t* rgba) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Specifies the whole level anew, so the size may differ from before; filters and wrapping
    // stay as they were set.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

bool FrameTarget::Ensure(int width, int height) {
    if (fbo_ && width == width_ && height == height_) return true;
    Release();
    width_ = width;
    height_ = height;
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glGenRenderbuffers(1, &colour_);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    // Depth alone: nothing draws with a stencil, and a software rasteriser keeps a stencil's
    // bits at every depth write.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Release also zeroes the handles and size, so the next Ensure tries again instead of
    // returning early.
    if (!ok) Release();
    return ok;
}

void FrameTarget::BlitToWindow(int x, int y, int w, int h) const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The destination is given by corners: x = 100 and w = 800 end at 900. Differing sizes are
    // scaled to the nearest pixel.
    glBlitFramebuffer(0, 0, width_, height_, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void FrameTarget::Release() {
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    if (colour_) glDeleteRenderbuffers(1, &colour_);
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    fbo_ = colour_ = depth_ = 0;
    width_ = height_ = 0;
}

}  // namespace engine::gl
