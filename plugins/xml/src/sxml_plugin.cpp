// The "sxml" plugin's entry points, its package "sXml.pkg-1.0" and the destroy callback of its
// documents; the kernel's plugin loader calls the load and unload functions.
#include "guards.h"
#include "natives.h"
#include "sxml_natives.h"
#include "sxml_values.h"

namespace {

// Every native runs guarded: TinyXML-2 and the standard containers may throw on allocation.
#define SXML_NATIVE(name, arity, type)                                                               \
  {                                                                                                  \
    "_" #name, arity, type, NATIVE_FUNCTION(+[](Mmachine* m) {                                       \
      return zelm::runGuarded(m, "_" #name, arity, [m] { return name(m); });                          \
    })                                                                                               \
  }

// The number in a row must match the arguments in its type, as 2 does for "fun [Chn P] ObjSXML":
// the native pulls all but the first and leaves its answer in that one's place.
const NativeDefinition sxmlDef[] = {
    {"ObjSXML", NATIVE_TYPE, nullptr, 0},
    {"ObjSXMLNode", NATIVE_TYPE, nullptr, 0},
    SXML_NATIVE(CreateXml, 1, "fun [Chn] ObjSXML"),
    SXML_NATIVE(OpenXml, 2, "fun [Chn P] ObjSXML"),
    SXML_NATIVE(OpenXmlS, 2, "fun [Chn S] ObjSXML"),
    SXML_NATIVE(SaveXml, 2, "fun [ObjSXML W] I"),
    SXML_NATIVE(DestroyXml, 1, "fun [ObjSXML] I"),
    SXML_NATIVE(GetXmlRootNodes, 1, "fun [ObjSXML] [ObjSXMLNode r1]"),
    SXML_NATIVE(GetXmlNodeChilds, 1, "fun [ObjSXMLNode] [ObjSXMLNode r1]"),
    SXML_NATIVE(GetXmlNodeValue, 1, "fun [ObjSXMLNode] S"),
    SXML_NATIVE(SetXmlNodeValue, 2, "fun [ObjSXMLNode S] ObjSXMLNode"),
    SXML_NATIVE(GetXmlNodeContent, 1, "fun [ObjSXMLNode] S"),
    SXML_NATIVE(SetXmlNodeContent, 2, "fun [ObjSXMLNode S] ObjSXMLNode"),
    SXML_NATIVE(GetXmlNodeAttributes, 1, "fun [ObjSXMLNode] [[S S] r1]"),
    SXML_NATIVE(SetXmlNodeAttributes, 2, "fun [ObjSXMLNode [[S S] r1]] ObjSXMLNode"),
    SXML_NATIVE(RemoveXmlNode, 1, "fun [ObjSXMLNode] I"),
    SXML_NATIVE(AddXmlRootNode, 2, "fun [ObjSXML S] ObjSXMLNode"),
    SXML_NATIVE(AddXmlNode, 2, "fun [ObjSXMLNode S] ObjSXMLNode"),
    SXML_NATIVE(GetXmlContent, 1, "fun [ObjSXML] S"),
};
// Two types and seventeen natives; adding a row means raising this number too.
static_assert(sizeof sxmlDef / sizeof sxmlDef[0] == 19, "the package has 19 rows");

// Called with the object's word when the machine deletes it. The pointer is cleared before the
// delete so that the word no longer leads to freed memory. The SXml destructor then drops the
// document's serial, which makes the element values of that document fail as well. A word that
// names no document is passed over.
int destroyXmlObj(Mmachine* m, intptr_t, int32_t value) {
  SXml* document = documentOf(m, value);
  if (document) {
    zelm::clearPointer(m, value);
    delete document;
  }
  return 0;
}

}  // namespace

int InitSXML(Mmachine* m) {
  // The type has to be registered before a native can run, since createObject and _DestroyXml pass
  // OBJTYPSXML to the machine.
  OBJTYPSXML = ww->OBJregister(0, 1, destroyXmlObj, "OBJTYPSXML");
  return ww->PKhardpak2(m, "sXml.pkg-1.0", sizeof sxmlDef / sizeof sxmlDef[0], sxmlDef);
}

int ZelmSxmlLoadPlugin(Mmachine* m, CBmachine* table) {
  // Must come first: InitSXML already calls the kernel through `ww`.
  zelm::keepKernel(m, table);
  return InitSXML(m);
}

// Frees nothing itself: each document belongs to a machine object and goes with it through
// destroyXmlObj.
int ZelmSxmlUnloadPlugin() { return 0; }
