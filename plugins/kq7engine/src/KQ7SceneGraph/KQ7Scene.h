// One 3D scene of the engine (KQ7::SScene): the owner of its nodes, animations, terrains and
// its physics world, crowd, environment and lighting, over one OGRE scene manager. The root
// makes, registers, steps and deletes scenes. Life cycle, frame step and node registry are in
// KQ7Scene.cpp; animations, ray casts, terrains and settings in KQ7SceneSettings.cpp; entities,
// skeletons and bones in KQ7SceneEntities.cpp; resource files loaded again in
// KQ7SceneResources.cpp.
#pragma once

#include "KQ7Prerequisites.h"

#include <OgreFont.h>

#include <cstdint>
#include <functional>
#include <map>
#include <tuple>
#include <string>
#include <unordered_map>
#include <utility>

#include "KQ7DataZelm.h"
#include "KQ7LightingManager.h"
#include "KQ7Node.h"
#include "KQ7Point.h"
#include "KQ7ProgramSpecialisation.h"
#include "KQ7Resource.h"

namespace Ogre {
class Overlay;
class OverlayContainer;
class TextAreaOverlayElement;
}  // namespace Ogre

namespace KQ7 {

class SRoot;
class SAnim;
class SSequenceAnimation;
class SPhysicWorld;
class SEnvironment;
class STerrain;
class SRecastCrowdManager;
class SViewPort;
class SCamera;
class SVirtualPointer;
class SLight;
class SLineEntity;
class SParticleSystem;
class SDynamicCubeMap;
class SDynamicReflectionMap;
class SRenderToTexture;
class SEntity;
class SSkeleton;
class SBone;
class SMaterial;
class STexture;
struct SRaycastResult;

class SScene : public SData {
 public:
  // A node animation is keyed by its node's name and its own; a scene animation by its name alone
  // (`node` false), so that no two animations can claim one key by their glued names.
  struct AnimationKey {
    bool node;
    std::string nodeName;
    std::string name;
    bool operator<(const AnimationKey& other) const {
      return std::tie(node, nodeName, name) < std::tie(other.node, other.nodeName, other.name);
    }
  };
  using AnimationMap = std::map<AnimationKey, SAnim*>;
  // Materials and textures by resource group, then by name; a group's map exists while it holds one.
  using MaterialMap = std::unordered_map<std::string, SMaterial*>;
  using MaterialRegistry = std::unordered_map<std::string, MaterialMap*>;
  using TextureMap = std::unordered_map<std::string, STexture*>;
  using TextureRegistry = std::unordered_map<std::string, TextureMap*>;
  // Microseconds since the timer was last read; tests put their own in place of OGRE's timers.
  using FrameClock = std::function<uint64_t(bool postUpdate)>;

  SScene(SRoot* root, const std::string& name);
  virtual ~SScene();
  void clearOgreScene();

  // Frame step.
  void PreUpdate();
  void PostUpdate();
  void SetFrameClock(FrameClock clock) { frameClock = std::move(clock); }
  // Set by the root when it deletes the scene during a frame: the step stops where it stands.
  void MarkDeleted() { deleted = true; }
  bool IsMarkedDeleted() const { return deleted; }

  // Node registry.
  bool AddNode(SNode* node);
  bool NodeExist(const std::string& name) const { return nodes.count(name) != 0; }
  SNode* GetNode(const std::string& name) const;
  const std::unordered_map<std::string, SNode*>& GetNodeList() const { return nodes; }
  SNode* GetRootNode() const { return rootNode; }
  void RemoveNode(const std::string& name);
  void RemoveNode(SNode* node) { RemoveNode(node->GetName()); }
  void DeleteAllNodes();

