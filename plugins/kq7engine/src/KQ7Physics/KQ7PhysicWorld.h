// The physics world of one scene (KQ7::SPhysicWorld): the kit world and its step, the registries
// of touching body pairs and collision records, their delivery to the scripts, ray casts, the
// impulse point, the materials and pairs, and the joints' set. The scene creates, steps and
// deletes it.
#pragma once

#include "KQ7Prerequisites.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "OgreNewt.h"

struct Mmachine;

namespace KQ7 {

class SScene;
class SBody;
class SMaterialID;
class SMaterialPair;
class SPhysicContraint;
class SNode;

// One collision record: overlap records have zero position, normal, force and speed.
struct MCOLL {
  SScene* scene = nullptr;
  SMaterialPair* pair = nullptr;
  std::string firstNode;
  std::string secondNode;
  Ogre::Vector3 position = Ogre::Vector3::ZERO;
  Ogre::Vector3 normal = Ogre::Vector3::ZERO;
  Ogre::Vector3 force = Ogre::Vector3::ZERO;
  float normalSpeed = 0;
};

// One hit of the multi-hit ray cast.
struct MRAYINFO {
  SBody* body;
  float distance;
  Ogre::Vector3 normal;
};

// Where the step hands its records (overlap started, contact, overlap ended) and where an impulse
// hit goes: the physics natives' package, or a test's recorder. Empty functions deliver nothing.
struct SPhysicDelivery {
  std::function<void(Mmachine*, SMaterialPair*, MCOLL*)> overlapStarted;
  std::function<void(Mmachine*, SMaterialPair*, MCOLL*)> contact;
  std::function<void(Mmachine*, SMaterialPair*, MCOLL*)> overlapEnded;
  std::function<void(SBody*)> impulseHit;
};
SPhysicDelivery& PhysicDelivery();

// The record an impulse hit posts by default: the event names the body by its live-object serial
// and nothing more travels.
struct SImpulseHit {};

// The event an impulse hit posts by default; -1 until the physics natives register it.
extern int KQ7_PHYSICS_IMPULSE_HIT_MSG;

class SPhysicWorld {
 public:
  explicit SPhysicWorld(SScene* scene);
  ~SPhysicWorld();
  SPhysicWorld(const SPhysicWorld&) = delete;
  SPhysicWorld& operator=(const SPhysicWorld&) = delete;

  OgreNewt::World* GetPhysicWorld() const { return world.get(); }
  SScene* GetScene() const { return scene; }
  OgreNewt::Debugger* GetPhysicDebugger() const { return debugger; }
  static void PreUpdate(const NewtonWorld*, void*, float) {}
  static void PostUpdate(const NewtonWorld*, void*, float) {}

  void SetPhysicWorldEnable(const bool& on);
  bool GetPhysicWorldEnable() const { return enabled; }
  void SetPhysicDebugEnable(const bool& on);
  bool GetPhysicDebugEnable() const { return debugEnabled; }
  void SetPhysicFPS(const int& fps);
  int GetPhysicFPS() const { return fps; }
  void SetPhysicGravity(const Ogre::Vector3& g) { gravity = g; }
  const Ogre::Vector3& GetPhysicGravity() const { return gravity; }
  void SetPhysicSolverModel(const int& model);
  int GetPhysicSolverModel() const { return solverModel; }
  void SetPhysicPlatformArchitecture(const int&) {}
  int GetPhysicPlatformArchitecture() const;
  void SetPhysicWorldSize(const Ogre::Vector3&, const Ogre::Vector3&) {}
  void GetPhysicWorldSize(Ogre::Vector3&, Ogre::Vector3&) const {}
  void SetResetPhysicWorld(const bool& on) { reset = on; }
  bool GetResetPhysicWorld() const { return reset; }
  unsigned int GetMaxBodyPair() const { return maxBodyPairs; }
  unsigned int GetBodyPairSize() const { return bodyPairCount.load(); }
  // A contact callback met a new touching pair while the registry was full: the pair is not
  // registered, so its overlaps go unreported; the step says so once each time the registry fills.
  void NoteBodyPairRefused() { bodyPairRefused = true; }

  void UpdatePhysic(const float& dt);
  void ResetPhysicWorld();
  void SetPhysicBodiesInitialState();
  SBody* PhysicsRayCast(const Ogre::Vector3& origin, const Ogre::Vector3& direction, const float& length,
                        float& distance, Ogre::Vector3& normal);
  std::vector<MRAYINFO> PhysicsRayCast(const Ogre::Vector3& origin, const Ogre::Vector3& direction,
                                       const float& length);
  void ApplyImpulsePoint(Ogre::Vector3 point, float radius, float strength);

