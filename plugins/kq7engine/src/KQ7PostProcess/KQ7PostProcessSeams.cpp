// The post-processing pieces the root creates and resets (see KQ7PostProcessSeams.h).
#include "KQ7PostProcessSeams.h"

namespace KQ7 {

CSMGpuConstants* CSMGpuConstants::instance = nullptr;
bool SSsaoHandler::compositorCreated = false;
bool SHdrHandler::compositorCreated = false;

CSMGpuConstants& CSMGpuConstants::getSingleton() { return *getSingletonPtr(); }

CSMGpuConstants* CSMGpuConstants::getSingletonPtr() {
  if (!instance) instance = new CSMGpuConstants();
  return instance;
}

void CSMGpuConstants::destroy() {
  delete instance;
  instance = nullptr;
}

void SSsaoHandler::Reset() { compositorCreated = false; }
void SHdrHandler::Reset() { compositorCreated = false; }

}  // namespace KQ7
