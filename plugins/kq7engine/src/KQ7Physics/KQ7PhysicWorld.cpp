// The physics world's set-up, settings, step, delivery, reset, ray casts, impulse point,
// registries, materials and joints (see KQ7PhysicWorld.h).
#include "KQ7PhysicWorld.h"

#include <algorithm>
#include <cmath>

#include "KQ7Body.h"
#include "KQ7Node.h"
#include "KQ7PhysicContraint.h"
#include "KQ7VehicleContraint.h"
#include "KQ7PhysicMaterialID.h"
#include "KQ7PhysicMaterialPair.h"
#include "KQ7Scene.h"
#include "KQ7VmObjects.h"
#include "KQ7ZELM.h"

namespace KQ7 {

// A negative number means that no message is set: impulse hits then post nothing.
int KQ7_PHYSICS_IMPULSE_HIT_MSG = -1;

// One shared table, made on the first call and handed out by reference so that its entries can be
// set. The three contact entries start empty, and deliver tests each before calling it. The
// impulse entry posts a record instead of calling a script in the middle of the walk over the
// bodies.
SPhysicDelivery& PhysicDelivery() {
  static SPhysicDelivery delivery{{}, {}, {}, [](SBody* body) {
                                    if (KQ7_PHYSICS_IMPULSE_HIT_MSG >= 0) {
                                      zelm::postRecord(KQ7_PHYSICS_IMPULSE_HIT_MSG, body->serial(),
                                                       std::make_unique<SImpulseHit>());
                                    }
                                  }};
  return delivery;
}

SPhysicWorld::SPhysicWorld(SScene* scene) : scene(scene) { initNewtonWorld(); }

void SPhysicWorld::initNewtonWorld() {
  world = std::make_unique<OgreNewt::World>(100.0f, 5, "main");
  world->setThreadCount(2);
  fps = 120;
  world->setUpdateFPS(120.0f, 6);
  // Borrowed from the kit world, so it must not be used once that world is gone.
  debugger = &world->getDebugger();
  world->setPreListener(scene->GetName(), this, &SPhysicWorld::PreUpdate);
  world->setpostListener(scene->GetName(), this, &SPhysicWorld::PreUpdate);
}

// The debugger is closed first because it lives in the kit world. Records, pairs of bodies and
// joints follow while that world still stands, since deleting a kit joint waits on it.
SPhysicWorld::~SPhysicWorld() {
  if (debugger && debugShown) hideDebugger();
  debugger = nullptr;
  ClearContactOverlapStart();
  ClearContactActivated();
  ClearBodyPairs();
  ClearPhysicContraint();
  // Pairs and materials still here have script objects that would reach this world later: they go
  // now, pairs first, and before the kit world their groups belong to.
  const std::unordered_set<SMaterialPair*> pairs = materialPairs;
  // The set is emptied before the deletes, so that a lookup made during one of them finds no pair
  // that is half gone. The materials below are handled the same way.
  materialPairs.clear();
  for (SMaterialPair* pair : pairs) delete pair;
  const std::unordered_map<std::string, SMaterialID*> ids = materialIDs;
  materialIDs.clear();
  for (const auto& entry : ids) delete entry.second;
  world.reset();
}

// Changes debugShown but not debugEnabled: the first says what is on now, the second what was
// asked for, which lets SetPhysicWorldEnable bring the display back later.
void SPhysicWorld::hideDebugger() {
  debugger->hideDebugInformation();
  debugger->stopRaycastRecording();
  debugger->deInit();
  debugShown = false;
}

void SPhysicWorld::showDebugger() {
  debugger->init(scene->GetOgreScenePointer());
  debugger->startRaycastRecording(false);
  debugShown = true;
}

void SPhysicWorld::SetPhysicWorldEnable(const bool& on) {
  enabled = on;
  if (!world || !debugger || !debugEnabled) return;
  if (on) {
    // A display already on is closed first, so that init does not run twice without a deInit
    // between.
    if (debugShown) hideDebugger();
    showDebugger();
  } else if (debugShown) {
    hideDebugger();
  }
}

void SPhysicWorld::SetPhysicDebugEnable(const bool& on) {
  if (!debugger) return;
  if (debugShown) hideDebugger();
  debugEnabled = on;
  if (on) showDebugger();
}

void SPhysicWorld::SetPhysicFPS(const int& value) {
  // 120 is the floor: 60 is stored and used as 120, while 240 stays 240.
  fps = std::max(value, 120);
  if (world) world->setUpdateFPS(static_cast<float>(fps), 6);
}

void SPhysicWorld::SetPhysicSolverModel(const int& model) {
  world->setSolverModel(model);
  solverModel = model;
}

int SPhysicWorld::GetPhysicPlatformArchitecture() const {
  // The kit call needs a string to fill; the number alone is returned.
  std::string description;
  return world->getPlatformArchitecture(description);
}

// Runs one step, takes what the contact callbacks recorded, then calls the scripts. The records
// move into locals, so a script callback may reset the world and run a nested step without
// disturbing this delivery.
void SPhysicWorld::UpdatePhysic(const float& dt) {
  if (!world) return;
  // Handled before the enabled test, so a reset asked for while the world is off still clears the
  // kit's cache on the next call.
  if (reset) {
    NewtonInvalidateCache(world->getNewtonWorld());
    reset = false;
  }
  if (!enabled) return;
  try {
    world->update(dt);
  } catch (const std::exception&) {
    // Nothing is delivered for a step that threw; records it had already queued wait for a later
    // one.
    return;
  }
  if (debugEnabled) debugger->showDebugInformation();
  Records started;
  Contacts touching;
  std::vector<MCOLL*> ended;
  {
    // contactMutex is not recursive. It is held just for the exchange and released before deliver,
    // because pairAlive and the functions a callback may reach lock it again.
    std::lock_guard<std::mutex> lock(contactMutex);
    started.swap(overlapStarted);
    touching.swap(contacts);
    // The slots are indexes into contacts, so they are emptied with it; an old index would point
    // past the end of the new list.
    std::fill(contactSlots.begin(), contactSlots.end(), -1);
    collectEndedPairs(ended);
  }
  reportFullRegistry();
  deliver(started, touching, ended);
  // The next step fills the same storage again, unless a callback's reset stepped in between.
  touching.clear();
  std::lock_guard<std::mutex> lock(contactMutex);
  if (contacts.empty()) contacts.swap(touching);
}

void SPhysicWorld::reportFullRegistry() {
  // Reads and clears the flag in one operation, so a refusal noted by another thread in between is
  // not lost.
  const bool refused = bodyPairRefused.exchange(false);
  if (refused && !fullRegistryReported) {
    ww->MMechostr(2, "Physics of scene %s : %u touching body pairs, the overlaps of further pairs are not reported\n",
                  scene->GetName().c_str(), maxBodyPairs);
  }
  // Keeps the message to one per full spell. A refusal prints and sets the flag, and further
  // refusals stay silent. After a step without refusal that finds the count below the bound, the
  // flag drops and the next refusal prints again.
  fullRegistryReported = refused || (fullRegistryReported && GetBodyPairSize() >= maxBodyPairs);
}

// Finds registered pairs whose bodies no longer touch, queues their end records and takes them out
// of the registry. The caller holds contactMutex, so bodyPairs is changed directly here and not
// through the locking methods.
void SPhysicWorld::collectEndedPairs(std::vector<MCOLL*>& ended) {
  // A copy is walked because the loop erases from bodyPairs.
  const std::vector<BodyKey> pairs = bodyPairs;
  for (const BodyKey& key : pairs) {
    SBody* first = key.first;
    SBody* second = key.second;
    if (!first || !second || !first->getOgreNewtBodyPointer() || !second->getOgreNewtBodyPointer()) continue;
    const NewtonBody* n1 = first->getOgreNewtBodyPointer()->getNewtonBody();
    const NewtonBody* n2 = second->getOgreNewtBodyPointer()->getNewtonBody();
    bool touchingStill = false;
    for (NewtonJoint* joint = NewtonBodyGetFirstContactJoint(n1); joint && !touchingStill;
         joint = NewtonBodyGetNextContactJoint(n1, joint)) {
      const NewtonBody* b0 = NewtonJointGetBody0(joint);
      const NewtonBody* b1 = NewtonJointGetBody1(joint);
      // The same activity test that contactsProcess uses for a start, so that start and end agree
      // on what a touch is. The kit may hold the two bodies in either order.
      touchingStill = NewtonJointIsActive(joint) && ((b0 == n1 && b1 == n2) || (b0 == n2 && b1 == n1));
    }
    if (touchingStill) continue;
    const int group1 = NewtonBodyGetMaterialGroupID(n1);
    const int group2 = NewtonBodyGetMaterialGroupID(n2);
    // The bodies' present groups choose the material pair. If none matches, no record is made, but
    // the bodies still leave the registry below.
    for (SMaterialPair* pair : materialPairs) {
      if ((pair->getID1() == group1 && pair->getID2() == group2) ||
          (pair->getID1() == group2 && pair->getID2() == group1)) {
        ended.push_back(overlapRecord(pair, first, second));
        break;
      }
    }
    // Once erased, the pair counts as new, and its next touch can start an overlap again.
    bodyPairs.erase(std::find(bodyPairs.begin(), bodyPairs.end(), key));
  }
  bodyPairCount = static_cast<unsigned int>(bodyPairs.size());
}

// The caller owns the record; deliver deletes it after its turn.
MCOLL* SPhysicWorld::overlapRecord(SMaterialPair* pair, SBody* first, SBody* second) const {
  auto* record = new MCOLL;
  record->scene = scene;
  record->pair = pair;
  record->firstNode = first->GetParentNode()->GetName();
  record->secondNode = second->GetParentNode()->GetName();
  return record;
}

// A callback that deleted the scene ends the delivery: the rest are records of a scene gone.
bool SPhysicWorld::pairAlive(SMaterialPair* pair) {
  if (scene->IsMarkedDeleted()) return false;
  std::lock_guard<std::mutex> lock(contactMutex);
  // Compares the address without reading through it, so it can be asked about a pair already
  // deleted.
  return materialPairs.count(pair) != 0;
}

// Starts go out first, then contacts, then ends. Must be called without contactMutex, which
// pairAlive takes for each record.
void SPhysicWorld::deliver(Records& started, Contacts& touching, std::vector<MCOLL*>& ended) {
  // A callback may delete a material, and with it pairs that later records name: each record's
  // pair is looked up again before its turn.
  const SPhysicDelivery& delivery = PhysicDelivery();
  for (auto& entry : started) {
    MCOLL* record = entry.second;
    // pairAlive has to stay first in the condition, as the next test reads the pair.
    if (pairAlive(record->pair) && record->pair->GetOverlapStartedCallbackActivated() && delivery.overlapStarted) {
      delivery.overlapStarted(mm, record->pair, record);
    }
    // Deleted whether or not it was delivered; starts and ends are owned pointers, while contacts
    // are held by value.
    delete record;
  }
  for (auto& entry : touching) {
    MCOLL& record = entry.second;
    if (pairAlive(record.pair) && record.pair->GetContactCallbackActivated() && delivery.contact) {
      delivery.contact(mm, record.pair, &record);
    }
  }
  for (MCOLL* record : ended) {
    if (pairAlive(record->pair) && record->pair->GetOverlapEndedCallbackActivated() && delivery.overlapEnded) {
      delivery.overlapEnded(mm, record->pair, record);
    }
    delete record;
  }
}

void SPhysicWorld::ResetPhysicWorld() {
  if (enabled) {
    // The world is switched off and the running step awaited before the clearing, or its contact
    // callbacks could put records back into the emptied lists.
    SetPhysicWorldEnable(false);
    NewtonWaitForUpdateToFinish(world->getNewtonWorld());
    ClearBodyPairs();
    ClearContactOverlapStart();
    ClearContactActivated();
    // Must come before UpdatePhysic, which returns early while the world is off. The step of
    // length 0 then runs with the cache cleared, before the bodies are reset below.
    SetPhysicWorldEnable(true);
    reset = true;
    UpdatePhysic(0);
  } else {
    ClearBodyPairs();
    ClearContactOverlapStart();
    ClearContactActivated();
    reset = true;
  }
  for (const auto& entry : scene->GetNodeList()) {
    if (SBody* body = entry.second->GetBody()) body->Reset();
  }
}

void SPhysicWorld::SetPhysicBodiesInitialState() {
  for (const auto& entry : scene->GetNodeList()) {
    if (entry.second->GetBody()) entry.second->StoreInitialPRS();
  }
}

SBody* SPhysicWorld::PhysicsRayCast(const Ogre::Vector3& origin, const Ogre::Vector3& direction, const float& length,
                                    float& distance, Ogre::Vector3& normal) {
  // A zero direction gives a ray of no length, not a division by zero.
  const Ogre::Vector3 unit = direction.isZeroLength() ? Ogre::Vector3::ZERO : direction.normalisedCopy();
  OgreNewt::BasicRaycast ray(world.get(), origin, origin + unit * length, true);
  const OgreNewt::BasicRaycastInfo hit = ray.getFirstHit();
  // On a miss distance and normal keep the caller's values, so the returned body has to be tested
  // before they are read.
  if (!hit.getBody()) return nullptr;
  SNode* node = NodeOfKitBody(hit.getBody());
  if (!node) return nullptr;
  // The kit gives a fraction of the ray: 0.2 on a ray of length 50 makes 10.
  distance = length * hit.getDistance();
  normal = hit.getNormal();
  return node->GetBody();
}

std::vector<MRAYINFO> SPhysicWorld::PhysicsRayCast(const Ogre::Vector3& origin, const Ogre::Vector3& direction,
                                                   const float& length) {
  const Ogre::Vector3 unit = direction.isZeroLength() ? Ogre::Vector3::ZERO : direction.normalisedCopy();
  OgreNewt::BasicRaycast ray(world.get(), origin, origin + unit * length, true);
  std::vector<MRAYINFO> hits;
  for (int i = 0; i < ray.getHitCount(); i++) {
    const OgreNewt::BasicRaycastInfo hit = ray.getInfoAt(i);
    SNode* node = hit.getBody() ? NodeOfKitBody(hit.getBody()) : nullptr;
    // Hits on kit bodies without a node or node body are left out, so the list may be shorter than
    // the hit count.
    if (!node || !node->GetBody()) continue;
    hits.push_back(MRAYINFO{node->GetBody(), length * hit.getDistance(), hit.getNormal()});
  }
  return hits;
}

namespace {

// Lives on the stack of ApplyImpulsePoint, which is enough because the kit calls back for each
// body before the walk returns.
struct ImpulseRecord {
  float radiusSquared;
  float strength;
  Ogre::Vector3 point;
};

}  // namespace

void SPhysicWorld::ApplyImpulsePoint(Ogre::Vector3 point, float radius, float strength) {
  // The fall-off divides by the squared radius: no radius, no impulse.
  if (!(radius > 0)) return;
  // The box is a coarse first choice. With radius 2 its corners lie about 3.46 from the point, so
  // ImpulsePointCallback tests the real distance again.
  const Ogre::Vector3 p0 = point - radius;
  const Ogre::Vector3 p1 = point + radius;
  ImpulseRecord record{radius * radius, strength, point};
  NewtonWorldForEachBodyInAABBDo(world->getNewtonWorld(), p0.ptr(), p1.ptr(), &SPhysicWorld::ImpulsePointCallback,
                                 &record);
}

void SPhysicWorld::ImpulsePointCallback(const NewtonBody* body, void* user) {
  const ImpulseRecord& record = *static_cast<const ImpulseRecord*>(user);
  SNode* node = NodeOfKitBody(body->kit);
  float mass, ixx, iyy, izz;
  NewtonBodyGetMassMatrix(body, &mass, &ixx, &iyy, &izz);
  // Keeps the division below away from zero, as for a static body of mass 0; a mass of 0.5 counts
  // as 0.9.
  if (mass < 0.9f) mass = 0.9f;
  float matrix[16], contact[3], normal[3];
  NewtonBodyGetMatrix(body, matrix);
  if (!NewtonCollisionPointDistance(NewtonBodyGetWorld(body), record.point.ptr(), NewtonBodyGetCollision(body), matrix,
                                    contact, normal, 0)) {
    return;
  }
  const Ogre::Vector3 nearest(contact);
  Ogre::Vector3 direction(normal);
  const float d2 = (nearest - record.point).squaredLength();
  // Written as a negated test so that a distance that is not a number is dropped too.
  if (!(d2 <= record.radiusSquared)) return;
  if (d2 == 0) {
    // The point on the surface itself gives no direction: away from the centre of mass.
    float com[3];
    // The centre comes in body space, so it is turned and moved by the body's pose before it is
    // compared with the point.
    NewtonBodyGetCentreOfMass(body, com);
    Ogre::Quaternion orientation;
    Ogre::Vector3 position;
    OgreNewt::Converters::MatrixToQuatPos(matrix, orientation, position);
    direction = (record.point - (position + orientation * Ogre::Vector3(com))).normalisedCopy();
  }
  // Falls off with the squared distance, full at the point and 0 at the radius. Strength 10,
  // radius 2 and a squared distance of 1 give -10 * (1 - 1/4) = -7.5, and a mass of 3 makes that
  // 2.5 long. The minus sign turns the push against direction, so in the case above it goes toward
  // the centre of mass.
  const float k = -record.strength * (1 - d2 / record.radiusSquared);
  const Ogre::Vector3 impulse = direction * k / mass;
  NewtonBodyAddImpulse(body, impulse.ptr(), nearest.ptr());
  // A body without a node still gets the impulse; just the report is skipped.
  if (node && node->GetBody() && PhysicDelivery().impulseHit) PhysicDelivery().impulseHit(node->GetBody());
}

// Matches the pair in either order and returns its index, or -1.
int SPhysicWorld::find(const std::vector<BodyKey>& keys, SBody* a, SBody* b) {
  for (size_t i = 0; i < keys.size(); i++) {
    if (keys[i] == BodyKey(a, b) || keys[i] == BodyKey(b, a)) return static_cast<int>(i);
  }
  return -1;
}

void SPhysicWorld::AddBodyPair(SBody* first, SBody* second) {
  std::lock_guard<std::mutex> lock(contactMutex);
  const BodyKey key(first, second);
  // Compares this order of the bodies alone. The contact callback first asks GetBodyPairExist,
  // which accepts both orders.
  if (std::find(bodyPairs.begin(), bodyPairs.end(), key) != bodyPairs.end()) return;
  bodyPairs.push_back(key);
  bodyPairCount = static_cast<unsigned int>(bodyPairs.size());
}

bool SPhysicWorld::GetBodyPairExist(SBody* a, SBody* b) {
  std::lock_guard<std::mutex> lock(contactMutex);
  return find(bodyPairs, a, b) >= 0;
}

// Drops every pair of the body without an end record. collectEndedPairs reads through the
// registered pointers, so a body must be taken out before it is deleted.
void SPhysicWorld::RemoveBodyPair(SBody* body) {
  if (!world) return;
  std::lock_guard<std::mutex> lock(contactMutex);
  bodyPairs.erase(std::remove_if(bodyPairs.begin(), bodyPairs.end(),
                                 [body](const BodyKey& key) { return key.first == body || key.second == body; }),
                  bodyPairs.end());
  bodyPairCount = static_cast<unsigned int>(bodyPairs.size());
}

void SPhysicWorld::ClearBodyPairs() {
  std::lock_guard<std::mutex> lock(contactMutex);
  bodyPairs.clear();
  bodyPairCount = 0;
}

// Takes ownership of the record. If the pair already has one waiting, the new one is deleted at
// once, so the caller must not touch it afterwards.
void SPhysicWorld::AddContactOverlapStart(SBody* first, SBody* second, MCOLL* record) {
  std::lock_guard<std::mutex> lock(contactMutex);
  const BodyKey key(first, second);
  for (const auto& entry : overlapStarted) {
    if (entry.first == key) {
      delete record;
      return;
    }
  }
  overlapStarted.emplace_back(key, record);
}

// Returns the slot that holds the pair, or the free slot where it belongs. Call it with
// contactMutex held and a table that is not empty.
size_t SPhysicWorld::contactSlot(SBody* a, SBody* b) {
  // Symmetric in the two bodies, and spread over the table by a Fibonacci multiply.
  const uint64_t key = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(a) ^ reinterpret_cast<uintptr_t>(b));
  // Works as a mask because the table size is a power of two: 64, then doubled. The search steps
  // to the next slot, wraps at the end and needs at least one free slot to stop.
  const size_t mask = contactSlots.size() - 1;
  for (size_t i = (key * 0x9E3779B97F4A7C15ull) >> 32 & mask;; i = (i + 1) & mask) {
    const int at = contactSlots[i];
    if (at < 0) return i;
    const BodyKey& held = contacts[at].first;
    if ((held.first == a && held.second == b) || (held.first == b && held.second == a)) return i;
  }
}

