// Scene loading by build index; the load happens at the end of the current frame.
#pragma once

#include "engine/core/World.h"

namespace engine {

class SceneManager {
  public:
    static void LoadScene(int buildIndex) { World::Current().RequestSceneLoad(buildIndex); }
    static const Scene& GetActiveScene() { return World::Current().activeScene(); }
    static Event<Scene, LoadSceneMode>& sceneLoaded() { return World::Current().sceneLoaded(); }
    static Event<Scene>& sceneUnloaded() { return World::Current().sceneUnloaded(); }
};

}  // namespace engine
