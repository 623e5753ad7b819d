// The kit's world: a Bullet dynamics world stepped at a fixed rate, the material table of its
// groups, its bodies in creation order and its debugger. The engine's physics world owns one.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Newton.h"

namespace OgreNewt {

class Body;
class World;
class MaterialID;
class ContactCallback;
class Debugger;
class Joint;

// What the pair of two material groups does at their contacts.
struct MaterialValues {
  float elasticity = 0.4f;
  float staticFriction = 0.9f;
  float kineticFriction = 0.5f;
  float softness = 0.1f;
  float thickness = 0.001f;
  bool collidable = true;
  ContactCallback* callback = nullptr;
};

namespace detail {
class KitDynamicsWorld;
class KitDispatcher;
}  // namespace detail

}  // namespace OgreNewt

struct NewtonWorld {
  OgreNewt::World* kit;
};

namespace OgreNewt {

class World {
 public:
  // Called before and after each step with the world, the listener's pointer and the step length.
  typedef void (*Listener)(const NewtonWorld* world, void* user, float timestep);

  explicit World(float desiredFps = 100.0f, int maxUpdatesPerFrame = 5, std::string name = "main");
  virtual ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Every callback runs on the thread that calls update: the count is kept and has no effect.
  void setThreadCount(int threads) { threadCount = threads; }
  int getThreadCount() const { return threadCount; }
  // Fixed steps of 1/rate seconds, at most maxUpdates of them in one update.
  void setUpdateFPS(float desiredFps, int maxUpdatesPerFrame);
  float getUpdateFPS() const { return rate; }
  int getMaxUpdatesPerFrame() const { return maxUpdates; }
  void setPreListener(const std::string& name, void* user, Listener listener);
  void setpostListener(const std::string& name, void* user, Listener listener);
  // Advances the simulation by dt; the time left under one step carries to the next update.
  void update(float dt);
  // 0: 20 solver iterations, 1: 10, n >= 2: n up to 100.
  void setSolverModel(int model);
  int getSolverModel() const { return solverModel; }
  int getPlatformArchitecture(std::string& description) const;
  const MaterialID* getDefaultMaterialID() const { return defaultMaterial.get(); }
  Body* getFirstBody() const;
  NewtonWorld* getNewtonWorld() const { return &handle; }
  Debugger& getDebugger() const { return *debugger; }
  const std::string& getName() const { return name; }

  // The kit's own parts, for its bodies, materials, casts and calls.
  btDiscreteDynamicsWorld* bullet() const;
  MaterialValues& material(int group0, int group1);
  const MaterialValues& material(int group0, int group1) const;
  int newMaterialGroup() { return nextGroup++; }
  void dropMaterialGroup(int group);
  void clearContactCallback(const ContactCallback* callback);
  const std::vector<Body*>& bodies() const { return bodyList; }
  void addBody(Body* body);
  void removeBody(Body* body);
  Body* nextBody(const Body* body) const;
  // Joints whose step hook runs at the start of each step, in creation order.
  void addJoint(Joint* joint) const { jointList.push_back(joint); }
  void removeJoint(Joint* joint) const;
  float stepLength() const { return 1.0f / rate; }
  // Runs inside each step after its collision detection, before its solver.
  void beforeSolver(btScalar timestep);
  // Drops every contact manifold: the pairs find their contacts again at the next step.
  void invalidateCache();
  // Runs a callback inside Bullet's step: what it throws waits for the step's end (and the step's
  // other callbacks are skipped), so that nothing unwinds through Bullet's frames.
  template <typename Callback>
  void shielded(Callback&& callback) {
    if (pending) return;
    try {
      callback();
    } catch (...) {
      pending = std::current_exception();
    }
  }

 private:
  void step(btScalar timestep);
  void runListeners(const std::map<std::string, std::pair<void*, Listener>>& listeners, float timestep) const;

  std::string name;
  float rate = 100.0f;
  int maxUpdates = 5;
  int threadCount = 1;
  int solverModel = 0;
  double carried = 0;
  int nextGroup = 1;
  mutable NewtonWorld handle{this};
  std::unique_ptr<btDefaultCollisionConfiguration> configuration;
  std::unique_ptr<detail::KitDispatcher> dispatcher;
  std::unique_ptr<btBroadphaseInterface> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<detail::KitDynamicsWorld> dynamics;
  std::unique_ptr<MaterialID> defaultMaterial;
  std::unique_ptr<Debugger> debugger;
  std::map<std::pair<int, int>, MaterialValues> materials;
  MaterialValues defaults;
  std::vector<Body*> bodyList;
  mutable std::vector<Joint*> jointList;
  std::map<std::string, std::pair<void*, Listener>> preListeners, postListeners;
  std::exception_ptr pending;
};

}  // namespace OgreNewt
