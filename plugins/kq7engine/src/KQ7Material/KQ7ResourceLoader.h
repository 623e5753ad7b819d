// The script-compiler listener that checks every resource script OGRE compiles and wraps the
// materials of a script that a scene parses (KQ7::SResourceLoader): the root installs the one
// loader, the scene's ParseResourceScript sets the scene for one parse and syncs the wrappers
// afterwards, and the natives that make OGRE compile scripts name themselves for its lines.
#pragma once

#include "KQ7Prerequisites.h"

#include <vector>

#include "KQ7ScriptCheck.h"

namespace KQ7 {

class SScene;
class SMaterial;

class SResourceLoader : public Ogre::Singleton<SResourceLoader>,
                        public Ogre::ScriptCompilerListener,
                        public Ogre::ResourceGroupListener,
                        private SScriptCheck::Host {
 public:
  SResourceLoader();
  ~SResourceLoader() override;

  // The native whose call makes OGRE compile scripts while this lives: the check's lines name it.
  class ScriptCaller {
   public:
    explicit ScriptCaller(const char* native);
    ~ScriptCaller();
    ScriptCaller(const ScriptCaller&) = delete;
    ScriptCaller& operator=(const ScriptCaller&) = delete;

   private:
    const char* previous;
  };

  void SetResourceScene(SScene* scene) { resourceScene = scene; }
  SScene* GetResourceScene() const { return resourceScene; }
  // Replaces a script's stream by the text OGRE is to parse; false, with the refusal's line and
  // an empty stream, when it holds more than scriptmaxbytes or OGRE's parser cannot read it. Every script stream passes here:
  // those of the natives that parse a file, and those of a group's scripts as OGRE opens them.
  bool PrepareScript(Ogre::DataStreamPtr& stream);
  // Whether the check refused the last script OGRE compiled.
  bool ScriptRefused() const { return check.Refused(); }

  // The check's steps (see KQ7ScriptCheck.h): the file's tree, each import it asks for, the final
  // tree.
  void preConversion(Ogre::ScriptCompiler* compiler, Ogre::ConcreteNodeListPtr nodes) override;
  Ogre::ConcreteNodeListPtr importFile(Ogre::ScriptCompiler* compiler, const Ogre::String& name) override;
  bool postConversion(Ogre::ScriptCompiler* compiler, const Ogre::AbstractNodeListPtr& nodes) override;
  // A material the script declares gets its wrapper in the resource scene: an existing wrapper is
  // collected and OGRE compiles its own material, a new one hands OGRE the material to fill. Once
  // the machine is closing, the compile stops here, before its next object.
  bool handleEvent(Ogre::ScriptCompiler* compiler, Ogre::ScriptCompilerEvent* event, void* returnValue) override;
  // A group's scripts: each is prepared when OGRE opens it, and none is parsed once the machine
  // is closing.
  void scriptParseStarted(const Ogre::String& script, bool& skip) override;
  void scriptParseEnded(const Ogre::String& script, bool skipped) override;

  // Points the wrappers collected since the last call at what OGRE compiled and binds their
  // techniques, then forgets them.
  void SyncParsedMaterials();
  // A wrapper being deleted leaves the collection, which must never point at it afterwards.
  void ForgetMaterial(SMaterial* material);

 private:
  // The check's host: the machine's bounds and closing flag, imports from the compile's group, and
  // lines at level 2 that name the caller.
  SScriptLimits Limits() const override;
  bool Closing() const override;
  Ogre::DataStreamPtr OpenImport(const std::string& name, const std::string& group) const override;
  void Refusal(const std::string& reason) override;
  void Note(const std::string& note) override;

  SScene* resourceScene = nullptr;
  std::vector<SMaterial*> parsedMaterials;
  SScriptCheck check{*this};
  // The stream OGRE opens for a group's script, where the loader's filter of opened streams
  // (OgreBridge::FilterOpenedStreams) finds the script it is to prepare.
  static void streamOpened(const std::string& name, Ogre::DataStreamPtr& stream);

  const char* caller = "KQ7Engine";
  // The group script OGRE is about to open, or empty.
  std::string groupScript;
};

}  // namespace KQ7
