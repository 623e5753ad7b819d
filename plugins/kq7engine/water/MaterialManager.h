// The water's materials and its underwater compositor, by kind; for now the seam the water object
// and the modules call: it builds nothing yet, so every material reads as not built. Owned by the
// water object.
#pragma once

#include <OgreMaterial.h>
#include <OgreVector.h>
#include <OgreViewport.h>

#include <string>

#include "HydraxComponent.h"

namespace Hydrax {

class Hydrax;

class MaterialManager {
 public:
  enum NormalMode {
    // From a normal-map texture that the water object's texture manager fills on the processor.
    NM_TEXTURE = 0,
    // Per vertex, computed by the module and uploaded with the vertices.
    NM_VERTEX = 1,
    // From a normal map rendered on the graphics card out of the noise's height textures.
    NM_RTT = 2
  };
  enum MaterialType {
    MAT_WATER = 0,
    MAT_DEPTH = 1,
    MAT_DEPTH_TRANS = 2,
    MAT_UNDERWATER = 3,
    MAT_UNDERWATER_COMPOSITOR = 4,
    MAT_SIMPLE_RED = 5,
    MAT_SIMPLE_BLACK = 6
  };
  enum CompositorType { COMP_UNDERWATER = 0 };
  enum GpuProgram { GPUP_VERTEX = 0, GPUP_FRAGMENT = 1 };

  explicit MaterialManager(Hydrax* hydrax);

  // Remembers what the materials are for; builds none yet and answers true.
  bool createMaterials(const HydraxComponent& components, const NormalMode& normalMode);
  void removeMaterials();
  void reload(const MaterialType& type);
  void setCompositorEnable(const CompositorType& type, const bool& enable);
  void addCompositor(Ogre::Viewport* viewport);
  void removeCompositor(Ogre::Viewport* viewport);
  // Constants of a material that is not built change nothing.
  void setGpuProgramParameter(const GpuProgram& program, const MaterialType& type, const std::string& name,
                              const float& value);
  void setGpuProgramParameter(const GpuProgram& program, const MaterialType& type, const std::string& name,
                              const Ogre::Vector2& value);
  void setGpuProgramParameter(const GpuProgram& program, const MaterialType& type, const std::string& name,
                              const Ogre::Vector3& value);

  const Ogre::MaterialPtr& getMaterial(const MaterialType& type) const { return mMaterials[type]; }
  bool isCompositorEnabled(const CompositorType& type) const { return mCompositorsEnable[type]; }
  bool isCreated() const { return mCreated; }
  const HydraxComponent& getComponents() const { return mComponents; }
  const NormalMode& getNormalMode() const { return mNormalMode; }

 private:
  bool mCreated;
  Ogre::MaterialPtr mMaterials[7];
  bool mCompositorsEnable[1];
  HydraxComponent mComponents;
  NormalMode mNormalMode;
  Hydrax* mHydrax;
};

}  // namespace Hydrax
