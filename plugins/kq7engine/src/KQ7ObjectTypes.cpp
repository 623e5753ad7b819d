// The engine's object types: their numbers, and letting go of the VM object of an engine object
// that engine code deletes on its own (see KQ7VmObjects.h).
#include "KQ7VmObjects.h"

#include <cstdint>

#include "KQ7ZELM.h"
#include "plugin_kernel.h"

namespace KQ7 {

int KQ7SCENETYPE = -1;
int KQ7OBJTYPE = -1;
int KQ7TERRAINTYPE = -1;
int KQ7ANIM = -1;
int KQ7ANIMTRACK = -1;
int KQ7MATERIAL = -1;
int KQ7TEXTURE = -1;
int KQ7VPTYPE = -1;
int KQ7PHYSICSMATERIALTYPE = -1;
int KQ7PHYSICSMATERIALPAIR = -1;
int KQ7PHYSICBODY = -1;
int KQ7PHYSICCONTRAINT = -1;
int KQ7WIDGET = -1;
int KQ7BUFFER = -1;

void ForgetVmObject(int type, const void* object) {
  Mmachine* m = mm;
  if (type < 0 || !m || !object) return;
  const int32_t record = ww->OBJfindTH(m, type, reinterpret_cast<intptr_t>(object));
  if (record < 0) return;
  zelm::clearPointer(m, ww->MMfetch(m, record, 0));
}

}  // namespace KQ7
