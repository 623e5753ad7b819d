// The resource checks of KQ7ResourceChecks.h, over the bridge's stream and codec checks and OGRE's
// mesh serializer listener. A refusal is logged once, under the native (or the frame) that loads.
#include "KQ7ResourceChecks.h"

#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreMeshSerializer.h>
#include <OgreSkeleton.h>
#include <OgreSubMesh.h>

#include <cinttypes>
#include <cstdio>
#include <fstream>

#include "KQ7ImageDecoder.h"
#include "KQ7ImageHeader.h"
#include "KQ7LoadScope.h"
#include "KQ7MeshFileCheck.h"
#include "KQ7SkeletonFileCheck.h"
#include "OgreBridge.h"
#include "image_limits.h"
#include "long_natives.h"

namespace KQ7 {

namespace {

// Judges what OGRE loads at two moments: the raw bytes, before a serializer or codec reads them,
// and the finished objects, when a mesh meets its skeleton. Install hands checkModelFile and
// checkImage to the bridge and a listener to the mesh manager, and Remove takes all three back.
// The checks return true to accept, or false with the reason filled in. Those on raw bytes log
// through this function, whose false result they return directly, while MeshFitsSkeleton and
// ManualLevelsLoad leave any logging to their caller.
bool refuse(const std::string& file, const std::string& why, std::string& reason) {
  reason = why;
  SLoadScope::LogRefusal(file, why);
  return false;
}

bool checkModelFile(const std::string& name, const uint8_t* data, size_t size, std::string& reason) {
  const bool mesh = OgreBridge::LowerExtension(name) == "mesh";
  // The checker is a temporary and Reason returns a reference into it, so the text has to be
  // copied here. Any extension but "mesh" is walked as a skeleton.
  const std::string why = mesh ? SMeshFileCheck(data, size, zelm::machineClosing).Reason()
                               : SSkeletonFileCheck(data, size, zelm::machineClosing).Reason();
  return why.empty() || refuse(name, why, reason);
}

// The memory the host can give now, from the kernel's own count; the most a 64-bit count holds
// when it cannot be read.
uint64_t hostMemoryAvailable() {
  std::ifstream info("/proc/meminfo");
  std::string key;
  uint64_t kilobytes = 0;
  // Takes a key and a number from each line, then drops the unit. "MemAvailable: 2048 kB" gives
  // 2048 * 1024 = 2097152 bytes.
  while (info >> key >> kilobytes) {
    if (key == "MemAvailable:") return kilobytes * 1024;
    info.ignore(256, '\n');
  }
  // No decode size exceeds this, so an unreadable count refuses no image.
  return UINT64_MAX;
}

bool checkImage(const std::string& name, const std::string& type, const uint8_t* data, size_t size,
                std::string& reason) {
  SImageHeader header;
  if (!header.Read(data, size, type)) {
    // A file that is no image fails as its decoder would, without a refusal.
    if (!header.Refused()) reason = header.Reason();
    return header.Refused() ? refuse(name, header.Reason(), reason) : false;
  }
  char text[200];
  if (int64_t(header.Pixels()) > zelm::imageMaxPixels()) {
    // Depth and faces are folded into the printed height: a cube map of six 512 x 512 faces reads
    // as 512 x 3072.
    snprintf(text, sizeof text, "an image of %" PRIu64 " x %" PRIu64 " pixels passes imagemaxpixels (%" PRId64 ")",
             header.width, header.height * header.depth * header.faces, zelm::imageMaxPixels());
    return refuse(name, text, reason);
  }
  if (header.minimumBytes > size) {
    snprintf(text, sizeof text, "the %s file is too short for the %" PRIu64 " x %" PRIu64 " pixels it declares",
             header.format.c_str(), header.width, header.height);
    return refuse(name, text, reason);
  }
  if (header.decodeBytes > hostMemoryAvailable()) {
    snprintf(text, sizeof text, "decoding an image of %" PRIu64 " x %" PRIu64 " pixels takes more memory than is free",
             header.width, header.height);
    return refuse(name, text, reason);
  }
  // stb_image decodes what its own reading of the header says: the two must agree.
  int width = 0, height = 0, channels = 0;
  // Other types skip this test. The casts make a negative size huge, so it cannot match the
  // header.
  if (OgreBridge::IsStbImageType(type) &&
      (!SImageDecoder::Info(data, size, width, height, channels) || uint64_t(width) != header.width ||
       uint64_t(height) != header.height)) {
    reason = "the " + header.format + " file's header does not read as the decoder reads it";
    return false;
  }
  return true;
}

// Refuses, once OGRE has read a mesh and the skeleton it names, a mesh that does not fit it.
class MeshLoads : public Ogre::MeshSerializerListener {
 public:
  void processMaterialName(Ogre::Mesh*, Ogre::String*) override {}
  void processSkeletonName(Ogre::Mesh*, Ogre::String*) override {}
  void processMeshCompleted(Ogre::Mesh* mesh) override {
    std::string reason;
    // A mesh without a skeleton passes. The fit test only fills in the reason, so the refusal is
    // logged here before the exception ends the load.
    if (!mesh->getSkeleton() || SResourceChecks::MeshFitsSkeleton(*mesh, *mesh->getSkeleton(), reason)) return;
    SLoadScope::LogRefusal(mesh->getName(), reason);
    OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, mesh->getName() + " refused: " + reason, "SResourceChecks");
  }
};

// The mesh manager keeps just a pointer to this listener, so it must live until Remove clears it.
MeshLoads meshLoads;

// Gives -1 for no assignments, which stays below any bone count, even zero.
int largestBone(const Ogre::Mesh::VertexBoneAssignmentList& assignments) {
  int largest = -1;
  for (const auto& entry : assignments) largest = std::max<int>(largest, entry.second.boneIndex);
  return largest;
}

}  // namespace

