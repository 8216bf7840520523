// The shipped main scene in a test world, run until the level of the world's seed is built.
#pragma once

#include <string>

#include "engine/content/Content.h"
#include "tests/support/EngineTest.h"

namespace app::testing {

inline void BuildShippedLevel(engine::testing::TestWorld& tw, const std::string& contentDir) {
    engine::InstallContent(tw.world(), contentDir);
    tw.world().LoadSceneNow(0);
    tw.RunFor(0.3);  // the level is built on the first frame, its items 0.1 s later
}

}  // namespace app::testing
