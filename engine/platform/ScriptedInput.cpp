// Scripted input and the bot.
#include "engine/platform/ScriptedInput.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/core/FileAccess.h"
#include "engine/core/JsonText.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// One script event after checking, active from frame up to but not including frame + frames. Only
// the fields its kind uses are filled. The kind has no default: ReadKind sets it or throws.
struct Event {
    enum Kind {
        Tap,
        Hold,
        Drag,
        Touches,
        Key,
        Text,
        Pointer,
        HoldKey,
        Step,
        Screen,
        Pause,
        Focus
    } kind;
    std::uint64_t frame = 0, frames = 1;
    std::vector<Vector2> points;
    std::vector<int> ids;  // the fingers' ids of a touches event, in order of its points
    KeyCode key = KeyCode::None;
    std::string text;
    double step = 0;
    int width = 0, height = 0;  // of a screen event
    bool value = false;         // of a pause or focus event
};

// The member names KindOf lets through. Each also needs a branch in ReadKind, or an event of that
// kind is refused there. The list is only searched, so its order does not matter.
constexpr const char* kKinds[] = {"tap",     "hold",    "drag", "touches", "key",   "text",
                                  "pointer", "holdKey", "step", "screen",  "pause", "focus"};
// The same names as error messages show them, to be kept in step with kKinds by hand.
constexpr const char* kKindList =
    "tap, hold, drag, touches, key, text, pointer, holdKey, step, screen, pause or focus";

KeyCode ReadKey(const Json& name, const std::string& member, const std::string& where) {
    if (!name.is_string())
        throw std::invalid_argument(where + ": \"" + member + "\" is a key name");
    // KeyFromName answers None for a name it does not know. That is an error here, so a misspelt
    // key stops the load instead of pressing nothing during the run.
    const KeyCode k = KeyFromName(name.get<std::string>());
    if (k == KeyCode::None)
        throw std::invalid_argument(where + ": unknown key \"" + name.get<std::string>() + "\"");
    return k;
}

Vector2 Point(const Json& j, const std::string& where) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
        throw std::invalid_argument(where + ": expected a point [x, y]");
    const Vector2 p{j[0].get<float>(), j[1].get<float>()};
    // Checked after the conversion to float: 1e300 is a finite JSON number but too large for a
    // float.
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
        throw std::invalid_argument(where + ": the point " + j.dump() + " is out of range");
    return p;
}

// The one kind the event is: its one member that is not "frame", "frames" or "ids".
// Empty when it has none.
std::string KindOf(const Json& e, const std::string& where) {
    // One kind per event, and nothing the reader would silently pass over.
    std::string kind;
    for (auto it = e.begin(); it != e.end(); ++it) {
        const std::string& k = it.key();
        if (k == "frame" || k == "frames" || k == "ids") continue;
        if (std::find_if(std::begin(kKinds), std::end(kKinds),
                         [&](const char* n) { return k == n; }) == std::end(kKinds))
            throw std::invalid_argument(where + ": unknown member \"" + k +
                                        "\" (an event has \"frame\", \"frames\" and one of " +
                                        kKindList + ")");
        if (!kind.empty())
            throw std::invalid_argument(where + ": has both \"" + kind + "\" and \"" + k +
                                        "\"; an event is one of " + kKindList);
        kind = k;
    }
    // Tested after the loop, because the kind is known only once every member has been seen.
    if (e.contains("ids") && kind != "touches")
        throw std::invalid_argument(where + ": \"ids\" belongs to a touches event");
    return kind;
}