void SPhysicWorld::growContactSlots() {
  // The contacts stay where they are; their indexes are entered anew, since the place of each pair
  // depends on the table size.
  contactSlots.assign(std::max<size_t>(64, contactSlots.size() * 2), -1);
  for (size_t at = 0; at < contacts.size(); at++) {
    contactSlots[contactSlot(contacts[at].first.first, contacts[at].first.second)] = static_cast<int>(at);
  }
}

void SPhysicWorld::SetContactActivated(SBody* a, SBody* b, const MCOLL& record) {
  std::lock_guard<std::mutex> lock(contactMutex);
  // At most half full, so that a search ends soon on a free slot.
  if (2 * (contacts.size() + 1) > contactSlots.size()) growContactSlots();
  const size_t slot = contactSlot(a, b);
  if (contactSlots[slot] >= 0) {
    // A later contact of the same pair replaces the record but keeps its place in the list.
    contacts[contactSlots[slot]].second = record;
  } else {
    contactSlots[slot] = static_cast<int>(contacts.size());
    contacts.emplace_back(BodyKey(a, b), record);
  }
}

void SPhysicWorld::ClearContactOverlapStart() {
  std::lock_guard<std::mutex> lock(contactMutex);
  for (auto& entry : overlapStarted) delete entry.second;
  overlapStarted.clear();
}

