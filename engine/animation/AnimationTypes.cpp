// Registers the animator and the records of its authored graph.
#include "engine/animation/AnimationTypes.h"

#include "engine/animation/Animator.h"
#include "engine/reflect/TypeRegistry.h"

namespace engine {

// Gives authored content access to the animator by registering the names of its four enums first,
// then the records of its graph and the component itself under their "engine." type names.
void RegisterAnimationTypes() {
    EnumRegistry::Register<AnimatorParameterType>(kAnimatorParameterTypeNames);
    EnumRegistry::Register<AnimatorConditionMode>(kAnimatorConditionModeNames);
    EnumRegistry::Register<AnimatedProperty>(kAnimatedPropertyNames);
    EnumRegistry::Register<CurveInterpolation>(kCurveInterpolationNames);
    // Records go from the inside out: AnimatorTransition follows the AnimatorCondition it holds,
    // AnimationCurve its keys, AnimatorState its transitions, events and curves.
    TypeRegistry::Register<AnimatorParameter>("engine.AnimatorParameter");
    TypeRegistry::Register<AnimatorCondition>("engine.AnimatorCondition");
    TypeRegistry::Register<AnimatorTransition>("engine.AnimatorTransition");
    TypeRegistry::Register<AnimatorStateEvent>("engine.AnimatorStateEvent");
    TypeRegistry::Register<AnimationKey>("engine.AnimationKey");
    TypeRegistry::Register<AnimationCurve>("engine.AnimationCurve");
    TypeRegistry::Register<AnimatorState>("engine.AnimatorState");
    TypeRegistry::Register<Animator>("engine.Animator");
}

}  // namespace engine
