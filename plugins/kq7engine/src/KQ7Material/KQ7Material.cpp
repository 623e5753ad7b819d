// Finding the engine wrappers of OGRE techniques and passes (see KQ7Material.h).
#include "KQ7Material.h"

namespace KQ7 {

STechnique* TechniqueWrapperOf(Ogre::Technique* technique) {
  const Ogre::Any& any = technique->getUserObjectBindings().getUserAny("STechnique");
  return any.has_value() ? Ogre::any_cast<STechnique*>(any) : nullptr;
}

SPass* PassWrapperOf(Ogre::Pass* pass) {
  const Ogre::Any& any = pass->getUserObjectBindings().getUserAny("SPass");
  return any.has_value() ? Ogre::any_cast<SPass*>(any) : nullptr;
}

}  // namespace KQ7
