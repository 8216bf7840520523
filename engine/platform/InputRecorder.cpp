// The input recorder: each kind of input becomes events, and frames that repeat the
// previous one extend its event ("frames") instead of adding one.
#include "engine/platform/InputRecorder.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace engine {
namespace {

using OJson = nlohmann::ordered_json;

bool Same(Vector2 a, Vector2 b) {
    return a.x == b.x && a.y == b.y;
}

bool SameFingers(const std::vector<InputFrame::Finger>& a,
                 const std::vector<InputFrame::Finger>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const InputFrame::Finger& x, const InputFrame::Finger& y) {
                          return x.id == y.id && Same(x.position, y.position);
                      });
}

OJson Point(Vector2 p) {
    return OJson::array({ExactNumber(p.x), ExactNumber(p.y)});
}

}  // namespace

OJson ExactNumber(float v) {
    if (!std::isfinite(v)) return nullptr;
    if (v == std::floor(v) && std::fabs(v) < 16777216.0f) return static_cast<std::int64_t>(v);
    char buf[48];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    double d = 0;
    if (ec == std::errc() && std::from_chars(buf, end, d).ec == std::errc() &&
        static_cast<float>(d) == v)
        return d;
    return static_cast<double>(v);
}

long InputRecorder::Open(std::uint64_t frame, const char* kind, OJson value) {
    Recorded r;
    r.frame = frame;
    r.event["frame"] = frame;
    r.event[kind] = std::move(value);
    events_.push_back(std::move(r));
    return static_cast<long>(events_.size()) - 1;
}

void InputRecorder::CloseAll() {
    hold_ = touches_ = step_ = Run{};
    heldKeys_.clear();
}

void InputRecorder::Add(std::uint64_t frame, const InputFrame& in, double step, double defaultStep,
                        int screenWidth, int screenHeight) {
    // A run only goes on over consecutive frames.
    if (frames_ > 0 && frame != last_ + 1) CloseAll();
    auto extend = [&](Run& run) { ++events_[static_cast<std::size_t>(run.index)].frames; };

    for (auto [notice, value] : notices_)
        Open(frame, notice == AppNotice::Pause ? "pause" : "focus", value);
    notices_.clear();

    // Pointer positions and the UI's layout depend on it, so it comes first.
    if (screenWidth != screenWidth_ || screenHeight != screenHeight_) {
        Open(frame, "screen", OJson::array({screenWidth, screenHeight}));
        screenWidth_ = screenWidth;
        screenHeight_ = screenHeight;
    }

    if (in.primaryHeld) {
        if (hold_.open() && Same(in.pointer, pointer_)) {
            extend(hold_);
        } else {
            hold_.index = Open(frame, "hold", Point(in.pointer));
        }
    } else {
        hold_ = Run{};
        // A playback keeps the pointer where the last event left it.
        if (!havePointer_ || !Same(in.pointer, pointer_)) Open(frame, "pointer", Point(in.pointer));
    }
    pointer_ = in.pointer;
    havePointer_ = true;

    if (in.fingers.empty()) {
        touches_ = Run{};
    } else if (touches_.open() && SameFingers(in.fingers, fingers_)) {
        extend(touches_);
    } else {
        OJson points = OJson::array(), ids = OJson::array();
        bool countedIds = true;
        for (std::size_t f = 0; f < in.fingers.size(); ++f) {
            points.push_back(Point(in.fingers[f].position));
            ids.push_back(in.fingers[f].id);
            countedIds = countedIds && in.fingers[f].id == static_cast<int>(f);
        }
        touches_.index = Open(frame, "touches", std::move(points));
        if (!countedIds) events_.back().event["ids"] = std::move(ids);
        fingers_ = in.fingers;
    }

    // A key the engine has no name for does nothing in a frame, so it is left out.
    for (KeyCode k : in.keysDown)
        if (k != KeyCode::None) Open(frame, "key", KeyName(k));
    std::map<KeyCode, Run> held;
    for (KeyCode k : in.keysHeld) {
        if (k == KeyCode::None || held.count(k)) continue;
        auto it = heldKeys_.find(k);
        if (it != heldKeys_.end()) {
            extend(it->second);
            held[k] = it->second;
        } else {
            held[k].index = Open(frame, "holdKey", KeyName(k));
        }
    }
    heldKeys_.swap(held);

    if (!in.text.empty()) Open(frame, "text", in.text);

    if (step == defaultStep) {
        step_ = Run{};
    } else if (step_.open() && step == stepValue_) {
        extend(step_);
    } else {
        step_.index = Open(frame, "step", step);
        stepValue_ = step;
    }

    last_ = frame;
    ++frames_;
}

OJson InputRecorder::Events() const {
    OJson out = OJson::array();
    for (const Recorded& r : events_) {
        OJson e = r.event;
        if (r.frames > 1) e["frames"] = r.frames;
        out.push_back(std::move(e));
    }
    return out;
}

std::string InputRecorder::Text() const {
    const OJson events = Events();
    if (events.empty()) return "[]\n";
    std::string text = "[\n";
    for (std::size_t i = 0; i < events.size(); ++i) {
        // Typed text is kept as UTF-8; a byte that is not is replaced rather than lost with
        // the whole recording.
        text += "  " + events[i].dump(-1, ' ', false, OJson::error_handler_t::replace);
        text += i + 1 < events.size() ? ",\n" : "\n";
    }
    return text + "]\n";
}

}  // namespace engine
