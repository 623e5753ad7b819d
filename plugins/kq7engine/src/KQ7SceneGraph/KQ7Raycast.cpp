// The triangle-exact casts (a pick against one sub-entity, a ray through a scene), the extraction of
// meshes' triangles and the unprojection of a pick's depth (see KQ7Raycast.h); the viewport and
// virtual-pointer picking call them on what their selector buffer found.
#include "KQ7Raycast.h"

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <memory>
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

// Where a node puts local positions: scale, then rotation, then translation.
struct Placement {
  Ogre::Vector3 position = Ogre::Vector3::ZERO;
  Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
  Ogre::Vector3 scale = Ogre::Vector3::UNIT_SCALE;
  Ogre::Vector3 operator()(const float local[3]) const {
    return orientation * (Ogre::Vector3(local[0], local[1], local[2]) * scale) + position;
  }
};

Placement placementOf(Ogre::Entity* entity) {
  Placement placement;
  if (Ogre::SceneNode* node = entity->getParentSceneNode()) {
    placement.position = node->_getDerivedPosition();
    placement.orientation = node->_getDerivedOrientation();
    placement.scale = node->_getDerivedScale();
  }
  return placement;
}

// Reads `count` world positions of the data into `out`; false when its position buffer cannot be
// read. Vertices the buffer does not hold stay at the origin.
bool readPositions(Ogre::VertexData* data, const Placement& placement, Ogre::Vector3* out, uint32_t count) {
  const OgreMeshReader::LockedVertexElement positions(
      data, data ? data->vertexDeclaration->findElementBySemantic(Ogre::VES_POSITION) : nullptr, 3);
  if (!positions.Readable()) return false;
  for (uint32_t v = 0; v < count; v++) {
    float local[3];
    out[v] = positions.Read(v, local) ? placement(local) : Ogre::Vector3::ZERO;
  }
  return true;
}

// Tells, before OGRE's exact test, the triangles that lie wholly to one side of one of two planes
// through the ray, which that test cannot accept: on large meshes nearly all of them, each found
// for less than the test costs. The margin, a hundredth of the size of the coordinates involved,
// lies far above the rounding of either test and OGRE's own tolerance at the triangles' edges, so
// only triangles plainly beside the ray are passed over and every answer stays OGRE's.
class RayCorridor {
 public:
  explicit RayCorridor(const Ogre::Ray& ray) {
    Ogre::Vector3 direction = ray.getDirection();
    direction.normalise();
    across = direction.perpendicular();
    up = direction.crossProduct(across);
    acrossOrigin = across.dotProduct(ray.getOrigin());
    upOrigin = up.dotProduct(ray.getOrigin());
    originSize = largest(ray.getOrigin());
  }
  bool Beside(const Ogre::Vector3 (&corners)[3]) const {
    const float size = originSize + std::max({largest(corners[0]), largest(corners[1]), largest(corners[2])});
    const float margin = 0.01f * size;
    return oneSide(across, acrossOrigin, corners, margin) || oneSide(up, upOrigin, corners, margin);
  }

 private:
  static float largest(const Ogre::Vector3& v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }
  // Whether every corner lies farther than `margin` on the same side of the plane (normal, offset).
  static bool oneSide(const Ogre::Vector3& normal, float offset, const Ogre::Vector3 (&corners)[3], float margin) {
    const float a = normal.dotProduct(corners[0]) - offset, b = normal.dotProduct(corners[1]) - offset,
                c = normal.dotProduct(corners[2]) - offset;
    return (a > margin && b > margin && c > margin) || (a < -margin && b < -margin && c < -margin);
  }

  Ogre::Vector3 across, up;
  float acrossOrigin = 0.0f, upOrigin = 0.0f, originSize = 0.0f;
};

