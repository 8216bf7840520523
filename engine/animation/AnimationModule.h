// Animators: authored state graphs with durations, transitions on bool, int and trigger
// parameters, animated properties and timed events that call bound operations.
//
//   Animator.h        the animator component and the records of its graph
//   AnimatorSystem.h  advances every animator once per frame, after every Update
//   AnimationTypes.h  registers the animator and its records for content
#pragma once

#include "engine/animation/AnimationTypes.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorSystem.h"
