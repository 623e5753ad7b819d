// The material switcher of GPU picking (see KQ7SubEntitySelectorMaterialSwitcher.h); the window and
// camera selection buffers drive it around each rendering of their targets.
#include "KQ7SubEntitySelectorMaterialSwitcher.h"

#include <set>

#include "KQ7Entity.h"
#include "KQ7Material.h"
#include "KQ7Scene.h"
#include "KQ7SelectionTargets.h"

namespace KQ7 {

namespace {

// Decides for each renderable of a selection pass which flat-colour material it is drawn with, and
// keeps the way back from colour to sub-entity. handleSchemeNotFound makes that choice at the
// first question about a renderable and repeats it afterwards, changing render queue groups and
// fog as it goes. ResetSwitcher therefore belongs before a pass and ResetPriorizedObject after it.
// The colour map outlives the pass, because GetSubEntity is asked once the picture has been read
// back.
const std::string TRANSPARENT = "/Material/Transparent";
const std::string UNSEEN = "/Material/TransparentUnseen";
const std::string PLAIN = "/Material/PlainColor";
const std::string PLAIN_DEPTH = "/Material/PlainColorWithDepth";
const std::string FOREGROUND = "/Material/PlainColorForeground";
const std::string FOREGROUND_DEPTH = "/Material/PlainColorForegroundWithDepth";
const std::string SLICE_PLANE = "SP";
const std::string POINTS = "_DOT";

// The clone carries the scheme in its name, so each buffer has its own, and its first technique is
// put under that scheme. A null source gives null, which is how a missing template reaches
// Ready().
Ogre::MaterialPtr cloneInto(const Ogre::MaterialPtr& source, const std::string& scheme, const std::string& suffix) {
  if (!source) return Ogre::MaterialPtr();
  Ogre::MaterialPtr clone = source->clone(scheme + suffix, true, scheme);
  if (Ogre::Technique* technique = clone->getTechnique(0)) technique->setSchemeName(scheme);
  return clone;
}

// The template G + suffix; with depth, falls back to the depthless form when the render system
// cannot draw the depth one. `suffix` ends as the name that was used.
Ogre::MaterialPtr depthTemplate(std::string& suffix, const std::string& withoutDepth) {
  // The caller builds the slice plane name from the changed suffix, so both variants match: when
  // "/Material/PlainColorWithDepth" is not supported, the suffix becomes "/Material/PlainColor"
  // and the variant asked for next is "/Material/PlainColorSP".
  Ogre::MaterialPtr material = SelectionMaterial(SELECTION_GROUP + suffix, SELECTION_GROUP);
  if (material && suffix != withoutDepth && (!material->getTechnique(0) || !material->getTechnique(0)->isSupported())) {
    suffix = withoutDepth;
    material = SelectionMaterial(SELECTION_GROUP + suffix, SELECTION_GROUP);
  }
  return material;
}

// Whether the pass is drawn as points whatever a camera asks, and at which size.
bool drawnAsPoints(Ogre::Material* material, float& size) {
  Ogre::Technique* technique = material ? material->getTechnique(0) : nullptr;
  Ogre::Pass* pass = technique ? technique->getPass(0) : nullptr;
  // An overrideable pass follows the camera's polygon mode and does not count. `size` is left
  // untouched on false, so the caller's default stands.
  if (!pass || pass->getPolygonModeOverrideable() || pass->getPolygonMode() != Ogre::PM_POINTS) return false;
  size = pass->getPointSize();
  return true;
}

// Whether the pass leaves its depth behind in the picture. One that does not (a widget's background
// rectangle, drawn first over the whole window) hides nothing there, and must not in the selection.
bool writesDepth(Ogre::Material* material) {
  Ogre::Technique* technique = material ? material->getTechnique(0) : nullptr;
  Ogre::Pass* pass = technique ? technique->getPass(0) : nullptr;
  // A material without a pass counts as writing depth.
  return !pass || pass->getDepthWriteEnabled();
}

// Whether the engine material behind the technique honours the slice plane.
bool slicedMaterial(Ogre::Material* material) {
  Ogre::Technique* technique = material ? material->getTechnique(0) : nullptr;
  if (!technique) return false;
  // The any_cast gives null when the binding is absent or of another type; then, as with a null
  // wrapper or parent, the material counts as not sliced.
  STechnique* const* wrapper =
      Ogre::any_cast<STechnique*>(&technique->getUserObjectBindings().getUserAny("STechnique"));
  return wrapper && *wrapper && (*wrapper)->GetParentMaterial() &&
         !(*wrapper)->GetParentMaterial()->GetIgnoreSlicePlane();
}

}  // namespace

Ogre::MaterialPtr SelectionMaterial(const std::string& name, const std::string& group) {
  Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(name, group);
  if (!material) {
    // Shared by all callers for the life of the program: insert() reports true only for a name not
    // seen before, so repeated lookups do not fill the log.
    static std::set<std::string> reported;
    if (reported.insert(name).second) {
      Ogre::LogManager::getSingleton().logMessage("[ERROR] Selection material not found: " + name);
    }
    return material;
  }
  // OGRE settles whether a technique is supported while loading, and depthTemplate asks for that
  // straight afterwards.
  if (material->getLoadingState() != Ogre::Resource::LOADSTATE_LOADED) material->load();
  return material;
}

SSubEntitySelectorMaterialSwitcher::SSubEntitySelectorMaterialSwitcher(const std::string& scheme, bool depth) {
  transparentMaterial =
      cloneInto(SelectionMaterial(SELECTION_GROUP + TRANSPARENT, SELECTION_GROUP), scheme, TRANSPARENT);
  unseenMaterial = cloneInto(transparentMaterial, scheme, UNSEEN);
  if (Ogre::Pass* pass = unseenMaterial ? unseenMaterial->getTechnique(0)->getPass(0) : nullptr) {
    // With neither depth nor colour written, drawing this material leaves the picture as it was.
    pass->setDepthWriteEnabled(false);
    pass->setColourWriteEnabled(false);
  }
  std::string plain = depth ? PLAIN_DEPTH : PLAIN;
  const Ogre::MaterialPtr plainTemplate = depthTemplate(plain, PLAIN);
  plainMaterial = cloneInto(plainTemplate, scheme, plain);
  plainSlicePlaneMaterial =
      cloneInto(SelectionMaterial(SELECTION_GROUP + plain + SLICE_PLANE, SELECTION_GROUP), scheme, plain + SLICE_PLANE);
  // Points need clones of their own: handleSchemeNotFound sets polygon mode and point size on
  // them, which would otherwise turn every plainly drawn sub-entity into points.
  plainPointMaterial = cloneInto(plainMaterial, scheme, plain + POINTS);
  plainSlicePlanePointMaterial = cloneInto(plainSlicePlaneMaterial, scheme, plain + SLICE_PLANE + POINTS);
  std::string foreground = depth ? FOREGROUND_DEPTH : FOREGROUND;
  foregroundMaterial = cloneInto(depthTemplate(foreground, FOREGROUND), scheme, foreground);
  foregroundSlicePlaneMaterial = cloneInto(
      SelectionMaterial(SELECTION_GROUP + foreground + SLICE_PLANE, SELECTION_GROUP), scheme, foreground + SLICE_PLANE);
  ResetSwitcher();
}

SSubEntitySelectorMaterialSwitcher::~SSubEntitySelectorMaterialSwitcher() {
  Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
  for (Ogre::MaterialPtr* material :
       {&foregroundMaterial, &plainMaterial, &plainPointMaterial, &foregroundSlicePlaneMaterial,
        &plainSlicePlaneMaterial, &plainSlicePlanePointMaterial, &transparentMaterial, &unseenMaterial}) {
    // The buffer may have taken its resource group, and the clones with it, down first.
    if (*material && materials.getByHandle((*material)->getHandle())) materials.unload((*material)->getHandle());
    material->reset();
  }
  priorizedEntities.clear();
  sceneManagerFogs.clear();
  colourMap.clear();
  renderableTechniques.clear();
}

bool SSubEntitySelectorMaterialSwitcher::Ready() const {
  // The point branch of handleSchemeNotFound uses its material without a null test, so a switcher
  // has to be Ready before it is made a listener.
  return plainMaterial && foregroundMaterial && plainSlicePlaneMaterial && foregroundSlicePlaneMaterial &&
         transparentMaterial && unseenMaterial && plainPointMaterial && plainSlicePlanePointMaterial;
}

Ogre::ColourValue SSubEntitySelectorMaterialSwitcher::GetNextColour() {
  // Counts in the packed ARGB value: from opaque black, 0xFF000000, the first colour is 0xFF000001
  // and the 256th 0xFF000100. Black itself is never given out, and MAX_COLOURS ends the count at
  // 0xFFFFFFFF, before it would run over into alpha.
  currentColour.setAsARGB(currentColour.getAsARGB() + 1u);
  return currentColour;
}

void SSubEntitySelectorMaterialSwitcher::ResetSwitcher() {
  currentColour = baseColour;
  coloursGiven = 0;
  colourMap.clear();
  // Colours and techniques are forgotten together: a renderable still remembered here would be
  // drawn without a new entry in colourMap and could not be found.
  renderableTechniques.clear();
  // Gives back whatever an earlier pass still holds before a new one records its own state.
  ResetPriorizedObject();
}

void SSubEntitySelectorMaterialSwitcher::ResetPriorizedObject() {
  // Emptying both maps makes a second call in a row change nothing.
  for (const auto& raised : priorizedEntities) raised.first->setRenderQueueGroup(raised.second);
  priorizedEntities.clear();
  for (const auto& fog : sceneManagerFogs) {
    const SceneManagerInformations& f = fog.second;
    fog.first->setFog(f.fogMode, f.fogColour, f.fogDensity, f.fogStart, f.fogEnd);
  }
  sceneManagerFogs.clear();
}

Ogre::Technique* SSubEntitySelectorMaterialSwitcher::remember(const Ogre::Renderable* renderable,
                                                              const Ogre::MaterialPtr& material) {
  Ogre::Technique* technique = material ? material->getTechnique(0) : nullptr;
  // A null technique is remembered as well, so the renderable gets the same answer for the whole
  // pass.
  renderableTechniques[renderable] = technique;
  return technique;
}

Ogre::Technique* SSubEntitySelectorMaterialSwitcher::handleSchemeNotFound(unsigned short, const Ogre::String&,
                                                                          Ogre::Material* originalMaterial,
                                                                          unsigned short,
                                                                          const Ogre::Renderable* renderable) {
  if (!renderable) return nullptr;
  float pointSize = 1.0f;
  const bool points = drawnAsPoints(originalMaterial, pointSize);
  const bool sliced = slicedMaterial(originalMaterial);
  const auto known = renderableTechniques.find(renderable);
  // OGRE may ask several times about one renderable, for instance when two viewports show it. The
  // first answer is repeated so that it keeps one colour and uses up no more of them.
  if (known != renderableTechniques.end()) return known->second;

  SEntity* const* bound = Ogre::any_cast<SEntity*>(&renderable->getUserObjectBindings().getUserAny("SEntity"));
  SEntity* entity = bound ? *bound : nullptr;
  // Past the last colour of a pass further renderables could no longer be told apart.
  if (!entity || !entity->GetSceneNodeIsMouseClick() || coloursGiven >= MAX_COLOURS) {
    // Unpickable renderables are answered too: on null OGRE would go back to their ordinary
    // material, whose colours could be mistaken for those of a sub-entity.
    return remember(renderable, writesDepth(originalMaterial) ? transparentMaterial : unseenMaterial);
  }
  Ogre::SceneManager* sceneManager = entity->GetParentScene()->GetOgreScenePointer();
  // Only sub-entities carry the binding, so the renderable is one.
  auto* subEntity = const_cast<Ogre::SubEntity*>(static_cast<const Ogre::SubEntity*>(renderable));
  Ogre::Entity* ogreEntity = subEntity->getParent();
  const bool foreground = entity->GetSceneNodeIsMouseForeground();
  if (foreground) {
    // emplace keeps the first value. For an entity in group 50 with two sub-entities, the first
    // one saves 50 and raises it to 100; the second finds 100, which must not replace the saved
    // 50.
    priorizedEntities.emplace(ogreEntity, ogreEntity->getRenderQueueGroup());
    ogreEntity->setRenderQueueGroup(100);
  }
  // Fog would tint the flat colours and the read-back would no longer match the map. It is saved
  // once per scene manager, since a second entity would find it already off.
  if (sceneManagerFogs.find(sceneManager) == sceneManagerFogs.end()) {
    sceneManagerFogs[sceneManager] = {sceneManager->getFogMode(), sceneManager->getFogColour(),
                                      sceneManager->getFogDensity(), sceneManager->getFogStart(),
                                      sceneManager->getFogEnd()};
    sceneManager->setFog(Ogre::FOG_NONE, Ogre::ColourValue::White, 0.001f, 0.0f, 1.0f);
  }
  const Ogre::ColourValue colour = GetNextColour();
  coloursGiven++;
  // The colour travels with the sub-entity as a custom parameter, which lets many of them share
  // one material.
  subEntity->setCustomParameter(1, Ogre::Vector4(colour.r, colour.g, colour.b, 1.0f));
  // Names are kept beside the pointers so that GetSubEntity can look the entity up again instead
  // of following a pointer that may be stale.
  colourMap[colour] = {entity->GetName(), ogreEntity, sceneManager->getName(), subEntity};

  if (points) {
    // Points are tested before foreground, so a foreground entity drawn as points takes this
    // material and keeps just its raised queue group.
    const Ogre::MaterialPtr& material = sliced ? plainSlicePlanePointMaterial : plainPointMaterial;
    Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
    pass->setPolygonMode(Ogre::PM_POINTS);
    // Twice the size seen on screen: a point of size 3 is drawn at 6 here and can be hit a little
    // beside it.
    pass->setPointSize(2.0f * pointSize);
    return remember(renderable, material);
  }
  if (foreground) return remember(renderable, sliced ? foregroundSlicePlaneMaterial : foregroundMaterial);
  return remember(renderable, sliced ? plainSlicePlaneMaterial : plainMaterial);
}

Ogre::SubEntity* SSubEntitySelectorMaterialSwitcher::GetSubEntity(const Ogre::ColourValue& colour) {
  const auto found = colourMap.find(colour);
  // The background and unpickable renderables have no entry, so their colours end here.
  if (found == colourMap.end()) return nullptr;
  const SubEntityInformations record = found->second;
  if (record.sceneManagerName.empty()) return nullptr;
  Ogre::Root& root = Ogre::Root::getSingleton();
  // OGRE throws when asked for a scene manager or an entity it does not have, so each lookup is
  // preceded by its has... test.
  if (!root.hasSceneManager(record.sceneManagerName)) return nullptr;
  Ogre::SceneManager* sceneManager = root.getSceneManager(record.sceneManagerName);
  if (!sceneManager->hasEntity(record.entityName)) return nullptr;
  Ogre::Entity* entity = sceneManager->getEntity(record.entityName);
  // The name may have passed to another entity since the pass; the recorded pointer is only
  // compared, not followed.
  if (entity != record.entity) return nullptr;
  // A new entity may have been made where the old one was: only one of its own sub-entities is
  // answered, never a pointer into memory that went with the old one.
  for (size_t i = 0; i < entity->getNumSubEntities(); i++) {
    if (entity->getSubEntity(i) == record.subEntity) return record.subEntity;
  }
  return nullptr;
}

}  // namespace KQ7
