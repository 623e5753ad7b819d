// The entity's constructors, the sequence they share, the binding of its sub-entities to the
// scene's materials, and its destructor (see KQ7Entity.h).
#include "KQ7Entity.h"

#include <OgrePixelCountLodStrategy.h>

#include "KQ7AnimationKinds.h"
#include "KQ7BaseMeshsTools.h"
#include "KQ7Exception.h"
#include "KQ7Material.h"
#include "KQ7LoadScope.h"
#include "KQ7RecastCrowdManager.h"
#include "KQ7ResourceChecks.h"
#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "KQ7Skeleton.h"
#include "KQ7ZELM.h"

namespace KQ7 {

// Gives a scene node its OGRE entity and takes both apart again at the end. The constructors
// obtain a mesh from a file, the caller or a generator and meet in createFromMesh, which checks
// the mesh, creates the OGRE entity and counts it as a user. The prefab constructor holds no mesh
// and goes straight to commonConstructorsSequence, the step that attaches the entity, wraps its
// animations and binds its materials. A background load stops before any OGRE entity exists, and
// FinishAsync resumes at createFromMesh later. The flags countedUser and freeResource tell the
// destructor whether the mesh leaves with the entity.
SEntity::SEntity(SScene* scene, const std::string& group, const std::string& name, const std::string& file,
                 bool background)
    : SNode(scene, name, TYPE_ENTITY), groupName(group), meshName(file) {
  loadMeshFromFile(background);
  // The mesh is null when its load failed over a skeleton, which loadMeshFromFile swallows; the
  // node then lives on without an OGRE entity. A background request stops here even if the mesh is
  // already loaded, and LoadAsync then finishes it at once.
  if (!mesh || !mesh->isLoaded() || background) {
    backgroundLoad = background && mesh;
    return;
  }
  mesh->setAutoBuildEdgeLists(false);
  // The skeleton name and the pose animations must be settled before createFromMesh, because OGRE
  // sets up an entity's skeleton and animation states from the mesh when it creates the entity.
  checkSkeleton();
  preparePoses();
  if (mesh->getLodStrategy() != Ogre::ScreenRatioPixelCountLodStrategy::getSingletonPtr()) {
    mesh->setLodStrategy(Ogre::ScreenRatioPixelCountLodStrategy::getSingletonPtr());
  }
  createFromMesh(true);
}

// Name comes before group here, unlike in the file and shape constructors. The OGRE entity is made
// from the mesh pointer, so meshName need not be a name the mesh manager knows.
SEntity::SEntity(SScene* scene, const std::string& name, const std::string& group, Ogre::MeshPtr given)
    : SNode(scene, name, TYPE_ENTITY), groupName(group), meshName(name), mesh(std::move(given)) {
  SRoot* root = scene->GetParent();
  const bool forwarding = root->GetLogEnable();
  // preparePoses logs a line for each pose without an animation; forwarding is off meanwhile and
  // then returns to its former state.
  root->SetLogEnable(false);
  preparePoses();
  root->SetLogEnable(forwarding);
  createFromMesh(false);
}

SEntity::SEntity(SScene* scene, const std::string& name, EntityPrefabType type)
    : SNode(scene, name, TYPE_ENTITY), groupName("General") {
  static const char* const PREFABS[] = {"Prefab_Plane", "Prefab_Cube", "Prefab_Sphere"};
  // Keeps the index within PREFABS, whose order must follow the enum's values 0 to 2.
  if (type < PREFAB_PLANE || type > PREFAB_SPHERE) {
    OGRE_EXCEPT(Ogre::Exception::ERR_NOT_IMPLEMENTED, "Unknow prefab type!", "SEntity::SEntity");
  }
  entity = scene->GetOgreScenePointer()->createEntity(GetName(), PREFABS[type], Ogre::RGN_AUTODETECT);
  commonConstructorsSequence();
}

// The mesh belongs to this entity alone: freeResource makes the destructor remove it. Group "G"
// and name "A" give the mesh name "GA.PlaneRes". The plane passes through the origin facing +Y,
// with one set of texture coordinates repeated by the tiling.
SEntity::SEntity(SScene* scene, const std::string& group, const std::string& name, SPoint<float> size,
                 SPoint<int> segments, SPoint<float> tiling)
    : SNode(scene, name, TYPE_ENTITY), groupName(group), freeResource(true), meshName(group + name + ".PlaneRes") {
  const Ogre::Plane plane(Ogre::Vector3::UNIT_Y, 0);
  startGenerated(Ogre::MeshManager::getSingleton().createPlane(
      meshName, group, plane, size.x, size.y, segments.x, segments.y, true, 1, tiling.x, tiling.y,
      Ogre::Vector3::UNIT_Z, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY,
      false, false));
}

SEntity::SEntity(SScene* scene, const std::string& group, const std::string& name, float radius, int rings,
                 int segments)
    : SNode(scene, name, TYPE_ENTITY), groupName(group), freeResource(true), meshName(group + name + ".SphereRes") {
  startGenerated(SBaseMeshsTools::CreateSphere(meshName, radius, rings, segments, true, true, group));
}

SEntity::SEntity(SScene* scene, const std::string& group, const std::string& name, float radius, float height,
                 int segments)
    : SNode(scene, name, TYPE_ENTITY), groupName(group), freeResource(true), meshName(group + name + ".SphereRes") {
  startGenerated(SBaseMeshsTools::CreateCone(meshName, radius, height, segments, group));
}

SEntity::SEntity(SScene* scene, const std::string& group, const std::string& name, float a, float b, float c)
    : SNode(scene, name, TYPE_ENTITY), groupName(group), freeResource(true), meshName(group + name + ".SphereRes") {
  startGenerated(SBaseMeshsTools::CreateOctahedron(meshName, a, b, c, group));
}

// The entity is created by name, so the generator must have registered the mesh as meshName in
// groupName.
void SEntity::startGenerated(Ogre::MeshPtr generated) {
  mesh = std::move(generated);
  createFromMesh(true);
}

// Both checks throw before createEntity, so a refused mesh never gets an OGRE entity. The user is
// counted only once creation has succeeded, and countedUser makes the destructor give back exactly
// that count.
void SEntity::createFromMesh(bool byName) {
  refuseUnmorphableMesh();
  std::string reason;
  if (!SResourceChecks::ManualLevelsLoad(*mesh, reason)) {
    SLoadScope::LogRefusal(mesh->getName(), reason);
    OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, "Mesh \"" + mesh->getName() + "\" refused: " + reason,
                "SEntity::SEntity");
  }
  Ogre::SceneManager* manager = GetParentScene()->GetOgreScenePointer();
  entity = byName ? manager->createEntity(GetName(), meshName, groupName) : manager->createEntity(GetName(), mesh);
  GetParentScene()->GetParent()->AddMeshUser(mesh->getHandle());
  countedUser = true;
  commonConstructorsSequence();
}

