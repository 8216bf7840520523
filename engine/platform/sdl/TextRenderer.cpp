// Fonts, text layout and text textures through SDL2_ttf.
#include "engine/platform/sdl/TextRenderer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/platform/sdl/GlUtil.h"
#include "engine/render/TextLabel.h"

namespace engine::gl {
namespace {

// Turns styled runs of text into textured quads placed in pixels. Layout gives each run a pixel
// size, colour and face, breaks the runs into lines, measures each line and places its pieces.
// Placing a piece renders its text in white, once, into a shared atlas or, when it is too big for
// that, into a texture of its own. Faces, resolved paths and textures are cached in the renderer,
// and EndFrame ages the textures and limits the faces between frames. The UI's measuring functions
// use the same face cache through a global pointer. Layout and the destructor make GL calls, so
// they need a current context.
constexpr const char* kSystemFonts = "/usr/share/fonts/truetype/dejavu/";
constexpr const char* kDefaultFont = "DejaVuSans.ttf";
constexpr std::uint64_t kKeepFrames = 120;  // an unused text texture lives this long
constexpr std::size_t kMaxFonts = 48;       // font faces open at once, sizes included

// CharWidth and LineHeight are handed no renderer, so they find it here. While it is null they
// answer with fixed fractions of the size.
TextRenderer* gMetrics = nullptr;  // the renderer that answers the UI's measurements

// Rounds to the nearest whole pixel but not below 1: 14.4 gives 14 and 0.3 gives 1. The measuring
// functions divide by this result, so it must not be zero.
int PixelSize(float size) {
    return std::max(1, static_cast<int>(std::lround(size)));
}

// The advance of one character in the units of `size`. At size 14.4 the face is opened at 14
// pixels, so an advance of 7 becomes 7 * 14.4 / 14 = 7.2. Without a face or a metric for the
// character, half the size stands in.
float CharWidth(char32_t c, float size, const FontAsset* font) {
    TTF_Font* f = gMetrics ? gMetrics->Font(font, PixelSize(size)) : nullptr;
    int advance = 0;
    if (!f || TTF_GlyphMetrics32(f, static_cast<Uint32>(c), nullptr, nullptr, nullptr, nullptr,
                                 &advance) != 0)
        return 0.5f * size;
    // Metrics are for the whole pixel size; scale back to the size asked for.
    return float(advance) * size / float(PixelSize(size));
}

// Scaled back from the whole pixel size as in CharWidth; without a face, size 20 gives 24.
float LineHeight(float size, const FontAsset* font) {
    TTF_Font* f = gMetrics ? gMetrics->Font(font, PixelSize(size)) : nullptr;
    if (!f) return 1.2f * size;
    return float(TTF_FontLineSkip(f)) * size / float(PixelSize(size));
}

// Words with the spaces after them, and where the run's lines break.
struct Token {
    std::string text;
    std::size_t run;
    bool breakAfter;
};

// Splits "ab  cd\ne" into "ab  ", "cd", an empty token that breaks the line, and "e". A token
// stays within one run, so it has a single style. Comparing bytes works for UTF-8, because a space
// or newline byte does not occur inside a longer character.
void Tokenise(const std::vector<TextRun>& runs, std::vector<Token>& out) {
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const std::string& t = runs[r].text;
        std::size_t i = 0;
        while (i < t.size()) {
            if (t[i] == '\n') {
                out.push_back({"", r, true});
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < t.size() && t[end] != ' ' && t[end] != '\n') ++end;
            while (end < t.size() && t[end] == ' ') ++end;
            out.push_back({t.substr(i, end - i), r, false});
            i = end;
        }
    }
}

}  // namespace

TextRenderer::TextRenderer() {
    // Counted: each renderer's TTF_Quit then balances its own TTF_Init, so one renderer going
    // does not close the fonts of another.
    ok_ = TTF_Init() == 0;
    if (ok_) {
        gMetrics = this;
        Text::measure = {&CharWidth, &LineHeight};
    }
}

