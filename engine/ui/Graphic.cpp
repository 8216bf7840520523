// Graphics, image fills, and the rich-text tags of texts.
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// Looks up a graphic's transform and canvas, clamps image fills, and turns a text's tagged string
// into styled runs that can be measured. The setters of Text only store the new value and mark the
// runs stale; runs() parses on the next read and caches the result, and plainText and Measure both
// read through it. The parser makes one pass, cutting the input at each tag it handles and leaving
// other tags in as literal text.
RectTransform* Graphic::rectTransform() const {
    return GetComponent<RectTransform>();
}
Canvas* Graphic::canvas() const {
    return gameObject().GetComponentInParent<Canvas>();
}

void Image::SetFillAmount(float f) {
    fillAmount_ = Mathf::Clamp01(f);
}

namespace {

struct NamedColor {
    const char* name;
    Color color;
};

// The colour names that tags accept.
constexpr NamedColor kNames[] = {
    {"aqua", {0, 1, 1, 1}},
    {"black", {0, 0, 0, 1}},
    {"blue", {0, 0, 1, 1}},
    {"brown", {0.647f, 0.165f, 0.165f, 1}},
    {"cyan", {0, 1, 1, 1}},
    {"darkblue", {0, 0, 0.627f, 1}},
    {"fuchsia", {1, 0, 1, 1}},
    {"green", {0, 0.502f, 0, 1}},
    {"grey", {0.502f, 0.502f, 0.502f, 1}},
    {"gray", {0.502f, 0.502f, 0.502f, 1}},
    {"lightblue", {0.678f, 0.847f, 0.902f, 1}},
    {"lime", {0, 1, 0, 1}},
    {"magenta", {1, 0, 1, 1}},
    {"maroon", {0.502f, 0, 0, 1}},
    {"navy", {0, 0, 0.502f, 1}},
    {"olive", {0.502f, 0.502f, 0, 1}},
    {"orange", {1, 0.647f, 0, 1}},
    {"purple", {0.502f, 0, 0.502f, 1}},
    {"red", {1, 0, 0, 1}},
    {"silver", {0.753f, 0.753f, 0.753f, 1}},
    {"teal", {0, 0.502f, 0.502f, 1}},
    {"white", {1, 1, 1, 1}},
    {"yellow", {1, 1, 0, 1}},
};

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Strips one matching pair of quotes; a lone or mismatched quote stays, and the value then fails
// to parse.
std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// Counts code points, so multi-byte characters are measured once.
std::size_t CodePoints(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// The code point starting at s[i]; i moves past it. Broken sequences read as U+FFFD.
char32_t DecodeUtf8(std::string_view s, std::size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i++]);
    // The high bits of the lead byte give the number of continuation bytes: 110 one, 1110 two,
    // 11110 three. A stray continuation byte or invalid lead gives -1 and uses up just itself, so
    // a caller's loop still moves forward.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0) return 0xFFFD;
    // The mask keeps the lead's payload bits. For the euro sign, E2 82 AC, that leaves 2, then
    // 0x82, then 0x20AC.
    char32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
    for (int k = 0; k < extra; ++k) {
        // i stays on the byte that does not fit, so it is decoded next as a start of its own.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

}  // namespace

// Writes out only when it returns true. Alpha is 1 when a hex value has three or six digits.
bool ParseTagColor(std::string_view value, Color& out) {
    value = Unquote(value);
    if (!value.empty() && value[0] == '#') {
        std::string_view h = value.substr(1);
        int digits[8];
        // Checks no more digits than the array holds; a longer value is refused by the default
        // case below.
        for (std::size_t i = 0; i < h.size() && i < 8; ++i)
            if ((digits[i] = Hex(h[i])) < 0) return false;
        // Two digits make a byte: 80 is 8 * 16 + 0 = 128, about 0.502. One digit counts as
        // doubled: 8 * 17 = 136, the same as 88.
        auto pair = [&](int i) { return float(digits[i] * 16 + digits[i + 1]) / 255.0f; };
        auto single = [&](int i) { return float(digits[i] * 17) / 255.0f; };
        switch (h.size()) {
            case 3:
                out = {single(0), single(1), single(2), 1};
                return true;
            case 4:
                out = {single(0), single(1), single(2), single(3)};
                return true;
            case 6:
                out = {pair(0), pair(2), pair(4), 1};
                return true;
            case 8:
                out = {pair(0), pair(2), pair(4), pair(6)};
                return true;
            default:
                return false;
        }
    }
    for (const NamedColor& n : kNames) {
        // Equal lengths keep the comparison inside n.name. Only the tag's side is lowered, so
        // entries in kNames must be lower case to match.
        if (value.size() != std::char_traits<char>::length(n.name)) continue;
        bool same = std::equal(value.begin(), value.end(), n.name, [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == b;
        });
        if (same) {
            out = n.color;
            return true;
        }
    }
    return false;
}

std::vector<TextRun> ParseRichText(std::string_view text) {
    std::vector<TextRun> runs;
    ParseRichText(text, runs);
    return runs;
}

// Reuses the elements already in runs, with their string storage, and cuts off leftovers at the
// end. A tag left open styles the text up to the end; a closing tag with nothing open stays in as
// text.
void ParseRichText(std::string_view text, std::vector<TextRun>& runs) {
    // The open tags; kept between calls so parsing a changed label does not allocate.
    static thread_local std::vector<Color> colors;
    static thread_local std::vector<int> sizes;
    colors.clear();
    sizes.clear();
    std::size_t used = 0;
    // Text between two handled tags is one stretch of the input: [start, i).
    std::size_t start = 0;
    // Must run before the stacks change, since it styles the stretch with the tags open at that
    // moment. Size 0 means no size tag, and Measure then uses fontSize.
    auto flush = [&](std::size_t end) {
        if (end <= start) return;
        std::string_view piece = text.substr(start, end - start);
        const bool hasColor = !colors.empty();
        const Color color = hasColor ? colors.back() : Color();
        const int size = sizes.empty() ? 0 : sizes.back();
        // Neighbours in the same style join up.
        if (used > 0 && runs[used - 1].hasColor == hasColor &&
            (!hasColor || runs[used - 1].color == color) && runs[used - 1].size == size) {
            runs[used - 1].text += piece;
            return;
        }
        if (used == runs.size()) runs.emplace_back();
        TextRun& r = runs[used++];
        r.text.assign(piece);
        r.hasColor = hasColor;
        r.color = color;
        r.size = size;
    };
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            std::size_t close = text.find('>', i + 1);
            if (close != std::string_view::npos) {
                std::string_view tag = text.substr(i + 1, close - i - 1);
                bool handled = false;
                Color c;
                int size = 0;
                if (tag.starts_with("color=") && ParseTagColor(tag.substr(6), c)) {
                    flush(i);
                    colors.push_back(c);
                    handled = true;
                } else if (tag.starts_with("size=")) {
                    std::string_view v = Unquote(tag.substr(5));
                    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), size);
                    // The whole value must be a positive int: 20 passes, while 20px, 0 and -5
                    // leave the tag in the text.
                    if (ec == std::errc() && p == v.data() + v.size() && size > 0) {
                        flush(i);
                        sizes.push_back(size);
                        handled = true;
                    }
                } else if (tag == "/color" && !colors.empty()) {
                    flush(i);
                    colors.pop_back();
                    handled = true;
                } else if (tag == "/size" && !sizes.empty()) {
                    flush(i);
                    sizes.pop_back();
                    handled = true;
                }
                if (handled) {
                    i = start = close + 1;
                    continue;
                }
            }
        }
        // Moves on by one character even after an unhandled tag, so a handled one that starts
        // before the same closing bracket is still found.
        ++i;
    }
    flush(text.size());
    runs.resize(used);
}

