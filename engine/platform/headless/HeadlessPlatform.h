// The headless back end: no window, a virtual clock on which every frame lasts exactly
// 1 / target frame rate, so a seeded run with scripted input repeats exactly.
#pragma once

#include "engine/platform/Platform.h"

namespace engine {

class HeadlessPlatform final : public Platform {
  public:
    bool PollInput(InputFrame&) override { return true; }
    double FrameDelta() override;
    bool IsHeadless() const override { return true; }
};

}  // namespace engine