TextRenderer::~TextRenderer() {
    // A renderer constructed later may have taken over the measurements; its hooks must survive
    // this one's destruction.
    if (gMetrics == this) {
        gMetrics = nullptr;
        Text::measure = {};
    }
    for (auto& [key, t] : textures_)
        if (t.own) glDeleteTextures(1, &t.id);
    if (atlas_) glDeleteTextures(1, &atlas_);
    for (auto& [key, f] : fonts_)
        if (f) TTF_CloseFont(f);
    // Comes after the faces are closed, since they must not outlive the library.
    if (ok_) TTF_Quit();
}

// Tries the candidates in order and remembers the answer by file name, an empty one included, so
// the disk is searched once per name. An empty name skips the first two candidates and can match
// just the default font.
std::string TextRenderer::ResolveFont(const std::string& file) {
    auto it = resolved_.find(file);
    if (it != resolved_.end()) return it->second;
    namespace fs = std::filesystem;
    std::string found;
    std::error_code ec;
    for (const std::string& candidate :
         {contentRoot_.empty() ? std::string() : contentRoot_ + "/fonts/" + file,
          std::string(kSystemFonts) + file, std::string(kSystemFonts) + kDefaultFont}) {
        if (!candidate.empty() && !file.empty() && fs::is_regular_file(candidate, ec)) {
            found = candidate;
            break;
        }
        if (file.empty() && candidate.ends_with(kDefaultFont) && fs::is_regular_file(candidate, ec))
            found = candidate;
    }
    resolved_[file] = found;
    return found;
}

// The cache owns the face: callers must not close it, nor keep it past EndFrame, which may close
// every face.
TTF_Font* TextRenderer::Font(const FontAsset* asset, int pixelSize, int outline) {
    if (!ok_) return nullptr;
    std::string path = ResolveFont(asset ? asset->fontFile : kDefaultFont);
    if (path.empty()) return nullptr;
    // The outline is part of the key because it is set on the face itself; sharing one face would
    // give plain text an outline too.
    auto key = std::make_tuple(path, pixelSize, outline);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(path.c_str(), pixelSize);
    if (f && outline > 0) TTF_SetFontOutline(f, outline);
    fonts_[key] = f;  // a failed open is remembered as null, not retried every frame
    return f;
}

float TextRenderer::Width(TTF_Font* f, const std::string& text) {
    int w = 0, h = 0;
    if (!f || text.empty() || TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0) return 0;
    return float(w);
}

