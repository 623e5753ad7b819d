// The material wrapper's script files: counting the materials of a script, rewriting a script and
// writing a material's script, inside the machine's partitions (see KQ7Material.h). What the engine
// adds to live materials (generated and internal techniques, its scheme names, shadow receiver
// passes, generated programs) is taken out for the text and put back afterwards, also on failure.
#include <filesystem>

#include "KQ7EnginePaths.h"
#include "KQ7LightingManager.h"
#include "KQ7Material.h"
#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "OgreBridge.h"
#include "partitions.h"
#include "plugin_files.h"
#include "plugin_kernel.h"

namespace KQ7 {

namespace fs = std::filesystem;

namespace {

std::string generic(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

std::string withSlash(std::string path) { return path.empty() || path.back() == '/' ? path : path + "/"; }

[[noreturn]] void refuse(const std::string& path, const std::string& reason, const char* source) {
  OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, "Cannot write material script " + path + ": " + reason, source);
}

// Where a script goes: a path inside a partition root (or relative, taken as inside one) keeps its
// place below the root and is written into the first writable partition, where "_storepack" writes,
// its directory made when needed. A path in no partition is written where it names, in a user
// folder only. A ".." step, a link out of the write root and a place this machine may not write are
// refused, each with its reason.
std::string outputPath(const std::string& requested, const char* source) {
  const auto* head = static_cast<const Packdir*>(ww->SCgetExtra("FirstPack"));
  const std::string path = generic(requested);
  std::string relative;
  if (path.empty() || path[0] != '/') {
    relative = path;
  } else {
    const Packdir* entry = head;
    for (; entry; entry = entry->next) {
      const std::string root = withSlash(generic(entry->path));
      if (path.compare(0, root.size(), root) == 0) break;
    }
    if (!entry) {
      const std::string reason = WriteRefusal(path);
      if (!reason.empty()) refuse(requested, reason, source);
      return path;
    }
    relative = path.substr(withSlash(generic(entry->path)).size());
  }
  const fs::path steps(relative);
  if (relative.empty() || steps.is_absolute() || relative.back() == '/') refuse(requested, "names a folder", source);
  for (const fs::path& step : steps) {
    if (step == "..") refuse(requested, "a \"..\" step", source);
  }
  const std::string writeRoot = withSlash(FirstWritableRoot());
  if (writeRoot.empty()) refuse(requested, "no writable partition", source);
  const std::string output = (fs::path(writeRoot) / steps).lexically_normal().generic_string();
  std::error_code error;
  const std::string realRoot = withSlash(fs::weakly_canonical(writeRoot, error).generic_string());
  const std::string realOutput = fs::weakly_canonical(output, error).generic_string();
  if (error || realOutput.compare(0, realRoot.size(), realRoot) != 0) {
    refuse(requested, "a link out of the partitions", source);
  }
  // Nothing is made for a script that may not be written; the folder made is judged once more.
  std::string reason = WriteRefusal(output, true);
  if (reason.empty()) {
    fs::create_directories(fs::path(output).parent_path(), error);
    reason = WriteRefusal(output);
  }
  if (!reason.empty()) refuse(output, reason, source);
  return output;
}

// Every material OGRE holds, in the order of creation.
std::vector<Ogre::MaterialPtr> allMaterials() {
  std::vector<Ogre::MaterialPtr> list;
  auto it = Ogre::MaterialManager::getSingleton().getResourceIterator();
  while (it.hasMoreElements()) list.push_back(Ogre::static_pointer_cast<Ogre::Material>(it.getNext()));
  return list;
}

void removeGenerated(Ogre::Material* material) {
  if (SRoot* root = SRoot::getSingletonPtr()) root->RemoveGeneratedMaterial(material);
}

SShadowManager* shadowsOf(STechnique* technique) {
  SScene* scene = technique->GetParentMaterial() ? technique->GetParentMaterial()->GetScene() : nullptr;
  return scene ? scene->GetShadowManager() : nullptr;
}

}  // namespace

// What one export took off the live materials, to be put back.
struct SMaterial::ExportState {
  Ogre::MaterialSerializer serializer;
  size_t queued = 0;
  std::vector<SPass*> generatedPasses;
  std::vector<STechnique*> fromShaderGenerator;
  std::vector<STechnique*> fromLegacy;
  std::vector<STechnique*> withoutShadows;
};

void SMaterial::prepareForExport(Ogre::Material* material, ExportState& state) {
  removeInternalTechniques(material);
  const Ogre::Material::Techniques list = material->getTechniques();
  for (Ogre::Technique* technique : list) {
    if (STechnique* wrapper = TechniqueWrapperOf(technique)) {
      if (technique->getSchemeName() == OgreBridge::ShaderGeneratorScheme()) {
        technique->setSchemeName(OgreBridge::DefaultScheme());
        state.fromShaderGenerator.push_back(wrapper);
      }
      if (technique->getSchemeName() == "KQ7_LEGACY") {
        technique->setSchemeName(OgreBridge::DefaultScheme());
        state.fromLegacy.push_back(wrapper);
      }
      if (SShadowManager* shadows = shadowsOf(wrapper)) {
        shadows->CleanShadowMaterial(technique);
        state.withoutShadows.push_back(wrapper);
      }
    }
    const Ogre::Technique::Passes passes = technique->getPasses();
    for (Ogre::Pass* pass : passes) {
      SPass* wrapper = PassWrapperOf(pass);
      if (!wrapper || !wrapper->IsShaderGenerated()) continue;
      wrapper->CleanGeneratedShader();
      state.generatedPasses.push_back(wrapper);
    }
  }
}

void SMaterial::queueForExport(const Ogre::MaterialPtr& material, ExportState& state) {
  prepareForExport(material.get(), state);
  state.serializer.queueForExport(material, false, false, "");
  state.queued++;
}

void SMaterial::writeQueued(ExportState& state, const std::string& output, const char* source) {
  if (state.queued == 0) OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, "Queue is empty !", source);
  zelm::AtomicFile file(output);
  const std::string& text = state.serializer.getQueuedAsString();
  if (!file.write(text.data(), text.size()) || !file.commit()) {
    OGRE_EXCEPT(Ogre::Exception::ERR_CANNOT_WRITE_TO_FILE, "Cannot write " + output + ": " + file.error(), source);
  }
}

