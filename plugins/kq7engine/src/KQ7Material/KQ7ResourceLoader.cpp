// The resource loader's singleton slot, its script check at each of OGRE's listener calls, its
// material-creation hook and the sync after a parse (see KQ7ResourceLoader.h).
#include "KQ7ResourceLoader.h"

#include <algorithm>

#include "KQ7Exception.h"
#include "KQ7Material.h"
#include "KQ7Scene.h"
#include "KQ7ScriptText.h"
#include "KQ7ZELM.h"
#include "OgreBridge.h"
#include "image_limits.h"
#include "long_natives.h"

// The one instance's slot, which OGRE's singleton template needs defined for this type. It is null
// while no loader exists, which is why the static functions below test getSingletonPtr before they
// use it.
template <>
KQ7::SResourceLoader* Ogre::Singleton<KQ7::SResourceLoader>::msSingleton = nullptr;

namespace KQ7 {

// Registers for the script events and installs the stream filter together, since the two work as a
// pair: scriptParseStarted notes a name and streamOpened looks for it. Without a resource group
// manager neither is set up.
SResourceLoader::SResourceLoader() {
  if (Ogre::ResourceGroupManager* groups = Ogre::ResourceGroupManager::getSingletonPtr()) {
    groups->addResourceGroupListener(this);
    OgreBridge::FilterOpenedStreams(&SResourceLoader::streamOpened);
  }
}

// Takes back both hooks so that OGRE does not call into a deleted loader. The manager may already
// be gone, and there is then nothing to leave.
SResourceLoader::~SResourceLoader() {
  if (Ogre::ResourceGroupManager* groups = Ogre::ResourceGroupManager::getSingletonPtr()) {
    groups->removeResourceGroupListener(this);
    OgreBridge::FilterOpenedStreams(nullptr);
  }
}

// Scopes may nest: with "A" outside and "B" inside, lines name B until the inner one ends, then A
// again. The pointer is kept without a copy, so the name must outlive the scope; a string literal
// does.
SResourceLoader::ScriptCaller::ScriptCaller(const char* native) {
  SResourceLoader* loader = getSingletonPtr();
  previous = loader ? loader->caller : nullptr;
  if (loader) loader->caller = native;
}

SResourceLoader::ScriptCaller::~ScriptCaller() {
  if (SResourceLoader* loader = getSingletonPtr()) loader->caller = previous;
}

// A null stream passes unchanged. Otherwise the caller's stream is closed and replaced in both
// outcomes, by a text stream under the same name.
bool SResourceLoader::PrepareScript(Ogre::DataStreamPtr& stream) {
  if (!stream) return true;
  const std::string name = stream->getName();
  std::string reason, text;
  // The size is checked before the text is read, so an oversized script is not loaded into memory.
  bool readable = SScriptCheck::Fits(name, static_cast<int64_t>(stream->size()), Limits(), reason);
  if (readable) {
    text = stream->getAsString();
    readable = SScriptCheck::Readable(name, text, reason);
  }
  stream->close();
  if (!readable) {
    Refusal(reason);
    // The text may already have been read when Readable refuses it; cleared, it leaves OGRE an
    // empty script.
    text.clear();
  }
  stream = TextStream(name, text);
  return readable;
}

SScriptLimits SResourceLoader::Limits() const { return SScriptLimits::FromSettings(); }

bool SResourceLoader::Closing() const { return zelm::machineClosing(); }

// Size and readability are not checked here: SScriptCheck does both on the stream it gets back.
Ogre::DataStreamPtr SResourceLoader::OpenImport(const std::string& name, const std::string& group) const {
  return Ogre::ResourceGroupManager::getSingleton().openResource(name, group);
}

void SResourceLoader::Refusal(const std::string& reason) { zelm::logRefusal(caller, reason.c_str()); }

void SResourceLoader::Note(const std::string& note) { ww->MMechostr(2, "%s : %s\n", caller, note.c_str()); }

// The list is passed by reference, so when the check empties a refused tree, it empties the one
// OGRE goes on to convert.
void SResourceLoader::preConversion(Ogre::ScriptCompiler*, Ogre::ConcreteNodeListPtr nodes) {
  check.PreConversion(*nodes);
}

Ogre::ConcreteNodeListPtr SResourceLoader::importFile(Ogre::ScriptCompiler* compiler, const Ogre::String& name) {
  return check.ImportFile(name, compiler->getResourceGroup());
}

bool SResourceLoader::postConversion(Ogre::ScriptCompiler* compiler, const Ogre::AbstractNodeListPtr& nodes) {
  return check.PostConversion(*nodes, compiler->getResourceGroup());
}

// Returning true tells OGRE that the material is in returnValue; false lets OGRE create it itself.
bool SResourceLoader::handleEvent(Ogre::ScriptCompiler*, Ogre::ScriptCompilerEvent* event, void* returnValue) {
  if (zelm::machineClosing()) {
    // Thrown because returning false would let OGRE carry on creating. It stands outside the try
    // block below.
    OGRE_EXCEPT(Ogre::Exception::ERR_INVALID_STATE, "the machine is closing", "SResourceLoader::handleEvent");
  }
  if (!resourceScene || !event || event->mType != Ogre::CreateMaterialScriptCompilerEvent::eventType) return false;
  auto* creation = static_cast<Ogre::CreateMaterialScriptCompilerEvent*>(event);
  try {
    if (SMaterial* existing = resourceScene->GetMaterial(creation->mResourceGroup, creation->mName, false)) {
      // Collected before the checks that follow, so the wrapper is synced whichever of them
      // decides.
      parsedMaterials.push_back(existing);
      // A material OGRE still holds under the name (declared earlier in the same script) is
      // compiled again in place: OGRE's compiler would otherwise fail to make a second one, and
      // the rest of the script with it.
      Ogre::MaterialPtr held = existing->getOgreMaterialPointer();
      // The held material is handed over only if the material manager still knows that very object
      // under this name and group. Otherwise OGRE makes its own, and SyncParsedMaterials updates
      // the wrapper's pointer afterwards.
      if (!held || !returnValue ||
          Ogre::MaterialManager::getSingleton().getByName(creation->mName, creation->mResourceGroup) != held) {
        return false;
      }
      *static_cast<Ogre::Material**>(returnValue) = held.get();
      return true;
    }
    SMaterial* material = resourceScene->CreateMaterial(creation->mResourceGroup, creation->mName, true);
    if (!material || !returnValue) return false;
    *static_cast<Ogre::Material**>(returnValue) = material->getOgreMaterialPointer().get();
    parsedMaterials.push_back(material);
    return true;
  } catch (const SException&) {
    // A wrapper that cannot be made does not stop the script: OGRE creates the material itself.
    return false;
  }
}

// The flag is set to true or left alone, so a skip asked for by another listener stands.
void SResourceLoader::scriptParseStarted(const Ogre::String& script, bool& skip) {
  if (zelm::machineClosing()) skip = true;
  groupScript = script;
}

// Clears a name whose stream was not opened, so that a later stream of that name is not taken for
// this script.
void SResourceLoader::scriptParseEnded(const Ogre::String&, bool) { groupScript.clear(); }

void SResourceLoader::streamOpened(const std::string& name, Ogre::DataStreamPtr& stream) {
  SResourceLoader* loader = getSingletonPtr();
  if (!loader || loader->groupScript.empty() || name != loader->groupScript) return;
  // Cleared before the work, so one announced script is prepared once. The result below can be
  // dropped because a refused script has become an empty stream.
  loader->groupScript.clear();
  loader->PrepareScript(stream);
}

void SResourceLoader::SyncParsedMaterials() {
  for (SMaterial* material : parsedMaterials) {
    // A closing machine deletes them all next: building their programs would only delay it.
    if (zelm::machineClosing()) break;
    material->_UpdateOgreMaterialPointer();
    material->_BindTechniquesToOgre();
  }
  // Cleared after an early break as well, so no pointer stays behind for the next parse.
  parsedMaterials.clear();
}

// Removes each occurrence, since handleEvent collects a wrapper again whenever a script declares
// its material again.
void SResourceLoader::ForgetMaterial(SMaterial* material) {
  parsedMaterials.erase(std::remove(parsedMaterials.begin(), parsedMaterials.end(), material), parsedMaterials.end());
}

}  // namespace KQ7
