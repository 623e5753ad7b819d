// The nodes that render the scene into textures: the dynamic cube map (KQ7::SDynamicCubeMap,
// type 7), the dynamic reflection map (KQ7::SDynamicReflectionMap, type 8) and the render to
// texture (KQ7::SRenderToTexture, type 9), made by the scene's factories. Their targets arrive
// with the engine's render-target natives: for now they are placed nodes that keep their
// arguments.
#pragma once

#include "KQ7Node.h"

namespace KQ7 {

class SCamera;
class SViewPort;

class SDynamicCubeMap : public SNode {
 public:
  SDynamicCubeMap(SScene* scene, const std::string& name) : SNode(scene, name, TYPE_CUBE_MAP) {}
};

class SDynamicReflectionMap : public SNode {
 public:
  SDynamicReflectionMap(SScene* scene, SViewPort* viewport, const std::string& name)
      : SNode(scene, name, TYPE_REFLECTION_MAP), viewport(viewport) {}
  SViewPort* GetViewport() const { return viewport; }

 private:
  SViewPort* viewport;
};

class SRenderToTexture : public SNode {
 public:
  SRenderToTexture(SScene* scene, const std::string& name, SCamera* camera)
      : SNode(scene, name, TYPE_RENDER_TO_TEXTURE), camera(camera) {}
  SCamera* GetCamera() const { return camera; }

 private:
  SCamera* camera;
};

}  // namespace KQ7
