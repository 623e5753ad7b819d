// The resource package "KQ7Res.pkg": the resource-kind constants, the natives over a scene's OGRE
// resource groups and over the locations of any group, its table and its loader, called once by the
// plugin entry among the binding loaders. Each native leaves its result in its first argument's place.
#include <OgreArchiveManager.h>
#include <OgreGpuProgramManager.h>
#include <OgreMaterialManager.h>
#include <OgreMeshManager.h>
#include <OgreParticleSystemManager.h>
#include <OgreTextureManager.h>
#include <RTShaderSystem/OgreShaderGenerator.h>

#include <string>
#include <vector>

#include "KQ7BindingValues.h"
#include "KQ7EnginePaths.h"
#include "KQ7Entity.h"
#include "KQ7Lookups.h"
#include "KQ7Material.h"
#include "KQ7Resource.h"
#include "KQ7ResourceLoader.h"
#include "KQ7ResourceNatives.h"
#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "KQ7Texture.h"
#include "KQ7VmObjects.h"
#include "KQ7ZELM.h"

namespace KQ7 {

namespace {

// Shared by the creation and the reload of a group; deletion prints a text of its own.
const char* const GROUP_PROTECTED = "KQ7Engine Exception : Group is Protected \n";
const char* const DELETE_PROTECTED = "KQ7GroupDelete : Group is Protected \n";
// The leading slash is needed because the paths are appended to execDir() as they are: with the
// fallback directory the first becomes ./ogre_redist/ogrecore.zip.
const char* const REDIST_ARCHIVES[] = {"/ogre_redist/ogrecore.zip", "/ogre_redist/rtshaderlib.zip"};

// Asks for the singleton at each use and keeps no reference; OGRE's resource manager must exist by
// then.
Ogre::ResourceGroupManager& groups() { return Ogre::ResourceGroupManager::getSingleton(); }

// Falls back to the current directory when the VM has no such entry, which also avoids building a
// string from a null pointer.
std::string execDir() {
  const char* dir = static_cast<const char*>(ww->SCgetExtra("zelmExecDir"));
  return dir ? dir : ".";
}

// The scene and the full name of its group named by the top argument; null for NIL arguments.
SScene* sceneGroupArgs(Mmachine* m, std::string& full, const char* native = __builtin_FUNCTION()) {
  SScene* scene = handleArg<SScene>(m, ww->MMget(m, 1), native);
  std::string name;
  if (!scene || !textArg(m, ww->MMget(m, 0), name)) return nullptr;
  // Scene name and group name are joined with no separator: group Props of scene Level is
  // LevelProps. The full name is written only on success, so it means nothing when null is
  // returned.
  full = scene->GetName() + name;
  return scene;
}

// Whether scripts must leave the group alone: the engine's and OGRE's own groups, and the default
// group of another live scene, which a shorter scene's name could otherwise reach by its prefix.
bool groupRefused(SScene* scene, const std::string& full) {
  // The engine's own check comes first, then the look at default groups. With live scenes A and
  // AB, a script that names BGeneral in A gets ABGeneral; cutting General off leaves AB, another
  // scene, so the group is refused.
  if (checkGroupProtected(full)) return true;
  const std::string suffix = "General";
  // A name no longer than the suffix has no room for a scene name before it, and the size test
  // also keeps the subtraction from wrapping below zero.
  if (full.size() <= suffix.size() || full.compare(full.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return false;
  }
  SScene* owner = getSceneByName(full.substr(0, full.size() - suffix.size()));
  return owner && owner != scene;
}

// A group argument of the location natives: NIL is "General".
bool locationGroupArg(Mmachine* m, int32_t value, std::string& group) {
  // Set first so that a NIL argument returns with it in place. The name is used as given, with no
  // scene name put before it, so a scene's group has to be passed here under its full name.
  group = "General";
  return value == NIL || textArg(m, value, group);
}

// Empties a group before KQ7GroupDelete removes it: entities first, then the generated shader
// techniques, the materials, the textures and the particle templates. Users go before what they
// use, since entities refer to materials and materials to textures.
void deleteGroupContents(Mmachine* m, SScene* scene, const std::string& full) {
  // A copy, not a reference: the loop deletes nodes of the scene, and walking the live list
  // meanwhile would upset the iteration.
  const auto nodes = scene->GetNodeList();
  for (const auto& entry : nodes) {
    SNode* node = entry.second;
    // The type is tested first because the group name is a member of SEntity, not of each node.
    if (node->GetNodeType() == SNode::TYPE_ENTITY && static_cast<SEntity*>(node)->GetGroupName() == full) {
      ww->OBJdelTH(m, KQ7OBJTYPE, reinterpret_cast<intptr_t>(node));
    }
  }
  engineCall(16, EXCEPTION_LINE, [&] {
    // Asked for by pointer since the shader generator may not have been set up; then there are no
    // techniques to remove.
    auto* generator = Ogre::RTShader::ShaderGenerator::getSingletonPtr();
    if (!generator) return;
    // Names are collected first, so that the walk over the material manager is finished before the
    // generator starts changing materials.
    std::vector<std::string> names;
    auto it = Ogre::MaterialManager::getSingleton().getResourceIterator();
    while (it.hasMoreElements()) {
      const Ogre::ResourcePtr material = it.getNext();
      if (material->getGroup() == full) names.push_back(material->getName());
    }
    for (const std::string& name : names) generator->removeAllShaderBasedTechniques(name, full);
  });
  // The pointers are copied out of the scene's map before any is deleted, for the same reason as
  // the nodes above. A null map simply leaves the list empty.
  std::vector<SMaterial*> materials;
  if (SScene::MaterialMap* found = scene->GetMaterials(full)) {
    for (const auto& entry : *found) materials.push_back(entry.second);
  }
  for (SMaterial* material : materials) {
    ww->MMechostr(16, ":>>> Delete SMaterial : %s\n", material->GetName().c_str());
    ww->OBJdelTH(m, KQ7MATERIAL, reinterpret_cast<intptr_t>(material));
  }
  // Run once the objects have been deleted one by one, so that the group's entry is cleaned after
  // its materials, not while they are still being walked.
  scene->CleanGroupMaterials(full);
  std::vector<STexture*> textures;
  if (SScene::TextureMap* found = scene->GetTextures(full)) {
    for (const auto& entry : *found) textures.push_back(entry.second);
  }
  for (STexture* texture : textures) ww->OBJdelTH(m, KQ7TEXTURE, reinterpret_cast<intptr_t>(texture));
  scene->CleanGroupTextures(full);
  engineCall(16, EXCEPTION_LINE,
             [&] { Ogre::ParticleSystemManager::getSingleton().removeTemplatesByResourceGroup(full); });
}

int KQ7GroupCreate(Mmachine* m) {
  std::string full;
  SScene* scene = sceneGroupArgs(m, full);
  if (!scene) return leaveResult(m, 2, NIL);
  if (groupRefused(scene, full)) {
    ww->MMechostr(16, GROUP_PROTECTED);
    return leaveResult(m, 2, NIL);
  }
  // An existing group answers NIL with no message, so a script that creates the same group twice
  // gets 1 and then NIL.
  if (checkGroupExists(full)) return leaveResult(m, 2, NIL);
  // The answer depends on this call alone. A location that fails below is reported by its own
  // engineCall but does not change the result.
  const bool made = engineCall(16, EXCEPTION_LINE, [&] { zelmRoot->AddManualRessourceGroup(full); });
  // Each archive is added on its own, so that one missing beside the executable costs only itself.
  for (const char* archive : REDIST_ARCHIVES) {
    engineCall(16, EXCEPTION_LINE, [&] { groups().addResourceLocation(execDir() + archive, "Zip", full, true, true); });
  }
  for (const std::string& root : partitionRoots()) {
    // The archives above are searched with their subfolders, the partition roots without, and both
    // are added read-only. Each root has its own engineCall too, so one failure does not cost the
    // others.
    engineCall(16, EXCEPTION_LINE, [&] { groups().addResourceLocation(root, "ZelmFileSystem", full, false, true); });
  }
  return leaveResult(m, 2, made ? ITOO(1) : NIL);
}

int KQ7GroupDelete(Mmachine* m) {
  std::string full;
  SScene* scene = sceneGroupArgs(m, full);
  if (!scene) return leaveResult(m, 2, NIL);
  if (groupRefused(scene, full)) {
    ww->MMechostr(2, DELETE_PROTECTED);
    return leaveResult(m, 2, NIL);
  }
  if (!checkGroupExists(full)) {
    ww->MMechostr(2, "KQ7GroupDelete : Group %s do not exist\n", full.c_str());
    return leaveResult(m, 2, NIL);
  }
  // Must come before the group is removed, as the materials, textures and templates are found by
  // the group's name.
  deleteGroupContents(m, scene, full);
  // If this throws the answer is NIL, but the contents are already gone: NIL does not mean that
  // nothing changed.
  const bool removed = engineCall(16, EXCEPTION_LINE, [&] { zelmRoot->RemoveManualRessourceGroup(full); });
  return leaveResult(m, 2, removed ? ITOO(1) : NIL);
}

int KQ7GroupReload(Mmachine* m) {
  std::string full;
  SScene* scene = sceneGroupArgs(m, full);
  if (!scene) return leaveResult(m, 2, NIL);
  if (groupRefused(scene, full)) {
    ww->MMechostr(16, GROUP_PROTECTED);
    return leaveResult(m, 2, NIL);
  }
  if (!checkGroupExists(full)) return leaveResult(m, 2, NIL);
  // A local object, so it lives through the whole reload and ends when the native returns.
  SResourceLoader::ScriptCaller caller("KQ7GroupReload");
  const bool done = engineCall(16, EXCEPTION_LINE, [&] {
    // OGRE takes a group it unloads for initialised: a group never initialised (one just made, its
    // locations added since) has its scripts parsed first, or it never would be.
    if (!groups().isResourceGroupInitialised(full)) groups().initialiseResourceGroup(full);
    // The true limits the unloading to resources that OGRE can load again.
    groups().unloadResourceGroup(full, true);
    groups().initialiseResourceGroup(full);
    groups().loadResourceGroup(full);
    Ogre::GpuProgramManager& programs = Ogre::GpuProgramManager::getSingleton();
    // These managers are not limited to the group: they reload what they hold in other groups too,
    // and the false takes in resources not marked reloadable. Programs and textures come before
    // the materials that use them, and the scene's entities are rebuilt last on top of it all.
    programs.reloadAll(false);
    programs.reloadAll(false);
    Ogre::TextureManager::getSingleton().reloadAll(false);
    Ogre::MaterialManager::getSingleton().reloadAll(false);
    Ogre::MeshManager::getSingleton().reloadAll(false);
    scene->ReloadEntities();
  });
  return leaveResult(m, 2, done ? ITOO(1) : NIL);
}

int KQ7GroupList(Mmachine* m) {
  SScene* scene = handleArg<SScene>(m, ww->MMget(m, 0));
  if (!scene) return leaveResult(m, 1, NIL);
  const std::string prefix = scene->GetName();
  std::vector<std::string> names;
  for (const std::string& group : groups().getResourceGroups()) {
    // A group shorter than the prefix compares unequal and is skipped. From LevelProps in scene
    // Level the script gets Props, the form the other group natives expect, as they put the scene
    // name back on.
    if (group.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string rest = group.substr(prefix.size());
    // The scene's default group is left out of the list.
    if (rest != "General") names.push_back(rest);
  }
  return leavePushed(m, 1, [&] {
    return zelm::pushList(m, names.size(), [&](size_t i) { return zelm::pushString(m, names[i]); });
  });
}

int KQ7AddResourceLocationURL(Mmachine* m) {
  std::string group, url;
  if (!textArg(m, ww->MMget(m, 0), url) || !locationGroupArg(m, ww->MMget(m, 1), group)) {
    return leaveResult(m, 2, NIL);
  }
  SResourceLoader::ScriptCaller caller("KQ7AddResourceLocationURL");
  const bool done = engineCall(16, EXCEPTION_LINE, [&] {
    // No archive of that type may exist: asking for it first keeps the group's resources when
    // the location cannot be added.
    Ogre::ArchiveManager::getSingleton().load(url, "URL", true);
    if (checkGroupExists(group)) {
      // Listed before the group is cleared, because the list is what tells which archives to put
      // back.
      Ogre::FileInfoListPtr files = groups().findResourceFileInfo(group, "*", false);
      // Clearing returns the group to the uninitialised state, and only from there does
      // initialiseResourceGroup parse its scripts again.
      groups().clearResourceGroup(group);
      for (const Ogre::FileInfo& file : *files) {
        // Many files come from the same archive, so both tests are needed to keep one that the
        // group already has from being added again for each of its files.
        if (!groups().resourceExists(group, file.filename) &&
            !groups().resourceLocationExists(file.archive->getName(), group)) {
          groups().addResourceLocation(file.archive->getName(), file.archive->getType(), group, false, true);
        }
      }
      groups().addResourceLocation(url, "URL", group, false, true);
      groups().initialiseResourceGroup(group);
    } else {
      // OGRE makes a missing group when a location is added to it, so no separate creation is
      // needed. This branch also loads the group, which the one above does not.
      groups().addResourceLocation(url, "URL", group, false, true);
      groups().initialiseResourceGroup(group);
      groups().loadResourceGroup(group);
    }
  });
  return leaveResult(m, 2, done ? ITOO(1) : NIL);
}

int KQ7AddResourceLocationZIP(Mmachine* m) {
  std::string group, path;
  if (!slashedArg(m, ww->MMget(m, 0), path) || !locationGroupArg(m, ww->MMget(m, 1), group)) {
    return leaveResult(m, 2, NIL);
  }
  // The search is case-sensitive: a name ending in .ZIP is turned away.
  if (path.find(".zip") == std::string::npos) {
    ww->MMechostr(2, "KQ7AddResourceLocationZIP the file %s is not a .zip file", path.c_str());
    return leaveResult(m, 2, NIL);
  }
  // Checked because addResourceLocation would otherwise quietly make the group; a URL location may
  // start a new group, a zip may not.
  if (!checkGroupExists(group)) {
    ww->MMechostr(2, "KQ7AddResourceLocationZIP the group %s does not exist", group.c_str());
    return leaveResult(m, 2, NIL);
  }
  std::string location;
  // Turns the script's path into the location OGRE is given. When it fails the native answers NIL
  // before the group is touched.
  if (!ResourceLocation("KQ7AddResourceLocationZIP", path, location)) return leaveResult(m, 2, NIL);
  SResourceLoader::ScriptCaller caller("KQ7AddResourceLocationZIP");
  const bool done = engineCall(16, EXCEPTION_LINE, [&] {
    groups().addResourceLocation(location, "Zip", group, true, true);
    groups().initialiseResourceGroup(group);
  });
  return leaveResult(m, 2, done ? ITOO(1) : NIL);
}

int KQ7AddResourceLocationDirectory(Mmachine* m) {
  std::string group, directory;
  if (!textArg(m, ww->MMget(m, 0), directory) || !locationGroupArg(m, ww->MMget(m, 1), group)) {
    return leaveResult(m, 2, NIL);
  }
  std::vector<std::string> locations;
  // One directory can yield several locations, so a list comes back.
  if (!partitionLocations("KQ7AddResourceLocationDirectory", directory, locations)) return leaveResult(m, 2, NIL);
  const bool done = engineCall(16, EXCEPTION_LINE, [&] {
    // Added from last to first, so the first location of the list is the last one OGRE receives.
    // The order matters when the same file name is found in more than one of them.
    for (auto location = locations.rbegin(); location != locations.rend(); ++location) {
      groups().addResourceLocation(*location, "ZelmFileSystem", group, true, true);
    }
  });
  // An exception stops the loop, and locations added before it stay although the answer is NIL.
  // Nothing is initialised here, so the directory's scripts are not parsed by this call.
  return leaveResult(m, 2, done ? ITOO(1) : NIL);
}

}  // namespace

// A constant row carries its tagged value where a function row carries its function. The constants
// are taken from SResource, so they follow its enumeration. The zip native takes its path as P,
// the type that goes with slashedArg, while the other two take a plain S.
const NativeDefinition natKQ7Res[] = {
    {"KQ7_RESOURCE_MESH", NATIVE_CONSTANT, "I", ITOO(SResource::RESOURCE_MESH)},
    {"KQ7_RESOURCE_MATERIAL", NATIVE_CONSTANT, "I", ITOO(SResource::RESOURCE_MATERIAL)},
    {"KQ7_RESOURCE_TEXTURE", NATIVE_CONSTANT, "I", ITOO(SResource::RESOURCE_TEXTURE)},
    {"KQ7_RESOURCE_SKELETON", NATIVE_CONSTANT, "I", ITOO(SResource::RESOURCE_SKELETON)},
    {"KQ7_RESOURCE_GPUPROGRAM", NATIVE_CONSTANT, "I", ITOO(SResource::RESOURCE_GPUPROGRAM)},
    {"KQ7_RESOURCE_HIGHLEVELGPUPROGRAM", NATIVE_CONSTANT, "I", ITOO(SResource::RESOURCE_HIGHLEVELGPUPROGRAM)},
    {"KQ7_RESOURCE_COMPOSITOR", NATIVE_CONSTANT, "I", ITOO(SResource::RESOURCE_COMPOSITOR)},
    {"KQ7_RESOURCE_PARTICLE_SYSTEM", NATIVE_CONSTANT, "I", ITOO(SResource::RESOURCE_PARTICLE_SYSTEM)},
    {"KQ7GroupCreate", 2, "fun [KQ7_SCENE S] I", NATIVE_FUNCTION(KQ7GroupCreate)},
    {"KQ7GroupDelete", 2, "fun [KQ7_SCENE S] I", NATIVE_FUNCTION(KQ7GroupDelete)},
    {"KQ7GroupReload", 2, "fun [KQ7_SCENE S] I", NATIVE_FUNCTION(KQ7GroupReload)},
    {"KQ7GroupList", 1, "fun [KQ7_SCENE] [S r1]", NATIVE_FUNCTION(KQ7GroupList)},
    {"KQ7AddResourceLocationURL", 2, "fun [S S] I", NATIVE_FUNCTION(KQ7AddResourceLocationURL)},
    {"KQ7AddResourceLocationZIP", 2, "fun [S P] I", NATIVE_FUNCTION(KQ7AddResourceLocationZIP)},
    {"KQ7AddResourceLocationDirectory", 2, "fun [S S] I", NATIVE_FUNCTION(KQ7AddResourceLocationDirectory)},
};
const size_t natKQ7ResCount = sizeof natKQ7Res / sizeof natKQ7Res[0];

// Registers constants and natives in one call; the count comes from the table itself, so a new row
// needs no other change here.
int ZELMloadResources(Mmachine* m, CBmachine*) {
  return ww->PKhardpak2(m, "KQ7Res.pkg", static_cast<int32_t>(natKQ7ResCount), natKQ7Res);
}

// Nothing to release: groups and locations made by scripts are not tracked by this package.
int ZELMfreeResources() { return 0; }

}  // namespace KQ7