  // Node factories.
  SNode* CreateNode(const std::string& name);
  SNode* CreateNodeWithUniqueName(const std::string& prefix);
  SLineEntity* CreateLineEntity(const std::string& name, const bool& dashed, const bool& noDepth);
  SParticleSystem* CreateParticleSystem(const std::string& name, const std::string& particleTemplate);
  SLight* CreateLight(const std::string& name);
  SCamera* CreateCamera(const std::string& name);
  // A virtual pointer reaching 100 units; a taken name throws from "SScene::CreateVirtualPointer".
  SVirtualPointer* CreateVirtualPointer(const std::string& name);
  SDynamicCubeMap* CreateDynamicCubeMap(const std::string& name);
  SRenderToTexture* CreateRenderToTexture(const std::string& name, SCamera* camera);
  SDynamicReflectionMap* CreateDynamicReflectionMap(SViewPort* viewport, const std::string& name);
  // Entities (KQ7SceneEntities.cpp). A mesh OGRE cannot load throws on; the shapes check their
  // group before the name.
  SEntity* CreateEntity(const std::string& group, const std::string& name, const std::string& meshName,
                        const bool& background);
  SEntity* CreateEntity(const std::string& name, const int& prefabType);
  SEntity* CreateEntity(const std::string& name, const std::string& group, Ogre::MeshPtr mesh);
  SEntity* CloneEntity(const std::string& name, SEntity* source);
  SEntity* CreatePlane(const std::string& group, const std::string& name, const SPoint<float>& size,
                       const SPoint<int>& segments, const SPoint<float>& tiling);
  SEntity* CreateSphere(const std::string& group, const std::string& name, const float& radius, const int& rings,
                        const int& segments);
  SEntity* CreateCone(const std::string& group, const std::string& name, const float& radius, const float& height,
                      const int& segments);
  SEntity* CreateOctahedron(const std::string& group, const std::string& name, const float& a, const float& b,
                            const float& c);
  void ReloadEntities();
  // Skeletons and bones (KQ7SceneEntities.cpp): the skeleton is registered, then initialised; a
  // shared one answers the skeleton node already registered under the name.
  SSkeleton* CreateSkeleton(const std::string& name, SEntity* entity, const bool& shared);
  SBone* CreateBone(const std::string& name, SSkeleton* skeleton, const unsigned short& index);

  // Node deletion: nothing for the root node; an unregistered node throws and stays alive.
  void DeleteNode(SNode* node);
  void DeleteEntity(SEntity* entity);
  void DeleteSkeleton(SSkeleton* skeleton);
  void DeleteBone(SBone* bone);
  void DeleteLight(SLight* light);
  void DeleteParticleSystem(SParticleSystem* particles);
  void DeleteLineEntity(SLineEntity* line);
  void DeleteDynamicCubeMap(SDynamicCubeMap* cubeMap);
  void DeleteDynamicReflectionMap(SDynamicReflectionMap* reflectionMap);
  void DeleteRenderToTexture(SRenderToTexture* renderToTexture);

  // Animations.
  void AddAnimation(SAnim* anim);
  SSequenceAnimation* CreateAnimationSequence(const std::string& name);
  void EnableAnimation(SAnim* anim, const bool& enable);
  // The scene animation of that name, or null.
  SAnim* GetAnimation(const std::string& name) const;
  // The animation registered under the animation's own key, or null.
  SAnim* GetAnimationKeyed(SAnim* anim) const;
  AnimationMap GetAnimations() const { return animations; }
  const AnimationMap& GetEnabledAnimations() const { return enabledAnimations; }
  size_t GetNumAnimations() const { return animations.size(); }
  void RemoveAnimation(const std::string& name);
  void RemoveAnimation(SAnim* anim);
  void DeleteAnimation(SAnim* anim);
  void DeleteAllAnimations();
  int GetSequenceCounter() const { return sequenceCounter; }

