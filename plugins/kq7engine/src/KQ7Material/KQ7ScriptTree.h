// What one resource script's concrete tree holds that decides how far OGRE's compiler grows it:
// the nesting of its braces, its objects with the bases they name, the variables it sets and reads
// (KQ7::SScriptTree), and OGRE's own reading of a text into such a tree (KQ7::SScriptParser). The
// script check (KQ7ScriptCheck.h) scans each file of a compile with them before OGRE converts it.
#pragma once

#include <OgreScriptCompiler.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace KQ7 {

class SScriptTree {
 public:
  // A top-level object: the name other objects inherit it by, the nodes of its tree, the
  // variables it reads and the bases named in it (its own first, then those of the objects in it).
  struct Object {
    std::string name;
    int64_t nodes = 0;
    std::vector<std::string> reads;
    std::vector<std::string> bases;
  };
  // A "set $name value" anywhere in the file.
  struct Definition {
    std::string name, value;
    unsigned line = 0;
  };

  // Scans the tree of one file; false, with the reason, when braces nest deeper than `maxDepth`.
  bool Scan(const Ogre::ConcreteNodeList& nodes, int64_t maxDepth, std::string& reason);

  std::string file;
  std::vector<Object> objects;
  // Variables read outside any object.
  std::vector<std::string> reads;
  std::vector<Definition> definitions;
  // The sources of the file's imports, in their order, and the object each asks for ("*" for all).
  std::vector<std::string> imports;
  std::vector<std::string> targets;
};

// OGRE's lexer and parser, which OGRE does not export, reached through a compiler of its own
// whose listener takes the concrete tree before that compiler would convert it.
class SScriptParser {
 public:
  SScriptParser();
  ~SScriptParser();
  // The concrete tree of a text its parser can read (KQ7ScriptText.h); OGRE's parse errors pass as
  // its exceptions.
  Ogre::ConcreteNodeListPtr Parse(const std::string& text, const std::string& source);

 private:
  class Capture;
  std::unique_ptr<Capture> capture;
  std::unique_ptr<Ogre::ScriptCompiler> compiler;
};

// Empties the tree one node at a time: a tree nested deeper than the stack would hold is released
// without the recursion of its destructors.
void DismantleTree(Ogre::ConcreteNodeList& nodes);

}  // namespace KQ7
