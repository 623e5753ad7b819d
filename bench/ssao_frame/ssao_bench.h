// What both programs of the ambient-occlusion benchmark share: the plane under the benchmark's
// spheres, the measures (the frame without occlusion and one for each method of the engine's
// handler, each through the box filter), the requests that ask the plain peer for them and the
// frames of a round.
#pragma once

#include <Ogre.h>

#include "frame_timing.h"

// The spheres stand on it: a prefab plane facing the camera, just behind their backs.
inline const Ogre::Vector3 PLANE_POSITION(0, 0, -0.36f);
inline const Ogre::Vector3 PLANE_SCALE(0.03f);

enum SsaoMeasure { NO_SSAO, CRYTEK, HEMISPHERIC, CREASE_SHADING, MEASURE_COUNT };
inline const char* const MEASURE_REQUESTS[MEASURE_COUNT] = {"none", "crytek", "hemispheric", "crease"};
inline const char* const READY_REQUEST = "ready";
// The G-buffer layout a method reads: 1, the scene's depth; 2, the normal and position surfaces.
inline int gbufferLayoutOf(int m) { return m == CRYTEK ? 1 : 2; }

// Fewer frames per round than one long run: the rounds repeat them and their median counts, and an
// occlusion frame drawn by a software renderer takes tens of milliseconds.
inline FrameCounts roundCounts(const FrameCounts& c) { return c.frames < 300 ? c : FrameCounts{5, 3, 20, c.child}; }
