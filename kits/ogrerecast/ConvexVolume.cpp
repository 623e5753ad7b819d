// The convex prism the tile cache cuts out of the mesh (see ConvexVolume.h).
#include "ConvexVolume.h"

// Turns a box into a four-cornered hull with heights and bounds. The constructor and later calls
// share setHullFromBox, which leaves the area as it is.
ConvexVolume::ConvexVolume(const Ogre::AxisAlignedBox& box, float offset) { setHullFromBox(box, offset); }

void ConvexVolume::setHullFromBox(const Ogre::AxisAlignedBox& box, float offset) {
  // Null and infinite boxes have no usable corners.
  if (!box.isFinite()) {
    nverts = 0;
    hmin = hmax = 0;
    for (int c = 0; c < 3; c++) bmin[c] = bmax[c] = 0;
    return;
  }
  const Ogre::Vector3& low = box.getMinimum();
  const Ogre::Vector3& high = box.getMaximum();
  // The offset widens x and z only: x from 0 to 2 with 0.5 becomes -0.5 to 2.5.
  const float b = offset > 0.01f ? offset : 0.0f;
  const float corners[4][3] = {{low.x - b, low.y, high.z + b},
                               {high.x + b, high.y, high.z + b},
                               {high.x + b, high.y, low.z - b},
                               {low.x - b, low.y, low.z - b}};
  for (int k = 0; k < 4; k++) {
    for (int c = 0; c < 3; c++) verts[k * 3 + c] = corners[k][c];
  }
  nverts = 4;
  hmin = low.y;
  hmax = high.y;
  bmin[0] = low.x - b;
  bmin[1] = low.y;
  bmin[2] = low.z - b;
  bmax[0] = high.x + b;
  bmax[1] = high.y;
  bmax[2] = high.z + b;
}
