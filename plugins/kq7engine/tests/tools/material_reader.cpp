// Reads material scripts with OGRE's own script compiler in a fresh OGRE root of its own (no render
// system, no engine) and prints what it made, one line per material, technique, pass and texture
// unit, for the engine tests that check the scripts the engine writes; with --errors a last line
// counts the compiler's errors, each also printed on the standard error stream:
// material_reader [--errors] FILE...
#include <OgreDataStream.h>
#include <OgreLogManager.h>
#include <OgreMaterialManager.h>
#include <OgreRoot.h>
#include <OgreScriptCompiler.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>

#include <cstdio>
#include <fstream>
#include <cstring>
#include <memory>

namespace {

const char* const GROUP = "Read";

// Counts what the compiler finds wrong in a script; OGRE's log alone would only show it.
class ErrorCounter : public Ogre::ScriptCompilerListener {
 public:
  void handleError(Ogre::ScriptCompiler*, Ogre::uint32 code, const Ogre::String& file, int line,
                   const Ogre::String& message) override {
    fprintf(stderr, "error %s:%d: %s %s\n", file.c_str(), line, Ogre::ScriptCompiler::formatErrorCode(code).c_str(),
            message.c_str());
    errors++;
  }
  int errors = 0;
};

std::string colour(const Ogre::ColourValue& c) {
  char text[96];
  snprintf(text, sizeof text, "%g %g %g %g", c.r, c.g, c.b, c.a);
  return text;
}

void print(const Ogre::Material& material) {
  printf("material %s\n", material.getName().c_str());
  for (const Ogre::Technique* technique : material.getTechniques()) {
    printf(" technique '%s' scheme %s\n", technique->getName().c_str(), technique->getSchemeName().c_str());
    for (const Ogre::Pass* pass : technique->getPasses()) {
      printf("  pass ambient %s diffuse %s\n", colour(pass->getAmbient()).c_str(), colour(pass->getDiffuse()).c_str());
      for (const Ogre::TextureUnitState* unit : pass->getTextureUnitStates()) {
        printf("   unit '%s' texture '%s'\n", unit->getName().c_str(), unit->getTextureName().c_str());
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  auto* logs = new Ogre::LogManager();
  logs->createLog("", true, false, true);
  int status = 0;
  const bool countErrors = argc > 1 && std::strcmp(argv[1], "--errors") == 0;
  {
    Ogre::Root root("", "", "");
    // Texture units name their textures through the texture manager, which a render system would
    // give; nothing is loaded.
    Ogre::DefaultTextureManager textures;
    ErrorCounter counter;
    Ogre::ScriptCompilerManager::getSingleton().setListener(&counter);
    Ogre::MaterialManager::getSingleton().initialise();
    Ogre::ResourceGroupManager::getSingleton().createResourceGroup(GROUP);
    for (int i = countErrors ? 2 : 1; i < argc; i++) {
      auto file = std::make_shared<std::ifstream>(argv[i]);
      if (!*file) {
        fprintf(stderr, "cannot open %s\n", argv[i]);
        status = 1;
        continue;
      }
      Ogre::DataStreamPtr stream(new Ogre::FileStreamDataStream(argv[i], file.get(), false));
      Ogre::MaterialManager::getSingleton().parseScript(stream, GROUP);
    }
    auto it = Ogre::MaterialManager::getSingleton().getResourceIterator();
    while (it.hasMoreElements()) {
      Ogre::ResourcePtr resource = it.getNext();
      if (resource->getGroup() == GROUP) print(static_cast<const Ogre::Material&>(*resource));
    }
    if (countErrors) printf("errors %d\n", counter.errors);
    Ogre::ScriptCompilerManager::getSingleton().setListener(nullptr);
  }
  delete logs;
  return status;
}
