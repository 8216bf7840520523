// The engine's core: scene objects and their components, the frame loop that calls them, and
// the run-wide facilities every other module builds on. Include this header to get all of it;
// a file that needs one part includes that part's header.
//
//   World.h             the running engine: owns the objects, runs the frame, its systems
//   Object.h            object ids and Ref<T>, the weak handle that reads empty once destroyed
//   GameObject.h        a named, tagged scene object with a transform and ordered components
//   Transform.h         the place in the hierarchy and the local and world pose
//   Component.h         what an object is made of
//   Behaviour.h         a component with an enabled flag, life-cycle hooks and routines
//   ScriptableObject.h  assets: named data objects outside any scene
//   SceneManager.h      scene loading by build index, at the end of the frame
//   Singleton.h         "the first one created wins" for a static Ref
//   Event.h             callbacks subscribed and unsubscribed by token
//   EventList.h         callbacks in order, bound in content or added in code
//   Time.h              game and real time as the current frame sees it
//   Random.h            the one shared random source, seeded by the engine
//   Application.h       data directory, version, frame pacing, pause, focus and quit
//   PlayerPrefs.h       stored settings under keys, written atomically
//   Settings.h          the authored settings file and where content lives
//   Debug.h             the log: typed messages with a caller trace
//   Assert.h            ENGINE_ASSERT, the engine's checks of its own bookkeeping
//   AtomicFile.h        whole-file writes that never leave a half-written file
//   FileAccess.h        capped whole-file reads; writes of named outputs
//   JsonText.h          JSON reading that says where a problem is
#pragma once

#include "engine/core/Application.h"
#include "engine/core/Assert.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Debug.h"
#include "engine/core/Event.h"
#include "engine/core/EventList.h"
#include "engine/core/FileAccess.h"
#include "engine/core/GameObject.h"
#include "engine/core/JsonText.h"
#include "engine/core/Object.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/ScriptableObject.h"
#include "engine/core/Settings.h"
#include "engine/core/Singleton.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
