// The triangle-exact cast of a pick against one sub-entity, and the unprojection of a pick's depth
// (see KQ7Raycast.h); the viewport and virtual-pointer picking call them on what their selector
// buffer found.
#include "KQ7Raycast.h"

#include <cmath>
#include <cstdint>
#include <typeinfo>
#include <vector>

#include "KQ7Camera.h"
#include "KQ7Entity.h"
#include "KQ7Material.h"
#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "OgreMeshReader.h"

namespace KQ7 {

namespace {

Ogre::VertexData* staticVertexData(Ogre::SubEntity* sub) { return OgreMeshReader::VertexDataOf(sub->getSubMesh()); }

// The vertex data the sub-entity is drawn with now: the software-animated copy while a skeletal or
// vertex animation runs on it (pose animation keeps the static data).
Ogre::VertexData* drawnVertexData(Ogre::SubEntity* sub) {
  Ogre::Entity* entity = sub->getParent();
  const bool shared = sub->getSubMesh()->useSharedVertices;
  Ogre::VertexData* animated = nullptr;
  if (entity->hasSkeleton() && entity->_isAnimated()) {
    animated = shared ? entity->_getSkelAnimVertexData() : sub->_getSkelAnimVertexData();
  } else if (entity->hasVertexAnimation() && entity->_isAnimated() && entity->getMesh()->getPoseList().empty()) {
    animated = shared ? entity->_getSoftwareVertexAnimVertexData() : sub->_getSoftwareVertexAnimVertexData();
  }
  // Skinned on the GPU, the entity keeps no animated copy: its bind pose is what we can read.
  return animated ? animated : staticVertexData(sub);
}

// Tests the ray against each triangle front-side and keeps the nearest hit (the earlier one on a
// tie) in the result; the hit triangle's first index position, or -1 without hit.
long nearestTriangle(const Ogre::Ray& ray, Ogre::SubEntity* subEntity, const std::vector<uint32_t>& indices,
                     SRaycastResult& result) {
  Ogre::VertexData* data = drawnVertexData(subEntity);
  const OgreMeshReader::LockedVertexElement positions(
      data, data ? data->vertexDeclaration->findElementBySemantic(Ogre::VES_POSITION) : nullptr, 3);
  if (!positions.Readable()) return -1;
  Ogre::Vector3 nodePosition = Ogre::Vector3::ZERO, nodeScale = Ogre::Vector3::UNIT_SCALE;
  Ogre::Quaternion nodeOrientation = Ogre::Quaternion::IDENTITY;
  if (Ogre::SceneNode* node = subEntity->getParent()->getParentSceneNode()) {
    nodePosition = node->_getDerivedPosition();
    nodeOrientation = node->_getDerivedOrientation();
    nodeScale = node->_getDerivedScale();
  }
  long hitIndex = -1;
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    float local[3][3];
    if (!positions.Read(&indices[i], local)) continue;
    Ogre::Vector3 corners[3];
    for (int k = 0; k < 3; k++) {
      corners[k] = nodeOrientation * (Ogre::Vector3(local[k][0], local[k][1], local[k][2]) * nodeScale) + nodePosition;
    }
    const std::pair<bool, Ogre::Real> crossing = Ogre::Math::intersects(ray, corners[0], corners[1], corners[2], true, false);
    if (!crossing.first || (hitIndex >= 0 && crossing.second >= result.distance)) continue;
    hitIndex = static_cast<long>(i);
    result.distance = crossing.second;
    result.flags = static_cast<int>(i / 3);
    result.position = ray.getPoint(crossing.second);
    for (int k = 0; k < 3; k++) result.vertices[k] = corners[k];
  }
  return hitIndex;
}

// The texture coordinate at P inside the triangle (A, B, C), from the corners' coordinates.
Ogre::Vector2 interpolatedUV(const SRaycastResult& r) {
  const Ogre::Vector3 c = r.vertices[2] - r.vertices[0], b = r.vertices[1] - r.vertices[0],
                      p = r.position - r.vertices[0];
  const float cc = c.dotProduct(c), cb = c.dotProduct(b), cp = c.dotProduct(p), bb = b.dotProduct(b),
              bp = b.dotProduct(p);
  const float denominator = cc * bb - cb * cb;
  if (denominator == 0.0f) return r.uvs[0];
  const float u = (bb * cp - cb * bp) / denominator, v = (cc * bp - cb * cp) / denominator;
  return r.uvs[0] + (r.uvs[2] - r.uvs[0]) * u + (r.uvs[1] - r.uvs[0]) * v;
}

// Render systems whose depth runs from -1 at the near plane, which moves where the near plane is.
bool nearPlaneAtMinusOne(int system) {
  return system == SRoot::RS_OPENGL || system == 3 || system == SRoot::RS_VULKAN || system == SRoot::RS_METAL;
}

}  // namespace

