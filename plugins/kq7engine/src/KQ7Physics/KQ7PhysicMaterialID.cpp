// The physics material's kit group, made and dropped with it (see KQ7PhysicMaterialID.h).
#include "KQ7PhysicMaterialID.h"

#include "KQ7PhysicWorld.h"
#include "KQ7Scene.h"
#include "KQ7VmObjects.h"

namespace KQ7 {

SMaterialID::SMaterialID(SScene* scene, const std::string& name)
    : SData(name),
      material(std::make_unique<OgreNewt::MaterialID>(scene->GetPhysicsWorld()->GetPhysicWorld())),
      scene(scene),
      world(scene->GetPhysicsWorld()) {}

SMaterialID::~SMaterialID() { ForgetVmObject(KQ7PHYSICSMATERIALTYPE, this); }

}  // namespace KQ7
