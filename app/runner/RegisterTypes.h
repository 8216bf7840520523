// Registers every module's component, asset and record types for content loading, and
// picks the platform back end.
#pragma once

#include <memory>

#include "app/runner/Options.h"
#include "engine/platform/Platform.h"

namespace app {

void RegisterAllTypes();
// Throws when a module's settings cannot work (a bad save key) or settings.json holds a
// key no module reads.
void CheckSettings();
// A window when one can be opened and --headless was not given, else headless; why no
// window opened goes to `why` when given, else to standard error.
std::unique_ptr<engine::Platform> MakePlatform(const RunnerOptions& opts,
                                               std::string* why = nullptr);
// Work after the last frame (the screenshots of a window run); false when output that was
// asked for could not be written (the reason is on standard error).
bool AfterRun(engine::Platform& platform, const RunnerOptions& opts);

}  // namespace app
