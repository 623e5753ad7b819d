// One node's mesh written as an engine mesh file with its entity element (see ALMesh.h): the
// levels of detail under their flag, the file written atomically, the mesh let go after writing.
#include "ALMesh.h"

#include <OgreLodConfig.h>
#include <OgreLodStrategyManager.h>
#include <OgrePixelCountLodStrategy.h>
#include <tinyxml2.h>

#include <exception>

#include "ALLog.h"
#include "ALScene.h"
#include "ALStringCleaner.h"
#include "KQ7Root.h"
#include "plugin_files.h"

namespace KQ7 {

namespace {

// Writes one node's mesh to disk and describes it in the output tree's XML. convert builds the
// mesh through generateMesh and passes it to saveMesh, which adds the entity element, makes levels
// of detail if asked, relinks the skeleton by file name, exports the mesh and takes it out of
// OGRE. The element must be filled before the relinking, since it records the skeleton's name
// without the file ending. Failures to write are logged or reported to the scene and do not stop
// the conversion.
constexpr unsigned int GEN_LOD = 0x20;
// The count must exceed this: a mesh of 64 vertices gets no levels, one of 65 can.
constexpr size_t LOD_MINIMUM_VERTICES = 64;
constexpr int FIRST_LOD_LEVEL = 2;
constexpr int LAST_LOD_LEVEL = 5;
constexpr float REDUCTION_STEP = 0.175f;

// Sums the sub-meshes' own vertex data, as generateSubMesh gives no sub-mesh shared vertices.
size_t vertexCount(const Ogre::MeshPtr& mesh) {
  size_t count = 0;
  for (Ogre::SubMesh* subMesh : mesh->getSubMeshes())
    if (subMesh->vertexData) count += subMesh->vertexData->vertexCount;
  return count;
}

}  // namespace

void ALMesh::convert(const std::filesystem::path& outputDirectory, tinyxml2::XMLElement* nodeElement) {
  Ogre::MeshPtr mesh = generateMesh();
  if (mesh) saveMesh(mesh, outputDirectory, nodeElement);
}

void ALMesh::generateLodLevels(Ogre::MeshPtr mesh) const {
  Ogre::LodConfig config(mesh, Ogre::ScreenRatioPixelCountLodStrategy::getSingletonPtr());
  config.advanced.useCompression = true;
  config.advanced.useVertexNormals = true;
  // Work queued in the background never completes here: the levels are made on this thread.
  config.advanced.useBackgroundQueue = false;
  // Level 2 starts at a screen ratio of 2/16 = 0.125 and drops 0.35 of the vertices; level 5
  // starts at 2/625 = 0.0032 and drops 0.875. The fourth power makes the ratios fall quickly while
  // the reduction grows evenly.
  for (int i = FIRST_LOD_LEVEL; i <= LAST_LOD_LEVEL; i++)
    config.createGeneratedLodLevel(2.0f / static_cast<float>(i * i * i * i), static_cast<float>(i) * REDUCTION_STEP,
                                   Ogre::LodLevel::VRM_PROPORTIONAL);
  try {
    Ogre::MeshLodGenerator::getSingleton().generateLodLevels(config);
  } catch (const Ogre::Exception&) {
    // A failure midway may leave some levels made; removing them lets the mesh be written at full
    // detail alone.
    mesh->removeLodLevels();
    ALLog::failure("KQ7Engine : failed to generate LOD levels on %s\n", mesh->getName().c_str());
  } catch (const std::exception&) {
    mesh->removeLodLevels();
    ALLog::failure("KQ7Engine : failed to generate LOD levels, out of memory on %s\n", mesh->getName().c_str());
  }
}

void ALMesh::linkSkeletonFile(const Ogre::MeshPtr& mesh, const std::string& fileName) {
  SRoot* root = SRoot::getSingletonPtr();
  const bool logging = root && root->GetLogEnable();
  if (root) root->SetLogEnable(false);
  try {
    // Setting the name makes OGRE try to load the skeleton at once, which can throw.
    mesh->setSkeletonName(fileName);
  } catch (const Ogre::Exception&) {
    // No such file yet: the name is kept all the same.
  }
  if (root) root->SetLogEnable(logging);
}

void ALMesh::saveMesh(Ogre::MeshPtr mesh, const std::filesystem::path& outputDirectory,
                      tinyxml2::XMLElement* nodeElement) {
  if (mHasMorphTargets) ALLog::detail("Saving mesh with %d morph poses\n", static_cast<int>(mesh->getPoseCount()));
  const std::string name = mesh->getName();
  const std::string fileName = ALStringCleaner::safeFileName(name) + ".mesh";
  tinyxml2::XMLDocument* document = nodeElement->GetDocument();
  tinyxml2::XMLElement* entity = document->NewElement("entity");
  entity->SetAttribute("name", name.c_str());
  entity->SetAttribute("id", ALStringCleaner::curentUID().c_str());
  entity->SetAttribute("meshFile", ("meshes/" + fileName).c_str());
  entity->SetAttribute("castShadows", 1);
  // Held in a pointer of its own, because the relinking below changes what the mesh refers to.
  const Ogre::SkeletonPtr skeleton = mesh->getSkeleton();
  if (skeleton) {
    entity->SetAttribute("skeletonName", skeleton->getName().c_str());
    // The skeleton counts as the mesh's own when the two names are equal, and as shared in every
    // other case.
    entity->SetAttribute("sharedSkeleton", skeleton->getName() == name ? "false" : "true");
  }
  tinyxml2::XMLElement* subEntities = document->NewElement("subentities");
  // The index written is the sub-mesh's position in the mesh, so it must match the order in which
  // the mesh file stores them.
  for (unsigned short i = 0; i < mesh->getNumSubMeshes(); i++) {
    tinyxml2::XMLElement* subEntity = document->NewElement("subentity");
    subEntity->SetAttribute("index", static_cast<int>(i));
    subEntity->SetAttribute("materialName", mesh->getSubMesh(i)->getMaterialName().c_str());
    subEntities->InsertEndChild(subEntity);
  }
  entity->InsertEndChild(subEntities);
  nodeElement->InsertEndChild(entity);

  // The levels have to exist before the export, as they are written into the mesh file.
  if (vertexCount(mesh) > LOD_MINIMUM_VERTICES && (mScene->getFlags() & GEN_LOD)) generateLodLevels(mesh);

  // The written mesh names the skeleton by the file written beside it, the name OGRE finds it by
  // when the mesh is loaded back.
  if (skeleton) linkSkeletonFile(mesh, skeleton->getName() + ".skeleton");
  const std::string path = (outputDirectory / "meshes" / fileName).generic_string();
  zelm::AtomicFile file(path);
  // An empty temporary path means that no file could be opened, so there is nothing to export to.
  if (file.temporaryPath().empty()) {
    ALLog::failure("Failed to save mesh %s: %s\n", name.c_str(), file.error().c_str());
    mScene->reportWriteFailure(path, file.error());
  } else {
    try {
      Ogre::MeshSerializer().exportMesh(mesh.get(), file.temporaryPath(), Ogre::MESH_VERSION_LATEST,
                                        Ogre::Serializer::ENDIAN_NATIVE);
      // The export goes to the temporary file, and commit puts it in place. When the export
      // throws, commit is not reached and the target path is not replaced.
      if (file.commit()) {
        ALLog::detail("Successfully saved mesh: %s\n", path.c_str());
      } else {
        mScene->reportWriteFailure(path, file.error());
      }
    } catch (const Ogre::Exception& error) {
      ALLog::failure("Failed to save mesh %s: %s\n", name.c_str(), error.getFullDescription().c_str());
      mScene->reportWriteFailure(path, error.getDescription());
    }
  }
  // The parts go while the local pointer still holds the mesh. Emptying mMesh afterwards keeps the
  // destructor from removing it a second time.
  destroyParts(mesh);
  Ogre::MeshManager::getSingleton().remove(mesh->getHandle());
  mMesh.reset();
}

}  // namespace KQ7
