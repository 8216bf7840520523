// Cameras, lights and the scene's render settings (fog, ambient light), and the render
// system that keeps the lists of them and drives the virtual cameras each frame.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/World.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/reflect/Reflect.h"

namespace engine {

template <class T>
class TypeBuilder;
class VirtualCamera;
class CameraBrain;
class CameraNoise;
class Renderer;
class TextLabel;

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };
inline constexpr std::string_view kCameraClearFlagsNames[] = {"Skybox", "SolidColor", "Depth",
                                                              "Nothing"};
static_assert(NamesEveryValue(kCameraClearFlagsNames, CameraClearFlags::Nothing),
              "one name per CameraClearFlags");

// Extra textures a camera renders, combined as flags.
enum class DepthTextureMode : std::uint32_t {
    None = 0,
    Depth = 1,
    DepthNormals = 2,
    MotionVectors = 4
};
constexpr DepthTextureMode operator|(DepthTextureMode a, DepthTextureMode b) {
    return static_cast<DepthTextureMode>(static_cast<std::uint32_t>(a) |
                                         static_cast<std::uint32_t>(b));
}
constexpr DepthTextureMode operator&(DepthTextureMode a, DepthTextureMode b) {
    return static_cast<DepthTextureMode>(static_cast<std::uint32_t>(a) &
                                         static_cast<std::uint32_t>(b));
}
constexpr DepthTextureMode& operator|=(DepthTextureMode& a, DepthTextureMode b) {
    return a = a | b;
}
constexpr bool HasFlag(DepthTextureMode m, DepthTextureMode f) {
    return (static_cast<std::uint32_t>(m) & static_cast<std::uint32_t>(f)) != 0;
}

class Camera final : public Behaviour {
  public:
    Camera() = default;
    Camera(const Camera&) = default;

    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color backgroundColor{0.19215687f, 0.3019608f, 0.4745098f, 0.0f};
    float fieldOfView = 60.0f;  // vertical, degrees, on a 9:16 screen or a wider one
    // A portrait screen narrower than 9:16 (a tall phone) sees as far to the sides as 9:16
    // does and gains view above and below: the vertical angle the camera draws with.
    static constexpr float kReferenceAspect = 9.0f / 16.0f;
    float verticalFieldOfView() const;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    float depth = 0.0f;  // cameras draw in increasing depth
    DepthTextureMode depthTextureMode = DepthTextureMode::None;

    float aspect() const;
    Matrix4x4 projectionMatrix() const;
    // World to view space, looking down -Z as OpenGL expects.
    Matrix4x4 worldToCameraMatrix() const;

    // The first enabled camera tagged "MainCamera", else the first enabled camera.
    static Camera* main();

    void OnEnable() override;
    void OnDisable() override;

    template <class T>
    static void Reflect(TypeBuilder<T>& t);
};

enum class LightType { Directional, Point, Spot };
inline constexpr std::string_view kLightTypeNames[] = {"Directional", "Point", "Spot"};
static_assert(NamesEveryValue(kLightTypeNames, LightType::Spot), "one name per LightType");

class Light final : public Behaviour {
  public:
    Light() = default;
    Light(const Light&) = default;

    LightType type = LightType::Directional;
    Color color = Color::white();
    float intensity = 1.0f;
    float range = 10.0f;      // point and spot lights
    float spotAngle = 30.0f;  // degrees

    void OnEnable() override;
    void OnDisable() override;

    template <class T>
    static void Reflect(TypeBuilder<T>& t);
};

enum class FogMode { Linear, Exponential, ExponentialSquared };
inline constexpr std::string_view kFogModeNames[] = {"Linear", "Exponential", "ExponentialSquared"};
static_assert(NamesEveryValue(kFogModeNames, FogMode::ExponentialSquared), "one name per FogMode");

// The scene's fog and ambient light. Back to these defaults when a scene unloads; a
// scene's SceneRenderSettings writes its own values when it loads.
struct RenderSettings {
    static inline bool fog = false;
    static inline Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    static inline FogMode fogMode = FogMode::ExponentialSquared;
    static inline float fogDensity = 0.01f;
    static inline float fogStartDistance = 0.0f;
    static inline float fogEndDistance = 300.0f;
    static inline Color ambientLight{0.2f, 0.2f, 0.2f, 1.0f};