void SEntity::commonConstructorsSequence() {
  SetMovableObject(entity);
  BuildMissingComponents();
  GetOgreSceneNodePointer()->attachObject(entity);
  // A new OGRE entity starts visible, so the walk from this node up to the root hides it as soon
  // as one node on the way is hidden.
  for (SNode* node = this; node; node = node->GetParentSceneNode()) {
    if (!node->GetVisible()) {
      SetVisible(false, false);
      break;
    }
  }
  // Every animation of the mesh gets a wrapper on the node. Those that preparePoses generated are
  // found by name and become SPoseAnimation with the stored pose index; the others become
  // SVertexAnimation. A prefab has no mesh here and skips this.
  if (entity->hasVertexAnimation() && mesh) {
    for (unsigned short i = 0; i < mesh->getNumAnimations(); i++) {
      const std::string name = mesh->getAnimation(i)->getName();
      const unsigned short index = TakeAnimationIndex();
      auto pose = generatedPoseAnimations.find(name);
      SAnim* animation = pose != generatedPoseAnimations.end()
                             ? static_cast<SAnim*>(new SPoseAnimation(GetParentScene(), name, this, index, pose->second))
                             : new SVertexAnimation(GetParentScene(), name, this, index);
      try {
        AddAnimation(animation);
      } catch (...) {
        // AddAnimation may throw before or after registering the pointer. It is taken out only if
        // the name leads to this very object, so that the node keeps no deleted animation and an
        // older one of the same name stays.
        if (SNode::GetAnimation(name) == animation) RemoveAnimation(name);
        delete animation;
        throw;
      }
    }
  }
  bindSubEntities(true);
}

