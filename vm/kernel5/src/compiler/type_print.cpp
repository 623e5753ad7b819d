// The printer of type graphs in normalised text: variables numbered by first appearance, cycles
// as back-references. Type checker messages and stored types come from here.
#include <string>
#include <vector>

#include "compiler/type_nodes.h"
#include "compiler/types.h"
#include "log.h"
#include "string_values.h"

char TPres[TYPE_TEXT_SIZE];
int TPind = 0;
int TPnum = 0;

namespace {

// One print: the path from the root and the variable names in numbering order. Nothing here
// allocates in the heap, so node words stay valid for the whole print.
struct Printer {
  const Mmachine* m;
  std::vector<int32_t> path;
  std::vector<std::string> variables;
  bool full = false;

  void put(const char* s) {
    for (; *s; s++) {
      if (TPind >= TYPE_TEXT_SIZE - 1) {
        full = true;
        return;
      }
      TPres[TPind++] = *s;
    }
    TPres[TPind] = 0;
  }

  void putHex(char prefix, uint32_t n) {
    char text[16];
    TPhexName(text, prefix, n);
    put(text);
  }

  // Numbers a variable by its name; an empty name stands for a missing node, new each time.
  void variable(const std::string& name) {
    size_t i = 0;
    while (!name.empty() && i < variables.size() && variables[i] != name) i++;
    if (name.empty() || i == variables.size()) {
      i = variables.size();
      variables.push_back(name);
    }
    TPnum = static_cast<int>(variables.size());
    putHex('u', static_cast<uint32_t>(i));
  }

  void TPsolve2(int32_t word) {
    if (full) return;
    word = TPrepresentative(m, word);
    if (word == NIL) {
      variable("");
      return;
    }
    for (size_t h = 1; h <= path.size(); h++) {
      if (path[path.size() - h] == word) {
        putHex('r', static_cast<uint32_t>(h));
        return;
      }
    }
    const char* name = TPnodeName(m, word);
    if (name[0] != '#') {
      variable(name[0] ? name : "\x01");
      return;
    }
    bool tuple = TPhasName(m, word, "#tup");
    bool function = TPhasName(m, word, "#fun");
    bool array = TPhasName(m, word, "#tab");
    if (!tuple && !function && !array) {
      put(name + 1);
      return;
    }
    path.push_back(word);
    int32_t n = TPchildCount(m, word);
    if (tuple) put("[");
    if (function) put("fun ");
    if (array) put("tab ");
    for (int32_t i = 0; i < n && !full; i++) {
      if (i > 0) put(" ");
      TPsolve2(TPchild(m, word, i));
    }
    if (tuple) put("]");
    path.pop_back();
  }
};

}  // namespace

int TPprintGraph(Mmachine* m, int32_t word) {
  TPind = 0;
  TPnum = 0;
  TPres[0] = 0;
  Printer p{m, {}, {}};
  p.TPsolve2(word);
  if (!p.full) return 0;
  MMechostr(2, "(!) Type text longer than %d characters\n", TYPE_TEXT_SIZE - 1);
  return -1;
}

int TPsolvenode(Mmachine* m) {
  int k = TPprintGraph(m, MMget(m, 0));
  if (k) return k;
  MMpull(m);
  return Mpushstring(m, TPres);
}