// Its first frame and how many it lasts.
void ReadFrames(const Json& e, Event& ev, const std::string& where) {
    // ReadEvent has already made sure that "frame" is there and is an unsigned number.
    ev.frame = e["frame"].get<std::uint64_t>();
    // Frames are numbered from 1: an event at 0 would silently never happen.
    if (ev.frame == 0) throw std::invalid_argument(where + ": frames count from 1");
    // Without "frames" the event keeps its default length of one frame.
    if (e.contains("frames")) {
        // The unsigned test refuses -1 and 2.5 before the conversion, which would otherwise wrap
        // or cut them to a wrong count.
        if (!e["frames"].is_number_unsigned() || e["frames"].get<std::uint64_t>() == 0)
            throw std::invalid_argument(where + ": \"frames\" must be a positive number");
        ev.frames = e["frames"].get<std::uint64_t>();
    }
    // Its frames run up to frame + frames (exclusive), which must be countable.
    if (ev.frames > std::numeric_limits<std::uint64_t>::max() - ev.frame)
        throw std::invalid_argument(where + ": \"frame\" plus \"frames\" is past the last frame " +
                                    "that can be counted");
}

void ReadTouches(const Json& e, Event& ev, const std::string& where) {
    if (!e["touches"].is_array()) throw std::invalid_argument(where + ": \"touches\" is a list");
    // The count is checked first, so an oversized list is refused before any of its points is
    // read.
    if (e["touches"].size() > kMaxTouchesPerEvent)
        throw std::invalid_argument(where + ": holds " + std::to_string(e["touches"].size()) +
                                    " touches; an event holds at most " +
                                    std::to_string(kMaxTouchesPerEvent));
    for (auto& p : e["touches"]) ev.points.push_back(Point(p, where));
    // Without ids the fingers are numbered 0, 1, 2 by their place in the list. InputRecorder
    // leaves "ids" out in just this case, so its recordings read back with the same ids.
    if (!e.contains("ids")) {
        for (std::size_t f = 0; f < ev.points.size(); ++f) ev.ids.push_back(static_cast<int>(f));
        return;
    }
    const Json& ids = e["ids"];
    if (!ids.is_array() || ids.size() != ev.points.size())
        throw std::invalid_argument(where + ": \"ids\" is a list of one id per touch");
    for (const Json& id : ids) {
        // Compared as 64-bit values before the cast to int, so 3000000000 is refused rather than
        // wrapped. An unsigned number too large for 64 signed bits turns negative and fails the
        // lower bound.
        if (!id.is_number_integer() || id.get<std::int64_t>() < 0 ||
            id.get<std::int64_t>() > std::numeric_limits<int>::max())
            throw std::invalid_argument(where + ": a finger id is a whole number from 0");
        ev.ids.push_back(static_cast<int>(id.get<std::int64_t>()));
    }
}

void ReadScreen(const Json& size, Event& ev, const std::string& where) {
    // The type test comes first, since get on a text would throw the JSON library's own exception
    // instead of the invalid_argument that callers expect. A size written as 1920.0 is a
    // floating-point number and is refused.
    auto whole = [](const Json& v) {
        return v.is_number_integer() && v.get<std::int64_t>() >= 1 &&
               v.get<std::int64_t>() <= 65536;
    };
    if (!size.is_array() || size.size() != 2 || !whole(size[0]) || !whole(size[1]))
        throw std::invalid_argument(where +
                                    ": \"screen\" is [width, height] in whole pixels, "
                                    "1 to 65536");
    ev.width = size[0].get<int>();
    ev.height = size[1].get<int>();
}

