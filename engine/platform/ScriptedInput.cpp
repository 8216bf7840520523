// Scripted input and the bot.
#include "engine/platform/ScriptedInput.h"

#include <cmath>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

namespace engine {
namespace {

using Json = nlohmann::json;

struct Event {
    enum Kind { Tap, Hold, Drag, Touches, Key, Text } kind;
    std::uint64_t frame = 0, frames = 1;
    std::vector<Vector2> points;
    KeyCode key = KeyCode::None;
    std::string text;
};

Vector2 Point(const Json& j, const std::string& where) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
        throw std::invalid_argument(where + ": expected a point [x, y]");
    return {j[0].get<float>(), j[1].get<float>()};
}

}  // namespace

InputScript InputScriptFromJson(const Json& events) {
    if (!events.is_array()) throw std::invalid_argument("an input script is a list of events");
    auto list = std::make_shared<std::vector<Event>>();
    for (std::size_t i = 0; i < events.size(); ++i) {
        const Json& e = events[i];
        std::string where = "event " + std::to_string(i);
        if (!e.is_object() || !e.contains("frame") || !e["frame"].is_number_unsigned())
            throw std::invalid_argument(where + ": needs a \"frame\" number");
        Event ev;
        ev.frame = e["frame"].get<std::uint64_t>();
        // Frames are numbered from 1: an event at 0 would silently never happen.
        if (ev.frame == 0) throw std::invalid_argument(where + ": frames count from 1");
        if (e.contains("frames")) {
            if (!e["frames"].is_number_unsigned() || e["frames"].get<std::uint64_t>() == 0)
                throw std::invalid_argument(where + ": \"frames\" must be a positive number");
            ev.frames = e["frames"].get<std::uint64_t>();
        }
        if (e.contains("tap")) {
            ev.kind = Event::Tap;
            ev.points = {Point(e["tap"], where)};
        } else if (e.contains("hold")) {
            ev.kind = Event::Hold;
            ev.points = {Point(e["hold"], where)};
        } else if (e.contains("drag")) {
            ev.kind = Event::Drag;
            const Json& d = e["drag"];
            if (!d.is_array() || d.size() != 2)
                throw std::invalid_argument(where + ": \"drag\" is [[x, y], [x, y]]");
            ev.points = {Point(d[0], where), Point(d[1], where)};
        } else if (e.contains("touches")) {
            ev.kind = Event::Touches;
            if (!e["touches"].is_array())
                throw std::invalid_argument(where + ": \"touches\" is a list");
            for (auto& p : e["touches"]) ev.points.push_back(Point(p, where));
        } else if (e.contains("key")) {
            ev.kind = Event::Key;
            if (!e["key"].is_string())
                throw std::invalid_argument(where + ": \"key\" is a key name");
            ev.key = KeyFromName(e["key"].get<std::string>());
            if (ev.key == KeyCode::None)
                throw std::invalid_argument(where + ": unknown key \"" +
                                            e["key"].get<std::string>() + "\"");
        } else if (e.contains("text")) {
            ev.kind = Event::Text;
            if (!e["text"].is_string()) throw std::invalid_argument(where + ": \"text\" is a text");
            ev.text = e["text"].get<std::string>();
        } else {
            throw std::invalid_argument(where + ": needs tap, hold, drag, touches, key or text");
        }
        list->push_back(std::move(ev));
    }
    return [list](std::uint64_t frame, InputFrame& in) {
        for (const Event& ev : *list) {
            if (frame < ev.frame || frame >= ev.frame + ev.frames) continue;
            std::uint64_t k = frame - ev.frame;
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
                    float t = ev.frames > 1 ? float(k) / float(ev.frames - 1) : 1.0f;
                    in.pointer = ev.points[0] + (ev.points[1] - ev.points[0]) * t;
                    in.primaryHeld = true;
                    break;
                }
                case Event::Touches:
                    for (std::size_t f = 0; f < ev.points.size(); ++f)
                        in.fingers.push_back({static_cast<int>(f), ev.points[f]});
                    break;
                case Event::Key:
                    if (k == 0) in.keysDown.push_back(ev.key);
                    break;
                case Event::Text:
                    if (k == 0) in.text += ev.text;
                    break;
            }
        }
    };
}

InputScript InputScriptFromFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::invalid_argument(path + ": cannot open the input script");
    Json j;
    try {
        j = Json::parse(in);
    } catch (const Json::parse_error& e) {
        throw std::invalid_argument(path + ": not valid JSON: " + e.what());
    }
    return InputScriptFromJson(j);
}

InputScript BotScript(int w, int h) {
    // Every 8 s: a tap in the middle (starts play, presses what is there), then 6 s of
    // steering with a slow side-to-side drag.
    return [w, h](std::uint64_t frame, InputFrame& in) {
        const std::uint64_t period = 240, tapAt = 20;  // frames at 30 per second
        std::uint64_t k = frame % period;
        Vector2 mid{w * 0.5f, h * 0.4f};
        if (k == tapAt) {
            in.pointer = mid;
            in.primaryHeld = true;
        } else if (k > tapAt + 10 && k < tapAt + 190) {
            float phase = float(k - tapAt - 10) / 60.0f;
            in.pointer = {mid.x + std::sin(phase * 3.14159f) * w * 0.3f, mid.y};
            in.primaryHeld = true;
        }
    };
}

}  // namespace engine