void SPhysicWorld::ClearContactActivated() {
  std::lock_guard<std::mutex> lock(contactMutex);
  contacts.clear();
  std::fill(contactSlots.begin(), contactSlots.end(), -1);
}

// The joint must be a live one: it is deleted whether or not the set held it.
void SPhysicWorld::RemovePhysicContraint(SPhysicContraint* constraint) {
  constraints.erase(constraint);
  delete constraint;
}

void SPhysicWorld::ClearPhysicContraint() {
  const std::set<SPhysicContraint*> all = constraints;
  constraints.clear();
  for (SPhysicContraint* constraint : all) delete constraint;
}

// The joints outlive the body and stay registered. A lost parent is replaced by null, and a hinge
// is then built again without a parent body; a lost son leaves it with no kit joint.
void SPhysicWorld::RemoveBodyContraint(SBody* body) {
  for (SPhysicContraint* constraint : constraints) {
    if (constraint->GetParentBody() == body) {
      constraint->SetParentBody(nullptr);
    } else if (constraint->GetSonBody() == body) {
      constraint->SetSonBody(nullptr);
    }
  }
}

void SPhysicWorld::RemoveTireNode(SNode* node) {
  for (SPhysicContraint* constraint : constraints) {
    // The type is tested first because the static cast checks nothing itself.
    if (constraint->GetType() == SPhysicContraint::VEHICLE) static_cast<SVehicleContraint*>(constraint)->RemoveTire(node);
  }
}

