// What a back end draws, as data: cameras and virtual cameras, lights and fog, meshes,
// renderers with materials and property blocks, textures, sprites and text labels, and each
// camera's draw list built from them. The headless back end ignores it all; the window back
// end turns the draw lists into GL calls.
//
//   Camera.h         cameras, lights, the scene's render settings, and the render system
//   DrawList.h       what each camera draws, culled, sorted and lit, as plain data
//   VirtualCamera.h  virtual cameras with priorities, blends and noise, and the camera brain
//   Renderer.h       mesh, skinned-mesh and line renderers, and the mesh filter
//   Material.h       materials (shader name, properties, keywords) and property blocks
//   Mesh.h           meshes and the builders of the primitive shapes
//   Texture.h        textures with readable pixels, and sprites
//   TextLabel.h      text labels in the scene and their font assets
//   Bounds.h         axis-aligned bounding boxes
//   Rect.h           2D rectangles
//   RenderTypes.h    registers the rendering types for content
#pragma once

#include "engine/render/Bounds.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Rect.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextLabel.h"
#include "engine/render/Texture.h"
#include "engine/render/VirtualCamera.h"
