// The resource natives of "KQ7Scene.pkg" (see KQ7SceneNatives.h): a scene's materials and textures
// looked up and bound to script objects, resource scripts loaded into its groups, listings of what a
// group holds, the point size of its materials and its image-based-lighting texture.
#include <OgreCompositorManager.h>
#include <OgreMaterialManager.h>
#include <OgreParticleSystemManager.h>
#include <OgreTechnique.h>

#include <set>
#include <string>
#include <vector>

#include "KQ7Binders.h"
#include "KQ7BindingValues.h"
#include "KQ7Material.h"
#include "KQ7MaterialNatives.h"
#include "KQ7Resource.h"
#include "KQ7ResourceLoader.h"
#include "KQ7Scene.h"
#include "KQ7SceneNatives.h"
#include "KQ7Texture.h"
#include "KQ7VmObjects.h"

namespace KQ7 {

namespace {

// Searching backwards from position 0 can match only at the start, so the rest of a long name is
// not scanned. "KQ7/Internal/Sky" starts with "KQ7/Internal", while "My/KQ7/Internal" does not.
bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Names under this prefix are kept out of the material, compositor and scheme listings.
bool isInternal(const std::string& name) { return startsWith(name, "KQ7/Internal"); }

// The loading natives always put the scene's name in front of the group.
bool loadGroupArg(Mmachine* m, SScene* scene, int32_t value, std::string& group) {
  // NIL keeps this default, while a value that cannot be read as text fails. For a scene named
  // "Main", the group "Props" becomes "MainProps" and NIL becomes "MainGeneral".
  std::string suffix = "General";
  if (value != NIL && !textArg(m, value, suffix)) return false;
  group = scene->GetName() + suffix;
  return true;
}

// The set has already removed duplicates and sorted the names, so scripts get a stable order. The
// copy into a vector is needed because pushList asks for elements by index, which a set cannot
// give.
int leaveNames(Mmachine* m, int arity, const std::set<std::string>& names) {
  const std::vector<std::string> sorted(names.begin(), names.end());
  return leavePushed(m, arity, [&] {
    return zelm::pushList(m, sorted.size(), [&](size_t i) { return zelm::pushString(m, sorted[i]); });
  });
}

// The listing natives' common start: the live scene and its resolved group.
SScene* listingArgs(Mmachine* m, std::string& group, const char* native = __builtin_FUNCTION()) {
  // The depths are fixed for natives of two arguments, scene then group. Nothing is popped here:
  // on a null result the caller still has to replace both arguments with NIL.
  SScene* scene = handleArg<SScene>(m, ww->MMget(m, 1), native);
  if (!scene || !sceneGroupArg(m, scene, ww->MMget(m, 0), group)) return nullptr;
  return scene;
}

// The scheme a technique shows scripts, or empty for one they never see.
std::string listedScheme(const std::string& scheme) {
  // An empty result tells the caller to drop the scheme.
  if (scheme == "Default" || scheme == "default" || isInternal(scheme)) return std::string();
  // "ShaderGenerator" is 15 characters long, so "ShaderGeneratorDefaultScheme" is listed as
  // "DefaultScheme". The bare prefix leaves nothing and is dropped; the size test covers that
  // case.
  if (scheme.find("ShaderGenerator") != std::string::npos) return scheme.size() > 15 ? scheme.substr(15) : "";
  return scheme;
}

}  // namespace

// The arguments stay on the stack until the material is known; leavePushed then puts its object in
// their place.
int KQ7SceneGetMaterial(Mmachine* m) {
  int32_t channel = NIL;
  SScene* scene = boundSceneArg(m, ww->MMget(m, 2), channel);
  std::string group, name;
  if (!scene || !sceneGroupArg(m, scene, ww->MMget(m, 1), group) || !textArg(m, ww->MMget(m, 0), name)) {
    return leaveResult(m, 3, NIL);
  }
  SMaterial* material = scene->GetMaterial(group, name, true);
  if (!material) return leaveResult(m, 3, NIL);
  return leavePushed(m, 3, [&] { return createOrRetrieveZelmMaterialAndSendToVM(m, channel, scene, material); });
}

int KQ7SceneGetTexture(Mmachine* m) {
  int32_t channel = NIL;
  SScene* scene = boundSceneArg(m, ww->MMget(m, 2), channel);
  std::string group, name;
  if (!scene || !sceneGroupArg(m, scene, ww->MMget(m, 1), group) || !textArg(m, ww->MMget(m, 0), name)) {
    return leaveResult(m, 3, NIL);
  }
  // A texture the scene already has is answered with its existing object, so asking twice does not
  // create a second wrapper.
  if (STexture* texture = scene->GetTexture(group, name)) {
    return leaveResult(m, 3, objectValueOf(m, KQ7TEXTURE, texture));
  }
  STexture* texture = nullptr;
  // The result of engineCall is not needed: after a failure the pointer is still null, which the
  // next line tests.
  engineCall(16, EXCEPTION_LINE, [&] { texture = scene->CreateTexture(group, name, "", 0, 0); });
  if (!texture) return leaveResult(m, 3, NIL);
  const int k = leavePushed(m, 3, [&] { return createTexture(m, channel, texture, scene); });
  // A wrapper no script can reach goes at once.
  if (k == -1) scene->DeleteTexture(texture);
  return k;
}

int KQ7SceneLoadResource(Mmachine* m) {
  SScene* scene = handleArg<SScene>(m, ww->MMget(m, 3));
  // A NIL type is read as -1 and passed on to the scene's parser with that value.
  const int kind = intArg(ww->MMget(m, 0), -1);
  std::string group, path;
  if (!scene || !pathArg(m, ww->MMget(m, 1), path) || !loadGroupArg(m, scene, ww->MMget(m, 2), group)) {
    return leaveResult(m, 4, NIL);
  }
  // A local object, so it lives through the whole parse below and ends with the native.
  SResourceLoader::ScriptCaller caller("KQ7SceneLoadResource");
  if (!engineCall(16, EXCEPTION_LINE,
                  [&] { scene->ParseResourceScript(group, path, static_cast<SResource::ResourceType>(kind)); })) {
    return leaveResult(m, 4, NIL);
  }
  return leaveResult(m, 4, ITOO(1));
}

int KQ7SceneLoadResourceMaterial(Mmachine* m) {
  SScene* scene = handleArg<SScene>(m, ww->MMget(m, 2));
  std::string group, path;
  if (!scene || !textArg(m, ww->MMget(m, 0), path) || !loadGroupArg(m, scene, ww->MMget(m, 1), group)) {
    return leaveResult(m, 3, NIL);
  }
  // The slash stays with the directory: "media/mat/wood.material" gives "media/mat/", and cutting
  // off that length later leaves "wood.material". Without a slash the directory is empty and the
  // whole path is the file name.
  const size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  // A relative directory is read in every partition, as the machine's files are found; a disk path
  // (a file reference's) in the partition that holds it.
  std::vector<std::string> locations;
  if (!partitionLocations("KQ7SceneLoadResourceMaterial", directory, locations)) return leaveResult(m, 3, NIL);
  SResourceLoader::ScriptCaller caller("KQ7SceneLoadResourceMaterial");
  SResourceLoader* loader = SResourceLoader::getSingletonPtr();
  // Kept apart from the success of engineCall, because a refused script can leave the lambda
  // normally and would otherwise count as loaded.
  bool refused = false;
  const bool done = engineCall(16, EXCEPTION_LINE, [&] {
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    for (const std::string& location : locations) {
      // Loading a second script from the same directory finds the location in place and does not
      // add it again. Locations are added without subdirectories and read-only, and they stay in
      // the group after the call.
      if (!groups.resourceLocationExists(location, group)) {
        groups.addResourceLocation(location, "ZelmFileSystem", group, false, true);
      }
    }
    // The location serves the directory's files under their own names.
    Ogre::DataStreamPtr stream = groups.openResource(path.substr(directory.size()), group, nullptr, false);
    // The first attempt returns null instead of throwing, which leaves room for this one: the full
    // path, in whatever group holds it. This one throws when nothing is found, and engineCall
    // turns that into a NIL result.
    if (!stream) stream = groups.openResource(path, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
    // Checked before parsing, so a refused script defines no materials. Without a loader the check
    // is skipped.
    refused = loader && !loader->PrepareScript(stream);
    if (refused) return;
    try {
      Ogre::MaterialManager::getSingleton().parseScript(stream, group);
    } catch (const std::exception&) {
      // A refused import ends the compile with an exception, after its own line.
      if (!loader || !loader->ScriptRefused()) throw;
    }
    // Asked again after the parse, since a refusal during the compile need not arrive as an
    // exception.
    refused = loader && loader->ScriptRefused();
  });
  return leaveResult(m, 3, done && !refused ? ITOO(1) : NIL);
}

int KQ7SceneUnloadResource(Mmachine* m) {
  SScene* scene = handleArg<SScene>(m, ww->MMget(m, 2));
  const bool named = ww->MMget(m, 1) != NIL;
  return leaveResult(m, 3, scene && named ? ITOO(1) : NIL);
}

int KQ7SceneParseMaterialsFromGroup(Mmachine* m) {
  int32_t channel = NIL;
  SScene* scene = boundSceneArg(m, ww->MMget(m, 1), channel);
  std::string group;
  if (!scene || !sceneGroupArg(m, scene, ww->MMget(m, 0), group)) return leaveResult(m, 2, NIL);
  SScene::MaterialMap* found = scene->GetMaterials(group);
  // A group without materials is reported like an unknown one, and the script gets NIL rather than
  // an empty list.
  if (!found || found->empty()) {
    ww->MMechostr(16, "KQ7SceneParseMaterialsFromGroup: resource group \"%s\" not found!\n", group.c_str());
    return leaveResult(m, 2, NIL);
  }
  std::vector<SMaterial*> listed;
  // Filtered into a vector first, because pushList needs the final count before it pushes an
  // element.
  for (const auto& entry : *found) {
    if (!isInternal(entry.first) && !startsWith(entry.first, "General")) listed.push_back(entry.second);
  }
  return leavePushed(m, 2, [&] {
    return zelm::pushList(m, listed.size(), [&](size_t i) {
      const int k = createOrRetrieveZelmMaterialAndSendToVM(m, channel, scene, listed[i]);
      // A material whose object cannot be made is listed as NIL.
      return k == -1 ? ww->MMpush(m, NIL) : k;
    });
  });
}

int KQ7SceneParseCompositorsFromGroup(Mmachine* m) {
  std::string group;
  if (!listingArgs(m, group)) return leaveResult(m, 2, NIL);
  std::set<std::string> names;
  // The manager holds the compositors of all groups, so each one is compared with the wanted
  // group.
  auto it = Ogre::CompositorManager::getSingleton().getResourceIterator();
  while (it.hasMoreElements()) {
    const Ogre::ResourcePtr compositor = it.getNext();
    const std::string& name = compositor->getName();
    if (!isInternal(name) && !startsWith(name, "General") && compositor->getGroup() == group) names.insert(name);
  }
  return leaveNames(m, 2, names);
}

int KQ7SceneParseParticleSystemsFromGroup(Mmachine* m) {
  std::string group;
  if (!listingArgs(m, group)) return leaveResult(m, 2, NIL);
  std::set<std::string> names;
  auto it = Ogre::ParticleSystemManager::getSingleton().getTemplateIterator();
  while (it.hasMoreElements()) {
    // Peeking leaves the iterator where it is, so the value and the key belong to the same entry.
    // The loop advances only through moveNext, which must therefore run for skipped entries too.
    Ogre::ParticleSystem* particles = it.peekNextValue();
    if (particles->getResourceGroupName() == group) names.insert(it.peekNextKey());
    it.moveNext();
  }
  return leaveNames(m, 2, names);
}

int KQ7SceneParseSchemeFromGroup(Mmachine* m) {
  std::string group;
  if (!listingArgs(m, group)) return leaveResult(m, 2, NIL);
  // Listed from the start, so a valid group yields at least this name even when it has no
  // materials. The set absorbs the same name when a technique brings it again.
  std::set<std::string> names{"DefaultScheme"};
  auto it = Ogre::MaterialManager::getSingleton().getResourceIterator();
  while (it.hasMoreElements()) {
    const Ogre::MaterialPtr material = Ogre::static_pointer_cast<Ogre::Material>(it.getNext());
    // Skipping is fine here because getNext has already advanced the iterator.
    if (material->getGroup() != group) continue;
    for (const Ogre::Technique* technique : material->getTechniques()) {
      const std::string scheme = listedScheme(technique->getSchemeName());
      if (!scheme.empty()) names.insert(scheme);
    }
  }
  return leaveNames(m, 2, names);
}

int KQ7SceneSetMaterialsPointSize(Mmachine* m) {
  // The scene's value is kept because it is also the result: on success the script gets back the
  // scene it passed. A NIL size is read as 0.
  const int32_t value = ww->MMget(m, 1);
  SScene* scene = handleArg<SScene>(m, value);
  if (!scene) return leaveResult(m, 2, NIL);
  const float size = readFloat(ww->MMget(m, 0));
  if (!engineCall(16, EXCEPTION_LINE, [&] { scene->SetMaterialsPointSize(size); })) return leaveResult(m, 2, NIL);
  return leaveResult(m, 2, value);
}

int KQ7SceneSetDefaultIBL(Mmachine* m) {
  SScene* scene = handleArg<SScene>(m, ww->MMget(m, 1));
  if (!scene) return leaveResult(m, 2, NIL);
  std::string path;
  const int32_t file = ww->MMget(m, 0);
  // NIL and an unreadable path differ: NIL goes on with an empty path, which is still handed to
  // the scene, while a bad path ends here and leaves the current setting alone.
  if (file != NIL && !pathArg(m, file, path)) return leaveResult(m, 2, NIL);
  if (!engineCall(16, EXCEPTION_LINE, [&] { scene->SetDefaultIBL(path); })) return leaveResult(m, 2, NIL);
  return leaveResult(m, 2, ITOO(1));
}

}  // namespace KQ7
