// What the engine root and the viewports use of post-processing: a viewport's ambient-occlusion
// handler, its HDR handler and its named compositors, each in a header of its own; the
// cascaded-shadow GPU constants come with KQ7CSMGpuConstants.h.
#pragma once

#include "KQ7CSMGpuConstants.h"
#include "KQ7Compositor.h"
#include "KQ7DataZelm.h"
#include "KQ7HdrHandler.h"
#include "KQ7SsaoHandler.h"