void Text::SetText(std::string t) {
    if (t == text_) return;
    text_ = std::move(t);
    parsed_ = false;
}

void Text::AssignText(std::string_view t) {
    if (t == text_) return;
    text_.assign(t);
    parsed_ = false;
}

void Text::SetSupportRichText(bool on) {
    if (on == rich_) return;
    rich_ = on;
    parsed_ = false;
}

// The returned reference is to the cache itself, so its contents change when a setter is followed
// by another call here.
const std::vector<TextRun>& Text::runs() const {
    if (!parsed_) {
        if (rich_) {
            ParseRichText(text_, runs_);
        } else {
            runs_.resize(text_.empty() ? 0 : 1);
            if (!text_.empty()) {
                runs_[0].text.assign(text_);
                runs_[0].hasColor = false;
                runs_[0].color = Color();
                runs_[0].size = 0;
            }
        }
        parsed_ = true;
    }
    return runs_;
}

std::string Text::plainText() const {
    std::string out;
    for (const TextRun& r : runs()) out += r.text;
    return out;
}

// Gives the widest line and the sum of the line heights. Without callbacks, lines of 2 and 4
// characters at size 20 and spacing 1 are 20 and 40 wide and 24 tall each, so the result is 40 by
// 48.
void Text::Measure(float& width, float& height) const {
    const FontAsset* f = font.get();
    width = height = 0;
    // Kept outside the loop over runs, because a line may span several and is as tall as its
    // largest size.
    float lineWidth = 0, lineSize = 0;
    auto endLine = [&] {
        float s = lineSize > 0 ? lineSize : float(fontSize);
        height += (measure.lineHeight ? measure.lineHeight(s, f) : 1.2f * s) * lineSpacing;
        width = std::max(width, lineWidth);
        lineWidth = lineSize = 0;
    };
    for (const TextRun& r : runs()) {
        float s = float(r.size > 0 ? r.size : fontSize);
        std::string_view t = r.text;
        while (!t.empty()) {
            std::size_t nl = t.find('\n');
            std::string_view part = t.substr(0, nl);
            if (!part.empty()) lineSize = std::max(lineSize, s);
            if (measure.charWidth) {
                for (std::size_t k = 0; k < part.size();) {
                    char32_t cp = DecodeUtf8(part, k);
                    lineWidth += measure.charWidth(cp, s, f);
                }
            } else {
                lineWidth += 0.5f * s * float(CodePoints(part));
            }
            if (nl == std::string_view::npos) break;
            // A blank line takes the size of the run that holds its break, so it still has height.
            if (lineSize == 0) lineSize = s;
            endLine();
            t.remove_prefix(nl + 1);
        }
    }
    // Closes a last line that has no break after it. After a trailing break both values are 0 and
    // no line is added, and empty text stays 0 by 0.
    if (lineWidth > 0 || lineSize > 0) endLine();
}

float Text::preferredWidth() const {
    float w, h;
    Measure(w, h);
    return w;
}

float Text::preferredHeight() const {
    float w, h;
    Measure(w, h);
    return h;
}

}  // namespace engine
