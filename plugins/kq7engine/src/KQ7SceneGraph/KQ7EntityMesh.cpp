// The entity's mesh steps: loading a mesh file, the skeleton check, animations for bare poses, the
// refusal of morphs that OGRE cannot play, the components a mesh lacks, generated levels of detail,
// and the deferred load that the root runs at the start of a frame (see KQ7Entity.h).
#include "KQ7Entity.h"

#include <OgreLodCollapseCostCurvature.h>
#include <OgreLodConfig.h>
#include <OgrePixelCountLodStrategy.h>

#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "KQ7SceneEvents.h"
#include "KQ7ZELM.h"
#include "long_natives.h"

namespace KQ7 {

namespace {

bool namesSkeleton(const Ogre::Exception& e) { return e.getFullDescription().find(".skeleton") != std::string::npos; }

void logCritical(const std::string& text) { Ogre::LogManager::getSingleton().logMessage(text, Ogre::LML_CRITICAL); }

// Switches the root's forwarding of OGRE's log lines off for its life, and back as it was.
class QuietLog {
 public:
  explicit QuietLog(SRoot* root) : root(root), saved(root->GetLogEnable()) { root->SetLogEnable(false); }
  ~QuietLog() { root->SetLogEnable(saved); }
  QuietLog(const QuietLog&) = delete;
  QuietLog& operator=(const QuietLog&) = delete;

 private:
  SRoot* root;
  bool saved;
};

// Whether OGRE can morph the track's target on the CPU: it writes three floats of position per
// vertex into a copy of the position buffer, and three of normal after them only when that buffer
// holds both and every key frame carries both; any other layout ends the program on an assertion
// as soon as an entity of the mesh is drawn. Key frames must cover every vertex of the target.
bool morphable(const Ogre::VertexAnimationTrack* track) {
  const Ogre::VertexData* target = track->getAssociatedVertexData();
  if (!target) return false;
  const Ogre::VertexElement* position = target->vertexDeclaration->findElementBySemantic(Ogre::VES_POSITION);
  if (!position || position->getType() != Ogre::VET_FLOAT3 ||
      !target->vertexBufferBinding->isBufferBound(position->getSource())) {
    return false;
  }
  const size_t stride = target->vertexBufferBinding->getBuffer(position->getSource())->getVertexSize();
  const Ogre::VertexElement* normal = target->vertexDeclaration->findElementBySemantic(Ogre::VES_NORMAL);
  const bool withNormals = normal && normal->getSource() == position->getSource() &&
                           normal->getType() == Ogre::VET_FLOAT3 && stride == 2 * position->getSize();
  if (stride != position->getSize() && !withNormals) return false;
  for (unsigned short i = 0; i < track->getNumKeyFrames(); i++) {
    const Ogre::HardwareVertexBufferSharedPtr& keyed = track->getVertexMorphKeyFrame(i)->getVertexBuffer();
    if (!keyed || keyed->getNumVertices() < target->vertexCount) return false;
    if (keyed->getVertexSize() != position->getSize() && keyed->getVertexSize() != 2 * position->getSize()) {
      return false;
    }
    if (withNormals && keyed->getVertexSize() != stride) return false;
  }
  return true;
}

// OGRE's cost of collapsing an edge, which its level-of-detail generator asks for every edge and
// again around each collapse: the generation of a large mesh runs for minutes, and ends here, by an
// exception its caller reports, once the machine is closing.
class StoppableCollapseCost : public Ogre::LodCollapseCostCurvature {
 public:
  Ogre::Real computeEdgeCollapseCost(Ogre::LodData* data, Ogre::LodData::Vertex* src, Ogre::LodData::Edge* dstEdge) override {
    if (++asked % STOP_PACE == 0 && zelm::machineClosing()) {
      OGRE_EXCEPT(Ogre::Exception::ERR_INVALID_STATE, "The machine is closing", "SEntity::GenerateLOD");
    }
    return Ogre::LodCollapseCostCurvature::computeEdgeCollapseCost(data, src, dstEdge);
  }