// What the event's kind says, from its member of that name.
void ReadKind(const Json& e, const std::string& kind, Event& ev, const std::string& where) {
    // With no kind there is no member to look up, and operator[] on a const object must not be
    // given a missing key. The event itself stands in until the last branch throws.
    const Json& v = kind.empty() ? e : e[kind];
    if (kind == "tap" || kind == "hold" || kind == "pointer") {
        ev.kind = kind == "tap" ? Event::Tap : kind == "hold" ? Event::Hold : Event::Pointer;
        ev.points = {Point(v, where)};
    } else if (kind == "drag") {
        ev.kind = Event::Drag;
        if (!v.is_array() || v.size() != 2)
            throw std::invalid_argument(where + ": \"drag\" is [[x, y], [x, y]]");
        ev.points = {Point(v[0], where), Point(v[1], where)};
    } else if (kind == "touches") {
        ev.kind = Event::Touches;
        ReadTouches(e, ev, where);
    } else if (kind == "key" || kind == "holdKey") {
        ev.kind = kind == "key" ? Event::Key : Event::HoldKey;
        ev.key = ReadKey(v, kind, where);
    } else if (kind == "text") {
        ev.kind = Event::Text;
        if (!v.is_string()) throw std::invalid_argument(where + ": \"text\" is a text");
        ev.text = v.get<std::string>();
    } else if (kind == "step") {
        ev.kind = Event::Step;
        // Anything but a number becomes 0, so it fails the same test as a length that is not above
        // 0.
        ev.step = v.is_number() ? v.get<double>() : 0;
        if (!(ev.step > 0) || !std::isfinite(ev.step))
            throw std::invalid_argument(where + ": \"step\" is a frame length in seconds, above 0");
    } else if (kind == "screen") {
        ev.kind = Event::Screen;
        ReadScreen(v, ev, where);
    } else if (kind == "pause" || kind == "focus") {
        ev.kind = kind == "pause" ? Event::Pause : Event::Focus;
        if (!v.is_boolean())
            throw std::invalid_argument(where + ": \"" + kind + "\" is true or false");
        ev.value = v.get<bool>();
    } else {
        // Reached by an event without a kind, such as one holding only "frame"; KindOf has already
        // refused unknown names.
        throw std::invalid_argument(where + ": needs one of " + kKindList);
    }
}

// Checks run from the outside in: the object and its frame number, then its member names, then the
// values. The later readers index members without testing again for what the earlier ones
// established. The "where" text goes in front of each message.
Event ReadEvent(const Json& e, const std::string& where) {
    if (!e.is_object() || !e.contains("frame") || !e["frame"].is_number_unsigned())
        throw std::invalid_argument(where + ": needs a \"frame\" number");
    const std::string kind = KindOf(e, where);
    Event ev;
    ReadFrames(e, ev, where);
    ReadKind(e, kind, ev, where);
    return ev;
}

// Adds one active event to the frame's input. Timeline calls it only from the event's first frame
// to its last, so k counts from 0 and cannot wrap. The kinds that test k == 0 act once, however
// long the event lasts; the others act on each of its frames.
void Apply(const Event& ev, std::uint64_t frame, InputFrame& in) {
    const std::uint64_t k = frame - ev.frame;
    switch (ev.kind) {
        case Event::Tap:
            if (k == 0) {
                in.pointer = ev.points[0];
                in.primaryHeld = true;
            }
            break;
        case Event::Hold:
            in.pointer = ev.points[0];
            in.primaryHeld = true;
            break;
        case Event::Drag: {
            // Divided by frames - 1 so that the last frame lands on the end point: over 5 frames t
            // is 0, 0.25, 0.5, 0.75 and 1. A drag of one frame goes straight to the end, which
            // also avoids dividing by 0.
            float t = ev.frames > 1 ? float(k) / float(ev.frames - 1) : 1.0f;
            in.pointer = ev.points[0] + (ev.points[1] - ev.points[0]) * t;
            in.primaryHeld = true;
            break;
        }
        case Event::Touches:
            for (std::size_t f = 0; f < ev.points.size(); ++f)
                in.fingers.push_back({ev.ids[f], ev.points[f]});
            break;
        case Event::Key:
            if (k == 0) in.keysDown.push_back(ev.key);
            break;
        case Event::Text:
            // Appended, so several text events on one frame join up in script order.
            if (k == 0) in.text += ev.text;
            break;
        case Event::Pointer:
            // Moves the pointer without pressing; primaryHeld stays as other events or the
            // platform left it.
            in.pointer = ev.points[0];
            break;
        case Event::HoldKey:
            in.keysHeld.push_back(ev.key);
            break;
        case Event::Step:
            in.frameStep = ev.step;
            break;
        case Event::Screen:
            if (k == 0) {
                in.screenWidth = ev.width;
                in.screenHeight = ev.height;
            }
            break;
        case Event::Pause:
        case Event::Focus:
            if (k == 0)
                in.notices.emplace_back(
                    ev.kind == Event::Pause ? AppNotice::Pause : AppNotice::Focus, ev.value);
            break;
    }
}