// Tests the ray against each triangle front-side and keeps the nearest hit (the earlier one on a
// tie) in the result; the hit triangle's first index position, or -1 without hit.
long nearestTriangle(const Ogre::Ray& ray, Ogre::SubEntity* subEntity, const OgreMeshReader::LockedIndices& indices,
                     SRaycastResult& result) {
  Ogre::VertexData* data = drawnVertexData(subEntity);
  const OgreMeshReader::LockedVertexElement positions(
      data, data ? data->vertexDeclaration->findElementBySemantic(Ogre::VES_POSITION) : nullptr, 3);
  if (!positions.Readable()) return -1;
  const Placement placement = placementOf(subEntity->getParent());
  // The ray is tested in the mesh's own space, which spares placing every corner: its parameter
  // there, the distance along the world ray, is the same. A mirroring scale turns the triangles'
  // sides over; a zero scale has no such space, and the corners are placed instead.
  const Ogre::Vector3& scale = placement.scale;
  const bool ownSpace = scale.x != 0 && scale.y != 0 && scale.z != 0;
  Ogre::Ray tested = ray;
  bool front = true;
  if (ownSpace) {
    const Ogre::Quaternion back = placement.orientation.Inverse();
    tested = Ogre::Ray(back * (ray.getOrigin() - placement.position) / scale, back * ray.getDirection() / scale);
    front = scale.x * scale.y * scale.z > 0;
  }
  const RayCorridor corridor(tested);
  long hitIndex = -1;
  for (size_t i = 0; i + 2 < indices.Count(); i += 3) {
    const float* local[3] = {positions.At(indices[i]), positions.At(indices[i + 1]), positions.At(indices[i + 2])};
    if (!local[0] || !local[1] || !local[2]) continue;
    Ogre::Vector3 corners[3];
    for (int k = 0; k < 3; k++) {
      corners[k] = ownSpace ? Ogre::Vector3(local[k][0], local[k][1], local[k][2]) : placement(local[k]);
    }
    if (corridor.Beside(corners)) continue;
    const std::pair<bool, Ogre::Real> crossing =
        Ogre::Math::intersects(tested, corners[0], corners[1], corners[2], front, !front);
    if (!crossing.first || (hitIndex >= 0 && crossing.second >= result.distance)) continue;
    hitIndex = static_cast<long>(i);
    result.distance = crossing.second;
    result.flags = static_cast<int>(i / 3);
    result.position = ray.getPoint(crossing.second);
    for (int k = 0; k < 3; k++) result.vertices[k] = ownSpace ? placement(local[k]) : corners[k];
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
  // Read where they are stored: a copy of a large mesh's list would cost as much as the tests.
  const OgreMeshReader::LockedIndices indices(subMesh->indexData);

  const Ogre::Ray ray = camera->getCameraToViewportRay(std::fabs(x), std::fabs(y));
  const long hitIndex = nearestTriangle(ray, subEntity, indices, result);
  if (hitIndex < 0 || !wantUV) return result;
  const uint32_t corners[3] = {indices[hitIndex], indices[hitIndex + 1], indices[hitIndex + 2]};
  Ogre::VertexData* uvData = staticVertexData(subEntity);
  if (!uvData || uvData->vertexDeclaration->getElementCount() <= 2) return result;
  const OgreMeshReader::LockedVertexElement coordinates(
      uvData, uvData->vertexDeclaration->findElementBySemantic(Ogre::VES_TEXTURE_COORDINATES, 0), 2);
  float uv[3][3];
  if (!coordinates.Readable() || !coordinates.Read(corners, uv)) return result;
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

void SRaycast::GetMeshInformation(Ogre::MeshPtr mesh, uint32_t& vertexCount, Ogre::Vector3*& vertices,
                                  uint32_t& indexCount, uint32_t*& indices, const Ogre::Vector3& position,
                                  const Ogre::Quaternion& orientation, const Ogre::Vector3& scale) {
  vertexCount = indexCount = 0;
  vertices = nullptr;
  indices = nullptr;
  if (!mesh) return;
  std::vector<std::vector<uint32_t>> corners;
  bool sharedCounted = false;
  uint64_t vertexTotal = 0, indexTotal = 0;
  for (Ogre::SubMesh* subMesh : mesh->getSubMeshes()) {
    Ogre::VertexData* data = OgreMeshReader::VertexDataOf(subMesh);
    if (data && (!subMesh->useSharedVertices || !sharedCounted)) vertexTotal += data->vertexCount;
    sharedCounted = sharedCounted || subMesh->useSharedVertices;
    corners.push_back(OgreMeshReader::TriangleIndices(subMesh->indexData));
    indexTotal += corners.back().size();
  }
  if (vertexTotal > UINT32_MAX || indexTotal > UINT32_MAX) return;
  std::unique_ptr<Ogre::Vector3[]> positions(new Ogre::Vector3[vertexTotal]);
  std::unique_ptr<uint32_t[]> triangles(new uint32_t[indexTotal]);
  const Placement placement{position, orientation, scale};
  uint32_t offset = 0, sharedOffset = 0, copied = 0;
  sharedCounted = false;
  size_t s = 0;
  for (Ogre::SubMesh* subMesh : mesh->getSubMeshes()) {
    Ogre::VertexData* data = OgreMeshReader::VertexDataOf(subMesh);
    uint32_t base = offset;
    if (data && (!subMesh->useSharedVertices || !sharedCounted)) {
      const auto count = static_cast<uint32_t>(data->vertexCount);
      if (!readPositions(data, placement, positions.get() + offset, count)) return;
      if (subMesh->useSharedVertices) sharedOffset = offset;
      offset += count;
    }
    if (subMesh->useSharedVertices) {
      sharedCounted = true;
      base = sharedOffset;
    }
    for (uint32_t corner : corners[s++]) triangles[copied++] = corner + base;
  }
  vertexCount = static_cast<uint32_t>(vertexTotal);
  indexCount = static_cast<uint32_t>(indexTotal);
  vertices = positions.release();
  indices = triangles.release();
}

void SRaycast::GetSubEntityInformation(Ogre::SubEntity* subEntity, uint32_t& vertexCount, Ogre::Vector3*& vertices,
                                       uint32_t& indexCount, uint32_t*& indices) {
  vertexCount = indexCount = 0;
  vertices = nullptr;
  indices = nullptr;
  Ogre::VertexData* data = subEntity ? staticVertexData(subEntity) : nullptr;
  if (!data) return;
  const std::vector<uint32_t> corners = OgreMeshReader::TriangleIndices(subEntity->getSubMesh()->indexData);
  const auto count = static_cast<uint32_t>(data->vertexCount);
  std::unique_ptr<Ogre::Vector3[]> positions(new Ogre::Vector3[count]);
  if (!readPositions(drawnVertexData(subEntity), placementOf(subEntity->getParent()), positions.get(), count)) return;
  std::unique_ptr<uint32_t[]> triangles(new uint32_t[corners.size()]);
  std::copy(corners.begin(), corners.end(), triangles.get());
  vertexCount = count;
  indexCount = static_cast<uint32_t>(corners.size());
  vertices = positions.release();
  indices = triangles.release();
}

SRaycastResult SRaycast::Cast(SScene* scene, Ogre::Vector3 origin, Ogre::Vector3 direction, float length, bool) {
  SRaycastResult result;
  Ogre::RaySceneQuery* query = scene ? scene->GetRayQuery() : nullptr;
  if (!query) return result;
  const Ogre::Ray ray(origin, direction);
  query->setRay(ray);
  query->setSortByDistance(true, 0);
  const Ogre::RaySceneQueryResult& found = query->execute();
  const std::vector<Ogre::RaySceneQueryResultEntry> entries(found.begin(), found.end());
  query->clearResults();
  const RayCorridor corridor(ray);
  float best = -1.0f;
  for (const Ogre::RaySceneQueryResultEntry& entry : entries) {
    // Sorted by the distance to their bounds: nothing after these can be nearer or within reach.
    if (entry.distance > length || (best >= 0.0f && entry.distance > best)) break;
    if (!entry.movable || entry.movable->getMovableType() != "Entity") continue;
    auto* entity = static_cast<Ogre::Entity*>(entry.movable);
    const Placement placement = placementOf(entity);
    uint32_t vertexCount = 0, indexCount = 0;
    Ogre::Vector3* vertices = nullptr;
    uint32_t* indices = nullptr;
    GetMeshInformation(entity->getMesh(), vertexCount, vertices, indexCount, indices, placement.position,
                       placement.orientation, placement.scale);
    for (uint32_t i = 0; i + 2 < indexCount; i += 3) {
      const uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
      if (a >= vertexCount || b >= vertexCount || c >= vertexCount) continue;
      const Ogre::Vector3 corners[3] = {vertices[a], vertices[b], vertices[c]};
      if (corridor.Beside(corners)) continue;
      const std::pair<bool, Ogre::Real> hit =
          Ogre::Math::intersects(ray, corners[0], corners[1], corners[2], true, false);
      if (hit.first && hit.second <= length && (best < 0.0f || hit.second < best)) best = hit.second;
    }
    delete[] vertices;
    delete[] indices;
  }
  if (best >= 0.0f) {
    result.distance = best;
    result.position = ray.getPoint(best);
  }
  return result;
}

}  // namespace KQ7