// The joints keep their body pointers, so RebuildBodyContraint finds the same ones afterwards.
// Between the two calls they have no kit joint, and settings such as stiffness have no effect.
void SPhysicWorld::ReleaseBodyContraint(SBody* body) {
  for (SPhysicContraint* constraint : constraints) {
    if (constraint->GetParentBody() == body || constraint->GetSonBody() == body) constraint->ReleaseKitJoint();
  }
}

void SPhysicWorld::RebuildBodyContraint(SBody* body) {
  for (SPhysicContraint* constraint : constraints) {
    if (constraint->GetParentBody() == body || constraint->GetSonBody() == body) constraint->RebuildKitJoint();
  }
}

SMaterialID* SPhysicWorld::CreatePhysicMaterialID(const std::string& name) {
  std::lock_guard<std::mutex> lock(contactMutex);
  auto* material = new SMaterialID(scene, name);
  // The name should be unused, as emplace leaves an existing entry in place.
  materialIDs.emplace(name, material);
  return material;
}

SMaterialPair* SPhysicWorld::CreatePhysicMaterialPair(SMaterialID* a, SMaterialID* b) {
  // The lock is held while the pair is constructed, so its constructor must not call a method here
  // that takes it.
  std::lock_guard<std::mutex> lock(contactMutex);
  auto* pair = new SMaterialPair(scene, a, b);
  materialPairs.insert(pair);
  return pair;
}