void SResourceChecks::Install() {
  OgreBridge::CheckResourceStreams(checkModelFile);
  OgreBridge::CheckCodecs(checkImage);
  Ogre::MeshManager::getSingleton().setListener(&meshLoads);
}

void SResourceChecks::Remove() {
  // Asks for the pointer, because the mesh manager may already be gone and getSingleton would then
  // fail.
  if (Ogre::MeshManager* meshes = Ogre::MeshManager::getSingletonPtr()) meshes->setListener(nullptr);
  OgreBridge::UncheckCodecs();
  OgreBridge::CheckResourceStreams(nullptr);
}

bool SResourceChecks::MeshFitsSkeleton(const Ogre::Mesh& mesh, const Ogre::Skeleton& skeleton, std::string& reason) {
  const int bones = skeleton.getNumBones();
  int largest = largestBone(mesh.getBoneAssignments());
  for (unsigned short i = 0; i < mesh.getNumSubMeshes(); i++) {
    // Submeshes with their own vertices keep their own assignments, so the mesh's list alone is
    // not enough.
    largest = std::max(largest, largestBone(mesh.getSubMesh(i)->getBoneAssignments()));
  }
  // Indices start at zero: with 20 bones, 19 fits and 20 is refused.
  if (largest >= bones) {
    reason = "its vertices follow bone " + std::to_string(largest) + " of a skeleton of " + std::to_string(bones);
    return false;
  }
  for (const Ogre::LinkedSkeletonAnimationSource& link : skeleton.getLinkedSkeletonAnimationSources()) {
    if (!link.pSkeleton) continue;
    for (unsigned short a = 0; a < link.pSkeleton->getNumAnimations(); a++) {
      for (const auto& track : link.pSkeleton->getAnimation(a)->_getNodeTrackList()) {
        // Tracks are keyed by bone handle. Comparing with the count works because the skeleton
        // file check refuses gaps in the handles.
        if (track.first < bones) continue;
        reason = "the animations of " + link.skeletonName + " move bones its skeleton lacks";
        return false;
      }
    }
  }
  return true;
}

bool SResourceChecks::ManualLevelsLoad(const Ogre::Mesh& mesh, std::string& reason) {
  if (!mesh.hasManualLodLevel()) return true;
  // Level 0 is the mesh itself, so the manual ones start at 1.
  for (unsigned short i = 1; i < mesh.getNumLodLevels(); i++) {
    const Ogre::MeshLodUsage& level = mesh.getLodLevel(i);
    // Generated levels carry no mesh name and need no loading.
    if (level.manualName.empty()) continue;
    if (!level.manualMesh) {
      reason = "its level of detail " + level.manualName + " does not load";
      return false;
    }
    // A count of 1 means just the level's own full detail. A mesh naming itself as its level has
    // at least 2, so that loop is caught here as well.
    if (level.manualMesh->getNumLodLevels() != 1) {
      reason = "its level of detail " + level.manualName + " has levels of its own";
      return false;
    }
  }
  return true;
}

}  // namespace KQ7
