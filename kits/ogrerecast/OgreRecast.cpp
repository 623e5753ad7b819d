// The navigation mesh of a scene and its queries (see OgreRecast.h).
#include "OgreRecast.h"

#include <cmath>
#include <cstdlib>
#include <string>


namespace {

// How far around a position the mesh is searched for its nearest point: the height reaches well
// above a standing agent, so that a point dropped from above finds the floor under it.
const float QUERY_EXTENTS[3] = {2.0f, 10.0f, 2.0f};
const int MAX_QUERY_NODES = 2048;
const int MAX_CIRCLE_ATTEMPTS = 64;

// The C library's generator divided by 2 to the 31, so that one srand fixes a run; kept below 1.
float randomUnit() {
  const float value = static_cast<float>(std::rand() / 2147483648.0);
  return value < 1.0f ? value : std::nextafter(1.0f, 0.0f);
}

// Each builder's debug drawing has a name of its own in the scene.
std::string debugName() {
  static unsigned serial = 0;
  return "OgreRecast/NavMesh/" + std::to_string(++serial);
}

}  // namespace

OgreRecast::OgreRecast(Ogre::SceneManager* sceneManager, OgreRecastConfigParams params)
    : sceneManager(sceneManager), params(params) {
  filter.setIncludeFlags(POLYFLAGS_WALK | POLYFLAGS_JUMP);
  filter.setExcludeFlags(0);
}

OgreRecast::~OgreRecast() {
  freeNavMesh();
  if (debugObject) {
    debugNode->detachObject(debugObject);
    sceneManager->destroyManualObject(debugObject);
    sceneManager->destroySceneNode(debugNode);
  }
}

void OgreRecast::freeNavMesh() {
  dtFreeNavMeshQuery(navQuery);
  dtFreeNavMesh(navMesh);
  navQuery = nullptr;
  navMesh = nullptr;
}

dtNavMesh* OgreRecast::createNavMesh(const dtNavMeshParams& meshParams) {
  freeNavMesh();
  navMesh = dtAllocNavMesh();
  navQuery = dtAllocNavMeshQuery();
  if (!navMesh || !navQuery || dtStatusFailed(navMesh->init(&meshParams)) ||
      dtStatusFailed(navQuery->init(navMesh, MAX_QUERY_NODES))) {
    OgreRecastLog::Line("OgreRecast: could not make a navigation mesh of these tiles");
    freeNavMesh();
  }
  return navMesh;
}

dtPolyRef OgreRecast::nearestPolygon(const Ogre::Vector3& position, float* nearest) {
  if (!navQuery) return 0;
  float point[3];
  OgreVect3ToFloatA(position, point);
  dtPolyRef ref = 0;
  if (dtStatusFailed(navQuery->findNearestPoly(point, QUERY_EXTENTS, &filter, &ref, nearest))) return 0;
  return ref;
}

bool OgreRecast::findNearestPointOnNavmesh(Ogre::Vector3 position, Ogre::Vector3& result) {
  float nearest[3];
  if (!nearestPolygon(position, nearest)) return false;
  result = FloatAToOgreVect3(nearest);
  return true;
}

Ogre::Vector3 OgreRecast::getRandomNavMeshPoint() {
  if (!navQuery) return Ogre::Vector3::ZERO;
  dtPolyRef ref = 0;
  float point[3];
  if (dtStatusFailed(navQuery->findRandomPoint(&filter, randomUnit, &ref, point))) return Ogre::Vector3::ZERO;
  return FloatAToOgreVect3(point);
}

Ogre::Vector3 OgreRecast::getRandomNavMeshPointInCircle(Ogre::Vector3 centre, float radius) {
  float nearest[3];
  const dtPolyRef start = nearestPolygon(centre, nearest);
  if (!start) return centre;
  // Detour picks a point anywhere in a polygon that touches the circle: points outside it are
  // drawn again, and after enough misses the mesh point nearest to the centre is the answer.
  for (int attempt = 0; attempt < MAX_CIRCLE_ATTEMPTS; attempt++) {
    dtPolyRef ref = 0;
    float point[3];
    if (dtStatusFailed(navQuery->findRandomPointAroundCircle(start, nearest, radius, &filter, randomUnit, &ref, point))) {
      break;
    }
    const float dx = point[0] - nearest[0], dz = point[2] - nearest[2];
    if (dx * dx + dz * dz <= radius * radius) return FloatAToOgreVect3(point);
  }
  return FloatAToOgreVect3(nearest);
}

bool OgreRecast::findPath(Ogre::Vector3 start, Ogre::Vector3 end, std::vector<Ogre::Vector3>& points) {
  points.clear();
  float from[3], to[3];
  const dtPolyRef startRef = nearestPolygon(start, from), endRef = nearestPolygon(end, to);
  if (!startRef || !endRef) return false;
  dtPolyRef corridor[MAX_PATH_POLYS];
  int polygons = 0;
  if (dtStatusFailed(navQuery->findPath(startRef, endRef, from, to, &filter, corridor, &polygons, MAX_PATH_POLYS)) ||
      polygons == 0) {
    return false;
  }
  float straight[MAX_PATH_POLYS * 3];
  int count = 0;
  if (dtStatusFailed(navQuery->findStraightPath(from, to, corridor, polygons, straight, nullptr, nullptr, &count,
                                                 MAX_PATH_POLYS))) {
    return false;
  }
  for (int i = 0; i < count; i++) points.push_back(FloatAToOgreVect3(&straight[i * 3]));
  return !points.empty();
}

void OgreRecast::showDebug(bool on) {
  debugShown = on;
  if (on) makeDebugObject();
  if (debugObject) debugObject->setVisible(on);
}

Ogre::ManualObject* OgreRecast::makeDebugObject() {
  if (debugObject || !sceneManager) return debugObject;
  debugObject = sceneManager->createManualObject(debugName());
  debugObject->setDynamic(true);
  debugObject->setVisible(debugShown);
  debugNode = sceneManager->getRootSceneNode()->createChildSceneNode();
  debugNode->attachObject(debugObject);
  return debugObject;
}

void OgreRecast::OgreVect3ToFloatA(const Ogre::Vector3 vector, float* out) {
  out[0] = vector.x;
  out[1] = vector.y;
  out[2] = vector.z;
}

Ogre::Vector3 OgreRecast::FloatAToOgreVect3(const float* in) { return Ogre::Vector3(in[0], in[1], in[2]); }
