// The page's notices as functions it calls, the browser's vibration, and each written file
// handed to the page to flush to IndexedDB.
#include "engine/platform/sdl/WebPage.h"

#include <emscripten.h>

#include <cmath>
#include <string>

#include "engine/core/AtomicFile.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/haptics/Haptics.h"
#include "engine/platform/sdl/SdlPlatform.h"

namespace engine::web {
namespace {

SdlPlatform* gPage = nullptr;
bool gHidden = false;
bool gContextLost = false;

// Only where the browser has it, and only once the player has touched the page: before
// that the browser refuses it (and says so in the console every time).
// (No === in these bodies: the macro's stringifying splits it.)
EM_JS(void, BrowserVibrate, (int milliseconds), {
    var nav = typeof navigator != "undefined" ? navigator : null;
    if (!nav || !nav.vibrate) return;
    if (nav.userActivation && !nav.userActivation.hasBeenActive) return;
    try {
        nav.vibrate(milliseconds);
    } catch (e) {
    }
});

EM_JS(void, PageAttached, (), {
    if (Module["runnerAttached"]) Module["runnerAttached"]();
});

EM_JS(void, PageFileWritten, (), {
    if (Module["runnerPersist"]) Module["runnerPersist"]();
});

class BrowserHaptics final : public HapticsBackend {
  public:
    void Vibrate(int milliseconds, int amplitude) override {
        BrowserVibrate(milliseconds);  // a phone's browser has no strength, only a length
        Haptics::recorder().Vibrate(milliseconds, amplitude);
    }
};
BrowserHaptics gHaptics;

void Written(const std::string&) {
    PageFileWritten();
}

void UpdateLoop() {
    if (gHidden || gContextLost)
        emscripten_pause_main_loop();
    else
        emscripten_resume_main_loop();
}

}  // namespace

void AttachPage(SdlPlatform* platform) {
    gPage = platform;
    Haptics::SetBackend(platform ? &gHaptics : nullptr);
    SetFileWrittenObserver(platform ? &Written : nullptr);
    if (platform) PageAttached();
}

}  // namespace engine::web

using engine::web::gPage;

extern "C" {

// The page was hidden (another tab, the phone locked) or shown again: the game hears of it
// as of a window minimised and restored, and runs no frames while hidden.
EMSCRIPTEN_KEEPALIVE void runner_page_set_visible(int visible) {
    engine::web::gHidden = !visible;
    if (gPage) gPage->SetAway(!visible);
    engine::web::UpdateLoop();
}

// The screen's safe area in canvas pixels from each edge.
EMSCRIPTEN_KEEPALIVE void runner_page_set_safe_insets(int left, int right, int top, int bottom) {
    if (gPage) gPage->SetSafeInsets(left, right, top, bottom);
}

EMSCRIPTEN_KEEPALIVE void runner_page_context_lost() {
    engine::web::gContextLost = true;
    engine::web::UpdateLoop();
}

EMSCRIPTEN_KEEPALIVE void runner_page_context_restored() {
    std::string error;
    if (gPage && !gPage->RestoreRenderer(error)) {
        engine::Debug::LogError("The picture could not be restored after the GPU was lost: " +
                                error);
        return;
    }
    engine::web::gContextLost = false;
    engine::web::UpdateLoop();
}

// The browser could not keep the written files: said once, as a failed write is.
EMSCRIPTEN_KEEPALIVE void runner_page_persist_failed(const char* why) {
    static bool told = false;
    if (told) return;
    told = true;
    engine::Debug::LogError(
        std::string("The game's files could not be kept in the browser's storage: ") +
        (why ? why : "unknown error"));
}

// What a test or the benchmark reads of the running game: the frames run (the benchmark
// counts the callbacks that ran one), the game time, and where the first active object of a
// tag stands sideways (NaN when there is none).
EMSCRIPTEN_KEEPALIVE double runner_page_frame_count() {
    engine::World* w = engine::World::CurrentOrNull();
    return w ? double(w->frameCount()) : 0.0;
}

EMSCRIPTEN_KEEPALIVE double runner_page_game_time() {
    engine::World* w = engine::World::CurrentOrNull();
    return w ? w->gameTime() : 0.0;
}

EMSCRIPTEN_KEEPALIVE double runner_page_object_x(const char* tag) {
    engine::GameObject* go =
        engine::World::CurrentOrNull() && tag ? engine::GameObject::FindWithTag(tag) : nullptr;
    return go ? double(go->transform().position().x) : std::nan("");
}

}  // extern "C"
