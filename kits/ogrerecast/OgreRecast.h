// OgreRecast: the navigation mesh of a scene and its queries (nearest point, random points, paths),
// with its debug drawing. The tile cache builds the mesh into it; the scene's navigation manager
// owns one per build and asks it for positions.
#pragma once

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <OgreManualObject.h>
#include <OgreSceneManager.h>
#include <OgreVector.h>

#include <memory>
#include <vector>

#include "OgreRecastConfigParams.h"
#include "OgreRecastLog.h"

class OgreRecast {
 public:
  // Polygon flags of the meshes the kit builds: walkable polygons and off-mesh links.
  enum PolyFlags : unsigned short { POLYFLAGS_WALK = 1, POLYFLAGS_JUMP = 8 };
  // The longest polygon corridor and straight path a path query answers.
  static const int MAX_PATH_POLYS = 256;

  OgreRecast(Ogre::SceneManager* sceneManager, OgreRecastConfigParams params = OgreRecastConfigParams());
  ~OgreRecast();
  OgreRecast(const OgreRecast&) = delete;
  OgreRecast& operator=(const OgreRecast&) = delete;

  const OgreRecastConfigParams& getConfigParams() const { return params; }
  rcConfig getConfig() const { return params.getRcConfig(); }
  Ogre::SceneManager* getSceneManager() const { return sceneManager; }
  rcContext* getContext() { return &context; }

  // A new empty navigation mesh of these parameters, replacing any earlier one, with its query;
  // null when Detour refuses them.
  dtNavMesh* createNavMesh(const dtNavMeshParams& meshParams);
  dtNavMesh* getNavMesh() const { return navMesh; }
  dtNavMeshQuery* getNavMeshQuery() const { return navQuery; }
  const dtQueryFilter& getFilter() const { return filter; }

  // The point of the mesh nearest to `position` (searched within the query extents), into result.
  bool findNearestPointOnNavmesh(Ogre::Vector3 position, Ogre::Vector3& result);
  // A random point of the mesh, or the origin without a mesh.
  Ogre::Vector3 getRandomNavMeshPoint();
  // A random point of the mesh reachable within `radius` of the mesh point nearest to the centre;
  // the centre itself when there is none.
  Ogre::Vector3 getRandomNavMeshPointInCircle(Ogre::Vector3 centre, float radius);
  // The straight path from start to end along the polygon corridor between their nearest mesh
  // points; false (points emptied) when either has none or no corridor starts.
  bool findPath(Ogre::Vector3 start, Ogre::Vector3 end, std::vector<Ogre::Vector3>& points);

  // Shows or hides the debug drawing of the mesh; the tile cache fills it.
  void showDebug(bool on);
  bool isDebugShown() const { return debugShown; }
  Ogre::ManualObject* getDebugObject() const { return debugObject; }
  // The debug drawing's object, made (shown as the switch says) at the first call.
  Ogre::ManualObject* makeDebugObject();

  static void OgreVect3ToFloatA(const Ogre::Vector3 vector, float* out);
  static Ogre::Vector3 FloatAToOgreVect3(const float* in);

 private:
  dtPolyRef nearestPolygon(const Ogre::Vector3& position, float* nearest);
  void freeNavMesh();

  Ogre::SceneManager* sceneManager;
  OgreRecastConfigParams params;
  OgreRecastContext context;
  dtNavMesh* navMesh = nullptr;
  dtNavMeshQuery* navQuery = nullptr;
  dtQueryFilter filter;
  Ogre::SceneNode* debugNode = nullptr;
  Ogre::ManualObject* debugObject = nullptr;
  bool debugShown = false;
};