void SPhysicWorld::DeletePhysicMaterialPair(SMaterialPair* pair) {
  {
    std::lock_guard<std::mutex> lock(contactMutex);
    // The erase decides who deletes: a second call for the same pair finds nothing and returns.
    // The delete itself runs outside the lock.
    if (!materialPairs.erase(pair)) return;
  }
  delete pair;
}

SMaterialID* SPhysicWorld::GetPhysicMaterialID(const std::string& name) {
  std::lock_guard<std::mutex> lock(contactMutex);
  auto it = materialIDs.find(name);
  return it == materialIDs.end() ? nullptr : it->second;
}

SMaterialPair* SPhysicWorld::GetPhysicMaterialPair(SMaterialID* a, SMaterialID* b) {
  std::lock_guard<std::mutex> lock(contactMutex);
  for (SMaterialPair* pair : materialPairs) {
    if ((pair->GetFirstMaterial() == a && pair->GetSecondMaterial() == b) ||
        (pair->GetFirstMaterial() == b && pair->GetSecondMaterial() == a)) {
      return pair;
    }
  }
  return nullptr;
}

// The order matters: pairs first, then the bodies, then the name, and the material last, because
// its kit group goes with it and must no longer be in use.
void SPhysicWorld::DeletePhysicMaterialID(SMaterialID* id) {
  // Every pair of the material, its pair with itself included, goes with its script object; one
  // without a script object goes directly.
  std::vector<SMaterialPair*> pairs;
  {
    // The pairs are collected first and deleted after the lock is released, since
    // DeletePhysicMaterialPair takes the same lock and changes the set being walked.
    std::lock_guard<std::mutex> lock(contactMutex);
    for (SMaterialPair* pair : materialPairs) {
      if (pair->GetFirstMaterial() == id || pair->GetSecondMaterial() == id) pairs.push_back(pair);
    }
  }
  for (SMaterialPair* pair : pairs) {
    if (mm) ww->OBJdelTH(mm, KQ7PHYSICSMATERIALPAIR, reinterpret_cast<intptr_t>(pair));
    // Does nothing if the script object's removal has already deleted the pair.
    DeletePhysicMaterialPair(pair);
  }
  // Its bodies go back to the default group and forget the material.
  for (OgreNewt::Body* kit = world->getFirstBody(); kit; kit = kit->getNext()) {
    if (kit->getMaterialGroup() != id->getID()) continue;
    SNode* node = NodeOfKitBody(kit);
    if (node && node->GetBody()) {
      node->GetBody()->ForgetMaterial();
    } else {
      // Without a node body there is no ForgetMaterial to call, so the group is set on both the
      // kit body and its Newton body.
      kit->setMaterialGroupID(world->getDefaultMaterialID());
      NewtonBodySetMaterialGroupID(kit->getNewtonBody(), world->getDefaultMaterialID()->getID());
    }
  }
  {
    std::lock_guard<std::mutex> lock(contactMutex);
    auto it = materialIDs.find(id->GetName());
    // The entry is erased only if it is this very material, as the name may belong to another one.
    if (it != materialIDs.end() && it->second == id) materialIDs.erase(it);
  }
  delete id;
}

}  // namespace KQ7