// Finds or renders one piece of text. Colour is not in the key: the pixels are white and the
// colour travels in PlacedText, so a text that changes colour or fades keeps its texture.
const TextRenderer::Texture* TextRenderer::TextTexture(const FontAsset* asset, int px, int outline,
                                                       const std::string& text) {
    TTF_Font* f = Font(asset, px, outline);
    if (!f || text.empty()) return nullptr;
    std::string key = ResolveFont(asset ? asset->fontFile : kDefaultFont);
    // The zero bytes keep the fields apart, so size 12 with outline 1 cannot read the same as size
    // 1 with outline 21.
    key += '\0' + std::to_string(px) + '\0' + std::to_string(outline) + '\0' + text;
    auto it = textures_.find(key);
    if (it == textures_.end()) {
        Texture t;
        SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
        // RGBA32 puts the bytes in the order red, green, blue, alpha on any machine, as the
        // GL_RGBA byte upload expects.
        SDL_Surface* rgba = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
        if (rgba) {
            // Rows without padding, top row first (drawn with v flipped).
            std::vector<std::uint8_t> pixels(std::size_t(rgba->w) * std::size_t(rgba->h) * 4);
            SDL_LockSurface(rgba);
            for (int y = 0; y < rgba->h; ++y)
                std::copy_n(static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch,
                            std::size_t(rgba->w) * 4, pixels.data() + std::size_t(y * rgba->w) * 4);
            SDL_UnlockSurface(rgba);
            t.w = rgba->w;
            t.h = rgba->h;
            int ax = 0, ay = 0;
            if (!atlas_) StartAtlas();
            if (!Pack(t.w, t.h, ax, ay)) {
                // Full: start it again. Pieces already laid out this frame may show what
                // replaces them for this one frame.
                std::erase_if(textures_, [](const auto& e) { return !e.second.own; });
                StartAtlas();
                Pack(t.w, t.h, ax, ay);
            }
            if (t.w + 4 <= kAtlasSize && t.h + 4 <= kAtlasSize) {
                // With its clear border: the place may hold an earlier piece's pixels.
                const int bw = t.w + 4, bh = t.h + 4;
                std::vector<std::uint8_t> framed(std::size_t(bw) * std::size_t(bh) * 4, 0);
                for (int y = 0; y < t.h; ++y)
                    std::copy_n(pixels.data() + std::size_t(y) * std::size_t(t.w) * 4,
                                std::size_t(t.w) * 4,
                                framed.data() + (std::size_t(y + 2) * std::size_t(bw) + 2) * 4);
                glBindTexture(GL_TEXTURE_2D, atlas_);
                glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                // Pack returns the corner inside the border, so the upload starts 2 pixels before
                // it. A piece at x = 8 uploads from 6, while its uv starts at 8 / 2048 and leaves
                // the border out.
                glTexSubImage2D(GL_TEXTURE_2D, 0, ax - 2, ay - 2, bw, bh, GL_RGBA, GL_UNSIGNED_BYTE,
                                framed.data());
                const float k = 1.0f / float(kAtlasSize);
                t.id = atlas_;
                t.own = false;
                t.uv[0] = float(ax) * k;
                t.uv[1] = float(ay) * k;
                t.uv[2] = float(ax + t.w) * k;
                t.uv[3] = float(ay + t.h) * k;
            } else {
                // For a piece over 2044 pixels on a side. It keeps the default uv of the whole
                // texture and `own`, which marks it for deletion when it is evicted or the
                // renderer goes.
                t.id = MakeTexture(t.w, t.h, pixels.data(), true);
            }
        }
        if (rgba) SDL_FreeSurface(rgba);
        if (s) SDL_FreeSurface(s);
        // A failed render is stored too, with id 0, so it is not tried again each frame while the
        // entry is in use.
        it = textures_.emplace(std::move(key), t).first;
    }
    it->second.lastUsed = frame_;
    return it->second.id ? &it->second : nullptr;
}

// Makes the atlas on first use and afterwards just resets the shelves. The texture id stays the
// same, so pieces already laid out still name a live texture.
void TextRenderer::StartAtlas() {
    if (!atlas_) {
        std::vector<std::uint8_t> clear(std::size_t(kAtlasSize) * kAtlasSize * 4, 0);
        atlas_ = MakeTexture(kAtlasSize, kAtlasSize, clear.data(), true);
    }
    // A white block in the corner for untextured quads.
    const std::vector<std::uint8_t> white(4 * 4 * 4, 255);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
    // The first shelf starts past the 4-pixel white block and a 2-pixel gap. whiteU and whiteV
    // point at 2, the middle of the block, so smooth sampling there meets white alone.
    shelfX_ = 6;
    shelfY_ = 0;
    shelfH_ = 4;
}

// Fills the current shelf and opens a new one below its tallest piece when the width runs out. On
// a fresh atlas a 20 × 10 piece takes 24 × 14 from x = 6: it lands at (8, 2), the shelf continues
// at 30 and is 14 high.
bool TextRenderer::Pack(int w, int h, int& x, int& y) {
    // Space around each piece, so smooth sampling of a scaled piece does not bleed.
    const int pw = w + 4, ph = h + 4;
    if (pw > kAtlasSize || ph > kAtlasSize) return false;
    if (shelfX_ + pw > kAtlasSize) {
        shelfY_ += shelfH_;
        shelfX_ = 0;
        shelfH_ = 0;
    }
    if (shelfY_ + ph > kAtlasSize) return false;
    x = shelfX_ + 2;
    y = shelfY_ + 2;
    shelfX_ += pw;
    shelfH_ = std::max(shelfH_, ph);
    return true;
}

// ---------------------------------------------------------------- layout

// Each run's pixel size, colour and face.
struct TextRenderer::RunStyle {
    int px;
    Color color;
    TTF_Font* font;
};

