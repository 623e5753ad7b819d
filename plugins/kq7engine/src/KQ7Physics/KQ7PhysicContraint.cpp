// The constraint lets go of its script object when it goes (see KQ7PhysicContraint.h).
#include "KQ7PhysicContraint.h"

#include "KQ7VmObjects.h"

namespace KQ7 {

SPhysicContraint::~SPhysicContraint() { ForgetVmObject(KQ7PHYSICCONTRAINT, this); }

}  // namespace KQ7
