// A DOM parse through a SAX handler that keeps the JSON path of the value being read.
#include "engine/core/JsonText.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

namespace engine {
namespace {

using Json = nlohmann::json;
using Dom = nlohmann::detail::json_sax_dom_parser<Json>;

class PathSax : public Dom {
  public:
    PathSax(Json& out, std::size_t maxDepth) : Dom(out, false), maxDepth_(maxDepth) {}

    // Dom stores the value while the argument is evaluated; only then does Value advance the path.
    bool null() { return Value(Dom::null()); }
    bool boolean(bool v) { return Value(Dom::boolean(v)); }
    bool number_integer(Json::number_integer_t v) { return Value(Dom::number_integer(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return Value(Dom::number_unsigned(v)); }
    bool number_float(Json::number_float_t v, const Json::string_t& s) {
        return Value(Dom::number_float(v, s));
    }
    bool string(Json::string_t& v) { return Value(Dom::string(v)); }
    bool binary(Json::binary_t& v) { return Value(Dom::binary(v)); }

    bool start_object(std::size_t n) { return Open(false) && Dom::start_object(n); }
    bool start_array(std::size_t n) { return Open(true) && Dom::start_array(n); }
    bool key(Json::string_t& k) {
        // The DOM keeps the last of two equal keys: an authored value lost without a word.
        Frame& f = frames_.back();
        if (std::find(f.keys.begin(), f.keys.end(), k) != f.keys.end()) {
            problem_ = {Path(), "the key \"" + k + "\" appears twice in one object"};
            return false;
        }
        f.keys.push_back(k);
        f.key = k;
        return Dom::key(k);
    }
    bool end_object() { return Close() && Dom::end_object(); }
    bool end_array() { return Close() && Dom::end_array(); }

    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::detail::exception& e) {
        std::string what = e.what();
        // "[json.exception.parse_error.101] parse error at line 1, ..." reads better without
        // the library's tag; a number overflow carries no place of its own.
        if (auto close = what.find("] ");
            what.rfind("[json.exception.", 0) == 0 && close != std::string::npos)
            what = what.substr(close + 2);
        // The position lies just past the number, so taking off the token's length gives its
        // start: in [1e400], 6 - 5 = 1, reported as column 2. The comparison keeps the unsigned
        // subtraction from wrapping.
        if (e.id == 406)
            what += " (a number too large for a double)" +
                    Place(position >= token.size() ? position - token.size() : 0);
        problem_ = {Path(), "not valid JSON: " + what};
        return false;
    }

    void SetText(std::string_view text) { text_ = text; }
    std::string PlaceOf(std::size_t position) const { return Place(position); }
    const JsonProblem& problem() const { return problem_; }
    bool failed() const { return !problem_.message.empty(); }

  private:
    struct Frame {
        bool array;
        std::size_t index = 0;
        std::string key;
        std::vector<std::string> keys;  // an object's keys so far
    };

    // A value is complete: the path moves past it.
    bool Value(bool ok) {
        if (frames_.empty()) return ok;
        if (frames_.back().array)
            ++frames_.back().index;
        else
            frames_.back().key.clear();
        return ok;
    }
    bool Open(bool array) {
        if (frames_.size() >= maxDepth_) {
            problem_ = {Path(), "nested deeper than the limit of " + std::to_string(maxDepth_) +
                                    " arrays and objects"};
            return false;
        }
        frames_.push_back({array, 0, {}, {}});
        return true;
    }
    bool Close() {
        frames_.pop_back();
        return Value(true);
    }
    std::string Path() const {
        std::string p = "$";
        for (const Frame& f : frames_) {
            // Appended piece by piece: GCC 12 warns falsely on "[" + text + "]" at -O3.
            if (f.array) {
                p += '[';
                p += std::to_string(f.index);
                p += ']';
            } else if (!f.key.empty()) {
                p += '.';
                p += f.key;
            }
        }
        return p;
    }
    std::string Place(std::size_t position) const {
        std::size_t line = 1, column = 1;
        for (std::size_t i = 0; i < position && i < text_.size(); ++i) {
            if (text_[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        return " at line " + std::to_string(line) + ", column " + std::to_string(column);
    }

    std::size_t maxDepth_;
    std::vector<Frame> frames_;
    JsonProblem problem_;
    std::string_view text_;
};

}  // namespace

bool ParseJsonText(std::string_view text, Json& out, JsonProblem& problem, std::size_t maxDepth) {
    Json result;
    PathSax sax(result, maxDepth);
    sax.SetText(text);
    // The parser takes a NUL byte for the end of the input, so "123\0garbage" would read as
    // 123: the text is parsed up to the first NUL, which JSON allows nowhere, and a NUL after
    // a whole value is text after it.
    const std::size_t nul = text.find('\0');
    const std::string_view parsed = text.substr(0, nul);
    const bool ok = Json::sax_parse(parsed.begin(), parsed.end(), &sax) && !sax.failed();
    if (!ok) {
        problem = sax.problem();
        if (problem.message.empty()) problem = {"$", "not valid JSON"};
        if (nul != std::string_view::npos)
            problem.message += " (the text holds a NUL byte" + sax.PlaceOf(nul) + ")";
        return false;
    }
    if (nul != std::string_view::npos) {
        problem = {
            "$", "not valid JSON: text after the JSON value (a NUL byte" + sax.PlaceOf(nul) + ")"};
        return false;
    }
    out = std::move(result);
    return true;
}

}  // namespace engine