  // Materials and textures (KQ7SceneMaterials.cpp). Creation in a group OGRE does not know, and a
  // second material of one name in one group, throw; a second texture answers null.
  SMaterial* CreateMaterial(const std::string& group, const std::string& name, const bool& parsing);
  SMaterial* GetMaterial(const std::string& group, const std::string& name, bool searchAll) const;
  const MaterialRegistry& GetMaterials() const { return materials; }
  MaterialMap* GetMaterials(const std::string& group) const;
  void DeleteMaterial(SMaterial* material);
  void CleanGroupMaterials(const std::string& group);
  void DeleteAllMaterials();
  STexture* CreateTexture(const std::string& group, const std::string& name, Ogre::Image image);
  STexture* CreateTexture(const std::string& group, const std::string& name, const std::string& file,
                          const int& width, const int& height);
  STexture* GetTexture(const std::string& group, const std::string& name) const;
  const TextureRegistry& GetTextures() const { return textures; }
  TextureMap* GetTextures(const std::string& group) const;
  void DeleteTexture(STexture* texture);
  void CleanGroupTextures(const std::string& group);
  void DeleteAllTextures();
  void SetMaterialsPointSize(float size);
  // Resource files loaded again (KQ7SceneResources.cpp): failures are logged, the answer is true.
  bool ParseResourceScript(const std::string& group, const std::string& file, const SResource::ResourceType& kind);
  // Each removes what the script file defines of its kind; false when the file could not be read.
  bool UnloadMaterials(const std::string& file, const std::string& group);
  bool UnloadCompositors(const std::string& file, const std::string& group);
  bool UnloadParticles(const std::string& file, const std::string& group);
  bool UnloadVertexPrograms(const std::string& file, const std::string& group);
  bool UnloadFragmentPrograms(const std::string& file, const std::string& group);
  // True when no resource of the name is left in any group (or none was in this one).
  bool UnloadResource(Ogre::ResourceManager* manager, const std::string& name, const std::string& group);
  bool UnloadResource(Ogre::ParticleSystemManager* manager, const std::string& name);
  void SetDefaultIBL(const std::string& name);

  // Ray casts through the scene's one ray query.
  void GetSimpleRayCast(Ogre::Ray ray, SEntity* entity, SRaycastResult& result);
  void GetSimpleRayCast(Ogre::Ray ray, SRaycastResult& result);

  // Terrains.
  STerrain* CreateTerrain(const std::string& name);
  void DeleteTerrain(STerrain* terrain);
  void DeleteAllTerrains();
  const std::unordered_map<std::string, STerrain*>& GetTerrainList() const { return terrains; }
  void UpdateAllTerrains();

  // Shadows and light.
  SShadowManager::ShadowType GetShadowType() const;
  void SetShadowType(const SShadowManager::ShadowType& type);
  int GetRememberedShadowType() const { return rememberedShadowType; }
  SShadowManager::ShadowQuality GetShadowQuality() const;
  void SetShadowQuality(const SShadowManager::ShadowQuality& quality);
  SShadowManager* GetShadowManager() const;
  void UpdateLightsShadowParameters();
  Ogre::ColourValue GetAmbientLight() const { return ambientLight; }
  void SetAmbientLight(const Ogre::ColourValue& colour);

  // Debug overlay (the first scene of the root only).
  bool HasDebugOverlay() const { return debugOverlay != nullptr; }
  Ogre::Overlay* GetDebugOverlay() const { return debugOverlay; }
  Ogre::TextAreaOverlayElement* GetDebugTextArea() const { return debugTextArea; }
  void SetDebugEnable(const bool& enable);
  void SetDebugDisplay(const int& colour, const int& x, const int& y, const int& width, const int& height,
                       const int& charHeight);
  void SetDebugText(const std::string& text);

  // Viewports and cameras.
  void RegisterViewport(SViewPort*) {}
  void UnregisterViewport(SViewPort* viewport);
  void UpdateCamera(SViewPort* viewport);

  // Accessors.
  Ogre::SceneManager* GetOgreScenePointer() const { return sceneManager; }
  // The scene's ray query over its entities, sorted by distance (the triangle ray cast walks it).
  // The scene's ray query, with the moved nodes brought up to date first: the query walks the
  // octree, which places a node only when OGRE updates it.
  Ogre::RaySceneQuery* GetRayQuery() const;
  SRoot* GetParent() const { return parent; }
  SPhysicWorld* GetPhysicsWorld() const { return physicsWorld; }
  SEnvironment* GetEnvironment() const { return environment; }
  SLightingManager* GetLightingManager() const { return lightingManager; }
  SRecastCrowdManager* GetRecastCrowdManager() const { return crowdManager; }
  Ogre::TexturePtr GetDefaultIBL() const { return defaultIBL; }
  void DestroyInternalRessources() {}
  void ReloadInternalRessources() {}

