// A console entry.
#include "devtools/LogElement.h"

#include "devtools/Console.h"
#include "devtools/TraceLog.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"

namespace Tolvi {

// Fills one console entry from a logged message and later hands its stored trace to the trace
// panel. InitializeLog has to run first, since ShowTrace passes on the trace kept there. Unset
// text, background or icon references are skipped silently, while a missing console or trace panel
// is logged as an error.
void LogElement::InitializeLog(const std::string& log, bool applyBackground,
                               const std::string& stacktrace, engine::LogType type) {
    trace = stacktrace;
    logType = type;
    if (engine::Text* t = text.get()) t->AssignText(log);
    if (applyBackground)
        if (engine::Image* b = background.get()) b->color = {0.13f, 0.13f, 0.13f, 1.0f};
    if (engine::Image* icon = image.get()) {
        switch (type) {
            case engine::LogType::Log:
                icon->sprite = logSrite;
                icon->color = logTint;
                break;
            case engine::LogType::Warning:
                icon->sprite = warningSprite;
                icon->color = warningTint;
                break;
            // Any kind other than Log and Warning gets the error look.
            default:
                icon->sprite = errorSprite;
                icon->color = errorTint;
                break;
        }
    }
    console = GetComponentInParent<Console>();
}

void LogElement::ShowTrace() {
    // Searched again when InitializeLog found no console among the entry's parents.
    if (!console) console = GetComponentInParent<Console>();
    Console* c = console.get();
    if (!c) {
        engine::Debug::LogError("Console was not found!");
        return;
    }
    if (TraceLog* t = c->traceLog.get())
        t->ShowTraceLog(trace);
    else
        engine::Debug::LogError("traceLog was not found!");
}

}  // namespace Tolvi
