// Fuzz target of XML documents: the input parsed by _OpenXmlS, then its elements walked (their
// attributes, content and children, four levels down) and the whole content read back, and the
// document destroyed. Values are read from the stack after every call: any call may collect.
#include "plugin_machine.h"
#include "sxml_natives.h"

namespace {

// The head of the list [element list] on top of the stack.
int32_t head(Mmachine* m) { return MMfetch(m, OTOP(MMget(m, 0)), 0); }

// Runs a native of one element, the head of the list on top.
int32_t onHead(Mmachine* m, int (*native)(Mmachine*), const char* what) {
  fuzz::pushWord(m, head(m));
  return fuzz::callNative(m, native, 1, what);
}

void walk(Mmachine* m, int32_t list, int depth) {
  fuzz::pushWord(m, list);
  for (int i = 0; MMget(m, 0) != NIL && i < 64; i++) {
    onHead(m, GetXmlNodeAttributes, "_GetXmlNodeAttributes");
    onHead(m, GetXmlNodeContent, "_GetXmlNodeContent");
    onHead(m, GetXmlNodeValue, "_GetXmlNodeValue");
    if (depth < 4) walk(m, onHead(m, GetXmlNodeChilds, "_GetXmlNodeChilds"), depth + 1);
    MMset(m, 0, MMfetch(m, OTOP(MMget(m, 0)), 1));
  }
  MMpull(m);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Mmachine* m = fuzz::bootWith({"sxml"});
  fuzz::pushWord(m, fuzz::CHANNEL);
  fuzz::pushBytes(m, data, size);
  int32_t document = fuzz::callNative(m, OpenXmlS, 2, "_OpenXmlS");
  if (document != NIL) {
    fuzz::pushWord(m, document);
    fuzz::pushWord(m, MMget(m, 0));
    walk(m, fuzz::callNative(m, GetXmlRootNodes, 1, "_GetXmlRootNodes"), 0);
    fuzz::pushWord(m, MMget(m, 0));
    fuzz::callNative(m, GetXmlContent, 1, "_GetXmlContent");
    fuzz::callNative(m, DestroyXml, 1, "_DestroyXml");
  }
  fuzz::closeChannel(m);
  return 0;
}
