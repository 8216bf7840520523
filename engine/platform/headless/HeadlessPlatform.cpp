// Virtual clock: the frame length follows Application::targetFrameRate each frame.
#include "engine/platform/headless/HeadlessPlatform.h"

#include "engine/core/Application.h"

namespace engine {

double HeadlessPlatform::FrameDelta() {
    return 1.0 / Application::EffectiveFrameRate();
}

}  // namespace engine
