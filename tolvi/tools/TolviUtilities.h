// TolviUtilities: the shuffle, random names and numbers, sprite colour averaging, material
// overrides through one shared property block, and small 2D and curve helpers.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/routine/Routine.h"
#include "tolvi/tools/TolviExtensions.h"

namespace engine {
class Collider;
}

namespace com::Tolvi::Tools {

class TolviUtilities {
  public:
    TolviUtilities() = delete;

    // Fixed order; the last two repeat entries 75 and 76, so those two come up twice as often.
    static const std::array<std::string_view, 84> randomNames;

    template <std::ranges::random_access_range R>
    requires std::ranges::sized_range<R>
    static void Shuffle(R&& array) { TolviExtensions::Shuffle(array); }

    static std::string GenerateRandomName();
    // One name of the "RandomNames" text resource (resources/RandomNames.json under the content
    // root), each equally likely; empty, with an error in the log, when it cannot be read or
    // holds no names.
    static std::string GenerateRandomNameJson();

    // Average red, green and blue of the sprite's rectangle (rounded to whole pixels), alpha 1.
    // A missing sprite or texture, or an empty block, gives opaque black.
    static engine::Color GetPredominantColorFormSprite(const engine::Sprite* spriteToAnalyse);
    static engine::Color GetPredominantColor(const engine::Texture2D* textureToAnalyse);

    // Distinct whole numbers from 0 .. maxRange-1 in the order drawn. Asking for more than the
    // range can supply is cut to what it can (with a warning) instead of drawing for ever.
    static std::vector<int> GenerateRandomNumberArray(int quantity, int maxRange);
    static std::vector<int> GenerateRandomNumberArray(int quantity, int maxRange,
                                                      const std::vector<int>& numbersToIgnore);

    // Hands the pose of `animator`'s current state to a ragdoll: switches the ragdoll and its
    // animator on, plays that state there, hides `mainMesh`, and a frame later switches the
    // ragdoll's animator off, leaving the ragdoll to physics. Start it on a behaviour.
    static engine::Routine Ragdoll(engine::Ref<engine::GameObject> ragdoll,
                                   engine::Ref<engine::Animator> ragdollAnimator,
                                   engine::Ref<engine::Animator> animator,
                                   engine::Ref<engine::GameObject> mainMesh);
    // Whether the UI under the pointer takes taps; false without an event system.
    static bool MouseOverUI();

    // The one block every material operation writes into; values stay until cleared.
    static engine::MaterialPropertyBlock& PropertyBlock();
    static void ClearMaterialPropertyBlock();
    static void ChangeMaterialColor(engine::Renderer* render, engine::Color newColor,
                                    std::string_view propertyName);
    static void ChangeMaterialTexture(engine::Renderer* render, engine::Texture2D* newTexture,
                                      std::string_view propertyName);
    static void ChangeMaterialColorAndTexture(engine::Renderer* render, engine::Color newColor,
                                              engine::Texture2D* newTexture,
                                              std::string_view colorPropertyName,
                                              std::string_view texturePropertyName);

    // Linear, unclamped; an empty input range maps everything to out_min rather than to
    // infinity or NaN.
    static float Map(float x, float in_min, float in_max, float out_min, float out_max);
    static float EqualClamp(float value, float min, float max);
    // Distance from `point` to the line through p1 and p2; to p1 itself when they coincide.
    static float DistanceFromPointToPlane(engine::Vector2 point, engine::Vector2 p1,
                                          engine::Vector2 p2);
    // Counter-clockwise by `angle` degrees.
    static engine::Vector2 RotateVector(engine::Vector2 v, float angle);
    // The x and y of the centre of `from`'s bounds minus the centre of `to`'s; zero when either
    // is missing.
    static engine::Vector2 GetCollisionAngle(const engine::Collider* from,
                                             const engine::Collider* to);
    static engine::Vector3 GenerateRandomVector(engine::Vector3 axisToRandomize, float min,
                                                float max);
    // A quadratic Bézier curve through the first three children of `points`, sampled at
    // t = 0, 1/vertexCount, ... up to 1, handed to the line at once. Nothing is drawn (an error
    // is logged) without a line, three children or a positive vertexCount.
    static void Curve(engine::LineRenderer* lineRenderer, float vertexCount,
                      engine::Transform* points);
};

}  // namespace com::Tolvi::Tools
