// The line renderable's points, drawing and shared materials (see KQ7Lines.h).
#include "KQ7Lines.h"

#include <algorithm>

#include "KQ7Exception.h"

namespace KQ7 {

namespace {

const char* const GROUP = "KQ7/Internal";

// Looked up at each construction and made when missing, so that a restarted engine root, whose
// materials went with it, gets them again.
Ogre::MaterialPtr lineMaterial(bool noDepth) {
  // Depth testing belongs to the material and not to the renderable, so each of the two settings
  // has a material of its own.
  const std::string name = std::string(GROUP) + (noDepth ? "/LineAutoNoDepth" : "/LineAuto");
  Ogre::MaterialManager& manager = Ogre::MaterialManager::getSingleton();
  Ogre::MaterialPtr material = manager.getByName(name, GROUP);
  if (material) return material;
  Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
  // The group is tested first because OGRE throws when a group is created a second time; it can
  // already exist when only one of the two materials has been made.
  if (!groups.resourceGroupExists(GROUP)) groups.createResourceGroup(GROUP, false);
  material = manager.create(name, GROUP);
  material->setReceiveShadows(false);
  Ogre::Technique* technique = material->getTechnique(0);
  technique->setLightingEnabled(true);
  if (noDepth) technique->setDepthFunction(Ogre::CMPF_ALWAYS_PASS);
  Ogre::Pass* pass = technique->getPass(0);
  pass->setVertexProgram("KQ7/VS/LINECUSTOMCOLOR", true);
  pass->setFragmentProgram("KQ7/FP/LINECUSTOMCOLOR", true);
  return material;
}

}  // namespace

SLines::SLines(const Ogre::ColourValue& colour, const bool& dashed, const bool& noDepth)
    : colour(colour), dashed(dashed) {
  mRenderOp.vertexData = new Ogre::VertexData();
  mRenderOp.vertexData->vertexStart = 0;
  mRenderOp.vertexData->vertexCount = 0;
  mRenderOp.operationType = Ogre::RenderOperation::OT_LINE_LIST;
  mRenderOp.useIndexes = false;
  setCastShadows(false);
  setMaterial(lineMaterial(noDepth));
  // Passing every depth test shows over what was drawn before only: these lines come last.
  if (noDepth) setRenderQueueGroup(Ogre::RENDER_QUEUE_9);
  // The initialiser list only stores the colour; this call also hands it to the renderable's
  // custom parameter.
  SetColour(colour);
}

// The vertex data was allocated in the constructor and belongs to this object; deleting it also
// releases its declaration and its buffer binding.
SLines::~SLines() { delete mRenderOp.vertexData; }

void SLines::SetColour(const Ogre::ColourValue& newColour) {
  colour = newColour;
  // The materials are shared, so the colour is kept as a custom parameter of this renderable. It
  // is not written into the vertices, and a new colour therefore needs no new Draw.
  setCustomParameter(0, Ogre::Vector4(colour.r, colour.g, colour.b, colour.a));
}

void SLines::checkIndex(const unsigned int& index, const unsigned int& limit, const char* source) const {
  // The limit itself is already out of range. A negative number passed by a caller arrives as a
  // huge unsigned value and throws as well.
  if (index >= limit) throw SExceptionOutOfBound("Index out of bound, no such point!", source, __FILE__, __LINE__, true);
}

Ogre::Vector3 SLines::GetPoint(const unsigned int& index) const {
  checkIndex(index, GetNumberOfPoints(), "SLines::GetPoint");
  return points[index];
}

void SLines::SetPoint(const unsigned int& index, const Ogre::Vector3& point) {
  checkIndex(index, GetNumberOfPoints(), "SLines::SetPoint");
  points[index] = point;
  ClearDraw();
}

void SLines::SetPoint(const unsigned int& index, const float& x, const float& y, const float& z) {
  SetPoint(index, Ogre::Vector3(x, y, z));
}

void SLines::RemovePoint(const unsigned int& index) {
  checkIndex(index, GetNumberOfPoints(), "SLines::RemovePoint");
  // Later points move down by one, which also changes the pairs of a dashed line: taking point 1
  // out of (0, 1), (2, 3) leaves the old points 0 and 2 as a pair and the old point 3 alone.
  points.erase(points.begin() + index);
  ClearDraw();
}

void SLines::AddPoint(const Ogre::Vector3& point) {
  points.push_back(point);
  ClearDraw();
}

void SLines::AddPoint(const float& x, const float& y, const float& z) { AddPoint(Ogre::Vector3(x, y, z)); }

void SLines::AddPoint(const unsigned int& index, const Ogre::Vector3& point) {
  // The limit is one more than usual so that the count itself is accepted, and index 0 on an empty
  // list. With three points, index 0 inserts at position 1, indexes 2 and 3 append, and 4 throws.
  checkIndex(index, GetNumberOfPoints() + 1, "SLines::AddPoint");
  ClearDraw();
  if (points.empty() || index + 1 >= points.size()) {
    points.push_back(point);
  } else {
    points.insert(points.begin() + index + 1, point);
  }
}

void SLines::AddPoint(const unsigned int& index, const float& x, const float& y, const float& z) {
  AddPoint(index, Ogre::Vector3(x, y, z));
}

// The two points simply join the list. Lines a-b and c-d drawn undashed also get the joining
// segment b-c; dashed, they stay apart as long as the number of points before them is even.
void SLines::AddLine(const Ogre::Vector3& start, const Ogre::Vector3& end) {
  points.push_back(start);
  points.push_back(end);
  ClearDraw();
}

void SLines::AddLine(const float& x1, const float& y1, const float& z1, const float& x2, const float& y2,
                     const float& z2) {
  AddLine(Ogre::Vector3(x1, y1, z1), Ogre::Vector3(x2, y2, z2));
}

void SLines::Clear() {
  points.clear();
  ClearDraw();
}

void SLines::ClearDraw() {
  // While nothing is drawn the vertex count is already 0, from the constructor or an earlier call.
  // The buffer stays bound for beginBuffer to use again.
  if (!drawn) return;
  drawn = false;
  mRenderOp.vertexData->vertexCount = 0;
}

// The buffer of the last draw is written again in place while it has the layout and the room: a
// line replaced every frame makes no buffer after its first draw.
float* SLines::beginBuffer(size_t count, bool withTextureCoordinates) {
  drawn = true;
  Ogre::VertexData* data = mRenderOp.vertexData;
  data->vertexCount = count;
  // 20 bytes are three position floats and two texture floats, 12 the position alone. The callers
  // must write exactly that many floats per vertex, and the size alone tells below whether the
  // kept buffer has the right layout.
  const size_t vertexSize = withTextureCoordinates ? 20 : 12;
  Ogre::VertexBufferBinding* binding = data->vertexBufferBinding;
  if (binding->isBufferBound(0)) {
    const Ogre::HardwareVertexBufferSharedPtr& kept = binding->getBuffer(0);
    if (kept->getVertexSize() == vertexSize && kept->getNumVertices() >= count) {
      return static_cast<float*>(kept->lock(0, count * vertexSize, Ogre::HardwareBuffer::HBL_DISCARD));
    }
  }
  binding->unsetAllBindings();
  Ogre::VertexDeclaration* declaration = data->vertexDeclaration;
  declaration->removeAllElements();
  declaration->addElement(0, 0, Ogre::VET_FLOAT3, Ogre::VES_POSITION);
  if (withTextureCoordinates) declaration->addElement(0, 12, Ogre::VET_FLOAT2, Ogre::VES_TEXTURE_COORDINATES, 0);
  Ogre::HardwareVertexBufferSharedPtr buffer = Ogre::HardwareBufferManager::getSingleton().createVertexBuffer(
      vertexSize, count, Ogre::HardwareBuffer::HBU_DYNAMIC_WRITE_ONLY_DISCARDABLE, false);
  binding->setBinding(0, buffer);
  return static_cast<float*>(buffer->lock(Ogre::HardwareBuffer::HBL_DISCARD));
}

// The buffer is never culled: the points may lie anywhere.
void SLines::endBuffer() {
  mRenderOp.vertexData->vertexBufferBinding->getBuffer(0)->unlock();
  mBox.setInfinite();
}

void SLines::Draw() {
  if (dashed) {
    DrawDash();
    return;
  }
  const size_t n = points.size();
  if (drawn || n < 2) return;
  float* out = beginBuffer(2 * n - 2, true);
  for (size_t i = 0; i < n; i++) {
    // Inner points are written twice, since a line list takes its vertices in pairs. Four points
    // give p0 p1, p1 p2, p2 p3: six vertices, the 2 * 4 - 2 asked for above. Writing more would
    // run past the locked range.
    for (int copy = 0; copy < (i > 0 && i + 1 < n ? 2 : 1); copy++) {
      *out++ = points[i].x;
      *out++ = points[i].y;
      *out++ = points[i].z;
      *out++ = 0.0f;
      *out++ = 0.0f;
    }
  }
  endBuffer();
}

void SLines::DrawDash() {
  if (drawn || points.empty()) return;
  // The points are already the pairs of the line list, so each is written once. With an odd count
  // the last point has no partner and shows no dash.
  float* out = beginBuffer(points.size(), false);
  for (const Ogre::Vector3& point : points) {
    *out++ = point.x;
    *out++ = point.y;
    *out++ = point.z;
  }
  endBuffer();
}

Ogre::Real SLines::getBoundingRadius() const {
  return std::max(mBox.getMinimum().length(), mBox.getMaximum().length());
}

Ogre::Real SLines::getSquaredViewDepth(const Ogre::Camera* camera) const {
  const Ogre::Vector3 point = mBox.getMinimum() + (mBox.getMinimum() - mBox.getMaximum()) * 0.5f;
  return camera->getDerivedPosition().squaredDistance(point);
}

}  // namespace KQ7
