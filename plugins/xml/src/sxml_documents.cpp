// The natives on whole documents: creating, loading, printing, saving and destroying them, and
// listing and adding their top-level elements.
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "plugin_files.h"
#include "sxml_limits.h"
#include "sxml_natives.h"
#include "sxml_values.h"
#include "value_builders.h"

namespace {

// The word replaces the argument left on top of the stack, so the other arguments must have been
// pulled before.
int answer(Mmachine* m, int32_t word) {
  ww->MMset(m, 0, word);
  return 0;
}

// With the channel on top: makes the document's object, owned by the channel, in its place.
int createObject(Mmachine* m, std::unique_ptr<SXml> document) {
  // On a failed push the unique_ptr still owns the document and deletes it on return.
  if (zelm::pushPointer(m, document.get())) {
    ww->MMset(m, 0, NIL);
    return -1;
  }
  int k = ww->OBJcreate(m, OBJTYPSXML, reinterpret_cast<intptr_t>(document.get()), -1, 0);
  // Ownership passes to the machine's object only when its creation succeeded; from then on
  // destroyXmlObj deletes the document. On failure the unique_ptr does.
  if (k == 0) document.release();
  return k;
}

// Parses the text into the document once it keeps the bounds; a refusal is logged for the native.
bool parseBounded(const char* native, const char* what, SXml& document, const std::string& text) {
  std::string excess = xmlExcess(text.data(), text.size());
  if (!excess.empty()) {
    ww->MMechostr(2, "%s : load of %s refused: %s\n", native, what, excess.c_str());
    return false;
  }
  // TinyXML-2 parses a copy of its own, so the caller's text may go once this returns.
  if (document.document().Parse(text.data(), text.size()) == tinyxml2::XML_SUCCESS) return true;
  ww->MMechostr(16, "%s : load of %s failed\n", native, what);
  return false;
}

// False when the file can't be opened or a read breaks off. An empty file reads well and gives an
// empty text, which keeps the bounds and is then refused by Parse as an empty document.
bool readFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Prints to memory in the indented form, so an "r" holding an empty "b" gives "<r>", "    <b/>"
// and "</r>" on lines of their own. CStrSize counts the closing null, hence the one taken off.
std::string printed(SXml& document) {
  tinyxml2::XMLPrinter printer(nullptr, false);
  document.document().Print(&printer);
  return std::string(printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1));
}

}  // namespace

// The new document has no element yet; _AddXmlRootNode gives it one.
int CreateXml(Mmachine* m) {
  if (ww->MMget(m, 0) == NIL) return answer(m, NIL);
  return createObject(m, std::make_unique<SXml>());
}

int OpenXml(Mmachine* m) {
  // Arguments are pulled from the last one back. The channel stays on the stack, where
  // createObject needs it and where the answer goes.
  int32_t file = ww->MMpull(m);
  std::string path;
  if (ww->MMget(m, 0) == NIL) {
    ww->MMechostr(16, "_OpenXml : Channel nil.\n");
    return answer(m, NIL);
  }
  if (!textArg(m, file, path)) {
    ww->MMechostr(16, "_OpenXml : File nil.\n");
    return answer(m, NIL);
  }
  std::string text;
  if (!readFile(path, text)) {
    ww->MMechostr(16, "_OpenXml : load of %s failed\n", path.c_str());
    return answer(m, NIL);
  }
  // Held by the unique_ptr until createObject hands it over: a refused parse deletes it on return,
  // and its destructor takes its serial out of the table.
  auto document = std::make_unique<SXml>();
  if (!parseBounded("_OpenXml", path.c_str(), *document, text)) return answer(m, NIL);
  return createObject(m, std::move(document));
}