// A stretch of one run within a line, and the lines they make up.
struct TextRenderer::Piece {
    std::string text;
    std::size_t run;
    float width = 0;
};
struct TextRenderer::Line {
    std::vector<Piece> pieces;
    float width = 0;
    std::size_t sizeRun = 0;  // whose size an empty line takes
};

// All lines are broken before any is placed, because without a wrap width the alignment is
// relative to the widest line. No runs at all still give one empty line, so the block has a
// height.
TextBlock TextRenderer::Layout(const std::vector<TextRun>& runs, const TextStyle& style) {
    TextBlock block;
    if (!ok_) return block;
    const std::vector<RunStyle> rs = StyleRuns(runs, style);
    const std::vector<Line> lines = BreakLines(runs, rs, style);
    for (const Line& l : lines) block.width = std::max(block.width, l.width);
    const float alignWidth = style.wrapWidth > 0 ? style.wrapWidth : block.width;
    float top = 0;
    for (const Line& l : lines) {
        const LineMetrics m = Measure(l, rs, style);
        float x = style.alignX * (alignWidth - l.width);
        for (const Piece& p : l.pieces) {
            // Puts the pieces of a line on one baseline: with a line ascent of 30, a piece whose
            // ascent is 20 is moved down by 10.
            PlacePiece(p, rs[p.run], style, x,
                       top + float(m.ascent - TTF_FontAscent(rs[p.run].font)), block);
            x += p.width;
        }
        top += float(m.skip) * style.lineSpacing;
    }
    block.height = top;
    return block;
}

// The result is parallel to `runs`; pieces and tokens carry a run's index to look up its style
// here. A run's own size is in the text's units, so 14 at 1.5 pixels per unit becomes 21 pixels.
std::vector<TextRenderer::RunStyle> TextRenderer::StyleRuns(const std::vector<TextRun>& runs,
                                                            const TextStyle& style) {
    const Color face = style.font ? style.font->faceColor : Color::white();
    std::vector<RunStyle> rs;
    rs.reserve(runs.size());
    for (const TextRun& r : runs) {
        float size = r.size > 0 ? float(r.size) : style.size;
        int px = PixelSize(size * style.pixelsPerUnit);
        rs.push_back({px, (r.hasColor ? r.color : style.color) * face, Font(style.font, px)});
    }
    return rs;
}

// Adds tokens to the last line until one does not fit, then finishes that line and adds the token
// to a new one. The second try cannot fail, since an empty line accepts any word, however wide.
std::vector<TextRenderer::Line> TextRenderer::BreakLines(const std::vector<TextRun>& runs,
                                                         const std::vector<RunStyle>& rs,
                                                         const TextStyle& style) {
    std::vector<Token> tokens;
    Tokenise(runs, tokens);
    std::vector<Line> lines(1);
    // A finished line loses the spaces after its last word.
    auto finish = [&] {
        Line& l = lines.back();
        if (!l.pieces.empty()) {
            Piece& last = l.pieces.back();
            while (!last.text.empty() && last.text.back() == ' ') last.text.pop_back();
            l.width -= last.width;
            last.width = Width(rs[last.run].font, last.text);
            l.width += last.width;
        }
        // Must be the last step: growing the vector may move the lines and leave `l` dangling.
        lines.emplace_back();
    };
    for (const Token& tk : tokens) {
        if (!tk.text.empty() && !AddWord(tk.text, tk.run, rs, style, lines.back())) {
            finish();
            AddWord(tk.text, tk.run, rs, style, lines.back());
        }
        // Set before the break is handled, so the empty line in "a\n\nb" takes its height from the
        // run holding the newline.
        lines.back().sizeRun = tk.run;
        if (tk.breakAfter) finish();
    }
    // A newline at the very end adds no line: "a\n" is one line and "a\n\n" is two.
    if (lines.back().pieces.empty() && lines.size() > 1) lines.pop_back();
    return lines;
}

