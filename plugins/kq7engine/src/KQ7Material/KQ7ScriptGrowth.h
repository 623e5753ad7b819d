// How far OGRE's compiler grows the files of one compile before it translates them, bounded from
// above from their trees (KQ7::SScriptGrowth): a variable read is replaced by its value, itself
// read again, and an object takes a copy of every base it or an object in it names. A variable
// that reads itself, directly or not, would expand for ever; bases named twice over a few lines
// double at each. The script check (KQ7ScriptCheck.h) asks it after each file of a compile.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "KQ7ScriptTree.h"

namespace KQ7 {

class SScriptGrowth {
 public:
  SScriptGrowth(int64_t maxDepth, int64_t maxWords) : maxDepth(maxDepth), maxWords(maxWords) {}

  // Reads the values of the file's variables, as OGRE's lexer reads a value it expands.
  void AddDefinitions(const SScriptTree& tree);
  // False, with the reason, when a variable reads itself, variables read each other deeper than
  // the depth bound, an object inherits from itself (or from an object it is in), or the files
  // would grow by more words than the bound. `files` holds the
  // compiled file first, then its imports in the order they came.
  bool Check(const std::vector<const SScriptTree*>& files, std::string& reason) const;

 private:
  struct Value {
    int64_t words = 0;
    std::vector<std::string> reads;
    std::string file;
    unsigned line = 0;
  };
  // The words one read of each variable becomes; false with the reason on a loop or past the depth.
  bool expansions(std::map<std::string, int64_t>& words, std::string& reason) const;
  // Additions that stop far past any bound, so that a count there stays past it whatever is taken
  // off it, and two of them still add without overflow.
  static int64_t add(int64_t a, int64_t b) { return a + b > FAR ? FAR : a + b; }
  static constexpr int64_t FAR = int64_t(1) << 61;

  int64_t maxDepth;
  int64_t maxWords;
  std::map<std::string, std::vector<Value>> values;
};

}  // namespace KQ7
