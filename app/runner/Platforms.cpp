// Picks the back end: the window one where it is built and a display is there.
#include "app/runner/RegisterTypes.h"
#include "engine/platform/headless/HeadlessPlatform.h"

namespace app {

std::unique_ptr<engine::Platform> MakePlatform(const RunnerOptions&) {
    return std::make_unique<engine::HeadlessPlatform>();
}

void AfterRun(engine::Platform&, const RunnerOptions&) {}

}  // namespace app
