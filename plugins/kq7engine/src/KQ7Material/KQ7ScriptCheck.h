// The check a resource script passes on its way through OGRE's script compiler, one compile at a
// time (KQ7::SScriptCheck), at three of the compiler's listener calls: the tree of the file before
// OGRE converts it, the tree of each import it asks for, read here, and OGRE's final tree before
// OGRE translates it into materials, programs, particle systems or compositors. Its host (the
// script loader, KQ7ResourceLoader.h; a test; the fuzz target) gives the bounds, says whether the
// machine is closing, opens imports and reports what the check found.
#pragma once

#include <OgreDataStream.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "KQ7ScriptGrowth.h"
#include "KQ7ScriptLimits.h"
#include "KQ7ScriptTree.h"

namespace KQ7 {

class SScriptCheck {
 public:
  class Host {
   public:
    virtual ~Host() = default;
    virtual SScriptLimits Limits() const = 0;
    virtual bool Closing() const = 0;
    // An import, opened as OGRE opens one; OGRE's exceptions pass, and fail the compile as they do.
    virtual Ogre::DataStreamPtr OpenImport(const std::string& name, const std::string& group) const = 0;
    // Why the compile was refused, once; then each value brought to its bound ("file line N: ...").
    virtual void Refusal(const std::string& reason) = 0;
    virtual void Note(const std::string& note) = 0;
  };

  explicit SScriptCheck(Host& host) : host(host) {}

  // A compile starts with the tree of its file: a refused tree is emptied.
  void PreConversion(Ogre::ConcreteNodeList& nodes);
  // The tree OGRE is to use for an import of the compile; when the import, or an earlier file of
  // the compile, is refused, an OGRE exception that ends the compile.
  Ogre::ConcreteNodeListPtr ImportFile(const std::string& name, const std::string& group);
  // OGRE's final tree of the compile: false when the compile is refused, and OGRE then makes
  // nothing of it. Values brought to their bounds are changed in the tree.
  bool PostConversion(Ogre::AbstractNodeList& nodes, const std::string& group);
  // Whether the current compile, or the last one, was refused.
  bool Refused() const { return refused; }
  // False, with the reason, when a script file of that many bytes passes the bound.
  static bool Fits(const std::string& file, int64_t bytes, const SScriptLimits& limits, std::string& reason);
  // The text of a script file as OGRE's lexer is to read it (KQ7ScriptText.h); false, with the
  // reason, when OGRE's parser cannot be given it.
  static bool Readable(const std::string& file, std::string& text, std::string& reason);

 private:
  // The tree of an import, or null when it is refused.
  Ogre::ConcreteNodeListPtr admitImport(const std::string& name, const std::string& group);
  // False, refused, when a file of the compile imports an object by name that the import lacks:
  // OGRE's report of it reads outside a file that holds nothing else.
  bool definesTargets(const SScriptTree& import);
  // Scans a file of the compile and bounds the growth of all of them; false when refused.
  bool admit(std::unique_ptr<SScriptTree> tree, const Ogre::ConcreteNodeList& nodes);
  // Refuses the compile, reporting the first reason alone.
  void refuse(const std::string& why);
  // Refuses the compile once the machine is closing; true then.
  bool stopForClosing();

  Host& host;
  SScriptLimits limits;
  SScriptParser parser;
  std::unique_ptr<SScriptGrowth> growth;
  std::vector<std::unique_ptr<SScriptTree>> files;
  // The files of the compile that gave OGRE a tree: OGRE asks for one again only while it is
  // still importing it, through a loop of imports.
  std::set<std::string> imported;
  bool refused = false;
};

}  // namespace KQ7
