// Loading one resource file of a group into the scene again: what an earlier load of a script
// defined is removed from OGRE first, then the file is parsed or loaded (see KQ7Scene.h).
#include <OgreCompositorManager.h>
#include <OgreParticleSystemManager.h>

#include <cctype>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "KQ7ResourceLoader.h"
#include "KQ7Scene.h"
#include "KQ7ZELM.h"

namespace KQ7 {

namespace {

// The script definitions one unload operation removes: lines beginning with the keyword (in any
// case) but not with the skipped one.
struct UnloadRow {
  const char* keyword;
  const char* skipped;
  Ogre::ResourceManager* (*manager)();
};

Ogre::ResourceManager* materials() { return Ogre::MaterialManager::getSingletonPtr(); }
Ogre::ResourceManager* compositors() { return Ogre::CompositorManager::getSingletonPtr(); }
Ogre::ResourceManager* programs() { return Ogre::GpuProgramManager::getSingletonPtr(); }

enum UnloadKind { UNLOAD_MATERIALS, UNLOAD_COMPOSITORS, UNLOAD_PARTICLES, UNLOAD_VERTEX, UNLOAD_FRAGMENT };

// Particle templates are no resources: their row has no manager.
const UnloadRow UNLOAD_ROWS[] = {
    {"material", nullptr, materials},
    {"compositor", nullptr, compositors},
    {"particle_system", nullptr, nullptr},
    {"vertex_program", "vertex_program_ref", programs},
    {"fragment_program", "fragment_program_ref", programs},
};

// Whether the text begins with the keyword in any case, compared as OGRE's StringUtil::startsWith
// compares (both sides lowered), without its copies.
bool beginsWith(const char* text, size_t size, const char* keyword) {
  if (!keyword) return false;
  const size_t length = std::strlen(keyword);
  if (length == 0 || length > size) return false;
  for (size_t i = 0; i < length; i++) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(keyword[i]))) {
      return false;
    }
  }
  return true;
}

bool beginsWith(const std::string& line, const char* keyword) { return beginsWith(line.data(), line.size(), keyword); }

// The name a definition line gives: the first token after the keyword that is not empty once
// trimmed and stripped of one pair of enclosing double quotes; empty when there is none.
std::string definedName(const std::string& line) {
  const Ogre::StringVector tokens = Ogre::StringUtil::split(line, " \t:");
  for (size_t i = 1; i < tokens.size(); i++) {
    std::string token = tokens[i];
    Ogre::StringUtil::trim(token);
    if (token.size() >= 2 && token.front() == '"' && token.back() == '"') token = token.substr(1, token.size() - 2);
    if (!token.empty()) return token;
  }
  return "";
}

bool trimmed(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The lines of the text that begin with the keyword of one of the kinds, trimmed as OGRE's line
// reader trims them (spaces, tabs and carriage returns at both ends); no other line names anything.
std::vector<std::string> definitionLines(const std::string& text, std::initializer_list<int> kinds) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    size_t first = at, last = end;
    while (first < last && trimmed(text[first])) first++;
    while (last > first && trimmed(text[last - 1])) last--;
    for (int kind : kinds) {
      if (!beginsWith(text.data() + first, last - first, UNLOAD_ROWS[kind].keyword)) continue;
      lines.emplace_back(text, first, last - first);
      break;
    }
    at = end + 1;
  }
  return lines;
}

void logUnloadFailure(const Ogre::Exception& e) {
  Ogre::LogManager::getSingleton().logMessage("Exception: FILE: " + std::string(__FILE__) + " LINE: " +
                                                  std::to_string(__LINE__) + " DESC: " + e.getFullDescription() + "\n",
                                              Ogre::LML_NORMAL);
}

// Removes what the script file defines of each kind in turn; false when the file could not be read
// or a kind's removal failed. Each kind logs its failure as its own reading of the file would.
bool unloadKinds(SScene& scene, const std::string& file, const std::string& group, std::initializer_list<int> kinds) {
  Ogre::LogManager& log = Ogre::LogManager::getSingleton();
  if (file.empty()) {
    for (size_t i = 0; i < kinds.size(); i++) log.logMessage("Filename is empty.", Ogre::LML_NORMAL);
    return false;
  }
  // One read of the whole file serves every kind: OGRE's line reader seeks back after each line,
  // which costs more than the parse of the same file.
  std::string text;
  try {
    Ogre::DataStreamPtr stream = Ogre::ResourceGroupManager::getSingleton().openResource(file, group, nullptr, true);
    if (!stream) return false;
    text = stream->getAsString();
    stream->close();
  } catch (const Ogre::Exception& e) {
    for (size_t i = 0; i < kinds.size(); i++) logUnloadFailure(e);
    return false;
  }
  const std::vector<std::string> lines = definitionLines(text, kinds);
  bool read = true;
  for (int kind : kinds) {
    const UnloadRow& row = UNLOAD_ROWS[kind];
    try {
      for (const std::string& line : lines) {
        if (!beginsWith(line, row.keyword) || beginsWith(line, row.skipped)) continue;
        const std::string name = definedName(line);
        if (name.empty()) continue;
        if (row.manager) {
          scene.UnloadResource(row.manager(), name, group);
        } else {
          scene.UnloadResource(Ogre::ParticleSystemManager::getSingletonPtr(), name);
        }
      }
    } catch (const Ogre::Exception& e) {
      logUnloadFailure(e);
      read = false;
    }
  }
  return read;
}

}  // namespace

