// Small OpenGL helpers for the window back end: shader programs, textures and the
// off-screen frame each frame is drawn into.
#pragma once

#include <cstdint>
#include <string>

#include "engine/platform/sdl/Gl.h"

namespace engine::gl {

// Drops the entries of a GPU cache (values with `lastUsed`) not used for more than `keep`
// frames, calling `release` on each first.
template <class Map, class Release>
void EvictUnused(Map& cache, std::uint64_t frame, std::uint64_t keep, Release release) {
    for (auto it = cache.begin(); it != cache.end();) {
        if (frame - it->second.lastUsed > keep) {
            release(it->second);
            it = cache.erase(it);
        } else {
            ++it;
        }
    }
}

// Compiles and links a program; 0 and `error` on failure.
GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

// An RGBA8 texture from tightly packed pixels, first row at texture coordinate v = 0.
GLuint MakeTexture(int width, int height, const std::uint8_t* rgba, bool smooth);
void UpdateTexture(GLuint texture, int width, int height, const std::uint8_t* rgba);

// A colour and depth target of a given size; drawing goes here and is then copied to
// the window, so the last frame can still be read after it was shown.
class FrameTarget {
  public:
    FrameTarget() = default;
    FrameTarget(const FrameTarget&) = delete;
    FrameTarget& operator=(const FrameTarget&) = delete;
    ~FrameTarget() { Release(); }

    // (Re)creates the target when the size changed; false if the driver refuses it.
    bool Ensure(int width, int height);
    void Bind() const { glBindFramebuffer(GL_FRAMEBUFFER, fbo_); }
    // Copies the picture into the rectangle (x, y, w, h) of the window's frame buffer,
    // pixels from the bottom left.
    void BlitToWindow(int x, int y, int w, int h) const;
    GLuint framebuffer() const { return fbo_; }
    int width() const { return width_; }
    int height() const { return height_; }
    void Release();

  private:
    GLuint fbo_ = 0, colour_ = 0, depth_ = 0;
    int width_ = 0, height_ = 0;
};

}  // namespace engine::gl
