// The debug overlay: creation, the gesture, sliding in and out, window selection, and the
// info texts.
#include "devtools/TolviDebugger.h"

#include <cmath>

#include "devtools/Console.h"
#include "devtools/DebuggingVariables.h"
#include "devtools/ErrorNotification.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Singleton.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"  // EventSystem.h holds references to it
#include "engine/ui/UiTween.h"

namespace Tolvi {

using engine::Debug;

namespace {
// Runs the debug overlay, a single instance kept across scenes whose panel slides in from above
// the screen. Awake claims the instance, prepares the console and subscribes to scene loads; Start
// and each load then put the panel away and rebuild the variable rows. Update turns a two-finger
// swipe or a key into ShowDebugger or HideDebugger and feeds queued lines to the console. The
// state shared by these paths is showing and currentWindow, which ErrorNotification reads too.
// TolviInfo works apart from this and fills the version, resolution and frame rate texts.
const engine::Color kButtonIdle{0.5f, 0.5f, 0.5f, 1.0f};
const engine::Color kButtonSelected{1.0f, 0.7f, 0.35f, 1.0f};
constexpr float kSlideTime = 0.3f;

// The panel's own height, with the canvas above it fitted to the screen.
float HeightOf(const engine::RectTransform& r) {
    r.EnsureUpToDate();
    return r.rect().height;
}
}  // namespace

void TolviDebugger::Awake() {
    // A second instance stops here without subscribing, and duplicate_ keeps its Update idle.
    if (!engine::ClaimSingleton(instance, *this)) {
        duplicate_ = true;
        return;
    }
    engine::Object::DontDestroyOnLoad(&gameObject());
    if (Console* c = console.get())
        c->Initialize();
    else
        Debug::LogError("console was not found!");
    canvas = GetComponent<engine::Canvas>();
    canvasScaler = GetComponent<engine::CanvasScaler>();
    if (!canvas) Debug::LogError("Canvas was not found!");
    if (!canvasScaler) Debug::LogError("CanvasScaler was not found!");
    // Starts on a window other than the console, which is window 0.
    SetActiveWindow(1);
    // The handler holds a Ref and not a bare pointer, so it can tell when the overlay is gone and
    // do nothing.
    const engine::Ref<TolviDebugger> self(this);
    sceneToken_ = gameObject().world().sceneLoaded().Subscribe(
        [self](engine::Scene scene, engine::LoadSceneMode mode) {
            if (TolviDebugger* d = self.get()) d->OnSceneChanged(scene, mode);
        });
    EnsureEventSystem();
}

void TolviDebugger::OnDestroy() {
    // The token is zero when Awake returned early, so a duplicate has nothing to unsubscribe.
    if (sceneToken_) gameObject().world().sceneLoaded().Unsubscribe(sceneToken_);
    sceneToken_ = 0;
}

void TolviDebugger::EnsureEventSystem() {
    // The overlay's controls need one to receive taps.
    engine::World& w = gameObject().world();
    if (w.FindObjectOfType<engine::EventSystem>()) return;
    w.CreateGameObject("Event System")->AddComponent<engine::EventSystem>();
}

void TolviDebugger::Start() {
    // Update holds queued console lines until a frame later than this one.
    startFrame_ = engine::Time::frameCount;
    PlaceOutOfSight();
}

void TolviDebugger::OnSceneChanged(engine::Scene, engine::LoadSceneMode) {
    if (duplicate_) return;
    // The panel is put away: were `showing` kept, a panel left open would stop error
    // notifications while the console is out of sight, and block the next swipe down.
    showing = false;
    PlaceOutOfSight();
    // One made when the overlay was created went with the old scene.
    EnsureEventSystem();
}

void TolviDebugger::PlaceOutOfSight() {
    if (engine::RectTransform* c = container.get()) {
        // A slide still running would go on moving the panel after it has been placed.
        engine::Tween::Cancel(&c->gameObject());
        // Zero is the open position and y grows upward, so a panel 600 high rests at y 600, just
        // above it.
        c->SetAnchoredPosition3D({0, HeightOf(*c), 0});
    } else {
        Debug::LogError("container was not found!");
    }
    if (engine::Canvas* cv = canvas.get()) cv->SetEnabled(true);
    // The rows are rebuilt here because the components they followed may have gone with the old
    // scene.
    if (DebuggingVariables* v = debuggingVariables.get())
        v->LoadData();
    else
        Debug::LogError("debuggingVariables was not found!");
}

void TolviDebugger::Update() {
    if (duplicate_) return;
    TrackGesture();
    // On the desktop the key beside 1 opens and closes the overlay too.
    if (engine::Input::GetKeyDown(engine::KeyCode::BackQuote)) {
        if (showing)
            HideDebugger();
        else
            ShowDebugger();
    }
    if (!queuedLines_.empty() && startFrame_ >= 0 && engine::Time::frameCount > startFrame_) {
        std::vector<std::string> lines;
        // Swapped out before any line runs: a line that queues more adds to the emptied member,
        // not to the vector being walked, and those wait for the next frame. If the console is
        // missing, the lines taken here are dropped.
        lines.swap(queuedLines_);
        if (Console* c = console.get()) {
            for (const std::string& line : lines) c->SubmitLine(line);
        } else {
            Debug::LogError("console was not found!");
        }
    }
}

void TolviDebugger::TrackGesture() {
    // swipeState is 0 while waiting, 1 while following two fingers and 2 once a swipe has acted.
    // Any other number of touches sets it back to 0, ready for the next swipe.
    if (engine::Input::touchCount() != 2) {
        swipeState = 0;
        return;
    }
    const engine::Touch t0 = engine::Input::GetTouch(0);
    const engine::Touch t1 = engine::Input::GetTouch(1);
    if (swipeState == 0) {
        input1StartPos = t0.position;
        input2StartPos = t1.position;
        startSwipeTime = engine::Time::time;
        swipeState = 1;
    }
    if (swipeState != 1) return;
    const float height = static_cast<float>(engine::Screen::height());
    if (!(height > 0)) return;
    // How far each finger moved down, in percent of the screen height.
    const float d1 = (input1StartPos.y - t0.position.y) * 100.0f / height;
    // Start minus current is positive for a downward move. On a screen 1000 high, going from y 900
    // to 600 gives 30 percent.
    const float d2 = (input2StartPos.y - t1.position.y) * 100.0f / height;
    const float limit = static_cast<float>(SWIPE_LENGTH_PERCENTAGE);
    // The start time is taken once per touch pair, so fingers that rest too long must lift before
    // they can swipe.
    const bool inTime = engine::Time::time - startSwipeTime < MAX_TIME_SWIPE;
    // Both fingers must pass the limit, and showing decides which direction counts: down opens a
    // closed panel, up closes an open one.
    if (d1 > limit && d2 > limit && !showing && inTime) {
        // Keeps the same pair of fingers from acting again, for instance by closing the panel on
        // the way back up.
        swipeState = 2;
        ShowDebugger();
    } else if (d1 < -limit && d2 < -limit && showing && inTime) {
        swipeState = 2;
        HideDebugger();
    }
}

void TolviDebugger::ShowDebugger() {
    // Set as the slide begins, so the gesture and ShowError see the new state at once.
    showing = true;
    if (engine::CanvasScaler* s = canvasScaler.get()) {
        const auto o = engine::Screen::orientation();
        const bool portrait = o == engine::ScreenOrientation::Portrait ||
                              o == engine::ScreenOrientation::PortraitUpsideDown;
        // Chosen at each opening, so turning the device while the panel is open takes effect the
        // next time it is shown.
        s->referenceResolution = portrait ? engine::Vector2{800, 600} : engine::Vector2{2000, 600};
    }
    if (engine::RectTransform* c = container.get())
        engine::UiTween::Move(c, engine::Vector3{0, 0, 0}, kSlideTime).SetUseUnscaledTime();
    // Switches the current window on afresh, and hides the error pop-up if that window is the
    // console.
    SetActiveWindow(currentWindow);
}

void TolviDebugger::HideDebugger() {
    showing = false;
    // The height is measured again for each slide, as the panel's size may have changed since it
    // was last put away.
    if (engine::RectTransform* c = container.get())
        engine::UiTween::Move(c, engine::Vector3{0, HeightOf(*c), 0}, kSlideTime)
            .SetUseUnscaledTime();
}

void TolviDebugger::SetActiveWindow(int windowIndex) {
    // An index out of range returns before anything is switched, so the current window stays as it
    // was.
    if (windowIndex < 0 || static_cast<std::size_t>(windowIndex) >= windows.size()) {
        Debug::LogError("Window " + std::to_string(windowIndex) + " was not found!");
        return;
    }
    // Every window goes off first, so the selected one is switched on afresh each time.
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const bool selected = static_cast<int>(i) == windowIndex;
        engine::GameObject* w = windows[i].get();
        // With fewer buttons than windows this gives null, which is logged below, instead of
        // reading past the end.
        engine::Image* button = i < windowsButtons.size() ? windowsButtons[i].get() : nullptr;
        if (w)
            w->SetActive(false);
        else
            Debug::LogError("Window " + std::to_string(i) + " was not found!");
        if (button)
            button->color = kButtonIdle;
        else
            Debug::LogError("The button of window " + std::to_string(i) + " was not found!");
        if (selected) {
            if (w) w->SetActive(true);
            if (button) button->color = kButtonSelected;
        }
    }
    currentWindow = windowIndex;
    // With the console selected the pop-up has nothing to add, so it is sent away.
    if (windowIndex == 0) {
        if (ErrorNotification* n = errorNotification.get())
            n->HideError();
        else
            Debug::LogError("errorNotification was not found!");
    }
}

