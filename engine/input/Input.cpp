// Derives button, touch and key edges from consecutive InputFrames.
#include "engine/input/Input.h"

#include <algorithm>
#include <array>

namespace engine {
namespace {

constexpr std::size_t kKeys = static_cast<std::size_t>(KeyCode::Count);

struct State {
    bool held = false, down = false, up = false;
    Vector2 pointer;
    std::vector<Touch> touches;
    std::vector<Touch> scratch;
    std::array<bool, kKeys> keyHeld{}, keyDown{}, keyUp{};
    // Keys with a flag set, so a frame visits those and the ones it names, not every key.
    std::vector<std::uint8_t> flagged, nextFlagged;
    std::array<std::uint8_t, kKeys> mark{};  // this frame: 1 held, 2 pressed, 4 visited
    std::string text;
    bool anyDown = false;
    bool fingerDriven = false;    // the pointer followed a finger last frame
    bool captured = false;        // something over the screen takes the input
    bool pointerBlocked = false;  // captured, or a press held since then not yet lifted
};

State& S() {
    static State s;
    return s;
}

constexpr const char* kNames[kKeys] = {
    "None",      "Space",      "Return",  "Escape",    "Backspace",  "Tab",         "Delete",
    "LeftArrow", "RightArrow", "UpArrow", "DownArrow", "Alpha0",     "Alpha1",      "Alpha2",
    "Alpha3",    "Alpha4",     "Alpha5",  "Alpha6",    "Alpha7",     "Alpha8",      "Alpha9",
    "A",         "B",          "C",       "D",         "E",          "F",           "G",
    "H",         "I",          "J",       "K",         "L",          "M",           "N",
    "O",         "P",          "Q",       "R",         "S",          "T",           "U",
    "V",         "W",          "X",       "Y",         "Z",          "F1",          "F2",
    "F3",        "F4",         "F5",      "F6",        "F7",         "F8",          "F9",
    "F10",       "F11",        "F12",     "BackQuote", "Minus",      "Equals",      "Plus",
    "Period",    "Comma",      "Slash",   "LeftShift", "RightShift", "LeftControl", "RightControl"};

std::size_t Idx(KeyCode k) {
    return static_cast<std::size_t>(k);
}

}  // namespace

const char* KeyName(KeyCode k) {
    return Idx(k) < kKeys ? kNames[Idx(k)] : "None";
}

KeyCode KeyFromName(const std::string& name) {
    for (std::size_t i = 1; i < kKeys; ++i)
        if (name == kNames[i]) return static_cast<KeyCode>(i);
    return KeyCode::None;
}

namespace {

void BeginPointer(State& s, const InputFrame& f) {
    // Touches: new fingers begin, known ones move or stay, missing ones end this frame.
    s.scratch.clear();
    for (const auto& finger : f.fingers) {
        Touch t;
        t.fingerId = finger.id;
        t.position = finger.position;
        auto prev = std::find_if(s.touches.begin(), s.touches.end(), [&](const Touch& p) {
            return p.fingerId == finger.id && p.phase != TouchPhase::Ended &&
                   p.phase != TouchPhase::Canceled;
        });
        if (prev == s.touches.end()) {
            t.phase = TouchPhase::Began;
        } else {
            t.deltaPosition = finger.position - prev->position;
            t.phase = t.deltaPosition == Vector2{} ? TouchPhase::Stationary : TouchPhase::Moved;
        }
        s.scratch.push_back(t);
    }
    for (const auto& p : s.touches) {
        if (p.phase == TouchPhase::Ended || p.phase == TouchPhase::Canceled) continue;
        bool still = std::any_of(f.fingers.begin(), f.fingers.end(),
                                 [&](const InputFrame::Finger& x) { return x.id == p.fingerId; });
        if (!still) {
            Touch t = p;
            t.phase = TouchPhase::Ended;
            t.deltaPosition = {};
            s.scratch.push_back(t);
        }
    }
    s.touches.swap(s.scratch);

    // The first touch drives the primary pointer, as on a phone.
    bool held = f.primaryHeld || !f.fingers.empty();
    s.down = held && !s.held;
    s.up = !held && s.held;
    s.held = held;
    // When the last finger lifts, the pointer stays where it was for that frame, so a
    // release reads the position of the touch that ended (as a drag's end needs).
    const bool fingerDriven = !f.fingers.empty();
    if (fingerDriven) {
        s.pointer = f.fingers.front().position;
    } else if (!s.fingerDriven) {
        s.pointer = f.pointer;
    }
    s.fingerDriven = fingerDriven;
}

void BeginKeys(State& s, const InputFrame& f) {
    // Every key outside the flagged ones and this frame's lists has no flag and keeps none.
    s.nextFlagged.clear();
    auto visit = [&s](std::size_t i, std::uint8_t bit) {
        if (!s.mark[i]) s.nextFlagged.push_back(static_cast<std::uint8_t>(i));
        s.mark[i] |= bit | 4;
    };
    for (KeyCode k : f.keysHeld) visit(Idx(k), 1);
    for (KeyCode k : f.keysDown) visit(Idx(k), 2);
    for (std::uint8_t i : s.flagged) visit(i, 0);
    s.anyDown = false;
    s.flagged.clear();
    for (std::uint8_t i : s.nextFlagged) {
        const bool held = s.mark[i] & 1, pressed = s.mark[i] & 2;
        s.mark[i] = 0;
        // A key that was only pressed (down without being held) comes up on the next frame.
        const bool wasPressed = s.keyHeld[i] || s.keyDown[i];
        bool down = pressed;
        if (i != 0) {  // KeyCode::None is never down by being held, nor ever up
            down = down || (held && !s.keyHeld[i]);
            s.keyUp[i] = wasPressed && !held && !down;
            s.anyDown = s.anyDown || down;
        }
        s.keyDown[i] = down;
        s.keyHeld[i] = held;
        if (down || held || s.keyUp[i]) s.flagged.push_back(i);
    }
    s.text = f.text;
    if (s.captured) {
        // Held keys are still followed, so a key held across the capture does not come
        // down when it ends; nothing of this frame reaches the game.
        for (std::uint8_t i : s.flagged) s.keyDown[i] = s.keyUp[i] = false;
        s.anyDown = false;
        s.text.clear();
    }
}

}  // namespace

void Input::BeginFrame(const InputFrame& f) {
    State& s = S();
    const bool realHeld = f.primaryHeld || !f.fingers.empty();
    if (s.captured)
        s.pointerBlocked = true;
    else if (s.pointerBlocked && !realHeld)
        s.pointerBlocked = false;
    if (s.pointerBlocked) {
        // Touches under way are cancelled (not ended: nothing was released onto the game)
        // and the button lets go without an up edge, so no tap or drag completes.
        s.scratch.clear();
        for (const auto& p : s.touches) {
            if (p.phase == TouchPhase::Ended || p.phase == TouchPhase::Canceled) continue;
            Touch t = p;
            t.phase = TouchPhase::Canceled;
            t.deltaPosition = {};
            s.scratch.push_back(t);
        }
        s.touches.swap(s.scratch);
        s.down = s.up = s.held = false;
        s.fingerDriven = false;
    }
    if (!s.pointerBlocked) BeginPointer(s, f);
    BeginKeys(s, f);
}

void Input::SetCaptured(bool captured) {
    S().captured = captured;
}

bool Input::captured() {
    return S().captured;
}

void Input::Reset() {
    State& s = S();
    s = State{};
}

bool Input::GetMouseButtonDown(int b) {
    return b == 0 && S().down;
}
bool Input::GetMouseButton(int b) {
    return b == 0 && S().held;
}
bool Input::GetMouseButtonUp(int b) {
    return b == 0 && S().up;
}
Vector3 Input::mousePosition() {
    return Vector3(S().pointer);
}
int Input::touchCount() {
    return static_cast<int>(S().touches.size());
}
Touch Input::GetTouch(int i) {
    auto& t = S().touches;
    return i >= 0 && i < static_cast<int>(t.size()) ? t[i] : Touch{};
}
const std::vector<Touch>& Input::touches() {
    return S().touches;
}
bool Input::GetKeyDown(KeyCode k) {
    return Idx(k) < kKeys && S().keyDown[Idx(k)];
}
bool Input::GetKey(KeyCode k) {
    return Idx(k) < kKeys && !S().captured && (S().keyHeld[Idx(k)] || S().keyDown[Idx(k)]);
}
bool Input::GetKeyUp(KeyCode k) {
    return Idx(k) < kKeys && S().keyUp[Idx(k)];
}
bool Input::anyKeyDown() {
    return S().anyDown || S().down;
}
const std::string& Input::inputString() {
    return S().text;
}

ScreenArea Screen::safeArea() {
    // Insets larger than the screen (a size change racing the insets) leave at least a pixel.
    const int l = std::clamp(insets_.left, 0, std::max(width_ - 1, 0));
    const int r = std::clamp(insets_.right, 0, std::max(width_ - 1 - l, 0));
    const int b = std::clamp(insets_.bottom, 0, std::max(height_ - 1, 0));
    const int t = std::clamp(insets_.top, 0, std::max(height_ - 1 - b, 0));
    return {l, b, width_ - l - r, height_ - b - t};
}

}  // namespace engine
