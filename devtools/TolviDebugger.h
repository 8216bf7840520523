// The on-device debug overlay: a panel that a two-finger swipe down slides in from the top
// of the screen (and a swipe up slides away), with a row of window buttons and one window
// shown at a time: 0 the log console, 1 the variables and the info, 2 the actions. It exists
// once and survives scene loads. TolviInfo shows the frame rate, version and resolution.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/World.h"
#include "engine/math/Vector.h"
#include "engine/reflect/Reflect.h"
#include "engine/routine/Routine.h"

namespace engine {
class Canvas;
class CanvasScaler;
class GameObject;
class Image;
class RectTransform;
class Text;
}  // namespace engine

namespace Tolvi {

class Actions;
class Console;
class DebuggingVariables;
class ErrorNotification;

class TolviDebugger final : public engine::Behaviour {
  public:
    static constexpr int SWIPE_LENGTH_PERCENTAGE = 15;  // of the screen height, per finger
    static constexpr float MAX_TIME_SWIPE = 0.35f;      // seconds of game time

    // The one live overlay; the first one created wins.
    static inline engine::Ref<TolviDebugger> instance;

    engine::Ref<engine::Canvas> canvas;              // found when created
    engine::Ref<engine::CanvasScaler> canvasScaler;  // found when created
    engine::Ref<engine::RectTransform> container;
    std::vector<engine::Ref<engine::GameObject>> windows;
    std::vector<engine::Ref<engine::Image>> windowsButtons;
    engine::Ref<Console> console;
    engine::Ref<Actions> action;
    engine::Ref<ErrorNotification> errorNotification;
    engine::Ref<DebuggingVariables> debuggingVariables;
    int currentWindow = 0;
    bool showing = false;
    int swipeState = 0;  // 0 idle, 1 tracking, 2 fired
    float startSwipeTime = 0;
    engine::Vector2 input1StartPos;
    engine::Vector2 input2StartPos;

    // When created: becomes the instance (or destroys a duplicate), sets up the console,
    // selects window 1 and makes sure the scene has an event system.
    void Awake() override;
    // First frame: out of sight, canvas on, variables loaded.
    void Start() override;
    // Every frame: the two-finger gesture, the backquote key and the queued console lines.
    void Update() override;
    void OnDestroy() override;

    void ShowDebugger();
    void HideDebugger();
    void SetActiveWindow(int windowIndex);
    void RefreshDebuggableVariables();
    void OnSceneChanged(engine::Scene scene, engine::LoadSceneMode mode);

    // Lines for the console, submitted once, in order, on the first frame after this
    // overlay's first frame (the runner's --console).
    void QueueConsoleLines(std::vector<std::string> lines);
    bool HasQueuedConsoleLines() const { return !queuedLines_.empty(); }

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        t.Field("container", &T::container)
            .Field("windows", &T::windows)
            .Field("windowsButtons", &T::windowsButtons)
            .Field("console", &T::console)
            .Field("action", &T::action)
            .Field("errorNotification", &T::errorNotification)
            .Field("debuggingVariables", &T::debuggingVariables)
            .Method("ShowDebugger", &T::ShowDebugger)
            .Method("HideDebugger", &T::HideDebugger)
            .Method("SetActiveWindow", &T::SetActiveWindow)
            .Method("RefreshDebuggableVariables", &T::RefreshDebuggableVariables)
            .StaticField("instance", &instance)
            .StaticField("SWIPE_LENGTH_PERCENTAGE", &SWIPE_LENGTH_PERCENTAGE)
            .StaticField("MAX_TIME_SWIPE", &MAX_TIME_SWIPE);
    }

  private:
    // Out of sight above the screen at once, canvas on, variables reloaded.
    void PlaceOutOfSight();
    void EnsureEventSystem();
    void TrackGesture();

    bool duplicate_ = false;
    engine::Event<engine::Scene, engine::LoadSceneMode>::Token sceneToken_ = 0;
    std::int64_t startFrame_ = -1;
    std::vector<std::string> queuedLines_;
};

class TolviInfo final : public engine::Behaviour {
  public:
    engine::Ref<engine::Text> fpsText;
    engine::Ref<engine::Text> versionText;
    engine::Ref<engine::Text> resolutionText;

    // When created: the version and resolution texts.
    void Awake() override;
    // The frame-rate routine runs while the object is on, so it outlives the windows being
    // switched off and on.
    void OnEnable() override;

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        t.Field("fpsText", &T::fpsText)
            .Field("versionText", &T::versionText)
            .Field("resolutionText", &T::resolutionText);
    }

  private:
    engine::Routine FrameRate();
};

}  // namespace Tolvi
