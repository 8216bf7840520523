// Tweens: values, positions, scales, rotations and colours animated over a time with an
// easing, a delay and a loop mode, each attached to a scene object.
//
//   Tween.h        starting and steering tweens (Tween::Value(...).SetEase(...)), Tween::Cancel
//   Ease.h         the easing curves, by the names content uses
//   TweenSystem.h  the pooled tween records, advanced once per frame after routines resume
//   TweenTypes.h   registers the easing names for content
#pragma once

#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenSystem.h"
#include "engine/tween/TweenTypes.h"