// Components created after the last load get no rows until this or a scene change rebuilds the
// list.
void TolviDebugger::RefreshDebuggableVariables() {
    if (DebuggingVariables* v = debuggingVariables.get())
        v->LoadData();
    else
        Debug::LogError("debuggingVariables was not found!");
}

void TolviDebugger::QueueConsoleLines(std::vector<std::string> lines) {
    // Appended after lines already waiting, so they run in the order queued. Nothing runs here;
    // Update submits them.
    queuedLines_.insert(queuedLines_.end(), lines.begin(), lines.end());
}

// ---------------------------------------------------------------- info

void TolviInfo::Awake() {
    if (engine::Text* t = versionText.get()) t->SetText("v. " + engine::Application::version());
    // Read once, so a later change of screen size does not show in this text.
    if (engine::Text* t = resolutionText.get())
        t->SetText(std::to_string(engine::Screen::width()) + "x" +
                   std::to_string(engine::Screen::height()));
}

void TolviInfo::OnEnable() {
    StartCoroutine(FrameRate());
}

engine::Routine TolviInfo::FrameRate() {
    for (;;) {
        // A frame of no length has no rate: the text waits for the next one.
        const float dt = engine::Time::unscaledDeltaTime;
        // The rate comes from the latest frame alone and is not an average: a frame of 0.02
        // seconds shows "FPS: 50".
        if (dt > 0)
            if (engine::Text* t = fpsText.get())
                t->SetText("FPS: " + std::to_string(std::lround(1.0 / dt)));
        // Waits in real time, so the text keeps refreshing twice a second while game time is
        // slowed or stopped. It also hands control back on every turn of a loop that has no end.
        co_await engine::WaitForSecondsRealtime(0.5);
    }
}

}  // namespace Tolvi
