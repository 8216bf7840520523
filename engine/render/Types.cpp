// Registration of every rendering component, asset and record.
#include "engine/render/Types.h"

#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextLabel.h"
#include "engine/render/Texture.h"
#include "engine/render/VirtualCamera.h"

namespace engine {

// Fills EnumRegistry with value names spelled out in place, then TypeRegistry with the rendering
// classes, each under a string key. The template argument picks the C++ type and the string is the
// name the registry is given, so changing one leaves the other as it was. Fields are not listed
// here; classes such as Mesh and Sprite describe theirs in their own Reflect.
void RegisterRenderTypes() {
    EnumRegistry::Register<PrimitiveType>(
        {"None", "Box", "Sphere", "Cylinder", "Capsule", "Plane"});
    EnumRegistry::Register<CameraClearFlags>({"Skybox", "SolidColor", "Depth", "Nothing"});
    EnumRegistry::Register<LightType>({"Directional", "Point", "Spot"});
    EnumRegistry::Register<FogMode>({"Linear", "Exponential", "ExponentialSquared"});
    EnumRegistry::Register<CameraBlendStyle>({"Linear", "EaseInOut"});
    // Order matters, as no values are passed: Left, Center and Right stand at 0, 1 and 2, as in
    // TextAlignment.
    EnumRegistry::Register<TextAlignment>({"Left", "Center", "Right"});
    // DepthTextureMode is a set of flags and stays a number in content.

    TypeRegistry::Register<ColorProperty>("engine.ColorProperty");
    TypeRegistry::Register<FloatProperty>("engine.FloatProperty");
    TypeRegistry::Register<TextureProperty>("engine.TextureProperty");
    TypeRegistry::Register<NoiseChannel>("engine.NoiseChannel");

    // Content reaches a mesh through primitive, size and pieces; its vertex and index lists are
    // not reflected.
    TypeRegistry::Register<Mesh>("engine.Mesh");
    TypeRegistry::Register<Material>("engine.Material");
    TypeRegistry::Register<Texture2D>("engine.Texture2D");
    TypeRegistry::Register<Sprite>("engine.Sprite");
    TypeRegistry::Register<FontAsset>("engine.FontAsset");
    TypeRegistry::Register<NoiseProfile>("engine.NoiseProfile");

    // Bases, so content can point a field of the base type at any of them.
    TypeRegistry::Register<Renderer>("engine.Renderer");
    TypeRegistry::Register<Camera>("engine.Camera");
    TypeRegistry::Register<Light>("engine.Light");
    TypeRegistry::Register<SceneRenderSettings>("engine.SceneRenderSettings");
    TypeRegistry::Register<VirtualCamera>("engine.VirtualCamera");
    TypeRegistry::Register<CameraNoise>("engine.CameraNoise");
    TypeRegistry::Register<CameraBrain>("engine.CameraBrain");
    TypeRegistry::Register<MeshFilter>("engine.MeshFilter");
    TypeRegistry::Register<MeshRenderer>("engine.MeshRenderer");
    TypeRegistry::Register<SkinnedMeshRenderer>("engine.SkinnedMeshRenderer");
    // The points are reflected as a property, not a field: reading copies the list, and writing
    // replaces it whole through SetPositions.
    TypeRegistry::Register<LineRenderer>("engine.LineRenderer");
    TypeRegistry::Register<TextLabel>("engine.TextLabel");
}

}  // namespace engine