    static void Reset();
};

// The authored render settings of a scene, applied when it is created.
class SceneRenderSettings final : public Behaviour {
  public:
    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    FogMode fogMode = FogMode::ExponentialSquared;
    float fogDensity = 0.01f;
    float fogStartDistance = 0.0f;
    float fogEndDistance = 300.0f;
    Color ambientLight{0.2f, 0.2f, 0.2f, 1.0f};

    void Awake() override;

    template <class T>
    static void Reflect(TypeBuilder<T>& t);
};

// Keeps the enabled cameras, lights, virtual cameras and brains; late in each frame it
// moves the virtual cameras, advances their noise and lets each brain drive its camera.
class RenderSystem final : public WorldSystem {
  public:
    static constexpr SystemPhase kPhase = SystemPhase::LateUpdate;
    static constexpr int kOrder = 10;  // before the UI: the world is drawn under it

    explicit RenderSystem(World&) {}

    void LateUpdate() override;
    void OnSceneUnloaded() override { RenderSettings::Reset(); }

    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<Light*>& lights() const { return lights_; }
    const std::vector<VirtualCamera*>& virtualCameras() const { return vcams_; }
    // What a drawing back end draws: enabled renderers and labels on active objects.
    const std::vector<Renderer*>& renderers() const { return renderers_; }
    const std::vector<TextLabel*>& labels() const { return labels_; }

    // Registration, from the components' OnEnable / OnDisable.
    void Add(Camera* c) { AddTo(cameras_, c); }
    void Remove(Camera* c) { std::erase(cameras_, c); }
    void Add(Light* l) { AddTo(lights_, l); }
    void Remove(Light* l) { std::erase(lights_, l); }
    void Add(VirtualCamera* v);
    void Remove(VirtualCamera* v) { std::erase(vcams_, v); }
    void Add(CameraBrain* b) { AddTo(brains_, b); }
    void Remove(CameraBrain* b) { std::erase(brains_, b); }
    // Renderers and labels are many (every item of a level): each says whether it is listed.
    void Add(Renderer* r);
    void Remove(Renderer* r);
    void Add(TextLabel* l);
    void Remove(TextLabel* l);

    // The live virtual camera: highest priority; on a tie, the one enabled last.
    VirtualCamera* LiveVirtualCamera() const;

  private:
    template <class T>
    static void AddTo(std::vector<T*>& list, T* x) {
        for (T* y : list)
            if (y == x) return;
        list.push_back(x);
    }
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    std::vector<VirtualCamera*> vcams_;
    std::vector<CameraBrain*> brains_;
    std::vector<Renderer*> renderers_;
    std::vector<TextLabel*> labels_;
    std::uint64_t activations_ = 0;
};

template <class T>
void Camera::Reflect(TypeBuilder<T>& t) {
    t.Field("clearFlags", &T::clearFlags)
        .Field("backgroundColor", &T::backgroundColor)
        .Field("fieldOfView", &T::fieldOfView)
        .Field("nearClipPlane", &T::nearClipPlane)
        .Field("farClipPlane", &T::farClipPlane)
        .Field("depth", &T::depth)
        .Field("depthTextureMode", &T::depthTextureMode);
}

template <class T>
void Light::Reflect(TypeBuilder<T>& t) {
    t.Field("type", &T::type)
        .Field("color", &T::color)
        .Field("intensity", &T::intensity)
        .Field("range", &T::range)
        .Field("spotAngle", &T::spotAngle);
}

template <class T>
void SceneRenderSettings::Reflect(TypeBuilder<T>& t) {
    t.Field("fog", &T::fog)
        .Field("fogColor", &T::fogColor)
        .Field("fogMode", &T::fogMode)
        .Field("fogDensity", &T::fogDensity)
        .Field("fogStartDistance", &T::fogStartDistance)
        .Field("fogEndDistance", &T::fogEndDistance)
        .Field("ambientLight", &T::ambientLight);
}

}  // namespace engine
