// The material switcher of GPU picking (KQ7::SSubEntitySelectorMaterialSwitcher): while a selection
// buffer renders, it answers OGRE's material manager for the buffer's scheme with flat-colour
// techniques of its own, one colour per pickable sub-entity, and later tells which sub-entity a
// colour read back stands for. Each selection buffer owns one.
#pragma once

#include "KQ7Prerequisites.h"

#include <map>
#include <string>

namespace KQ7 {

class SSubEntitySelectorMaterialSwitcher : public Ogre::MaterialManager::Listener {
 public:
  // Clones the selection templates into the scheme's resource group. A missing template is logged
  // and leaves the switcher not Ready; its buffer then works without it.
  SSubEntitySelectorMaterialSwitcher(const std::string& scheme, bool depth);
  ~SSubEntitySelectorMaterialSwitcher() override;

  Ogre::Technique* handleSchemeNotFound(unsigned short schemeIndex, const Ogre::String& schemeName,
                                        Ogre::Material* originalMaterial, unsigned short lodIndex,
                                        const Ogre::Renderable* renderable) override;

  Ogre::ColourValue GetNextColour();
  // Starts a new pass: colours count from the first again and every assignment is forgotten.
  void ResetSwitcher();
  // Gives the raised entities their render queue groups back and the scene managers their fog.
  void ResetPriorizedObject();
  // The sub-entity that got the colour in the current pass, or null (also once its entity is gone).
  Ogre::SubEntity* GetSubEntity(const Ogre::ColourValue& colour);

  // Whether every template was found.
  bool Ready() const;

  // How many renderables one pass tells apart; later ones are drawn unpickable.
  static constexpr uint32_t MAX_COLOURS = 0xFFFFFF;

 private:
  struct ColourCompare {
    bool operator()(const Ogre::ColourValue& a, const Ogre::ColourValue& b) const {
      return static_cast<uint32_t>(a.getAsBGRA()) < static_cast<uint32_t>(b.getAsBGRA());
    }
  };
  struct SubEntityInformations {
    std::string entityName;
    Ogre::Entity* entity = nullptr;
    std::string sceneManagerName;
    Ogre::SubEntity* subEntity = nullptr;
  };
  struct SceneManagerInformations {
    Ogre::FogMode fogMode = Ogre::FOG_NONE;
    Ogre::ColourValue fogColour;
    float fogDensity = 0.0f, fogStart = 0.0f, fogEnd = 0.0f;
  };

  Ogre::Technique* remember(const Ogre::Renderable* renderable, const Ogre::MaterialPtr& material);

  Ogre::ColourValue baseColour = Ogre::ColourValue(0, 0, 0, 1);
  Ogre::ColourValue currentColour = Ogre::ColourValue(0, 0, 0, 1);
  std::map<Ogre::ColourValue, SubEntityInformations, ColourCompare> colourMap;
  std::map<Ogre::Entity*, uint8_t> priorizedEntities;
  std::map<Ogre::SceneManager*, SceneManagerInformations> sceneManagerFogs;
  std::map<const Ogre::Renderable*, Ogre::Technique*> renderableTechniques;
  Ogre::MaterialPtr plainMaterial, foregroundMaterial, plainSlicePlaneMaterial, foregroundSlicePlaneMaterial,
      transparentMaterial, plainPointMaterial, plainSlicePlanePointMaterial;
  // The unpickable stand-in of what writes no depth: it draws nothing at all.
  Ogre::MaterialPtr unseenMaterial;
  uint32_t coloursGiven = 0;
};

// The selection material of that name in the selection archive's group, loaded; null (logged once
// per name to OGRE's log) when the archive lacks it. Used by the switcher and the buffers.
Ogre::MaterialPtr SelectionMaterial(const std::string& name, const std::string& group = Ogre::RGN_AUTODETECT);

}  // namespace KQ7