 private:
  static constexpr unsigned STOP_PACE = 4096;
  unsigned asked = 0;
};

}  // namespace

void SEntity::loadMeshFromFile(bool background) {
  QuietLog quiet(GetParentScene()->GetParent());
  Ogre::MeshManager& meshes = Ogre::MeshManager::getSingleton();
  mesh = meshes.getByName(meshName, groupName);
  if (mesh) return;
  try {
    if (background) {
      mesh = meshes.create(meshName, groupName);
    } else {
      mesh = meshes.load(meshName, groupName, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY,
                         Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, false, false);
    }
  } catch (const Ogre::Exception& e) {
    // A mesh that failed to load would stay declared, and the next entity of the file would find it
    // unloaded instead of reporting the failure again.
    if (!background) {
      Ogre::MeshPtr failed = meshes.getByName(meshName, groupName);
      if (failed && !failed->isLoaded()) meshes.remove(failed);
    }
    mesh.reset();
    if (namesSkeleton(e)) return;
    logCritical(e.getFullDescription());
    throw Ogre::Exception(e);
  }
}

void SEntity::checkSkeleton() {
  if (!mesh->hasSkeleton()) return;
  if (!Ogre::SkeletonManager::getSingleton().getByName(mesh->getSkeletonName(), mesh->getGroup())) {
    mesh->setSkeletonName("");
  }
}

void SEntity::preparePoses() {
  const Ogre::PoseList poses = mesh->getPoseList();
  for (size_t j = 0; j < poses.size(); j++) {
    Ogre::Pose* pose = poses[j];
    const std::string& name = pose->getName();
    Ogre::Animation* animation = nullptr;
    if (mesh->hasAnimation(name)) {
      animation = mesh->getAnimation(name);
    } else {
      Ogre::LogManager::getSingleton().logMessage(
          "No animation was found for mesh pose \"" + name +
              "\", KQ7Engine will generate automatically an animation for it, but it'll be cleaner to create this "
              "animation in your modeler!",
          Ogre::LML_NORMAL);
      animation = mesh->createAnimation(name, 0);
      generatedPoseAnimations[name] = static_cast<unsigned short>(j);
    }
    const unsigned short target = pose->getTarget();
    if (!animation->hasVertexTrack(target)) {
      Ogre::VertexAnimationTrack* track = animation->createVertexTrack(target, Ogre::VAT_POSE);
      track->createVertexPoseKeyFrame(0)->addPoseReference(static_cast<unsigned short>(j), 0);
    }
  }
}

// A mesh file may describe a morph that OGRE cannot play (see morphable): it is refused before
// an entity of it exists.
void SEntity::refuseUnmorphableMesh() const {
  for (unsigned short i = 0; i < mesh->getNumAnimations(); i++) {
    const Ogre::Animation* animation = mesh->getAnimation(i);
    for (const auto& entry : animation->_getVertexTrackList()) {
      if (entry.second->getAnimationType() != Ogre::VAT_MORPH || morphable(entry.second)) continue;
      OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS,
                  "Mesh \"" + mesh->getName() + "\" refused: the morph animation \"" + animation->getName() +
                      "\" needs the positions of target " + std::to_string(entry.first) +
                      " in a buffer of their own, with normals at most, and key frames for every vertex",
                  "SEntity::SEntity");
    }
  }
}

// Texture coordinates for meshes without them matter only to Direct3D 11, which this build does
// not have; tangents are built for every render system, once for each load of a mesh (see
// SRoot::IsMeshCompleted).
void SEntity::BuildMissingComponents() {
  if (!mesh || mesh->getNumSubMeshes() == 0 || !mesh->getSubMesh(0)->vertexData) return;
  SRoot* root = GetParentScene()->GetParent();
  if (root->IsMeshCompleted(*mesh)) return;
  try {
    Ogre::VertexDeclaration* declaration = mesh->getSubMesh(0)->vertexData->vertexDeclaration;
    if (declaration->findElementBySemantic(Ogre::VES_TANGENT)) return;
    unsigned short set = 0, index = 0;
    if (mesh->suggestTangentVectorBuildParams(Ogre::VES_TANGENT, set, index)) {
      mesh->buildTangentVectors(Ogre::VES_TANGENT, set, index, false, false, false);
    }
  } catch (const Ogre::Exception& e) {
    logCritical(e.getFullDescription());
  }
  root->SetMeshCompleted(*mesh);
}

void SEntity::GenerateLOD(int count) {
  lodCount = count;
  if (!entity) return;
  const int levels = static_cast<int>(mesh->getNumLodLevels());
  if (levels == count + 1) return;
  mesh->removeLodLevels();
  if (count == 0) return;
  Ogre::LodConfig config(mesh, Ogre::ScreenRatioPixelCountLodStrategy::getSingletonPtr());
  // OGRE's work queue never completes our loads (see LoadAsync): levels are built on this thread.
  config.advanced.useBackgroundQueue = false;
  config.advanced.useCompression = true;
  config.advanced.useVertexNormals = true;
  for (const auto& level : LodLevelSettings(count)) {
    config.createGeneratedLodLevel(level.first, level.second, Ogre::LodLevel::VRM_PROPORTIONAL);
  }
  Ogre::MeshLodGenerator::getSingleton().generateLodLevels(config, std::make_shared<StoppableCollapseCost>());
}

std::vector<std::pair<float, float>> SEntity::LodLevelSettings(int count) {
  std::vector<std::pair<float, float>> levels;
  for (int j = 2; j <= count + 1; j++) {
    const long long fourth = static_cast<long long>(j) * j * j * j;
    levels.emplace_back(2.0f / static_cast<float>(fourth), static_cast<float>(j) * (0.7f / static_cast<float>(count)));
  }
  return levels;
}

// OGRE's background resource queue runs loads on a work-queue thread whose resource managers take
// no locks, and its completion never arrives; the root loads the mesh on the VM thread instead.
void SEntity::LoadAsync() {
  if (!mesh || !backgroundLoad) return;
  mesh->addListener(this);
  if (mesh->isLoaded()) {
    FinishAsync();
    return;
  }
  GetParentScene()->GetParent()->QueueEntityLoad(this);
}

void SEntity::RunDeferredLoad() {
  if (!mesh || !backgroundLoad) return;
  try {
    QuietLog quiet(GetParentScene()->GetParent());
    if (!mesh->isLoaded()) mesh->load();
  } catch (const Ogre::Exception& e) {
    if (!namesSkeleton(e)) {
      logCritical(e.getFullDescription());
      throw Ogre::Exception(e);
    }
  }
  if (mesh->isLoaded()) FinishAsync();
}

void SEntity::loadingComplete(Ogre::Resource*) { FinishAsync(); }

void SEntity::FinishAsync() {
  if (!backgroundLoad || entity) return;
  mesh->setAutoBuildEdgeLists(false);
  checkSkeleton();
  preparePoses();
  createFromMesh(true);
  if (lodCount > 0) GenerateLOD(lodCount);
  backgroundLoad = false;
  postObjectLoadedEvent(this);
}

}  // namespace KQ7