void SMaterial::restore(ExportState& state) {
  for (SPass* pass : state.generatedPasses) pass->BuildShader(true);
  for (STechnique* technique : state.fromShaderGenerator) technique->SetSchemeName(OgreBridge::ShaderGeneratorScheme());
  for (STechnique* technique : state.fromLegacy) technique->SetSchemeName("KQ7_LEGACY");
  for (STechnique* technique : state.withoutShadows) {
    if (SShadowManager* shadows = shadowsOf(technique)) shadows->UpdateShadowMaterial(technique->GetOgreTechniquePointer());
  }
}

int SMaterial::CountMaterialsInScript(const std::string& script) {
  int count = 0;
  for (const Ogre::MaterialPtr& material : allMaterials()) count += material->getOrigin() == script ? 1 : 0;
  return count;
}

void SMaterial::UpdateMaterialScript(const std::string& script) {
  if (script.empty()) return;
  const char* source = "SMaterial::UpdateMaterialScript";
  const std::string output = outputPath(script, source);
  ExportState state;
  try {
    for (const Ogre::MaterialPtr& material : allMaterials()) {
      removeGenerated(material.get());
      if (material->getOrigin() == script) queueForExport(material, state);
    }
    writeQueued(state, output, source);
  } catch (...) {
    restore(state);
    throw;
  }
  restore(state);
}

void SMaterial::WriteMaterialFile(const std::string& path) {
  const std::string script = path.empty() ? material->getOrigin() : path;
  if (script.empty()) return;
  const char* source = "SMaterial::WriteMaterialFile";
  const std::string output = outputPath(script, source);
  ExportState state;
  try {
    bool queued = false;
    for (const Ogre::MaterialPtr& other : allMaterials()) {
      removeGenerated(other.get());
      if (other->getGroup() == material->getGroup() && other->getOrigin() == script) {
        queueForExport(other, state);
        queued = queued || other == material;
      }
    }
    if (!queued) {
      removeGenerated(material.get());
      material->_notifyOrigin(script);
      queueForExport(material, state);
    }
    writeQueued(state, output, source);
  } catch (...) {
    restore(state);
    throw;
  }
  restore(state);
}

}  // namespace KQ7
