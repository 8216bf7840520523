// Text for the window back end: fonts through SDL2_ttf, lines laid out from the UI's
// rich-text runs (wrapped to a width, aligned), and a cache of one texture per drawn piece.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/math/Color.h"
#include "engine/platform/sdl/Gl.h"
#include "engine/ui/Graphic.h"

typedef struct _TTF_Font TTF_Font;

namespace engine::gl {

// A piece of text in one colour and size, placed in the block's pixels (x right, y down
// from the block's top left).
// `uv` is the piece's part of its texture: left, top, right, bottom.
struct PlacedText {
    GLuint texture = 0;
    float x = 0, y = 0, w = 0, h = 0;
    float uv[4] = {0, 0, 1, 1};
    Color color;
    GLuint outline = 0;  // drawn under the face when the font has an outline
    float outlineX = 0, outlineY = 0, outlineW = 0, outlineH = 0;
    float outlineUv[4] = {0, 0, 1, 1};
    Color outlineColor;
};

struct TextBlock {
    std::vector<PlacedText> pieces;
    float width = 0, height = 0;
};

struct TextStyle {
    const FontAsset* font = nullptr;
    Color color = Color::white();  // for runs without a colour of their own
    float size = 14;               // in the text's units
    float lineSpacing = 1;
    float pixelsPerUnit = 1;
    float wrapWidth = 0;  // pixels; 0 lays each line out whole
    float alignX = 0;     // 0 left, 0.5 centre, 1 right, within wrapWidth
};

class TextRenderer {
  public:
    // Starts SDL2_ttf and installs real glyph metrics for the UI's text measurement.
    TextRenderer();
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    bool ok() const { return ok_; }
    // Where fonts are looked for first (the content's "fonts" folder).
    void SetContentRoot(std::string root) { contentRoot_ = std::move(root); }

    TextBlock Layout(const std::vector<TextRun>& runs, const TextStyle& style);
    // Frees textures not drawn for a while; call once a frame.
    void EndFrame();

    // A font file name resolved to a path: the content's fonts, then the DejaVu folder,
    // then DejaVuSans. Empty when none exists.
    std::string ResolveFont(const std::string& file);
    TTF_Font* Font(const FontAsset* asset, int pixelSize, int outline = 0);

    std::size_t cachedTextures() const { return textures_.size(); }
    // The texture most pieces share (0 before the first), and a point of it that is plain
    // white, so untextured quads can go in the same draw as text.
    GLuint atlas() const { return atlas_; }
    float whiteU() const { return 2.0f / float(kAtlasSize); }
    float whiteV() const { return 2.0f / float(kAtlasSize); }

  private:
    struct Texture {
        GLuint id = 0;
        int w = 0, h = 0;
        float uv[4] = {0, 0, 1, 1};
        bool own = true;  // a texture of its own, not a part of the atlas
        std::uint64_t lastUsed = 0;
    };
    static constexpr int kAtlasSize = 2048;
    // The steps of Layout: each run's style, the runs broken into lines (a word at a time,
    // wrapped to the width), each line's metrics, and each piece placed with its outline.
    struct RunStyle;
    struct Piece;
    struct Line;
    struct LineMetrics {
        int ascent = 0, skip = 0;
    };
    std::vector<RunStyle> StyleRuns(const std::vector<TextRun>& runs, const TextStyle& style);
    std::vector<Line> BreakLines(const std::vector<TextRun>& runs, const std::vector<RunStyle>& rs,
                                 const TextStyle& style);
    // Adds a word of run `run` (with its trailing spaces) to the line; false, leaving the
    // line as it was, when the word does not fit.
    bool AddWord(const std::string& text, std::size_t run, const std::vector<RunStyle>& rs,
                 const TextStyle& style, Line& line);
    LineMetrics Measure(const Line& line, const std::vector<RunStyle>& rs, const TextStyle& style);
    void PlacePiece(const Piece& p, const RunStyle& s, const TextStyle& style, float x, float y,
                    TextBlock& block);
    // A place in the atlas for w × h pixels (shelves, left to right, top to bottom); false
    // when it is full or the piece too big.
    bool Pack(int w, int h, int& x, int& y);
    void StartAtlas();
    const Texture* TextTexture(const FontAsset* asset, int px, int outline,
                               const std::string& text);
    float Width(TTF_Font* f, const std::string& text);

    bool ok_ = false;
    std::string contentRoot_;
    std::map<std::tuple<std::string, int, int>, TTF_Font*> fonts_;
    std::unordered_map<std::string, std::string> resolved_;
    std::unordered_map<std::string, Texture> textures_;
    std::uint64_t frame_ = 0;
    GLuint atlas_ = 0;
    int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
};

}  // namespace engine::gl