bool TextRenderer::AddWord(const std::string& text, std::size_t run,
                           const std::vector<RunStyle>& rs, const TextStyle& style, Line& l) {
    TTF_Font* f = rs[run].font;
    // A word of the same run as the piece before joins it, so kerning runs across.
    const bool merge = !l.pieces.empty() && l.pieces.back().run == run;
    // A joined piece is measured again as a whole, so its old width is taken out first. With a
    // line of 60 whose last piece is 20, `before` is 40 and the longer piece's width is added to
    // that.
    const float before = merge ? l.width - l.pieces.back().width : l.width;
    std::string word = text;
    while (!word.empty() && word.back() == ' ') word.pop_back();
    // Whether the word fits is asked without its trailing spaces; a line takes at least one.
    const float fit = before + (merge ? Width(f, l.pieces.back().text + word) : Width(f, word));
    if (style.wrapWidth > 0 && !l.pieces.empty() && fit > style.wrapWidth) return false;
    if (merge) {
        l.pieces.back().text += text;
        l.pieces.back().width = Width(f, l.pieces.back().text);
    } else {
        l.pieces.push_back({text, run, Width(f, text)});
    }
    l.width = before + l.pieces.back().width;
    return true;
}

// Takes the largest ascent and the largest line skip separately, so they may come from different
// faces when runs of several sizes share a line.
TextRenderer::LineMetrics TextRenderer::Measure(const Line& l, const std::vector<RunStyle>& rs,
                                                const TextStyle& style) {
    LineMetrics m;
    auto measure = [&](std::size_t run) {
        if (TTF_Font* f = run < rs.size() ? rs[run].font : nullptr) {
            m.ascent = std::max(m.ascent, TTF_FontAscent(f));
            m.skip = std::max(m.skip, TTF_FontLineSkip(f));
        }
    };
    if (l.pieces.empty()) measure(l.sizeRun);
    for (const Piece& p : l.pieces) measure(p.run);
    // With no face to ask, the line still takes up the height of the style's pixel size.
    if (m.skip == 0) m.skip = PixelSize(style.size * style.pixelsPerUnit);
    return m;
}

void TextRenderer::PlacePiece(const Piece& p, const RunStyle& s, const TextStyle& style, float x,
                              float y, TextBlock& block) {
    const Texture* tex = TextTexture(style.font, s.px, 0, p.text);
    if (!tex) return;
    PlacedText out;
    out.texture = tex->id;
    std::copy_n(tex->uv, 4, out.uv);
    out.x = x;
    out.y = y;
    out.w = float(tex->w);
    out.h = float(tex->h);
    out.color = s.color;
    // The outline width is a fraction of the pixel size: 0.05 at 40 pixels gives 2. A thin one
    // that rounds to 0 is raised to 1, so it does not vanish at small sizes.
    const int o = style.font && style.font->outlineWidth > 0
                      ? std::max(1, int(std::lround(style.font->outlineWidth * s.px)))
                      : 0;
    // The face's values are copied out before this call, because it may restart the atlas and
    // erase the entry `tex` points to. The outlined image is larger by `o` on each side, so it is
    // placed that much up and left.
    if (const Texture* ot = o ? TextTexture(style.font, s.px, o, p.text) : nullptr) {
        out.outline = ot->id;
        std::copy_n(ot->uv, 4, out.outlineUv);
        out.outlineX = out.x - float(o);
        out.outlineY = out.y - float(o);
        out.outlineW = float(ot->w);
        out.outlineH = float(ot->h);
        out.outlineColor = style.font->outlineColor;
        // The outline fades with its text (an announcement fading out).
        out.outlineColor.a *= s.color.a;
    }
    block.pieces.push_back(out);
}

// Must not run during a Layout, whose run styles hold faces from the cache. Closing faces leaves
// the cached textures usable, as they hold finished pixels.
void TextRenderer::EndFrame() {
    ++frame_;
    if (fonts_.size() > kMaxFonts) {
        // Animated sizes can open many faces; start over between frames, when no face is
        // in use, rather than grow without end.
        for (auto& [k, f] : fonts_)
            if (f) TTF_CloseFont(f);
        fonts_.clear();
    }
    // Atlas pieces just leave their place; it is taken again when the atlas starts over.
    EvictUnused(textures_, frame_, kKeepFrames, [](auto& t) {
        if (t.id && t.own) glDeleteTextures(1, &t.id);
    });
}

}  // namespace engine::gl
