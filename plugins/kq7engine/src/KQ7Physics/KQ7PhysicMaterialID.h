// A named physics material (KQ7::SMaterialID): one material group of its scene's kit world. The
// physics world creates and deletes them; bodies are given them.
#pragma once

#include "KQ7Prerequisites.h"

#include <memory>
#include <string>

#include "KQ7DataZelm.h"
#include "OgreNewt.h"

namespace KQ7 {

class SScene;
class SPhysicWorld;

class SMaterialID : public SData {
 public:
  SMaterialID(SScene* scene, const std::string& name);
  ~SMaterialID() override;

  OgreNewt::MaterialID* getOgreNewtMaterialID() const { return material.get(); }
  int getID() const { return material->getID(); }
  SScene* GetParentScene() const { return scene; }
  SPhysicWorld* GetParentWorld() const { return world; }

 private:
  std::unique_ptr<OgreNewt::MaterialID> material;
  SScene* scene;
  SPhysicWorld* world;
};

}  // namespace KQ7
