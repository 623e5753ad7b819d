// Fuzz target of XML documents: the input parsed by _OpenXmlS, then its elements walked (their
// attributes, content and children, four levels down) and the whole content read back, and the
// document destroyed. Values are read from the stack after every call: any call may collect.
#include "plugin_machine.h"
#include "sxml_natives.h"

namespace {

// The head of the list [element list] on top of the stack.
int32_t head(Mmachine* m) { return MMfetch(m, OTOP(MMget(m, 0)), 0); }

void walk(Mmachine* m, int32_t list, int depth) {
  fuzz::check(MMpush(m, list) == 0, "keep the list");
  for (int i = 0; MMget(m, 0) != NIL && i < 64; i++) {
    fuzz::callNative(m, GetXmlNodeAttributes, {head(m)}, "_GetXmlNodeAttributes");
    fuzz::callNative(m, GetXmlNodeContent, {head(m)}, "_GetXmlNodeContent");
    fuzz::callNative(m, GetXmlNodeValue, {head(m)}, "_GetXmlNodeValue");
    if (depth < 4) walk(m, fuzz::callNative(m, GetXmlNodeChilds, {head(m)}, "_GetXmlNodeChilds"), depth + 1);
    MMset(m, 0, MMfetch(m, OTOP(MMget(m, 0)), 1));
  }
  MMpull(m);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Mmachine* m = fuzz::bootWith({"sxml"});
  int32_t text = fuzz::stringValue(m, data, size);
  int32_t document = fuzz::callNative(m, OpenXmlS, {fuzz::CHANNEL, text}, "_OpenXmlS");
  if (document != NIL) {
    fuzz::check(MMpush(m, document) == 0, "keep the document");
    walk(m, fuzz::callNative(m, GetXmlRootNodes, {MMget(m, 0)}, "_GetXmlRootNodes"), 0);
    fuzz::callNative(m, GetXmlContent, {MMget(m, 0)}, "_GetXmlContent");
    fuzz::callNative(m, DestroyXml, {MMpull(m)}, "_DestroyXml");
  }
  fuzz::closeChannel(m);
  return 0;
}
