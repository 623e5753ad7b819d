// The navigation natives of "KQ7Scene.pkg": the scene's navigation mesh settings, points on the
// mesh, its off-mesh connections and an explicit rebuild, all on the scene's crowd manager (see
// KQ7SceneNatives.h).
#include <iterator>
#include <string>
#include <vector>

#include "KQ7BindingValues.h"
#include "KQ7RecastCrowdManager.h"
#include "KQ7Scene.h"
#include "KQ7SceneNatives.h"

namespace KQ7 {

namespace {

const char* const BAD_VALUE = "KQ7SceneSetNavigationMeshParams : bad value %s\n";

// The crowd manager of the live scene at that depth; null without one.
SRecastCrowdManager* crowdArg(Mmachine* m, int depth, const char* native = __builtin_FUNCTION()) {
  SScene* scene = handleArg<SScene>(m, ww->MMget(m, depth), native);
  return scene ? scene->GetRecastCrowdManager() : nullptr;
}

// A point of the mesh, or NIL when the manager has none to give.
int leavePoint(Mmachine* m, int arity, bool found, const Ogre::Vector3& point) {
  return found ? leaveVector(m, arity, point) : leaveResult(m, arity, NIL);
}

// A new value for a setting: the current one when NIL or when `valid` refuses it (logged by name).
template <typename T, typename Valid>
T settingValue(int32_t value, T current, T given, const char* name, Valid valid) {
  if (value == NIL) return current;
  if (!valid(given)) {
    ww->MMechostr(16, BAD_VALUE, name);
    return current;
  }
  return given;
}

bool positive(float v) { return v > 0.0f; }
bool notNegative(float v) { return v >= 0.0f; }
bool anyValue(float) { return true; }
// The manager keeps the tile size as a multiple of 8; a size that would become 0 is no size.
bool tileSize(int v) { return v - v % 8 >= 8; }

}  // namespace

int KQ7SceneGetNavigationMeshParams(Mmachine* m) {
  SRecastCrowdManager* crowd = crowdArg(m, 0);
  if (!crowd) return leaveResult(m, 1, NIL);
  const OgreRecastConfigParams c = crowd->GetParameters();
  const int tile = crowd->GetTileSize();
  return leavePushed(m, 1, [&] {
    const int32_t values[] = {floatAnswer(c.getAgentRadius()),   floatAnswer(c.getAgentHeight()),
                              floatAnswer(c.getAgentMaxSlope()), floatAnswer(c.getAgentMaxClimb()),
                              floatAnswer(c.getCellSize()),      floatAnswer(c.getCellHeight()),
                              ITOO(tile),                        floatAnswer(c.getRegionMinSize()),
                              floatAnswer(c.getRegionMergeSize())};
    for (const int32_t value : values) {
      if (ww->MMpush(m, value)) return -1;
    }
    return zelm::pushTuple(m, static_cast<int>(std::size(values)));
  });
}

int KQ7SceneSetNavigationMeshParams(Mmachine* m) {
  SRecastCrowdManager* crowd = crowdArg(m, 9);
  if (!crowd) return leaveResult(m, 10, NIL);
  const OgreRecastConfigParams c = crowd->GetParameters();
  // The nine values lie at depths 8 (agent radius) to 0 (region merge size).
  auto value = [&](int index) { return ww->MMget(m, 8 - index); };
  auto number = [&](int index, float current, const char* name, bool (*valid)(float)) {
    return settingValue(value(index), current, readFloat(value(index)), name, valid);
  };
  const float radius = number(0, c.getAgentRadius(), "agent radius", notNegative);
  const float height = number(1, c.getAgentHeight(), "agent height", notNegative);
  const float slope = number(2, c.getAgentMaxSlope(), "agent maximum slope", anyValue);
  const float climb = number(3, c.getAgentMaxClimb(), "agent maximum climb", notNegative);
  const float cellSize = number(4, c.getCellSize(), "cell size", positive);
  const float cellHeight = number(5, c.getCellHeight(), "cell height", positive);
  const int tile = settingValue(value(6), crowd->GetTileSize(), intArg(value(6)), "tile size", tileSize);
  const float regionMin = number(7, c.getRegionMinSize(), "region minimum size", anyValue);
  const float regionMerge = number(8, c.getRegionMergeSize(), "region merge size", anyValue);
  crowd->SetTileSize(tile);
  crowd->SetParameters(radius, height, slope, climb, cellSize, cellHeight, regionMin, regionMerge);
  return leaveResult(m, 10, ww->MMget(m, 9));
}

int KQ7SceneGetNavigationRandomPosition(Mmachine* m) {
  SRecastCrowdManager* crowd = crowdArg(m, 0);
  if (!crowd) return leaveResult(m, 1, NIL);
  Ogre::Vector3 point;
  return leavePoint(m, 1, crowd->GetNavigationRandomPosition(point), point);
}

int KQ7SceneGetNavigationRandomPositionInCircle(Mmachine* m) {
  SRecastCrowdManager* crowd = crowdArg(m, 2);
  Ogre::Vector3 point;
  if (!crowd || !readVector(m, ww->MMget(m, 1), point, true)) return leaveResult(m, 3, NIL);
  const float radius = readFloat(ww->MMget(m, 0), 1.0f);
  return leavePoint(m, 3, crowd->GetNavigationRandomPosition(point, radius), point);
}

int KQ7SceneGetNavigationPosition(Mmachine* m) {
  SRecastCrowdManager* crowd = crowdArg(m, 1);
  Ogre::Vector3 point;
  if (!crowd || !readVector(m, ww->MMget(m, 0), point, true)) return leaveResult(m, 2, NIL);
  return leavePoint(m, 2, crowd->GetNavigationPosition(point), point);
}

int KQ7SceneUpdateNavigationMesh(Mmachine* m) {
  SRecastCrowdManager* crowd = crowdArg(m, 0);
  if (!crowd || !engineCall(16, EXCEPTION_LINE, [&] { crowd->UpdateNavigationMesh(); })) {
    return leaveResult(m, 1, NIL);
  }
  return leaveResult(m, 1, ITOO(0));
}

int KQ7SceneSetNavigationMeshConnections(Mmachine* m) {
  SRecastCrowdManager* crowd = crowdArg(m, 1);
  if (!crowd) return leaveResult(m, 2, NIL);
  // A connection without both ends cannot be built: it is left out, the others keep their order.
  std::vector<OffConnectionParams> connections;
  forEachListElement(m, ww->MMget(m, 0), "KQ7SceneSetNavigationMeshConnections", [&](int32_t element) {
    OffConnectionParams connection;
    if (!readVector(m, fieldOf(m, element, 0), connection.start, true) ||
        !readVector(m, fieldOf(m, element, 1), connection.end, true)) {
      return;
    }
    connection.radius = readFloat(fieldOf(m, element, 2));
    connection.bidirectional = flagIsOne(fieldOf(m, element, 3));
    connections.push_back(connection);
  });
  crowd->SetOffConnectionList(connections);
  return leaveResult(m, 2, ITOO(0));
}

}  // namespace KQ7
