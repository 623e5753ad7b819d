// The scene's construction, clearing and destruction, its frame step, and its node registry with
// the factories and the delete family (see KQ7Scene.h).
#include "KQ7Scene.h"

#include <OgreFontManager.h>
#include <OgreOverlay.h>
#include <OgreOverlayContainer.h>
#include <OgreOverlayManager.h>
#include <OgreTextAreaOverlayElement.h>

#include <limits>

#include "KQ7Anim.h"
#include "KQ7Camera.h"
#include "KQ7Environment.h"
#include "KQ7Exception.h"
#include "KQ7Light.h"
#include "KQ7Material.h"
#include "KQ7NodeKinds.h"
#include "KQ7Physics.h"
#include "KQ7RecastCrowdManager.h"
#include "KQ7RenderTargetNodes.h"
#include "KQ7Root.h"
#include "KQ7SceneEvents.h"
#include "KQ7VirtualPointer.h"
#include "KQ7VmObjects.h"
#include "KQ7Window.h"
#include "KQ7ZELM.h"
#include "OgreBridge.h"

namespace KQ7 {

namespace {

// OGRE's type mask of entities, which the scene's ray query looks for.
const Ogre::uint32 ENTITY_MASK = 0x40000000;

// Shared by checkNodeName and CreateVirtualPointer; `source` tells whoever catches the exception
// which of them refused the name.
[[noreturn]] void nameTaken(const std::string& name, const char* source) {
  throw SExceptionItemIdentity("Can not add node named \"" + name + "\", an element with the same name already exist!",
                               source, __FILE__, __LINE__, true);
}

}  // namespace

// Takes hold of OGRE's scene manager first, because the members made after it are built on this
// scene and the ray query comes straight from that manager. The crowd manager, physics world, root
// node, environment and lighting manager are owned here and deleted in the destructor. The
// resource managers are borrowed singletons.
SScene::SScene(SRoot* root, const std::string& name) : SData(name), parent(root) {
  Ogre::Root& ogre = Ogre::Root::getSingleton();
  sceneManager = ogre.createSceneManager(OgreBridge::OctreeSceneManagerType(), name);
  crowdManager = new SRecastCrowdManager(this);
  sceneManager->getRenderQueue();
  ambientLight = sceneManager->getAmbientLight();
  // Both clocks start from here, so the first frame measures the time since construction.
  preUpdateTimer.reset();
  postUpdateTimer.reset();
  meshManager = Ogre::MeshManager::getSingletonPtr();
  materialManager = Ogre::MaterialManager::getSingletonPtr();
  textureManager = Ogre::TextureManager::getSingletonPtr();
  skeletonManager = Ogre::SkeletonManager::getSingletonPtr();
  rayQuery = sceneManager->createRayQuery(Ogre::Ray(Ogre::Vector3::ZERO, Ogre::Vector3::UNIT_Z), ENTITY_MASK);
  // With sorting on, a limit of 0 tells OGRE to return all hits, nearest first.
  rayQuery->setSortByDistance(true, 0);
  try {
    // The `false` keeps the group out of OGRE's global pool, so its resources are found only by
    // naming the group. A group that already exists makes OGRE throw; that is logged and
    // construction goes on.
    Ogre::ResourceGroupManager::getSingleton().createResourceGroup(name + "General", false);
  } catch (const Ogre::Exception& e) {
    ww->MMechostr(16, "SScene: An exception has occurred: %s\n", e.getDescription().c_str());
  }
  // An empty list means that this is the root's first scene. In later scenes the overlay pointers
  // stay null, which is what HasDebugOverlay tests.
  if (root->GetSceneList().empty()) buildDebugOverlay();
  physicsWorld = new SPhysicWorld(this);
  rootNode = new SNode(this, sceneManager->getRootSceneNode()->getName(), true);
  environment = new SEnvironment(this, name);
  lightingManager = new SLightingManager(this);
  // The pointer is null when the shader generator was not set up, and the scene then goes
  // unregistered. The destructor makes the same test before it unregisters.
  if (Ogre::RTShader::ShaderGenerator* generator = Ogre::RTShader::ShaderGenerator::getSingletonPtr()) {
    generator->addSceneManager(sceneManager);
  }
}

// Font and overlay names start with the scene's name, so a scene "main" gets "main_KQ7DebugFont".
// An OGRE exception is logged and ends the building at that step: if the font fails to load,
// debugFont is already set but the overlay pointers are still null. That is why
// destroyDebugOverlay and the destructor test each pointer on its own.
void SScene::buildDebugOverlay() {
  const std::string name = GetName();
  try {
    debugFont = Ogre::FontManager::getSingleton().create(name + "_KQ7DebugFont", "KQ7/Internal");
    debugFont->setParameter("type", "truetype");
    debugFont->setParameter("source", "bluehigh.ttf");
    debugFont->setParameter("size", "16");
    debugFont->setParameter("resolution", "96");
    // The parameters must be set before this call, since loading is what draws the glyphs at that
    // size and resolution.
    debugFont->load();
    Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
    debugOverlay = overlays.create(name + "_KQ7DebugOverlayName");
    debugPanel = static_cast<Ogre::OverlayContainer*>(overlays.createOverlayElement("Panel", name + "_KQ7DebugPanelName"));
    debugTextArea = static_cast<Ogre::TextAreaOverlayElement*>(
        overlays.createOverlayElement("TextArea", name + "_KQ7DebugTextAreaName"));
    debugTextArea->setFontName(debugFont->getName());
    debugOverlay->add2D(debugPanel);
    debugPanel->addChild(debugTextArea);
  } catch (const Ogre::Exception& e) {
    ww->MMechostr(16, "CreateScene Error : %s\n", e.getDescription().c_str());
  }
}

// The overlay manager may already be gone when a scene dies late; the pointers are then just
// dropped. Clearing them makes a second call harmless.
void SScene::destroyDebugOverlay() {
  Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr();
  if (overlays) {
    if (debugPanel) overlays->destroyOverlayElement(debugPanel);
    if (debugTextArea) overlays->destroyOverlayElement(debugTextArea);
    if (debugOverlay) overlays->destroy(debugOverlay);
  }
  debugPanel = nullptr;
  debugTextArea = nullptr;
  debugOverlay = nullptr;
}

// Goes through all windows of the root, not just those that show this scene. The destructor and
// clearOgreScene both call it before releaseContents, while the nodes are still alive.
void SScene::invalidateWindowRayCasts() {
  const auto windows = parent->GetRenderWindowList();
  for (const auto& entry : windows) entry.second->InvalidateRayCast();
}

// Empties the scene but keeps the physics world, root node and scene manager. Nodes and terrains
// go before the physics reset, and the physics world is left disabled, so after a clear PreUpdate
// skips its body updates until something enables it again.
void SScene::releaseContents() {
  DeleteAllNodes();
  DeleteAllTerrains();
  physicsWorld->ResetPhysicWorld();
  DeleteAllAnimations();
  physicsWorld->SetPhysicWorldEnable(false);
  for (const char* type : {"BillboardChain", "BillboardSet", "RibbonTrail"}) sceneManager->destroyAllMovableObjectsByType(type);
  // OGRE's skeletons are shared by every scene of the process: only the last scene lets them go.
  const auto& scenes = parent->GetSceneList();
  // With two scenes A and B, clearing A finds two entries and leaves the skeletons alone, as B may
  // still use them. Once B has left the list, A is the single entry and releases them. An empty
  // list covers a scene that is not, or no longer, registered.
  const bool lastScene = scenes.empty() || (scenes.size() == 1 && scenes.begin()->second == this);
  if (lastScene && skeletonManager) {
    // The `false` also unloads skeletons that OGRE could not load again by itself.
    skeletonManager->unloadAll(false);
    skeletonManager->removeAll();
  }
  // Works on a copy of the map, because destroying an object takes it out of OGRE's own collection
  // during the loop.
  const Ogre::SceneManager::MovableObjectMap manuals = sceneManager->getMovableObjects("ManualObject");
  for (const auto& entry : manuals) {
    // The sky box's manual object is spared here; clearOgreScene switches the sky off through OGRE
    // a few steps later.
    if (entry.first != "SkyBox") sceneManager->destroyMovableObject(entry.second);
  }
  sceneManager->destroyAllStaticGeometry();
}

// The order matters. The ray query must go back to the scene manager while that still exists,
// nodes go before the materials and textures they may use, and the shader generator must drop the
// scene manager before OGRE destroys it. The physics world is deleted after the root node, since
// releaseContents still works on it.
SScene::~SScene() {
  ForgetVmObject(KQ7SCENETYPE, this);
  delete crowdManager;
  crowdManager = nullptr;
  destroyDebugOverlay();
  if (rayQuery) sceneManager->destroyQuery(rayQuery);
  rayQuery = nullptr;
  if (debugFont) {
    Ogre::FontManager::getSingleton().remove(debugFont);
    debugFont.reset();
  }
  if (lightingManager) lightingManager->Reset();
  invalidateWindowRayCasts();
  delete environment;
  environment = nullptr;
  releaseContents();
  DeleteAllMaterials();
  DeleteAllTextures();
  delete lightingManager;
  lightingManager = nullptr;
  delete rootNode;
  rootNode = nullptr;
  sceneManager->clearScene();
  if (Ogre::RTShader::ShaderGenerator* generator = Ogre::RTShader::ShaderGenerator::getSingletonPtr()) {
    generator->removeSceneManager(sceneManager);
  }
  Ogre::Root::getSingleton().destroySceneManager(sceneManager);
  sceneManager = nullptr;
  delete physicsWorld;
  physicsWorld = nullptr;
  Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
  // Comes after the materials and textures are deleted. The test is needed because OGRE throws
  // when asked to destroy an unknown group.
  if (groups.resourceGroupExists(GetName() + "General")) groups.destroyResourceGroup(GetName() + "General");
}

// Empties the scene for reuse without replacing the OGRE scene manager, so pointers to it, to the
// root node, the physics world and the lighting manager stay valid. The crowd manager and
// environment are replaced, so pointers to those taken before the call dangle.
void SScene::clearOgreScene() {
  delete crowdManager;
  crowdManager = new SRecastCrowdManager(this);
  lightingManager->Reset();
  rememberedShadowType = 0;
  invalidateWindowRayCasts();
  delete environment;
  environment = nullptr;
  releaseContents();
  const std::string autodetect = Ogre::RGN_AUTODETECT;
  // Each sky element is switched off by its material's name, so this has to run before
  // DeleteAllMaterials. Elements that were never shown, or have no material, are skipped.
  if (skyBoxShown && skyBoxMaterial) {
    sceneManager->setSkyBox(false, skyBoxMaterial->getName(), 5000, true, Ogre::Quaternion::IDENTITY, autodetect);
  }
  if (skyDomeShown && skyDomeMaterial) {
    sceneManager->setSkyDome(false, skyDomeMaterial->getName(), 10, 8, 4000, true, Ogre::Quaternion::IDENTITY, 16,
                             16, -1, autodetect);
  }
  if (skyPlaneShown && skyPlaneMaterial) {
    sceneManager->setSkyPlane(false, skyPlane, skyPlaneMaterial->getName(), 1000, 10, true, 0, 1, 1, autodetect);
  }
  skyBoxShown = skyDomeShown = skyPlaneShown = false;
  DeleteAllMaterials();
  DeleteAllTextures();
  sceneManager->clearScene();
  if (Ogre::RTShader::ShaderGenerator* generator = Ogre::RTShader::ShaderGenerator::getSingletonPtr()) {
    generator->removeAllShaderBasedTechniques();
  }
  // OGRE's clearScene does not touch the fog, so it is reset by hand.
  sceneManager->setFog(Ogre::FOG_NONE, Ogre::ColourValue::White, 0, 0, 0);
  environment = new SEnvironment(this, GetName());
}

// Only records what was shown, for GetSkyRecord and for the next clear; it does not call OGRE to
// show anything. The dome and plane setters work the same way.
void SScene::SetSkyBoxShown(const Ogre::MaterialPtr& material, bool drawFirst) {
  skyBoxShown = true;
  skyBoxFirst = drawFirst;
  skyBoxMaterial = material;
}

void SScene::SetSkyDomeShown(const Ogre::MaterialPtr& material, bool drawFirst) {
  skyDomeShown = true;
  skyDomeFirst = drawFirst;
  skyDomeMaterial = material;
}

void SScene::SetSkyPlaneShown(const Ogre::MaterialPtr& material, const Ogre::Plane& plane, bool drawFirst) {
  skyPlaneShown = true;
  skyPlaneFirst = drawFirst;
  skyPlaneMaterial = material;
  skyPlane = plane;
}

// After a clear, `set` is false while `drawFirst` and the material still hold their last values,
// so callers must look at `set` first.
SScene::SkyRecord SScene::GetSkyRecord(Sky kind) const {
  switch (kind) {
    case Sky::Box:
      return {skyBoxShown, skyBoxFirst, skyBoxMaterial};
    case Sky::Dome:
      return {skyDomeShown, skyDomeFirst, skyDomeMaterial};
    case Sky::Plane:
      break;
  }
  return {skyPlaneShown, skyPlaneFirst, skyPlaneMaterial};
}

// Reading also restarts the timer, so each call returns the time since the previous call for the
// same phase. The two timers keep the phases apart: reading one never shortens the other's
// interval. A clock set through SetFrameClock replaces both.
uint64_t SScene::readClock(bool postUpdate) {
  if (frameClock) return frameClock(postUpdate);
  Ogre::Timer& timer = postUpdate ? postUpdateTimer : preUpdateTimer;
  const uint64_t micros = timer.getMicroseconds();
  timer.reset();
  return micros;
}

// Runs one frame: script event, animations, crowd, second event, physics, third event, then the
// shader check. `deleted` is tested after the events and the physics step because the root may
// mark the scene deleted during them, and the remaining steps must then not run.
void SScene::PreUpdate() {
  if (parent->isDeviceLost()) return;
  const uint32_t t = static_cast<uint32_t>(readClock(false));
  // Microseconds become seconds: 16000 gives 0.016. The floor of 0.000001 keeps a reading of 0
  // from producing a zero time step.
  const float dt = std::max(static_cast<float>(t * 0.000001), 0.000001f);
  // The event takes a signed int, so a reading above 2147483647 is reported as 100 instead of
  // turning negative. `dt` keeps the real interval.
  const int value = t <= 2147483647u ? static_cast<int>(t) : 100;
  getScenePreRenderEvent(mm, this, value);
  if (deleted) return;
  // The animations enabled as the step starts, in the set's order: updates enable and disable
  // others (sequences take and release what they drive). Each update checks its own switch.
  std::vector<SAnim*> enabled;
  enabled.reserve(enabledAnimations.size());
  for (const auto& entry : enabledAnimations) enabled.push_back(entry.second);
  Ogre::FrameEvent event;
  event.timeSinceLastEvent = dt;
  event.timeSinceLastFrame = dt;
  // Sequences first: they set the time of the animations they drive before those would move.
  for (int pass = 0; pass < 2; pass++) {
    for (SAnim* anim : enabled) {
      // Pass 0 takes the sequences and pass 1 everything else, so each animation in the list is
      // updated once.
      if ((anim->GetType() == SAnim::ANIM_SEQUENCE) == (pass == 0)) anim->Update(event);
    }
  }
  sceneManager->_applySceneAnimations();
  if (physicsWorld && physicsWorld->GetPhysicWorldEnable()) {
    // Runs after the animations have been applied and before UpdatePhysic, so the bodies take up
    // the animated positions before the simulation steps.
    for (SAnim* anim : enabled) {
      if (SNode* node = anim->GetParentNode()) node->UpdateNodeBody(true);
    }
  }
  if (crowdManager) crowdManager->Update(event);
  getScenePreRenderPhysicEvent(mm, this, value);
  if (deleted) return;
  if (physicsWorld) {
    physicsWorld->UpdatePhysic(dt);
    if (OgreNewt::Debugger* debugger = physicsWorld->GetPhysicDebugger()) debugger->clearRaycastsRecorded();
  }
  if (deleted) return;
  getScenePreRenderEvent2(mm, this, value);
  if (!deleted) respecialisePrograms();
}

// Compares the scene's present specialisation with the one the last check stored, and returns at
// once when they are equal, so an unchanged scene pays for one comparison per frame.
void SScene::respecialisePrograms() {
  const ProgramSpecialisation now = ProgramSpecialisation::Of(sceneManager, nullptr);
  if (now == programsDrawnWith) return;
  programsDrawnWith = now;
  // The materials are gathered into a flat list first, so the refresh does not run while the
  // nested registry maps are being iterated.
  std::vector<SMaterial*> list;
  for (const auto& group : materials) {
    for (const auto& entry : *group.second) list.push_back(entry.second);
  }
  for (SMaterial* material : list) material->RespecialiseGeneratedPrograms();
}

// Reports the time since the previous PostUpdate, always between 1 and 2147483647: 0 becomes 1,
// and larger readings become 100.
void SScene::PostUpdate() {
  if (parent->isDeviceLost()) return;
  const uint64_t micros = readClock(true);
  int value = micros <= 2147483647u ? static_cast<int>(micros) : 100;
  if (value == 0) value = 1;
  getScenePostRenderEvent(mm, this, value);
}

// Returns false for a taken name and leaves the node registered there in place.
bool SScene::AddNode(SNode* node) { return nodes.emplace(node->GetName(), node).second; }

SNode* SScene::GetNode(const std::string& name) const {
  auto it = nodes.find(name);
  return it == nodes.end() ? nullptr : it->second;
}

// Only unregisters: the node stays alive and the caller must still dispose of it. An unknown name
// throws.
void SScene::RemoveNode(const std::string& name) {
  auto it = nodes.find(name);
  if (it == nodes.end()) {
    OGRE_EXCEPT(Ogre::Exception::ERR_ITEM_NOT_FOUND, "Can not remove Node named \"" + name + "\", element not found!",
                "SScene::RemoveNode");
  }
  nodes.erase(it);
}

void SScene::DeleteAllNodes() {
  // Deleting one node may unregister others, which would upset a loop over the live map. The loop
  // therefore walks a copy and looks each name up again: if deleting A also removed B, B is no
  // longer found and is not deleted twice. The pointer is compared too, as the name may by then
  // belong to a different node.
  const auto snapshot = nodes;
  for (const auto& entry : snapshot) {
    if (entry.second == rootNode) continue;
    auto it = nodes.find(entry.first);
    if (it == nodes.end() || it->second != entry.second) continue;
    nodes.erase(it);
    delete entry.second;
  }
  // Sweeps up entities, lights and particle systems that remain in OGRE after the nodes are gone.
  sceneManager->destroyAllMovableObjectsByType("Entity");
  sceneManager->destroyAllLights();
  sceneManager->destroyAllMovableObjectsByType("ParticleSystem");
}

// The exception names "SScene::CreateNode" whichever factory was called, since createNode runs
// this check for all of them.
void SScene::checkNodeName(const std::string& name) const {
  if (nodes.count(name)) nameTaken(name, "SScene::CreateNode");
}

SNode* SScene::CreateNode(const std::string& name) { return createNode<SNode>(name, this, name, false); }

SNode* SScene::CreateNodeWithUniqueName(const std::string& prefix) {
  return CreateNode(prefix + std::to_string(nodes.size()));
}

SLineEntity* SScene::CreateLineEntity(const std::string& name, const bool& dashed, const bool& noDepth) {
  return createNode<SLineEntity>(name, this, name, dashed, noDepth);
}

SParticleSystem* SScene::CreateParticleSystem(const std::string& name, const std::string& particleTemplate) {
  return createNode<SParticleSystem>(name, this, name, particleTemplate);
}

SLight* SScene::CreateLight(const std::string& name) { return createNode<SLight>(name, this, name); }

SCamera* SScene::CreateCamera(const std::string& name) { return createNode<SCamera>(name, this, name); }

SVirtualPointer* SScene::CreateVirtualPointer(const std::string& name) {
  // Checked before building: the pointer's OGRE node and camera would clash with the taken name's.
  if (nodes.count(name)) nameTaken(name, "SScene::CreateVirtualPointer");
  auto* pointer = new SVirtualPointer(this, name, 100.0f);
  AddNode(pointer);
  return pointer;
}

SDynamicCubeMap* SScene::CreateDynamicCubeMap(const std::string& name) {
  return createNode<SDynamicCubeMap>(name, this, name);
}

SRenderToTexture* SScene::CreateRenderToTexture(const std::string& name, SCamera* camera) {
  return createNode<SRenderToTexture>(name, this, name, camera);
}

SDynamicReflectionMap* SScene::CreateDynamicReflectionMap(SViewPort* viewport, const std::string& name) {
  return createNode<SDynamicReflectionMap>(name, this, viewport, name);
}

// Common end of the delete family: null and the root node are ignored. The node is erased before
// it is deleted, so the registry never holds a pointer to a destroyed node.
void SScene::deleteRegistered(SNode* node) {
  if (!node || node == rootNode) return;
  // Another node registered under the name does not make this one registered.
  auto it = nodes.find(node->GetName());
  if (it == nodes.end() || it->second != node) {
    OGRE_EXCEPT(Ogre::Exception::ERR_ITEM_NOT_FOUND,
                "Can not remove Node named \"" + node->GetName() + "\", element not found!", "SScene::RemoveNode");
  }
  nodes.erase(it);
  delete node;
}

void SScene::DeleteNode(SNode* node) { deleteRegistered(node); }
void SScene::DeleteLight(SLight* light) { deleteRegistered(light); }
void SScene::DeleteParticleSystem(SParticleSystem* particles) { deleteRegistered(particles); }
void SScene::DeleteLineEntity(SLineEntity* line) { deleteRegistered(line); }
void SScene::DeleteDynamicCubeMap(SDynamicCubeMap* cubeMap) { deleteRegistered(cubeMap); }
void SScene::DeleteDynamicReflectionMap(SDynamicReflectionMap* reflectionMap) { deleteRegistered(reflectionMap); }
void SScene::DeleteRenderToTexture(SRenderToTexture* renderToTexture) { deleteRegistered(renderToTexture); }

}  // namespace KQ7
