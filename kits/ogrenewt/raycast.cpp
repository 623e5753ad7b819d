// Ray casts: Bullet's every-hit ray test, one hit per body at its nearest point, trigger volumes
// left out, sorted nearest first; a recording debugger keeps the ray.
#include "ogrenewt_raycast.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

#include "kit_world.h"
#include "ogrenewt_body.h"
#include "ogrenewt_debugger.h"

namespace OgreNewt {

namespace {

// addSingleResult always hands back m_closestHitFraction as it found it, so the ray is never
// shortened and bodies behind the first one are still reported.
class NearestPerBody : public btCollisionWorld::RayResultCallback {
 public:
  std::vector<BasicRaycastInfo> hits;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return !object->hasContactResponse() ? false : RayResultCallback::needsCollision(proxy);
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
    Body* body = detail::kitBody(result.m_collisionObject);
    btVector3 normal = normalInWorldSpace ? result.m_hitNormalLocal
                                          : result.m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
    // One body can report several times, as with the parts of a compound or the triangles of a
    // mesh, and in no order of distance. Hits at 0.6 and then 0.4 leave one entry at 0.4; a later
    // 0.5 changes nothing.
    auto found = std::find_if(hits.begin(), hits.end(), [&](const BasicRaycastInfo& hit) { return hit.mBody == body; });
    if (found == hits.end()) {
      hits.push_back(BasicRaycastInfo{});
      found = hits.end() - 1;
    } else if (found->mDistance <= result.m_hitFraction) {
      return m_closestHitFraction;
    }
    // The distance is a fraction of the ray, not a length: a hit 2.5 units along a ray of 10 is
    // stored as 0.25.
    found->mDistance = result.m_hitFraction;
    found->mBody = body;
    found->mNormal = Ogre::Vector3(normal.x(), normal.y(), normal.z()).normalisedCopy();
    m_collisionObject = result.m_collisionObject;
    return m_closestHitFraction;
  }
};

}  // namespace

BasicRaycast::BasicRaycast(const World* world, const Ogre::Vector3& start, const Ogre::Vector3& end, bool sorted) {
  const bool finite = std::isfinite(start.x) && std::isfinite(start.y) && std::isfinite(start.z) &&
                      std::isfinite(end.x) && std::isfinite(end.y) && std::isfinite(end.z);
  // A null world, a coordinate that is not finite or a ray without length leaves the hit list
  // empty, and nothing is recorded.
  if (!world || !finite || start == end) return;
  NearestPerBody callback;
  callback.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  world->bullet()->rayTest(btVector3(start.x, start.y, start.z), btVector3(end.x, end.y, end.z), callback);
  hits = std::move(callback.hits);
  if (sorted)
    std::stable_sort(hits.begin(), hits.end(),
                     [](const BasicRaycastInfo& a, const BasicRaycastInfo& b) { return a.mDistance < b.mDistance; });
  // A miss is recorded with 1, the whole ray.
  if (world->getDebugger().isRecording())
    world->getDebugger().recordRaycast(start, end, hits.empty() ? 1.0f : getFirstHit().mDistance);
}

// Searches the whole list rather than taking its front, so it also holds for a cast made with
// sorted false. Without hits it returns a default entry.
BasicRaycastInfo BasicRaycast::getFirstHit() const {
  auto nearest = std::min_element(hits.begin(), hits.end(), [](const BasicRaycastInfo& a, const BasicRaycastInfo& b) {
    return a.mDistance < b.mDistance;
  });
  return nearest == hits.end() ? BasicRaycastInfo{} : *nearest;
}

BasicRaycastInfo BasicRaycast::getInfoAt(int index) const {
  return index >= 0 && index < getHitCount() ? hits[index] : BasicRaycastInfo{};
}

}  // namespace OgreNewt
