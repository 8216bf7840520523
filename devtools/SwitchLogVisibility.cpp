// A console filter button.
#include "devtools/SwitchLogVisibility.h"

#include "devtools/Console.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

namespace Tolvi {

// Each call flips the button between showing and hiding one kind of entry, fades it to match, then
// stores the new state in the console's flag for that kind and has the console apply it to its
// entries.
void SwitchLogVisibility::Switch(int index) {
    if (!canvasGroup) canvasGroup = GetComponent<engine::CanvasGroup>();
    active = !active;
    if (engine::CanvasGroup* g = canvasGroup.get()) g->alpha = active ? 1.0f : 0.12f;
    Console* c = console.get();
    if (!c) {
        engine::Debug::LogError("console was not found!");
        return;
    }
    switch (index) {
        case 0:
            c->showingLogs = active;
            break;
        case 1:
            c->showingWarnings = active;
            break;
        case 2:
            c->showingErrors = active;
            break;
        default:
            engine::Debug::LogError("Filter " + std::to_string(index) + " was not found!");
            // Returns here so that an unknown index never reaches SwitchElementsVisibility.
            return;
    }
    c->SwitchElementsVisibility(index, active);
}

}  // namespace Tolvi