bool SScene::unloadScript(const std::string& file, const std::string& group, int kind) {
  return unloadKinds(*this, file, group, {kind});
}

bool SScene::UnloadMaterials(const std::string& file, const std::string& group) {
  return unloadScript(file, group, UNLOAD_MATERIALS);
}
bool SScene::UnloadCompositors(const std::string& file, const std::string& group) {
  return unloadScript(file, group, UNLOAD_COMPOSITORS);
}
bool SScene::UnloadParticles(const std::string& file, const std::string& group) {
  return unloadScript(file, group, UNLOAD_PARTICLES);
}
bool SScene::UnloadVertexPrograms(const std::string& file, const std::string& group) {
  return unloadScript(file, group, UNLOAD_VERTEX);
}
bool SScene::UnloadFragmentPrograms(const std::string& file, const std::string& group) {
  return unloadScript(file, group, UNLOAD_FRAGMENT);
}

bool SScene::UnloadResource(Ogre::ResourceManager* manager, const std::string& name, const std::string& group) {
  if (!manager) return false;
  Ogre::ResourcePtr resource = manager->getResourceByName(name, group);
  if (!resource) return true;
  resource->unload();
  resource.reset();
  manager->remove(name, group);
  return !manager->getResourceByName(name, Ogre::RGN_AUTODETECT);
}

bool SScene::UnloadResource(Ogre::ParticleSystemManager* manager, const std::string& name) {
  if (!manager) return false;
  try {
    if (manager->getTemplate(name)) manager->removeTemplate(name, true);
  } catch (const Ogre::Exception&) {
  }
  return true;
}

bool SScene::ParseResourceScript(const std::string& group, const std::string& file,
                                 const SResource::ResourceType& kind) {
  SResourceLoader* loader = SResourceLoader::getSingletonPtr();
  Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
  Ogre::DataStreamPtr stream;
  try {
    switch (kind) {
      case SResource::RESOURCE_MATERIAL:
        unloadKinds(*this, file, group, {UNLOAD_MATERIALS, UNLOAD_VERTEX, UNLOAD_FRAGMENT});
        break;
      case SResource::RESOURCE_COMPOSITOR:
        UnloadCompositors(file, group);
        break;
      case SResource::RESOURCE_PARTICLE_SYSTEM:
        UnloadParticles(file, group);
        break;
      case SResource::RESOURCE_GPUPROGRAM:
        UnloadResource(materialManager, file, group);
        break;
      case SResource::RESOURCE_HIGHLEVELGPUPROGRAM:
        UnloadResource(Ogre::GpuProgramManager::getSingletonPtr(), file, group);
        break;
      default:
        break;
    }
    if (kind != SResource::RESOURCE_MESH && kind != SResource::RESOURCE_TEXTURE) {
      stream = groups.openResource(file, group, nullptr, true);
      // A script too large to read is refused as a script in error is: nothing new, and 1.
      if (loader && !loader->PrepareScript(stream)) return true;
    }
    if (loader) loader->SetResourceScene(this);
    switch (kind) {
      case SResource::RESOURCE_MESH:
        meshManager->load(file, group, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY,
                          Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, false, false);
        break;
      case SResource::RESOURCE_MATERIAL:
        materialManager->parseScript(stream, group);
        if (loader) loader->SyncParsedMaterials();
        break;
      case SResource::RESOURCE_TEXTURE:
        groups.declareResource(file, "Texture", group);
        break;
      case SResource::RESOURCE_SKELETON:
        skeletonManager->create(file, group)->load();
        break;
      case SResource::RESOURCE_GPUPROGRAM:
        materialManager->parseScript(stream, group);
        break;
      case SResource::RESOURCE_COMPOSITOR:
        Ogre::CompositorManager::getSingleton().parseScript(stream, group);
        break;
      case SResource::RESOURCE_PARTICLE_SYSTEM:
        Ogre::ScriptCompilerManager::getSingleton().parseScript(stream, group);
        break;
      default:
        break;
    }
  } catch (const std::exception& e) {
    // OGRE's parser also throws the standard library's exceptions, for some quotes; a refused
    // import ends the compile with one, after its own line.
    if (loader) loader->SetResourceScene(nullptr);
    if (stream) stream->close();
    if (!loader || !loader->ScriptRefused()) {
      ww->MMechostr(2, "KQ7 Error while parsing %s : %s\n", file.c_str(), e.what());
    }
    return true;
  }
  if (loader) loader->SetResourceScene(nullptr);
  if (stream) stream->close();
  return true;
}

}  // namespace KQ7
