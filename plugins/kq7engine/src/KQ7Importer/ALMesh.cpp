// The mesh importer of a live load (see ALMesh.h).
#include "ALMesh.h"

#include <assimp/scene.h>

#include <algorithm>
#include <cstring>

#include "ALNode.h"
#include "ALScene.h"
#include "ALStringCleaner.h"
#include "KQ7Root.h"
#include "KQ7Scene.h"

namespace KQ7 {

namespace {

// Turns the Assimp meshes of one node into one OGRE mesh and, for a live load, wraps that mesh in
// an entity. generateMesh drives the work: it names the mesh, gets a skeleton if a source mesh has
// bones, fills the sub-meshes, adds poses and their animations, builds tangents, sets bounds and
// reorganises the vertex buffers. Each of these steps reads what the earlier ones left in the
// object, so their order matters. The bounding box and radius grow as vertices and morph targets
// are written, and are handed to OGRE near the end. The skeleton, if there is one, is shared by
// every sub-mesh, including those whose source has no bones.
std::string cleanedBase(const std::string& name) { return ALStringCleaner::cleanString(name, false, true, true, true); }

// Counts up to the first empty slot, so sets 0, 1 and 3 count as 2: the callers number the sets
// without gaps.
unsigned int countSets(const void* const* sets, unsigned int slots) {
  unsigned int count = 0;
  while (count < slots && sets[count]) count++;
  return count;
}

// Writes each face's indices as the sub-mesh's operation reads them; an index past the vertices
// becomes 0.
template <typename Index>
void writeIndices(const aiMesh* mesh, bool points, Index* out) {
  // The faces skipped here must be the ones makeIndexBuffer left out of its count, or the writes
  // would not fill the buffer exactly. A face with more indices than needed gives its first ones:
  // a two-index face in a point mesh gives one point.
  for (unsigned int f = 0; f < mesh->mNumFaces; f++) {
    const aiFace& face = mesh->mFaces[f];
    const unsigned int take = points ? 1 : 3;
    if (face.mNumIndices < take) continue;
    for (unsigned int k = 0; k < take; k++) {
      const unsigned int index = face.mIndices[k];
      *out++ = static_cast<Index>(index < mesh->mNumVertices ? index : 0);
    }
  }
}

// Returns the place after the three floats, so that calls can be chained in the order of the
// vertex declaration.
float* writeVector(float* out, const aiVector3D& v) {
  *out++ = v.x;
  *out++ = v.y;
  *out++ = v.z;
  return out;
}

}  // namespace

ALMesh::ALMesh(aiNode* node, ALScene* scene) : mNode(node), mScene(scene) {}

ALMesh::~ALMesh() {
  // saveMesh empties mMesh after writing, so a converted mesh has nothing left to do here. A
  // loaded mesh keeps its parts, because an entity may still draw them.
  if (mMesh) {
    if (!mMesh->isLoaded()) destroyParts(mMesh);
    Ogre::MeshManager::getSingleton().remove(mMesh->getHandle());
  }
  mMesh.reset();
}

// Animations go first: their tracks point to the sub-meshes' vertex data and refer to poses by
// index. Removing sub-mesh 0 moves the others down, so the loop ends when none is left.
void ALMesh::destroyParts(const Ogre::MeshPtr& mesh) {
  mesh->removeAllAnimations();
  mesh->removeAllPoses();
  while (mesh->getNumSubMeshes() > 0) mesh->destroySubMesh(0);
}

// One face of three or more indices makes the whole mesh a triangle mesh, whose shorter faces are
// then dropped. A mesh without faces also answers true.
bool ALMesh::isPointMesh(const aiMesh* mesh) {
  for (unsigned int f = 0; f < mesh->mNumFaces; f++)
    if (mesh->mFaces[f].mNumIndices >= 3) return false;
  return true;
}

int ALMesh::findSubMeshIndexByMeshPointer(const aiMesh* mesh) const {
  auto found = mSubMeshIndexByMesh.find(mesh);
  return found == mSubMeshIndexByMesh.end() ? -1 : found->second;
}

// The tests look at the name after its identifier is taken off. In a one-mesh scene named
// "engine", the node "A" starts from "engine_A"; in a scene with more meshes it starts from "A"
// alone. The identifier is added after the cleaning, and freeNodeName gets both the full name and
// the bare base.
std::string ALMesh::makeMeshName() {
  const std::string name = ALNode::withoutIfcIdentifier(mNode->mName.C_Str());
  std::string base;
  if (name.empty()) {
    base = cleanedBase(mScene->getSceneName());
  } else if (name.size() <= 1 && mScene->getAiScene()->mNumMeshes == 1) {
    base = cleanedBase(mScene->getSceneName() + "_" + name);
  } else {
    base = cleanedBase(name);
  }
  return mScene->freeNodeName(base + ALStringCleaner::getUID(), base, false);
}

Ogre::MeshPtr ALMesh::generateMesh() {
  mMeshName = makeMeshName();
  try {
    mMesh = Ogre::MeshManager::getSingleton().createManual(mMeshName, mScene->getRessourceGroup());
  } catch (const Ogre::Exception&) {
    // createManual throws when the group already holds the name. load and convert take the empty
    // pointer as nothing to do.
    return Ogre::MeshPtr();
  }
  const aiScene* scene = mScene->getAiScene();
  mHasSkeleton = false;
  // All meshes are looked at before a sub-mesh is made, because one mesh with bones decides that
  // the others are bound to the skeleton too.
  for (unsigned int i = 0; i < mNode->mNumMeshes; i++) {
    const aiMesh* source = scene->mMeshes[mNode->mMeshes[i]];
    if (source && source->mNumBones > 0 && source->mBones) mHasSkeleton = true;
  }
  if (mHasSkeleton) {
    mSkeleton = mScene->getOrCreateSharedSkeleton(mNode, mMeshName);
    if (mSkeleton) {
      mALSkeleton = ALSkeleton(mScene, mSkeleton, mNode);
      mScene->processAnimationsForSkeleton(mSkeleton, mNode);
    }
  }
  // Poses need the sub-meshes with their vertex data, and pose animations need the poses' indices,
  // so these three calls must keep this order.
  generateSubMesh(mMesh);
  processMorphTargets();
  processMorphAnimations();
  // A conversion may run on OGRE alone, without the engine's root and its log switch.
  SRoot* root = SRoot::getSingletonPtr();
  const bool logging = root && root->GetLogEnable();
  // The log is silenced for the skeleton lookup and the tangent build, and the former setting is
  // put back after them.
  if (root) root->SetLogEnable(false);
  if (mHasSkeleton && mSkeleton) {
    try {
      mMesh->setSkeletonName(mSkeleton->getName());
    } catch (const Ogre::Exception&) {
      // The mesh stays unlinked and shows unskinned.
    }
  }
  // A mesh whose own box is still null takes the box gathered from the vertices. A finite one is
  // widened by both corners of the gathered box, and an infinite one is left as it is.
  Ogre::AxisAlignedBox bounds = mMesh->getBounds();
  if (bounds.isNull()) {
    bounds = mBounds;
  } else if (bounds.isFinite() && mBounds.isFinite()) {
    bounds.merge(mBounds.getMinimum());
    bounds.merge(mBounds.getMaximum());
  }
  // OGRE's tangent builder leaves the buffers locked when it gives up (a sub-mesh without normals
  // or triangles): such meshes are not given to it, and buffers it left locked are let go.
  if (hasTangentSpaceInput()) {
    try {
      unsigned short source = 0, index = 0;
      // The suggestion call returns true when the mesh already has tangents, as when Assimp
      // supplied them; they are then kept and nothing is built.
      if (!mMesh->suggestTangentVectorBuildParams(Ogre::VES_TANGENT, source, index))
        mMesh->buildTangentVectors(Ogre::VES_TANGENT, source, index, false, false, false);
    } catch (const Ogre::Exception&) {
      unlockBuffers();
    }
  }
  if (root) root->SetLogEnable(logging);
  mMesh->_setBounds(bounds, false);
  mMesh->_setBoundingSphereRadius(mRadius);
  // The animation types must be determined before the loop below asks each sub-mesh for its own.
  mMesh->_determineAnimationTypes();
  for (Ogre::SubMesh* subMesh : mMesh->getSubMeshes()) {
    Ogre::VertexData* data = subMesh->vertexData;
    // Without vertices a sub-mesh has no buffers to rearrange.
    if (subMesh->useSharedVertices || !data || data->vertexCount == 0) continue;
    const Ogre::VertexAnimationType animation = subMesh->getVertexAnimationType();
    // The layout depends on skinning and vertex animation, since OGRE keeps elements that change
    // per frame apart from static ones. This has to follow the tangent build and the compiling of
    // bone assignments, both of which add elements to the declaration.
    Ogre::VertexDeclaration* organised = data->vertexDeclaration->getAutoOrganisedDeclaration(
        mMesh->hasSkeleton(), animation != Ogre::VAT_NONE, subMesh->getVertexAnimationIncludesNormals());
    data->reorganiseBuffers(organised);
    data->removeUnusedBuffers();
  }
  return mMesh;
}

// One unfit sub-mesh rules out the whole mesh, because the tangent builder works on all of them in
// one call. Texture coordinates need no test: makeVertexBuffer declares at least one set for a
// sub-mesh with vertices.
bool ALMesh::hasTangentSpaceInput() const {
  for (Ogre::SubMesh* subMesh : mMesh->getSubMeshes()) {
    const Ogre::VertexData* data = subMesh->vertexData;
    if (subMesh->operationType != Ogre::RenderOperation::OT_TRIANGLE_LIST || !data || data->vertexCount == 0 ||
        !subMesh->indexData->indexBuffer || !data->vertexDeclaration->findElementBySemantic(Ogre::VES_NORMAL))
      return false;
  }
  return mMesh->getNumSubMeshes() > 0;
}

// Called after a failed tangent build. Buffers still locked could not be locked again when
// generateMesh reorganises them, and unlocking one that is not locked is an error in OGRE, hence
// the tests.
void ALMesh::unlockBuffers() const {
  for (Ogre::SubMesh* subMesh : mMesh->getSubMeshes()) {
    for (const auto& binding : subMesh->vertexData->vertexBufferBinding->getBindings())
      if (binding.second->isLocked()) binding.second->unlock();
    if (subMesh->indexData->indexBuffer && subMesh->indexData->indexBuffer->isLocked())
      subMesh->indexData->indexBuffer->unlock();
  }
}

// Sub-mesh i is made from the node's mesh i. The morph code relies on this when it passes the
// node's mesh index as the sub-mesh index.
void ALMesh::generateSubMesh(Ogre::MeshPtr mesh) {
  mSubMeshIndexByMesh.clear();
  mMeshByName.clear();
  const aiScene* scene = mScene->getAiScene();
  for (unsigned int i = 0; i < mNode->mNumMeshes; i++) {
    const aiMesh* source = scene->mMeshes[mNode->mMeshes[i]];
    Ogre::SubMesh* subMesh = mesh->createSubMesh(ALStringCleaner::cleanString(source->mName.C_Str(), true, true, true, true));
    // A mesh without faces becomes a point list as well, drawn from its vertices without indices.
    subMesh->operationType = source->mNumFaces > 0 && !isPointMesh(source) ? Ogre::RenderOperation::OT_TRIANGLE_LIST
                                                                           : Ogre::RenderOperation::OT_POINT_LIST;
    subMesh->useSharedVertices = false;
    mSubMeshIndexByMesh[source] = static_cast<int>(i);
    // The name is stored uncleaned, because morph channels are matched against it as the file
    // spells it. Of two meshes with the same name, the later one is found.
    if (source->mName.length > 0) mMeshByName[source->mName.C_Str()] = source;
    setSubMeshMaterial(source, subMesh);
    // makeIndexBuffer also creates the vertex data that makeVertexBuffer fills, so it must come
    // first.
    makeIndexBuffer(source, subMesh);
    if (source->mNumBones > 0 && source->mBones) {
      std::vector<aiVector3D> positions, normals;
      reposeSkinnedGeometry(source, positions, normals);
      // The normals pointer must be null when the source has none, since makeVertexBuffer decides
      // by it whether to declare them.
      makeVertexBuffer(source, subMesh, positions.data(), source->mNormals ? normals.data() : nullptr);
    } else {
      makeVertexBuffer(source, subMesh, source->mVertices, source->mNormals);
    }
    if (mSkeleton) bindToSkeleton(source, subMesh);
  }
  // Turns the bone assignments collected above into blend indices and weights in the vertex data,
  // once every sub-mesh has its own.
  mesh->_updateCompiledBoneAssignments();
}

void ALMesh::setSubMeshMaterial(const aiMesh* mesh, Ogre::SubMesh* subMesh) const {
  const std::vector<std::string> names = mScene->getMaterialNames();
  // An index past the names, or an empty name, leaves the sub-mesh with no material set here.
  if (mesh->mMaterialIndex >= names.size() || names[mesh->mMaterialIndex].empty()) return;
  const std::string& name = names[mesh->mMaterialIndex];
  const std::string group = mScene->getRessourceGroup();
  Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
  // A placeholder keeps the reference resolvable until a material of that name is made.
  if (!materials.getByName(name, group)) materials.create(name, group);
  subMesh->setMaterialName(name, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
}

// Bones are matched to nodes by name, and a bone without a node is left out. A mesh without bones
// hangs on the skeleton's root bone with weight 1, so it moves rigidly with it.
void ALMesh::bindToSkeleton(const aiMesh* mesh, Ogre::SubMesh* subMesh) {
  aiNode* root = mScene->getAiScene()->mRootNode;
  if (mesh->mNumBones > 0 && mesh->mBones) {
    for (unsigned int b = 0; b < mesh->mNumBones; b++)
      if (aiNode* node = root ? root->FindNode(mesh->mBones[b]->mName) : nullptr)
        mALSkeleton.addBone(node, mesh->mBones[b], subMesh);
    return;
  }
  const aiNode* top = mALSkeleton.getRootNode();
  if (!top) return;
  // Bone names in the skeleton are looked up in normalized form, so the node's raw name may not be
  // found.
  const std::string name = ALStringCleaner::normalizeBoneName(top->mName.C_Str());
  if (!mSkeleton->hasBone(name)) return;
  const unsigned short handle = mSkeleton->getBone(name)->getHandle();
  for (unsigned int v = 0; v < mesh->mNumVertices; v++)
    subMesh->addBoneAssignment(Ogre::VertexBoneAssignment{v, handle, 1.0f});
}

// Bakes the current pose into the vertices: each result is the sum, over the vertex's bones, of
// share times bone matrix times source position.
void ALMesh::reposeSkinnedGeometry(const aiMesh* mesh, std::vector<aiVector3D>& positions,
                                   std::vector<aiVector3D>& normals) const {
  const unsigned int count = mesh->mNumVertices;
  positions.assign(count, aiVector3D(0, 0, 0));
  normals.assign(mesh->mNormals ? count : 0, aiVector3D(0, 0, 0));
  const aiNode* root = mScene->getAiScene()->mRootNode;
  // The bones' full transforms lead out of the node's space; this inverse brings the result back
  // into it.
  const aiMatrix4x4 inverse = mScene->getFullTransform(mNode).Inverse();
  // Both passes below use this same test, so the sums count exactly the bones that are applied
  // later.
  auto posed = [&](const aiBone* bone) { return root && bone->mNumWeights > 0 ? root->FindNode(bone->mName) : nullptr; };
  // A vertex's weights count as OGRE counts them when it skins, made to sum to 1: weights of
  // another sum would move the vertex at rest toward the mesh's origin or away from it.
  std::vector<float> sums(count, 0.0f);
  for (unsigned int b = 0; b < mesh->mNumBones; b++) {
    const aiBone* bone = mesh->mBones[b];
    if (!posed(bone)) continue;
    for (unsigned int w = 0; w < bone->mNumWeights; w++)
      if (bone->mWeights[w].mVertexId < count) sums[bone->mWeights[w].mVertexId] += bone->mWeights[w].mWeight;
  }
  for (unsigned int b = 0; b < mesh->mNumBones; b++) {
    const aiBone* bone = mesh->mBones[b];
    const aiNode* boneNode = posed(bone);
    if (!boneNode) continue;
    // Read from right to left: the offset matrix takes a vertex into the bone's space, the bone's
    // transform takes it out in the current pose, and the inverse takes it to the node. If the
    // bone still stands where the offset was taken, the product is the identity and the vertex
    // stays put.
    const aiMatrix4x4 pose = inverse * mScene->getFullTransform(boneNode) * bone->mOffsetMatrix;
    // Normals take the 3x3 part alone, as they must not be moved by the translation.
    const aiMatrix3x3 turn(pose);
    for (unsigned int w = 0; w < bone->mNumWeights; w++) {
      const aiVertexWeight& weight = bone->mWeights[w];
      if (weight.mVertexId >= count || sums[weight.mVertexId] <= 0.0f) continue;
      // Weights of 0.5 and 0.3 sum to 0.8 and become shares of 0.625 and 0.375. The test above
      // keeps a zero sum out of this division.
      const float share = weight.mWeight / sums[weight.mVertexId];
      positions[weight.mVertexId] += share * (pose * mesh->mVertices[weight.mVertexId]);
      if (mesh->mNormals) normals[weight.mVertexId] += share * (turn * mesh->mNormals[weight.mVertexId]);
    }
  }
}

// Creates the vertex data in every case, even when it returns early without indices, because
// makeVertexBuffer and later steps use it.
void ALMesh::makeIndexBuffer(const aiMesh* mesh, Ogre::SubMesh* subMesh) {
  subMesh->vertexData = OGRE_NEW Ogre::VertexData();
  subMesh->vertexData->vertexStart = 0;
  subMesh->vertexData->vertexCount = mesh->mNumVertices;
  if (mesh->mNumFaces == 0) return;
  const bool points = isPointMesh(mesh);
  const unsigned int take = points ? 1 : 3;
  size_t indices = 0;
  for (unsigned int f = 0; f < mesh->mNumFaces; f++)
    if (mesh->mFaces[f].mNumIndices >= take) indices += take;
  // OGRE refuses a buffer of size zero. The index buffer then stays empty, which
  // hasTangentSpaceInput and unlockBuffers test for.
  if (indices == 0) return;
  // With 65535 vertices the highest index is 65534 and 16 bits are enough; from 65536 vertices on,
  // 32 bits are used.
  const bool wide = mesh->mNumVertices > 0xFFFF;
  Ogre::IndexData* data = subMesh->indexData;
  data->indexStart = 0;
  data->indexCount = indices;
  data->indexBuffer = Ogre::HardwareBufferManager::getSingleton().createIndexBuffer(
      wide ? Ogre::HardwareIndexBuffer::IT_32BIT : Ogre::HardwareIndexBuffer::IT_16BIT, indices,
      Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, false);
  void* out = data->indexBuffer->lock(Ogre::HardwareBuffer::HBL_DISCARD);
  if (wide) {
    writeIndices(mesh, points, static_cast<uint32_t*>(out));
  } else {
    writeIndices(mesh, points, static_cast<uint16_t*>(out));
  }
  data->indexBuffer->unlock();
}

// Fills two buffers: the first holds position, normal, tangent, bitangent and colour, the second
// the texture coordinates. The write loops below must follow the order of the add calls exactly,
// since nothing else ties the data to the declaration.
void ALMesh::makeVertexBuffer(const aiMesh* mesh, Ogre::SubMesh* subMesh, const aiVector3D* positions,
                              const aiVector3D* normals) {
  const size_t count = mesh->mNumVertices;
  if (count == 0) return;
  Ogre::VertexDeclaration* declaration = subMesh->vertexData->vertexDeclaration;
  size_t offset = 0;
  // Each element starts where the previous one ended: position, normal and colour lie at offsets
  // 0, 12 and 24 and make a vertex of 28 bytes.
  auto add = [&](unsigned short source, Ogre::VertexElementType type, Ogre::VertexElementSemantic semantic,
                 unsigned short index) { offset += declaration->addElement(source, offset, type, semantic, index).getSize(); };
  add(0, Ogre::VET_FLOAT3, Ogre::VES_POSITION, 0);
  if (normals) add(0, Ogre::VET_FLOAT3, Ogre::VES_NORMAL, 0);
  if (mesh->mTangents) add(0, Ogre::VET_FLOAT3, Ogre::VES_TANGENT, 0);
  if (mesh->mBitangents) add(0, Ogre::VET_FLOAT3, Ogre::VES_BINORMAL, 0);
  // OGRE takes one diffuse colour per vertex: the first colour set.
  const bool colours = mesh->mColors[0] != nullptr;
  if (colours) add(0, Ogre::VET_UBYTE4_NORM, Ogre::VES_DIFFUSE, 0);
  const size_t size0 = offset;
  const unsigned int sets = countSets(reinterpret_cast<const void* const*>(mesh->mTextureCoords), AI_MAX_NUMBER_OF_TEXTURECOORDS);
  // Offsets count from the start of each buffer, so they begin again at 0 for the second one.
  offset = 0;
  // A mesh without texture coordinates still gets one set, filled with zeros below.
  for (unsigned short j = 0; j < std::max(sets, 1u); j++) add(1, Ogre::VET_FLOAT2, Ogre::VES_TEXTURE_COORDINATES, j);
  const size_t size1 = offset;

  Ogre::HardwareBufferManager& buffers = Ogre::HardwareBufferManager::getSingleton();
  Ogre::HardwareVertexBufferSharedPtr first =
      buffers.createVertexBuffer(size0, count, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, false);
  Ogre::HardwareVertexBufferSharedPtr second =
      buffers.createVertexBuffer(size1, count, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, false);
  subMesh->vertexData->vertexBufferBinding->setBinding(0, first);
  subMesh->vertexData->vertexBufferBinding->setBinding(1, second);

  float* out = static_cast<float*>(first->lock(Ogre::HardwareBuffer::HBL_DISCARD));
  for (size_t v = 0; v < count; v++) {
    const aiVector3D& p = positions[v];
    const Ogre::Vector3 point(p.x, p.y, p.z);
    // The bounds are taken from the positions passed in, so a skinned mesh is measured in its
    // current pose.
    updateBounds(point);
    out = writeVector(out, p);
    if (normals) out = writeVector(out, normals[v]);
    if (mesh->mTangents) out = writeVector(out, mesh->mTangents[v]);
    if (mesh->mBitangents) out = writeVector(out, mesh->mBitangents[v]);
    if (colours) {
      const aiColor4D& c = mesh->mColors[0][v];
      const Ogre::uint32 packed = Ogre::ColourValue(c.r, c.g, c.b, c.a).getAsABGR();
      // The colour's four bytes are copied bit for bit into a slot the size of a float; an
      // assignment would convert the number instead.
      std::memcpy(out++, &packed, sizeof packed);
    }
  }
  first->unlock();

  out = static_cast<float*>(second->lock(Ogre::HardwareBuffer::HBL_DISCARD));
  for (size_t v = 0; v < count; v++) {
    if (sets == 0) {
      *out++ = 0.0f;
      *out++ = 0.0f;
    }
    // V is flipped because the two libraries count it from opposite edges of the image: 0.25
    // becomes 0.75. A third coordinate is dropped.
    for (unsigned int j = 0; j < sets; j++) {
      const aiVector3D& uv = mesh->mTextureCoords[j][v];
      *out++ = uv.x;
      *out++ = 1.0f - uv.y;
    }
  }
  second->unlock();
}

// The first point replaces the null box and later ones widen it. The radius is measured from the
// mesh's origin, not from the box's centre: the point (3, 4, 0) gives at least 5.
void ALMesh::updateBounds(const Ogre::Vector3& point) {
  if (mBounds.isNull()) {
    mBounds.setExtents(point, point);
  } else {
    mBounds.merge(point);
  }
  mRadius = std::max(mRadius, point.length());
}

SEntity* ALMesh::load() {
  if (!generateMesh()) return nullptr;
  // Hands over the skeleton object itself, so the link does not depend on the lookup by name in
  // generateMesh, whose failure is caught there.
  if (mSkeleton) mMesh->_notifySkeleton(mSkeleton);
  return mScene->getSScene()->CreateEntity(mMeshName, mScene->getRessourceGroup(), mMesh);
}

}  // namespace KQ7
