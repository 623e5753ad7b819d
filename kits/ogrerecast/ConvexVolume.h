// ConvexVolume: a convex prism (a hull in the ground plane between two heights) that the tile
// cache marks unwalkable in the tiles under it. The scene's convex obstacles derive from it.
#pragma once

#include <OgreAxisAlignedBox.h>

static const int MAX_CONVEXVOL_PTS = 12;

class ConvexVolume {
 public:
  // The hull of the box grown by `offset` on the four sides around the vertical axis (an offset of
  // 0.01 or less leaves it bare); a box that is not finite gives an empty hull.
  ConvexVolume(const Ogre::AxisAlignedBox& box, float offset);

  // Rewrites the hull from a box as the constructor does.
  void setHullFromBox(const Ogre::AxisAlignedBox& box, float offset);

  float verts[MAX_CONVEXVOL_PTS * 3] = {};
  int nverts = 0;
  float hmin = 0, hmax = 0;
  float bmin[3] = {}, bmax[3] = {};
  // The area the volume marks: 0, not walkable.
  int area = 0;
};