// The events indexed by their first frame. Frames are asked for in increasing order, so
// each frame costs only the events under way, not the whole script; a frame asked for
// out of order starts the walk again.
class Timeline {
  public:
    // Sorts indices and leaves the events in place, because an event's index is its position in
    // the script. Events starting on frames 30, 10 and 10 give the order 1, 2, 0.
    explicit Timeline(std::vector<Event> events) : events_(std::move(events)) {
        byStart_.resize(events_.size());
        for (std::size_t i = 0; i < events_.size(); ++i) byStart_[i] = i;
        std::stable_sort(byStart_.begin(), byStart_.end(), [&](std::size_t a, std::size_t b) {
            return events_[a].frame < events_[b].frame;
        });
    }

    void operator()(std::uint64_t frame, InputFrame& in) {
        // Asking for the same frame twice is not a step back: the active events are simply applied
        // again.
        if (frame < last_) {
            next_ = 0;
            active_.clear();
        }
        last_ = frame;
        bool added = false;
        // Events that began on skipped frames are picked up too, and those already over are
        // dropped just below. Going from frame 5 to 50, an event at 20 lasting 10 is added and
        // removed in the same call.
        for (; next_ < byStart_.size() && events_[byStart_[next_]].frame <= frame; ++next_) {
            active_.push_back(byStart_[next_]);
            added = true;
        }
        // Every active event has started, so the subtraction cannot wrap. An event at frame 10
        // lasting 3 stays at 12, where 2 < 3, and goes at 13.
        std::erase_if(active_,
                      [&](std::size_t i) { return frame - events_[i].frame >= events_[i].frames; });
        // Events apply in script order, as a later one overrides an earlier pointer.
        if (added) std::sort(active_.begin(), active_.end());
        for (std::size_t i : active_) Apply(events_[i], frame, in);
    }

  private:
    std::vector<Event> events_;
    std::vector<std::size_t> byStart_;  // event indices by first frame
    std::vector<std::size_t> active_;   // started and not yet over, in script order
    // The place in byStart_ of the first event that has not started yet; everything before it has
    // been through active_.
    std::size_t next_ = 0;
    std::uint64_t last_ = 0;
};

}  // namespace

InputScript InputScriptFromJson(const Json& events) {
    if (!events.is_array()) throw std::invalid_argument("an input script is a list of events");
    std::vector<Event> list;
    list.reserve(events.size());
    for (std::size_t i = 0; i < events.size(); ++i)
        list.push_back(ReadEvent(events[i], "event " + std::to_string(i)));
    // An InputScript is a std::function and can be copied. The copies share this one timeline and
    // its position, so using them on different frames can make the walk start again, but does not
    // change which events apply.
    auto timeline = std::make_shared<Timeline>(std::move(list));
    return [timeline](std::uint64_t frame, InputFrame& in) { (*timeline)(frame, in); };
}

InputScript InputScriptFromFile(const std::string& path) {
    std::error_code ec;
    // With an error code the test does not throw. A path that cannot be examined counts as no
    // directory, and the read below reports the trouble.
    if (std::filesystem::is_directory(path, ec))
        throw std::invalid_argument(path + ": is a directory, not an input script");
    std::string text, why;
    const ReadOutcome read = ReadWholeFile(path, text, why);
    if (read == ReadOutcome::Missing)
        throw std::invalid_argument(path + ": cannot open the input script");
    if (read == ReadOutcome::Unreadable)
        throw std::invalid_argument(path + ": the input script " + why);
    Json j;
    JsonProblem problem;
    if (!ParseJsonText(text, j, problem))
        throw std::invalid_argument(path + ": " + problem.path + ": " + problem.message);
    // Puts the path in front of messages that otherwise name only the event, such as "event 3",
    // counted from 0.
    try {
        return InputScriptFromJson(j);
    } catch (const std::invalid_argument& e) {
        throw std::invalid_argument(path + ": " + e.what());
    }
}

