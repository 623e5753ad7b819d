// A constraint between two bodies (KQ7::SPhysicContraint): the owners the script object's binder and
// destroy callback use, and the bodies the physics world detaches when one of them goes.
#pragma once

namespace KQ7 {

class SScene;
class SBody;

class SPhysicContraint {
 public:
  SPhysicContraint(SScene* scene, SBody* parent, SBody* son) : scene(scene), parent(parent), son(son) {}
  virtual ~SPhysicContraint();
  SScene* GetParentScene() const { return scene; }
  SBody* GetParentBody() const { return parent; }
  SBody* GetSonBody() const { return son; }
  void SetParentBody(SBody* body) { parent = body; }
  void SetSonBody(SBody* body) { son = body; }

 private:
  SScene* scene;
  SBody* parent;
  SBody* son;
};

}  // namespace KQ7
