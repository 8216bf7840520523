// TolviUtilities: random names and numbers, colour averaging, material overrides, 2D helpers
// and the quadratic curve.
#include "tolvi/tools/TolviUtilities.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "engine/core/Debug.h"
#include "engine/core/FileAccess.h"
#include "engine/core/JsonText.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"  // EventSystem.h holds references to it
#include "tolvi/tools/NamesDataWrapper.h"

namespace com::Tolvi::Tools {

using engine::Color;
using engine::Vector2;
using engine::Vector3;

// Names that stand twice are drawn twice as often: "Micanvil" and "Shgiters" each fill two of the
// 84 slots. The size is fixed in the type, so dropping an entry without lowering it would leave an
// empty view at the end that can still be drawn.
const std::array<std::string_view, 84> TolviUtilities::randomNames = {
    "Aurance",  "ConfidentFox", "Drummiq",  "WaryDragon",   "MoonlitSteam", "BraveOtter",
    "Quillon",  "SilentMaple",  "Tarvix",   "EagerLynx",    "Brisco",       "GentleStorm",
    "Velmora",  "SwiftHeron",   "Kandrel",  "MightyPebble", "Orlith",       "CleverBadger",
    "Zephran",  "RustyComet",   "Pellino",  "HappyWalrus",  "Thornwick",    "LuckyEmber",
    "Marzel",   "BoldFalcon",   "Ivrena",   "CalmTide",     "Draxley",      "SunnyMoth",
    "Fennoc",   "NimbleYak",    "Calvaro",  "DizzyGecko",   "Ombrix",       "FrostyPine",
    "Sorrel",   "JollyBison",   "Trevant",  "MistyRaven",   "Belquin",      "ShyTortoise",
    "Gavrel",   "WildClover",   "Lumio",    "ProudMarten",  "Espernon",     "QuietFjord",
    "Hollix",   "RapidIbis",    "Norvane",  "SleepyCoral",  "Ardentine",    "TinyMammoth",
    "Cobrin",   "GoldenDune",   "Yarrowby", "SneakyPanda",  "Ferrith",      "StormyKoi",
    "Wendrel",  "CrimsonOwl",   "Galvyn",   "PlayfulNewt",  "Rhovan",       "ElegantCrow",
    "Mizzle",   "HumbleBear",   "Tazmir",   "CosmicToad",   "Pembry",       "ZestyLemur",
    "Korvath",  "MellowFinch",  "Dunstrel", "Micanvil",     "Shgiters",     "BrightSpark",
    "Oakhurst", "LoyalHound",   "Vexley",   "AmberWisp",    "Micanvil",     "Shgiters",
};

std::string TolviUtilities::GenerateRandomName() {
    // The upper bound of Range is exclusive, so the index runs from 0 to 83. The view is copied
    // into a string that the caller owns.
    return std::string(randomNames[engine::Random::Range(0, static_cast<int>(randomNames.size()))]);
}

// Reads and parses the file again on each call. An unreadable file, a wrong shape or an empty list
// each log their own error and give an empty string, so callers must be ready for one.
std::string TolviUtilities::GenerateRandomNameJson() {
    const std::string path = engine::Settings::ContentRoot() + "/resources/RandomNames.json";
    std::string text, why;
    if (engine::ReadWholeFile(path, text, why) != engine::ReadOutcome::Read) {
        engine::Debug::LogError("RandomNames: cannot read " + path + " (it " + why + ")");
        return {};
    }
    nlohmann::json j;
    engine::JsonProblem problem;
    const bool parsed = engine::ParseJsonText(text, j, problem);
    NamesDataWrapper wrapper;
    try {
        // A failed parse is turned into an exception so that it shares the handler below with get,
        // which throws when "Names" is not a list of strings.
        if (!parsed || !j.is_object()) throw std::runtime_error("not a JSON object");
        if (j.contains("Names")) wrapper.Names = j.at("Names").get<std::vector<std::string>>();
    } catch (const std::exception&) {
        engine::Debug::LogError("RandomNames: " + path + " is not an object with a list \"Names\"");
        return {};
    }
    // An object without "Names" also ends here, because the wrapper's list was never filled. The
    // check keeps the draw below from running on an empty range.
    if (wrapper.Names.empty()) {
        engine::Debug::LogError("RandomNames: " + path + " holds no names");
        return {};
    }
    return wrapper.Names[engine::Random::Range(0, static_cast<int>(wrapper.Names.size()))];
}

namespace {

// The result is the mean of the pixels, not the most frequent colour: half pure red and half pure
// blue give (0.5, 0, 0.5). Alpha is left out of the sums and set to 1, so a transparent pixel
// weighs as much as an opaque one.
Color Average(const std::vector<Color>& pixels, int count) {
    // Guards the division: an area without pixels gives opaque black, the same answer the callers
    // give for a missing sprite or texture.
    if (count <= 0) return Color(0, 0, 0, 1);
    float r = 0, g = 0, b = 0;
    for (const Color& c : pixels) {
        r += c.r;
        g += c.g;
        b += c.b;
    }
    const auto n = static_cast<float>(count);
    return Color(r / n, g / n, b / n, 1);
}

// Halves go to the even neighbour (the default rounding mode).
int RoundHalfEven(float v) {
    // nearbyint follows the current floating-point rounding mode; in the default one 2.5 becomes 2
    // and 3.5 becomes 4, where std::round would give 3 and 4.
    return static_cast<int>(std::nearbyint(v));
}

}  // namespace

Color TolviUtilities::GetPredominantColorFormSprite(const engine::Sprite* sprite) {
    if (!sprite || !sprite->texture) return Color(0, 0, 0, 1);
    const engine::Rect& rect = sprite->rect;
    // The block of pixels is found from the centre of the rect and its rounded size. A rect at x
    // 10 with width 4 has its centre at 12, and 12 - 2 gives back 10 as the first column.
    const int w = RoundHalfEven(rect.width);
    const int h = RoundHalfEven(rect.height);
    const Vector2 centre = rect.center();
    const int x = RoundHalfEven(centre.x - static_cast<float>(w / 2));
    const int y = RoundHalfEven(centre.y - static_cast<float>(h / 2));
    return Average(sprite->texture->GetPixels(x, y, w, h), w * h);
}

Color TolviUtilities::GetPredominantColor(const engine::Texture2D* texture) {
    if (!texture) return Color(0, 0, 0, 1);
    return Average(texture->GetPixels(), texture->width() * texture->height());
}

std::vector<int> TolviUtilities::GenerateRandomNumberArray(int quantity, int maxRange) {
    return GenerateRandomNumberArray(quantity, maxRange, {});
}

// Draws distinct numbers from 0 to maxRange - 1 in random order, leaving out the ignored ones. The
// result can be shorter than quantity, since a request that cannot be met is cut down with a
// warning.
std::vector<int> TolviUtilities::GenerateRandomNumberArray(
    int quantity, int maxRange, const std::vector<int>& numbersToIgnore) {
    std::vector<int> numbers;
    if (quantity <= 0) return numbers;
    // The set removes repeats, so an ignored number listed twice lowers the available count only
    // once. With maxRange 4 and {1, 1, 9} to ignore, 9 is out of range and 1 counts once, leaving
    // 3 available: 0, 2 and 3.
    const std::unordered_set<int> ignored(numbersToIgnore.begin(), numbersToIgnore.end());
    long long available = maxRange > 0 ? maxRange : 0;
    for (int n : ignored)
        if (n >= 0 && n < maxRange) --available;
    if (quantity > available) {
        engine::Debug::LogWarning("GenerateRandomNumberArray: " + std::to_string(quantity) +
                                  " distinct numbers asked for, only " + std::to_string(available) +
                                  " available");
        quantity = static_cast<int>(available);
    }
    std::unordered_set<int> drawn;
    numbers.reserve(static_cast<std::size_t>(quantity));
    // Draws again after an ignored or repeated number. This can end only because quantity was cut
    // to what is available; the nearer quantity is to that limit, the more draws are wasted.
    while (static_cast<int>(numbers.size()) < quantity) {
        const int n = engine::Random::Range(0, maxRange);
        if (ignored.contains(n) || !drawn.insert(n).second) continue;
        numbers.push_back(n);
    }
    return numbers;
}

// The references are taken by value because the routine outlives the call that started it: it is
// suspended for a frame and needs its own copies.
engine::Routine TolviUtilities::Ragdoll(engine::Ref<engine::GameObject> ragdoll,
                                        engine::Ref<engine::Animator> ragdollAnimator,
                                        engine::Ref<engine::Animator> animator,
                                        engine::Ref<engine::GameObject> mainMesh) {
    if (!ragdoll || !ragdollAnimator || !animator || !mainMesh) {
        engine::Debug::LogError("Ragdoll: needs the ragdoll, both animators and the main mesh");
        co_return;
    }
    ragdoll->SetActive(true);
    ragdollAnimator->SetEnabled(true);
    const std::vector<engine::AnimatorClipInfo> clips = animator->GetCurrentAnimatorClipInfo(0);
    // Without a current clip on layer 0 there is no state to copy, but the switch from main mesh
    // to ragdoll still goes ahead.
    if (!clips.empty()) {
        const engine::AnimatorClipInfo& clip = clips.front();
        const int hash = animator->GetCurrentAnimatorStateInfo(0).fullPathHash;
        const int frame = static_cast<int>(clip.weight * (clip.clip.length * clip.clip.frameRate));
        // A clip of no length has no time to match: start it from its beginning.
        const float at = clip.clip.length > 0 ? static_cast<float>(frame) / clip.clip.length : 0;
        ragdollAnimator->Play(hash, 0, at);
    }
    mainMesh->SetActive(false);
    co_await engine::NextFrame{};
    // Checked again because the animator may have been destroyed during the frame spent waiting.
    if (ragdollAnimator) ragdollAnimator->SetEnabled(false);
}

bool TolviUtilities::MouseOverUI() {
    engine::EventSystem* events = engine::EventSystem::current();
    // With no current event system there is nothing to ask, so the pointer counts as not over the
    // UI.
    if (!events) return false;
    const Vector3 pointer = engine::Input::mousePosition();
    std::vector<engine::UiVisit> hits;
    events->RaycastAll({pointer.x, pointer.y}, hits);
    return !hits.empty();
}

// One block, built on first use, serves all the ChangeMaterial methods. Values stay in it between
// calls, so a colour set for one renderer goes along with a texture set later for another unless
// ClearMaterialPropertyBlock runs in between.
engine::MaterialPropertyBlock& TolviUtilities::PropertyBlock() {
    static engine::MaterialPropertyBlock block;
    return block;
}

void TolviUtilities::ClearMaterialPropertyBlock() {
    PropertyBlock().Clear();
}

void TolviUtilities::ChangeMaterialColor(engine::Renderer* render, Color newColor,
                                         std::string_view propertyName) {
    // The value is stored even when render is null, so it is still in the block for the next
    // renderer.
    PropertyBlock().SetColor(propertyName, newColor);
    if (render) render->SetPropertyBlock(PropertyBlock());
}

void TolviUtilities::ChangeMaterialTexture(engine::Renderer* render, engine::Texture2D* newTexture,
                                           std::string_view propertyName) {
    PropertyBlock().SetTexture(propertyName, newTexture);
    if (render) render->SetPropertyBlock(PropertyBlock());
}

void TolviUtilities::ChangeMaterialColorAndTexture(engine::Renderer* render, Color newColor,
                                                   engine::Texture2D* newTexture,
                                                   std::string_view colorPropertyName,
                                                   std::string_view texturePropertyName) {
    PropertyBlock().SetColor(colorPropertyName, newColor);
    PropertyBlock().SetTexture(texturePropertyName, newTexture);
    if (render) render->SetPropertyBlock(PropertyBlock());
}

// Linear and not clamped: from 0..10 to 0..100, 5 gives 50 and 15 gives 150. Reversed ranges work
// too: 2 from 0..10 to 100..0 gives 80.
float TolviUtilities::Map(float x, float in_min, float in_max, float out_min, float out_max) {
    // An input range of no width would divide by zero.
    if (in_max == in_min) return out_min;
    return (x - in_min) * (out_max - out_min) / (in_max - in_min) + out_min;
}

float TolviUtilities::EqualClamp(float value, float min, float max) {
    // The lower bound is tested first, so it wins when the bounds are swapped: 5 with min 8 and
    // max 2 gives 8. NaN fails both tests and comes back unchanged.
    return value <= min ? min : (value >= max ? max : value);
}

// Measures to the endless line through p1 and p2, not to the segment between them: from (10, 3) to
// the line through (0, 0) and (4, 0) it is |4 * (0 - 3)| / 4 = 3, although the point lies past p2.
float TolviUtilities::DistanceFromPointToPlane(Vector2 point, Vector2 p1, Vector2 p2) {
    const float dx = p2.x - p1.x;
    const float dy = p2.y - p1.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Two equal points define no line, so the distance to that point is used instead of dividing
    // by zero.
    if (length == 0) return Vector2::Distance(point, p1);
    return std::abs(dx * (p1.y - point.y) - dy * (p1.x - point.x)) / length;
}

Vector2 TolviUtilities::RotateVector(Vector2 v, float angle) {
    // The angle is in degrees, and positive values turn x towards y: (1, 0) by 90 becomes (0, 1),
    // up to rounding.
    const float radians = angle * engine::Mathf::PI / 180.0f;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// Gives an offset rather than an angle: the x and y of the vector from the centre of `to` to the
// centre of `from`, not normalized. Zero can mean a missing collider or centres that differ only
// in z.
Vector2 TolviUtilities::GetCollisionAngle(const engine::Collider* from,
                                          const engine::Collider* to) {
    if (!from || !to) return Vector2::zero();
    const Vector3 d = from->worldShape().Bounds().center() - to->worldShape().Bounds().center();
    return {d.x, d.y};
}

Vector3 TolviUtilities::GenerateRandomVector(Vector3 axisToRandomize, float min, float max) {
    // Starting from zero means that an axis left out of axisToRandomize stays 0.
    return TolviExtensions::RandomizeVector(Vector3::zero(), axisToRandomize, min, max);
}

void TolviUtilities::Curve(engine::LineRenderer* lineRenderer, float vertexCount,
                           engine::Transform* points) {
    // Written as !(vertexCount > 0) so that NaN is refused as well. Children after the third are
    // ignored.
    if (!lineRenderer || !points || points->childCount() < 3 || !(vertexCount > 0)) {
        engine::Debug::LogError(
            "Curve: needs a line, a transform with three children and a positive vertex count");
        return;
    }
    // vertexCount sets the number of steps, not of points: 4 gives a step of 0.25 and five points,
    // at 0, 0.25, 0.5, 0.75 and 1.
    const float step = 1.0f / vertexCount;
    std::vector<Vector3> curve;
    for (float t = 0; t <= 1;) {
        const float tc = engine::Mathf::Clamp01(t);
        const Vector3 p0 = points->GetChild(0)->position();
        const Vector3 p1 = points->GetChild(1)->position();
        const Vector3 p2 = points->GetChild(2)->position();
        // The curve point comes from blending twice: a and b move along the two legs, and the
        // point moves from a to b. For (0, 0), (1, 2), (2, 0) at 0.5, a is (0.5, 1), b is (1.5, 1)
        // and the point is (1, 1), so the middle child pulls the line without lying on it.
        const Vector3 a = p0 + (p1 - p0) * tc;
        const Vector3 b = p1 + (p2 - p1) * tc;
        curve.push_back(a + (b - a) * tc);
        // A step too small to move t would otherwise never reach the end.
        const float next = t + step;
        if (next == t) break;
        t = next;
    }
    // The size has to be read before the next line moves the vector away.
    lineRenderer->SetPositionCount(static_cast<int>(curve.size()));
    lineRenderer->SetPositions(std::move(curve));
}

}  // namespace com::Tolvi::Tools