// Wraps a script so that its positions follow the real screen. Nothing is scaled until the script
// names a screen size, and that size then holds until it names another. The sizes live behind a
// shared pointer because they must last from call to call, while a lambda's own copies are const;
// copies of the wrapped script share them.
InputScript FitToScreen(InputScript script, std::function<void(int, int, int, int)> onScale) {
    struct Fit {
        int fromW = 0, fromH = 0;  // the script's screen, once it names one
        int toW = 0, toH = 0;      // the screen the last scale was told for
    };
    auto fit = std::make_shared<Fit>();
    return [script = std::move(script), onScale = std::move(onScale), fit](std::uint64_t frame,
                                                                           InputFrame& in) {
        // The pointer carries over between frames: only a position the script gives now is
        // scaled, never one scaled before.
        const Vector2 before = in.pointer;
        // Fingers already in the list came from the platform in real screen positions, so only
        // those the script appends after this count are scaled.
        const std::size_t fingers = in.fingers.size();
        // NaN marks the pointer as not set by the script. Point refuses anything not finite, so a
        // script read from JSON cannot produce the mark itself.
        in.pointer = {std::numeric_limits<float>::quiet_NaN(), 0};
        script(frame, in);
        const bool pointed = !std::isnan(in.pointer.x);
        if (!pointed) in.pointer = before;
        // A screen event fills these on its first frame only, so the size is kept for the frames
        // that follow.
        if (in.screenWidth > 0 && in.screenHeight > 0) {
            fit->fromW = in.screenWidth;
            fit->fromH = in.screenHeight;
        }
        const int w = Screen::width(), h = Screen::height();
        // Positions pass through unchanged while no script size is known, the screen has no area,
        // or the two sizes agree.
        if (fit->fromW == 0 || w <= 0 || h <= 0 || (w == fit->fromW && h == fit->fromH)) return;
        // Told once for each new screen size, not on every frame. The stored size starts at 0, so
        // the first scaled frame always reports.
        if (onScale && (w != fit->toW || h != fit->toH)) onScale(fit->fromW, fit->fromH, w, h);
        fit->toW = w;
        fit->toH = h;
        // The axes scale separately, so a change of shape stretches positions. From 400 by 800 to
        // 600 by 1600, the factors are 1.5 and 2, and (100, 200) becomes (150, 400).
        const float sx = static_cast<float>(w) / static_cast<float>(fit->fromW);
        const float sy = static_cast<float>(h) / static_cast<float>(fit->fromH);
        if (pointed) in.pointer = {in.pointer.x * sx, in.pointer.y * sy};
        for (std::size_t f = fingers; f < in.fingers.size(); ++f)
            in.fingers[f].position = {in.fingers[f].position.x * sx, in.fingers[f].position.y * sy};
    };
}

// The bot keeps no state: its input follows from the frame number and the given size alone, so
// frames may be asked for in any order. The size is fixed when the script is made.
InputScript BotScript(int w, int h) {
    // Every 8 s: a tap in the middle (starts play, presses what is there), then 6 s of
    // steering with a slow side-to-side drag.
    return [w, h](std::uint64_t frame, InputFrame& in) {
        const std::uint64_t period = 240, tapAt = 20;  // frames at 30 per second
        // The cycle repeats every 240 frames, so the taps fall on frames 20, 260, 500 and so on.
        // Nothing is pressed from 21 to 30, which lets the tap end before the drag begins.
        std::uint64_t k = frame % period;
        Vector2 mid{w * 0.5f, h * 0.4f};
        if (k == tapAt) {
            in.pointer = mid;
            in.primaryHeld = true;
        } else if (k > tapAt + 10 && k < tapAt + 190) {
            // Here k is at least 31, so the unsigned subtraction cannot wrap. A full swing takes
            // 120 frames and reaches 0.3 of the width to either side: at k = 60 the phase is 0.5
            // and the sine about 1, so on a width of 400 the pointer is near 320.
            float phase = float(k - tapAt - 10) / 60.0f;
            in.pointer = {mid.x + std::sin(phase * 3.14159f) * w * 0.3f, mid.y};
            in.primaryHeld = true;
        }
    };
}

}  // namespace engine
