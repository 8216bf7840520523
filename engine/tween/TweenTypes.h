// Registers what content may name in the tween facility (the easing names).
#pragma once

namespace engine {
void RegisterTweenTypes();
}
