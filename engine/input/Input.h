// Input state for one frame (pointer, primary button, touches, keys, typed text) and the
// screen. Back ends and scripts hand in an InputFrame; the engine derives edges from it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/math/Vector.h"

namespace engine {

enum class KeyCode {
    None,
    Space,
    Return,
    Escape,
    Backspace,
    Tab,
    Delete,
    LeftArrow,
    RightArrow,
    UpArrow,
    DownArrow,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    BackQuote,
    Minus,
    Equals,
    Plus,
    Period,
    Comma,
    Slash,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    Count
};

// The key's name as scripts and key bindings write it ("Space", "A", "Alpha1", "F1").
const char* KeyName(KeyCode k);
KeyCode KeyFromName(const std::string& name);  // KeyCode::None when unknown

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

// What a back end or script says about one frame. Positions are in screen pixels with the
// origin at the bottom left, as the UI and the game expect.
// The application notifications a back end sends between frames (World::SendApplication...).
enum class AppNotice { Pause, Focus };

struct InputFrame {
    struct Finger {
        int id;
        Vector2 position;
    };
    Vector2 pointer;
    bool primaryHeld = false;
    std::vector<Finger> fingers;    // fingers on the screen this frame
    std::vector<KeyCode> keysDown;  // keys pressed during this frame
    std::vector<KeyCode> keysHeld;  // keys held at the end of this frame
    std::string text;               // characters typed during this frame
    // This frame's length in seconds when a script fixes it (a recorded window run played
    // back); 0 leaves it to the platform.
    double frameStep = 0;
    // The screen's size from this frame on when a script sets it (a recorded window run
    // played back headless); 0 leaves it as it is.
    int screenWidth = 0, screenHeight = 0;
    // Notifications to send before this frame when a script gives them (a recorded window
    // run played back headless), with their value (paused, focused), in order.
    std::vector<std::pair<AppNotice, bool>> notices;

    void Clear() {
        primaryHeld = false;
        frameStep = 0;
        screenWidth = screenHeight = 0;
        notices.clear();
        fingers.clear();
        keysDown.clear();
        keysHeld.clear();
        text.clear();
    }
};

class Input {
  public:
    // Primary pointer: mouse button 0, or the first touch.
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    static Vector3 mousePosition();

    static int touchCount();
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();

    static bool GetKeyDown(KeyCode k);
    static bool GetKey(KeyCode k);
    static bool GetKeyUp(KeyCode k);
    static bool anyKeyDown();
    static const std::string& inputString();

    // Engine side: make `frame` the current frame's input.
    static void BeginFrame(const InputFrame& frame);
    // While captured (a full-screen card is up) the frames' input is swallowed; see
    // ScreenOverlays.
    static void SetCaptured(bool captured);
    static bool captured();
    static void Reset();
};

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

struct ScreenInsets {
    int left = 0, right = 0, top = 0, bottom = 0;
    bool operator==(const ScreenInsets&) const = default;
};
// Pixels, x and y from the bottom left.
struct ScreenArea {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ScreenArea&) const = default;
};

class Screen {
  public:
    static int width() { return width_; }
    static int height() { return height_; }
    static float dpi() { return dpi_; }
    static ScreenOrientation orientation() {
        return height_ >= width_ ? ScreenOrientation::Portrait : ScreenOrientation::LandscapeLeft;
    }
    static void SetSize(int w, int h) {
        width_ = w;
        height_ = h;
    }
    static void SetDpi(float d) { dpi_ = d; }

    // What a notch, rounded corners or a home bar take, in pixels from each edge.
    static const ScreenInsets& safeInsets() { return insets_; }
    static void SetSafeInsets(const ScreenInsets& i) { insets_ = i; }
    // The part of the screen that UI is kept inside; the whole screen when nothing is taken.
    static ScreenArea safeArea();

  private:
    static inline int width_ = 1080;
    static inline int height_ = 1920;
    static inline float dpi_ = 160;
    static inline ScreenInsets insets_{};
};

}  // namespace engine