SPickDepth UnprojectPickDepth(Ogre::Camera* camera, float X, float Y, float d, int system) {
  const Ogre::Matrix4 inverse = (camera->getProjectionMatrix() * camera->getViewMatrix()).inverse();
  Ogre::Vector4 nearPoint = inverse * Ogre::Vector4(X, Y, -1.0f, 1.0f);
  Ogre::Vector4 farPoint = inverse * Ogre::Vector4(X, Y, 0.0f, 1.0f);
  nearPoint /= nearPoint.w;
  farPoint /= farPoint.w;
  const Ogre::Vector3 origin = nearPoint.xyz();
  Ogre::Vector3 direction = farPoint.xyz() - origin;
  if (direction.length() > 0.0f) direction.normalise();
  const float nearClip = camera->getNearClipDistance(), farClip = camera->getFarClipDistance();
  const bool minusOne = nearPlaneAtMinusOne(system);
  SPickDepth hit;
  if (camera->getProjectionType() == Ogre::PT_PERSPECTIVE) {
    const Ogre::Matrix4 unproject = camera->getProjectionMatrixWithRSDepth().inverse();
    const Ogre::Vector4 point(X, Y, d, 1.0f);
    const auto row = [&](int r) {
      return unproject[r][0] * point.x + unproject[r][1] * point.y + unproject[r][2] * point.z + unproject[r][3] * point.w;
    };
    float z = row(2) / row(3);
    z = minusOne ? nearClip + z : z - nearClip;
    const float t = std::tan(0.5f * camera->getFOVy().valueRadians());
    const float dy = Y * t * z, dx = X * camera->getAspectRatio() * t * z;
    hit.distance = std::sqrt(dx * dx + dy * dy + z * z);
  } else {
    hit.distance = (farClip - nearClip) * d * (minusOne ? 0.5f : 1.0f);
  }
  hit.position = origin + direction * hit.distance;
  return hit;
}

SEntity* EntityBoundTo(Ogre::SubEntity* subEntity) {
  SEntity* const* entity = Ogre::any_cast<SEntity*>(&subEntity->getUserObjectBindings().getUserAny("SEntity"));
  return entity ? *entity : nullptr;
}

SMaterial* PickedMaterial(SEntity* entity, Ogre::SubEntity* subEntity) {
  return entity->GetParentScene()->GetMaterial(entity->GetGroupName(), subEntity->getMaterialName(), true);
}

bool RayCastTargetsExist(const SRaycastResult& result) {
  if (result.sceneName.empty()) return false;
  try {
    Ogre::Root::getSingleton().getSceneManager(result.sceneName)->getEntity(result.entityName);
  } catch (const Ogre::Exception&) {
    return false;
  }
  return true;
}

int SubEntityIndexOf(Ogre::SubEntity* subEntity) {
  Ogre::Entity* entity = subEntity->getParent();
  for (size_t i = 0; i < entity->getNumSubEntities(); i++) {
    if (entity->getSubEntity(i) == subEntity) return static_cast<int>(i);
  }
  return -1;
}

SRaycastResult SRaycast::Cast(Ogre::Camera* camera, const float& x, const float& y, Ogre::SubEntity* subEntity,
                              bool withUV) {
  SRaycastResult result;
  if (!subEntity) return result;
  SEntity* entity = EntityBoundTo(subEntity);
  if (!entity) throw std::bad_cast();
  result.entity = entity;
  result.entityName = entity->GetName();
  result.scene = entity->GetParentScene();
  result.sceneName = result.scene->GetName();
  result.material = PickedMaterial(entity, subEntity);
  const bool wantUV = withUV || (result.material && result.material->GetAssociatedWidget());
  if (!camera) return result;

  Ogre::SubMesh* subMesh = subEntity->getSubMesh();
  Ogre::RenderOperation operation;
  subMesh->_getRenderOperation(operation, 0);
  if (operation.operationType != Ogre::RenderOperation::OT_TRIANGLE_LIST) return result;
  const std::vector<uint32_t> indices = OgreMeshReader::TriangleIndices(subMesh->indexData);

  const Ogre::Ray ray = camera->getCameraToViewportRay(std::fabs(x), std::fabs(y));
  const long hitIndex = nearestTriangle(ray, subEntity, indices, result);
  if (hitIndex < 0 || !wantUV) return result;
  Ogre::VertexData* uvData = staticVertexData(subEntity);
  if (!uvData || uvData->vertexDeclaration->getElementCount() <= 2) return result;
  const OgreMeshReader::LockedVertexElement coordinates(
      uvData, uvData->vertexDeclaration->findElementBySemantic(Ogre::VES_TEXTURE_COORDINATES, 0), 2);
  float uv[3][3];
  if (!coordinates.Readable() || !coordinates.Read(&indices[hitIndex], uv)) return result;
  for (int k = 0; k < 3; k++) result.uvs[k] = Ogre::Vector2(uv[k][0], uv[k][1]);
  result.coordinates = interpolatedUV(result);
  return result;
}

SRaycastResult SRaycast::Cast(SCamera* camera, float const& x, float const& y, Ogre::SubEntity* subEntity,
                              bool withUV) {
  SRaycastResult result = Cast(camera ? camera->GetOgreCameraPointer() : nullptr, x, y, subEntity, withUV);
  if (camera) result.viewport = camera->getCurrentViewPort();
  return result;
}

}  // namespace KQ7