// Leaves on each sub-entity a way back to this node, then creates an engine material where the
// scene has none for its name. A failure affects one sub-entity and the loop goes on.
void SEntity::bindSubEntities(bool logFailures) {
  SScene* scene = GetParentScene();
  // One value for every sub-entity: OGRE keeps a copy of it in each binding.
  const Ogre::Any binding(this);
  for (size_t i = 0; i < entity->getNumSubEntities(); i++) {
    Ogre::SubEntity* sub = entity->getSubEntity(i);
    sub->getUserObjectBindings().setUserAny("SEntity", binding);
    if (scene->GetMaterial(groupName, sub->getMaterialName(), true)) continue;
    // A copy: the name belongs to the material the sub-entity lets go of below.
    const std::string materialName = sub->getMaterialName();
    try {
      SMaterial* material = scene->CreateMaterial(groupName, materialName, false);
      sub->setMaterial(material->getOgreMaterialPointer());
    } catch (const SException&) {
      if (logFailures) ww->MMechostr(16, ">>>> Error on Material entity : %s\n", materialName.c_str());
    } catch (const Ogre::Exception&) {
      // OGRE refusing the material (a name it holds in another group) leaves the sub-entity's own
      // material, as the engine's refusal does, instead of failing the entity.
      if (logFailures) ww->MMechostr(16, ">>>> Error on Material entity : %s\n", materialName.c_str());
    }
  }
}

void SEntity::Reload() {
  if (entity) bindSubEntities(false);
}

// The order matters: whatever may still call this entity (crowd, queued load, mesh listener) lets
// go first, then the skeleton, then the OGRE entity, and the mesh last, since the OGRE entity uses
// it.
SEntity::~SEntity() {
  SScene* scene = GetParentScene();
  if (SRecastCrowdManager* crowd = scene->GetRecastCrowdManager()) {
    const SRecastCrowdManager::RecastCrowdType role = GetRecastCrowdType();
    if (role == SRecastCrowdManager::RECAST_NAVIGATION_MESH) {
      crowd->RemoveNavigationMesh(this);
    } else if (role == SRecastCrowdManager::RECAST_BOX_OBSTACLE || role == SRecastCrowdManager::RECAST_CONVEX_OBSTACLE) {
      crowd->RemoveObstacle(this);
    }
  }
  DetachFromParent();
  SRoot* root = scene->GetParent();
  root->CancelEntityLoad(this);
  if (mesh) mesh->removeListener(this);
  // The entity that made its skeleton deletes it; a borrowed one is only let go.
  if (SSkeleton* own = skeleton) {
    skeleton = nullptr;
    if (own->GetParentEntity() != this) {
      // The scene deletes the skeleton only while it still lists this very object under that name.
      own->_RemoveSharer(this);
    } else if (scene->GetNode(own->GetName()) == own) {
      scene->DeleteSkeleton(own);
    }
  }
  if (entity) {
    // Normally back on its scene node; a bone whose entity went first left it hanging nowhere, or
    // a bone without skeleton left it on its tag point.
    if (entity->getParentSceneNode() == GetOgreSceneNodePointer() && !entity->isParentTagPoint()) {
      GetOgreSceneNodePointer()->detachObject(entity);
    } else if (entity->isAttached()) {
      entity->detachFromParent();
    }
    scene->GetOgreScenePointer()->destroyEntity(entity);
  }
  // The last entity of a mesh lets it go; generated meshes always go with their entity.
  const bool lastUser = countedUser && root->RemoveMeshUser(mesh->getHandle()) == 0;
  if (mesh && (freeResource || lastUser)) {
    if (Ogre::RTShader::ShaderGenerator* generator = Ogre::RTShader::ShaderGenerator::getSingletonPtr()) {
      for (Ogre::SubMesh* sub : mesh->getSubMeshes()) generator->removeAllShaderBasedTechniques(sub->getMaterialName(), groupName);
    }
    Ogre::MeshManager& meshes = Ogre::MeshManager::getSingleton();
    // Read now, because the entity's own reference is dropped before the manager is asked to
    // remove the mesh.
    const Ogre::ResourceHandle handle = mesh->getHandle();
    if (mesh->isLoaded()) mesh->unload();
    mesh.reset();
    // A mesh built for the entity may have left the manager already (the importer frees its
    // names that way); its handle is never given to another mesh.
    if (meshes.getByHandle(handle)) meshes.remove(handle);
  }
  mesh.reset();
  // The base class destructor runs after this body and must not find the destroyed OGRE entity.
  entity = nullptr;
  SetMovableObject(nullptr);
}

}  // namespace KQ7