  // Registries: the contact callbacks fill them inside the kit's update, the step empties them.
  // A pair's key is (first body, second body); lookups try both orders.
  void AddBodyPair(SBody* first, SBody* second);
  bool GetBodyPairExist(SBody* a, SBody* b);
  void RemoveBodyPair(SBody* body);
  void ClearBodyPairs();
  void AddContactOverlapStart(SBody* first, SBody* second, MCOLL* record);
  // The pair's contact record of this step becomes a copy of `record`, in place of any it had.
  void SetContactActivated(SBody* a, SBody* b, const MCOLL& record);
  void ClearContactOverlapStart();
  void ClearContactActivated();

  void AddPhysicContraint(SPhysicContraint* constraint) { constraints.insert(constraint); }
  void RemovePhysicContraint(SPhysicContraint* constraint);
  std::set<SPhysicContraint*> GetPhysicContraintList() const { return constraints; }
  void ClearPhysicContraint();
  void RemoveBodyContraint(SBody* body);
  // A node that goes first lets go of the tyre it is of any vehicle.
  void RemoveTireNode(SNode* node);
  // Around a rebuild of the body's kit body: its joints' kit joints go before and come back after.
  void ReleaseBodyContraint(SBody* body);
  void RebuildBodyContraint(SBody* body);

  SMaterialID* CreatePhysicMaterialID(const std::string& name);
  SMaterialPair* CreatePhysicMaterialPair(SMaterialID* a, SMaterialID* b);
  void DeletePhysicMaterialPair(SMaterialPair* pair);
  void DeletePhysicMaterialID(SMaterialID* id);
  SMaterialID* GetPhysicMaterialID(const std::string& name);
  // The pair of the two materials in either order, or null.
  SMaterialPair* GetPhysicMaterialPair(SMaterialID* a, SMaterialID* b);
  std::unordered_map<std::string, SMaterialID*>& GetMaterialIDs() { return materialIDs; }
  std::unordered_set<SMaterialPair*>& GetMaterialPairs() { return materialPairs; }

 private:
  using BodyKey = std::pair<SBody*, SBody*>;
  using Records = std::vector<std::pair<BodyKey, MCOLL*>>;
  // The contact records are held by value: a scene of thousands of touching pairs would otherwise
  // allocate and free one for each pair at every step.
  using Contacts = std::vector<std::pair<BodyKey, MCOLL>>;

  void initNewtonWorld();
  void hideDebugger();
  void showDebugger();
  static void ImpulsePointCallback(const NewtonBody* body, void* record);
  // The index of the key in either order, or -1 (the lock held).
  static int find(const std::vector<BodyKey>& keys, SBody* a, SBody* b);
  // Pairs that stopped touching leave the registry, those of a pair with an overlap-ended record.
  void collectEndedPairs(std::vector<MCOLL*>& ended);
  // The line of a registry that refused a pair in this step, once until it has room again.
  void reportFullRegistry();
  void deliver(Records& started, Contacts& contacts, std::vector<MCOLL*>& ended);
  // The slot of `contactSlots` that holds the pair's place in `contacts` in either order, or the
  // free slot where it goes (the lock held).
  size_t contactSlot(SBody* a, SBody* b);
  void growContactSlots();
  bool pairAlive(SMaterialPair* pair);
  MCOLL* overlapRecord(SMaterialPair* pair, SBody* first, SBody* second) const;

  bool debugEnabled = false;
  std::unordered_set<SMaterialPair*> materialPairs;
  std::unordered_map<std::string, SMaterialID*> materialIDs;
  std::mutex contactMutex;
  std::unique_ptr<OgreNewt::World> world;
  SScene* scene;
  bool enabled = false;
  int fps = 120;
  OgreNewt::Debugger* debugger = nullptr;
  bool debugShown = false;
  Ogre::Vector3 gravity = Ogre::Vector3(0, -9.81f, 0);
  int solverModel = 0;
  const unsigned int maxBodyPairs = 100;
  bool reset = false;
  std::vector<BodyKey> bodyPairs;
  std::atomic<unsigned int> bodyPairCount{0};
  std::atomic<bool> bodyPairRefused{false};
  bool fullRegistryReported = false;
  Contacts contacts;
  // Where each pair's record stands in `contacts`, -1 for a free slot, by open addressing on the pair
  // in either order: every contact of a step replaces its pair's record, and a scene of thousands of
  // touching pairs must neither search them all each time nor allocate an index entry for each.
  std::vector<int> contactSlots;
  Records overlapStarted;
  std::set<SPhysicContraint*> constraints;
};

}  // namespace KQ7
