// OgreRecastConfigParams: the navigation-mesh builder's 22 settings (the first 14 given, the last
// eight derived from them in cells) with their accessors, and the rcConfig they make. The scene's
// navigation manager keeps one and hands a copy to each builder it makes.
#pragma once

#include <Recast.h>

// type, name, default; in the record's order.
#define OGRE_RECAST_CONFIG_VALUES(X)       \
  X(float, CellSize, 0.1f)                 \
  X(float, CellHeight, 0.15f)              \
  X(float, AgentMaxSlope, 30.0f)           \
  X(float, AgentHeight, 1.7f)              \
  X(float, AgentMaxClimb, 0.35f)           \
  X(float, AgentRadius, 0.2f)              \
  X(float, EdgeMaxLen, 12.0f)              \
  X(float, EdgeMaxError, 1.3f)             \
  X(float, RegionMinSize, 20.0f)           \
  X(float, RegionMergeSize, 15.0f)         \
  X(int, VertsPerPoly, 6)                  \
  X(float, DetailSampleDist, 60.0f)        \
  X(float, DetailSampleMaxError, 1.0f)     \
  X(bool, KeepInterResults, false)         \
  X(int, WalkableHeight, 12)               \
  X(int, WalkableClimb, 2)                 \
  X(int, WalkableRadius, 2)                \
  X(int, MaxEdgeLen, 120)                  \
  X(int, MinRegionArea, 400)               \
  X(int, MergeRegionArea, 225)             \
  X(float, DetailSampleDistWorld, 6.0f)    \
  X(float, DetailSampleMaxErrorWorld, 0.15f)

class OgreRecastConfigParams {
 public:
#define OGRE_RECAST_ACCESSORS(type, name, value)   \
  type get##name() const { return m##name; }       \
  void set##name(type v) { m##name = v; }
  OGRE_RECAST_CONFIG_VALUES(OGRE_RECAST_ACCESSORS)
#undef OGRE_RECAST_ACCESSORS

  // Recast's configuration of these values; the tile and border sizes and the bounds are the tile
  // cache's to fill in.
  rcConfig getRcConfig() const {
    rcConfig config{};
    config.cs = mCellSize;
    config.ch = mCellHeight;
    config.walkableSlopeAngle = mAgentMaxSlope;
    config.walkableHeight = mWalkableHeight;
    config.walkableClimb = mWalkableClimb;
    config.walkableRadius = mWalkableRadius;
    config.maxEdgeLen = mMaxEdgeLen;
    config.maxSimplificationError = mEdgeMaxError;
    config.minRegionArea = mMinRegionArea;
    config.mergeRegionArea = mMergeRegionArea;
    config.maxVertsPerPoly = mVertsPerPoly;
    config.detailSampleDist = mDetailSampleDistWorld;
    config.detailSampleMaxError = mDetailSampleMaxErrorWorld;
    return config;
  }

 private:
#define OGRE_RECAST_FIELD(type, name, value) type m##name = value;
  OGRE_RECAST_CONFIG_VALUES(OGRE_RECAST_FIELD)
#undef OGRE_RECAST_FIELD
};
