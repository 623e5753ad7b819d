// The shadow-map techniques a scene's shadow manager owns: cascaded (KQ7::SShadowCSM), light-space
// perspective (KQ7::SShadowLiSPSM) and parallel-split (KQ7::SShadowPSSM) shadow maps. One class
// (KQ7::SShadowMap) does the work, driven by one row per technique: it sets up OGRE's texture
// shadows, and gives every technique of the scene's materials a receiver pass copied from the
// engine's template materials, with a caster of its own where the material needs one; where a
// technique has receiver programs by map count, the receivers read only the maps lights cast into.
#pragma once

#include <set>
#include <string>

#include "KQ7Shadow.h"

namespace KQ7 {

class SShadowMap;

// The receiver's programs for one count of shadow maps in use.
struct ReceiverPrograms {
  const char* vertex;
  const char* alphaFragment;
  const char* basicFragment;
};

struct ShadowMapRow {
  const char* name;
  SShadowManager::ShadowType type;
  const char* supportedLine;
  const char* unsupportedLine;
  const char* passName;
  const char* caster;
  const char* alphaCaster;
  // Alpha-tested receiver templates for 2 or fewer, 3, and more shadow textures; the others add "/basic".
  const char* receivers[3];
  // The receiver unit of the alpha texture: the shadow texture count (when counted) plus the offset.
  bool alphaUnitCounted;
  int alphaUnitOffset;
  // Whether the template's unit n (after the shadow textures) is loaded before the copy.
  bool loadsTemplateUnit;
  // Whether the receiver gets the split points ("pssmSplitPoints").
  bool splitPoints;
  // The technique's own settings of the scene manager and its camera set-up.
  void (*configure)(SShadowMap& technique);
  // The receiver programs by the number of maps lights cast into in a frame, from one to
  // MAX_MAPS_IN_USE; null where the template's programs read what every frame needs.
  const ReceiverPrograms* programsByMaps;
};

class SShadowMap : public SShadow, private Ogre::SceneManager::Listener {
 public:
  static constexpr size_t MAX_MAPS_IN_USE = 4;

  ~SShadowMap() override;

  void UpdateShadowTechnique() override;
  void UpdateShadowMaterial(Ogre::Technique* technique) override;
  void RemoveMaterialPass(Ogre::Technique* technique) override;
  bool IsShadowMaterialPass(Ogre::Pass* pass) override;

  // Decorates every technique of every material of the scene.
  void CreateMaterialsPass();
  // Takes the receiver passes off every material again and empties the scene caster's units.
  void CleanMaterials();
  const ShadowMapRow& GetRow() const { return row; }

  static void configureCSM(SShadowMap& technique);
  static void configureLiSPSM(SShadowMap& technique);
  static void configurePSSM(SShadowMap& technique);

 protected:
  SShadowMap(SShadowManager* manager, const ShadowMapRow& row);
  // Logs the row's line either way.
  static bool CheckSystemCompatibility(const ShadowMapRow& row);

 private:
  // The template's first pass, or null with one warning per template for this technique.
  Ogre::Pass* templatePass(const std::string& name);
  // The caster clone of `templateName` for `material`, found again by name when it exists.
  Ogre::MaterialPtr casterFor(const std::string& templateName, Ogre::Material* material);
  // Binds the cascade constants where the receiver's programs read them.
  void bindSharedConstants(Ogre::Pass* receiver) const;
  void setReceiverConstants(Ogre::Pass* receiver) const;
  // Gives the receiver the programs that read the maps in use, where the row has them by count.
  void useReceiverPrograms(Ogre::Pass* receiver, bool alphaTested) const;
  // Counts the maps OGRE renders in a frame and moves every receiver to the programs for that count.
  void shadowTextureCasterPreViewProj(Ogre::Light* light, Ogre::Camera* camera, size_t iteration) override;
  void shadowTexturesUpdated(size_t numberOfShadowTextures) override;

  const ShadowMapRow& row;
  std::set<std::string> warnedTemplates;
  // Until a frame says otherwise, every map is read.
  size_t mapsInUse = MAX_MAPS_IN_USE;
  size_t mapsCast = 0;
};

class SShadowCSM : public SShadowMap {
 public:
  explicit SShadowCSM(SShadowManager* manager);
  static bool CheckSystemCompatibility();
};

class SShadowLiSPSM : public SShadowMap {
 public:
  explicit SShadowLiSPSM(SShadowManager* manager);
  static bool CheckSystemCompatibility();
};

class SShadowPSSM : public SShadowMap {
 public:
  explicit SShadowPSSM(SShadowManager* manager);
  static bool CheckSystemCompatibility();
};

}  // namespace KQ7
