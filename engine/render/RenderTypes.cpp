// Registration of every rendering component, asset and record.
#include "engine/render/RenderTypes.h"

#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextLabel.h"
#include "engine/render/Texture.h"
#include "engine/render/VirtualCamera.h"

namespace engine {

// Hands the rendering types to two registries: EnumRegistry gets the value names of the enums,
// then TypeRegistry gets the records, the assets and the components. Each class goes in under its
// own name with an engine. prefix, a string that stays as written here even if the C++ class is
// renamed. The function keeps nothing itself, so its whole effect is in those registries.
void RegisterRenderTypes() {
    // The list carries names without values, so only position ties a name to its enumerator: index
    // 2 holds Sphere, and PrimitiveType::Sphere is 2.
    EnumRegistry::Register<PrimitiveType>(kPrimitiveTypeNames);
    EnumRegistry::Register<CameraClearFlags>(kCameraClearFlagsNames);
    EnumRegistry::Register<LightType>(kLightTypeNames);
    EnumRegistry::Register<FogMode>(kFogModeNames);
    EnumRegistry::Register<CameraBlendStyle>(kCameraBlendStyleNames);
    EnumRegistry::Register<TextAlignment>(kTextAlignmentNames);
    // DepthTextureMode is a set of flags and stays a number in content.

    TypeRegistry::Register<ColorProperty>("engine.ColorProperty");
    TypeRegistry::Register<FloatProperty>("engine.FloatProperty");
    TypeRegistry::Register<TextureProperty>("engine.TextureProperty");
    TypeRegistry::Register<NoiseChannel>("engine.NoiseChannel");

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
    // Reflects only what Renderer does, the shared material; the mesh it draws comes from the
    // MeshFilter beside it.
    TypeRegistry::Register<MeshRenderer>("engine.MeshRenderer");
    TypeRegistry::Register<SkinnedMeshRenderer>("engine.SkinnedMeshRenderer");
    TypeRegistry::Register<LineRenderer>("engine.LineRenderer");
    TypeRegistry::Register<TextLabel>("engine.TextLabel");
}

}  // namespace engine