int OpenXmlS(Mmachine* m) {
  int32_t text = ww->MMpull(m);
  std::string content;
  // The content is copied out of the machine here, so nothing is read through the pulled word once
  // createObject pushes and allocates.
  if (ww->MMget(m, 0) == NIL || !zelm::stringArg(m, text, content)) return answer(m, NIL);
  auto document = std::make_unique<SXml>();
  if (!parseBounded("_OpenXmlS", "content", *document, content)) return answer(m, NIL);
  return createObject(m, std::move(document));
}

int SaveXml(Mmachine* m) {
  int32_t file = ww->MMpull(m);
  int32_t value = ww->MMget(m, 0);
  std::string path;
  if (value == NIL || !textArg(m, file, path)) {
    ww->MMechostr(16, "_SaveXml : param nil.\n");
    return answer(m, NIL);
  }
  SXml* document = documentOf(m, value);
  if (!document) {
    ww->MMechostr(16, "_SaveXml : bad ObjSXML object.\n");
    return answer(m, NIL);
  }
  // Printed first and written beside the old file, which a failed save leaves as it was.
  std::string error;
  if (!zelm::writeFileAtomically(path, printed(*document), error)) {
    ww->MMechostr(16, "_SaveXml : error on save file.\n");
    return answer(m, NIL);
  }
  return answer(m, ITOO(1));
}

int GetXmlContent(Mmachine* m) {
  int32_t value = ww->MMget(m, 0);
  if (value == NIL) {
    ww->MMechostr(16, "_GetXmlContent : param nil.\n");
    return answer(m, NIL);
  }
  SXml* document = documentOf(m, value);
  if (!document) {
    ww->MMechostr(16, "_GetXmlContent : bad ObjSXML object.\n");
    return answer(m, NIL);
  }
  // A failed push is passed on as -1, unlike a bad argument, which is logged and answered with
  // NIL.
  if (zelm::pushString(m, printed(*document))) return -1;
  takePushedResult(m);
  return 0;
}

int DestroyXml(Mmachine* m) {
  int32_t value = ww->MMget(m, 0);
  if (value == NIL) {
    ww->MMechostr(16, "_DestroyXml : object NIL");
    return answer(m, NIL);
  }
  // The document is deleted by way of its machine object, so that destroyXmlObj clears the
  // object's pointer before it frees the tree. The answer is 0 whether or not the word named a
  // document.
  ww->OBJdelTM(m, OBJTYPSXML, value);
  return answer(m, ITOO(0));
}

int GetXmlRootNodes(Mmachine* m) {
  int32_t value = ww->MMget(m, 0);
  if (value == NIL) return answer(m, NIL);
  SXml* document = documentOf(m, value);
  if (!document) {
    ww->MMechostr(16, "_GetXmlRootNodes : bad ObjSXML object.\n");
    return answer(m, NIL);
  }
  // The XMLDocument is itself a node of the tree, so the helper that lists an element's children
  // lists the top-level elements too.
  if (pushChildElements(m, document, &document->document())) return -1;
  takePushedResult(m);
  return 0;
}

int AddXmlRootNode(Mmachine* m) {
  int32_t nameValue = ww->MMpull(m);
  int32_t value = ww->MMget(m, 0);
  std::string name;
  if (value == NIL || !textArg(m, nameValue, name)) return answer(m, NIL);
  SXml* document = documentOf(m, value);
  if (!document) {
    ww->MMechostr(16, "_AddXmlRootNode : bad ObjSXML object.\n");
    return answer(m, NIL);
  }
  // TinyXML-2 takes a name as it comes and would print it unescaped, so a name such as "a b" has
  // to be stopped before the element is made.
  if (!isXmlName(name)) {
    ww->MMechostr(16, "_AddXmlRootNode : bad XML name\n");
    return answer(m, NIL);
  }
  tinyxml2::XMLDocument& tree = document->document();
  auto* element = tree.NewElement(name.c_str());
  // NewElement only makes the element; this links it in after whatever the document already holds.
  // A second call therefore adds a second top-level element.
  tree.InsertEndChild(element);
  if (pushElement(m, document, element)) return -1;
  takePushedResult(m);
  return 0;
}