  // Sky elements shown through the scene, switched off again by a clear.
  void SetSkyBoxShown(const Ogre::MaterialPtr& material, bool drawFirst);
  void SetSkyDomeShown(const Ogre::MaterialPtr& material, bool drawFirst);
  void SetSkyPlaneShown(const Ogre::MaterialPtr& material, const Ogre::Plane& plane, bool drawFirst);
  // What the sky natives read back of the last setter call of a kind.
  enum class Sky { Box, Dome, Plane };
  struct SkyRecord {
    bool set;
    bool drawFirst;
    Ogre::MaterialPtr material;
  };
  SkyRecord GetSkyRecord(Sky kind) const;
  const Ogre::Plane& GetSkyPlane() const { return skyPlane; }

 private:
  // Throws when the name is taken; nothing is built then.
  void checkNodeName(const std::string& name) const;
  // Runs OGRE's update of the nodes moved since the last one (nothing else is visited).
  void placeMovedNodes() const;
  // Before a frame: the materials whose generated programs the scene's fog or lights outgrew are
  // refreshed, checked only when the scene's specialisation changed since the last frame.
  void respecialisePrograms();
  template <typename Kind, typename... Args>
  Kind* createNode(const std::string& name, Args&&... args) {
    checkNodeName(name);
    auto* node = new Kind(std::forward<Args>(args)...);
    AddNode(node);
    return node;
  }
  void deleteRegistered(SNode* node);
  bool unloadScript(const std::string& file, const std::string& group, int kind);
  AnimationKey keyOf(SAnim* anim) const;
  void buildDebugOverlay();
  void destroyDebugOverlay();
  void invalidateWindowRayCasts();
  // The group's texture map, made and registered when the group has none; throws for a group OGRE
  // does not know.
  TextureMap* textureGroupFor(const std::string& group);
  // Destruction and clearing share these steps.
  void releaseContents();
  uint64_t readClock(bool postUpdate);

  Ogre::SceneManager* sceneManager = nullptr;
  Ogre::MeshManager* meshManager = nullptr;
  Ogre::MaterialManager* materialManager = nullptr;
  Ogre::SkeletonManager* skeletonManager = nullptr;
  Ogre::TextureManager* textureManager = nullptr;
  bool skyBoxShown = false, skyBoxFirst = false;
  bool skyDomeShown = false, skyDomeFirst = false;
  bool skyPlaneShown = false, skyPlaneFirst = false;
  Ogre::MaterialPtr skyBoxMaterial, skyDomeMaterial, skyPlaneMaterial;
  Ogre::Plane skyPlane{Ogre::Vector3::ZERO, 0};
  SEnvironment* environment = nullptr;
  SRoot* parent;
  std::unordered_map<std::string, SNode*> nodes;
  std::unordered_map<std::string, STerrain*> terrains;
  MaterialRegistry materials;
  // The general one until the first frame, so that the first frame checks every material.
  ProgramSpecialisation programsDrawnWith;
  TextureRegistry textures;
  SNode* rootNode = nullptr;
  SPhysicWorld* physicsWorld = nullptr;
  AnimationMap animations;
  AnimationMap enabledAnimations;
  int sequenceCounter = 0;
  SLightingManager* lightingManager = nullptr;
  Ogre::ColourValue ambientLight;
  Ogre::Timer preUpdateTimer;
  Ogre::Timer postUpdateTimer;
  int rememberedShadowType = 0;
  Ogre::RaySceneQuery* rayQuery = nullptr;
  SRecastCrowdManager* crowdManager = nullptr;
  Ogre::TexturePtr defaultIBL;
  Ogre::Overlay* debugOverlay = nullptr;
  Ogre::OverlayContainer* debugPanel = nullptr;
  Ogre::TextAreaOverlayElement* debugTextArea = nullptr;
  Ogre::FontPtr debugFont;
  FrameClock frameClock;
  bool deleted = false;
};

}  // namespace KQ7
