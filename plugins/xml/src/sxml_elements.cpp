// The natives on one element: its children, name, text content and attributes, adding an element
// below it and removing it with everything below.
#include <string>
#include <utility>
#include <vector>

#include "sxml_limits.h"
#include "sxml_natives.h"
#include "sxml_values.h"
#include "value_builders.h"

namespace {

// The deepest element that TinyXML-2 reads back with content of its own: it counts the document
// and the innermost content against its limit.
constexpr int MAX_DEPTH = TINYXML2_MAX_ELEMENT_DEPTH - 2;

int answer(Mmachine* m, int32_t word) {
  ww->MMset(m, 0, word);
  return 0;
}

// Counts the node itself and its ancestors up to the document, which is no element and ends the
// walk: a top-level element is at 1, its child at 2.
int depthOf(const tinyxml2::XMLNode* node) {
  int depth = 0;
  for (; node && node->ToElement(); node = node->Parent()) depth++;
  return depth;
}

// Content that may stand in a CDATA section is kept as one; "]]>" would end it early.
void setText(tinyxml2::XMLText* text, const std::string& content) {
  text->SetValue(content.c_str());
  // "a < b" is kept as a section and printed as it stands; "x]]>y" becomes ordinary text, whose
  // special characters the printer escapes.
  text->SetCData(content.find("]]>") == std::string::npos);
}

// The [name value] entries of an attribute list, NIL ones and those without a name left out. A
// list whose cells come round again ends where it first repeats.
std::vector<std::pair<std::string, std::string>> attributeEntries(Mmachine* m, int32_t list) {
  std::vector<std::pair<std::string, std::string>> entries;
  // Anything that is no cell steps to NIL, so `ahead` can take two steps at once near the end of a
  // list without a check of its own.
  auto next = [&](int32_t cell) { return ISREF(cell) ? ww->MMfetch(m, OTOP(cell), 1) : NIL; };
  int32_t cell = list, ahead = list;
  while (ISREF(cell)) {
    int32_t entry = ww->MMfetch(m, OTOP(cell), 0);
    std::string name, value;
    if (ISREF(entry) && textArg(m, ww->MMfetch(m, OTOP(entry), 0), name)) {
      // The result is not looked at: only a missing name leaves an entry out, a missing value does
      // not.
      textArg(m, ww->MMfetch(m, OTOP(entry), 1), value);
      entries.emplace_back(std::move(name), std::move(value));
    }
    cell = next(cell);
    ahead = next(next(ahead));
    if (ISREF(cell) && cell == ahead) break;
  }
  return entries;
}

}  // namespace

int GetXmlNodeChilds(Mmachine* m) {
  ElementRef ref;
  // checkElement looks the value's serials up and fills `ref` with the element and its document.
  // It refuses a value whose element was removed, so the native never reads through an old one.
  if (!checkElement(m, ww->MMget(m, 0), "_GetXmlNodeChilds", ref)) return answer(m, NIL);
  if (pushChildElements(m, ref.document, ref.element)) return -1;
  takePushedResult(m);
  return 0;
}

int GetXmlNodeValue(Mmachine* m) {
  ElementRef ref;
  if (!checkElement(m, ww->MMget(m, 0), "_GetXmlNodeValue", ref)) return answer(m, NIL);
  // The Value of an element node is its tag name; the text inside it is what _GetXmlNodeContent
  // reads.
  if (ww->Mpushstrbloc(m, ref.element->Value())) return -1;
  takePushedResult(m);
  return 0;
}

int SetXmlNodeValue(Mmachine* m) {
  int32_t nameValue = ww->MMpull(m);
  int32_t value = ww->MMget(m, 0);
  std::string name;
  if (value == NIL || !textArg(m, nameValue, name)) return answer(m, NIL);
  ElementRef ref;
  if (!checkElement(m, value, "_SetXmlNodeValue", ref)) return answer(m, NIL);
  if (!isXmlName(name)) {
    ww->MMechostr(16, "_SetXmlNodeValue : bad XML name\n");
    return answer(m, NIL);
  }
  // TinyXML-2 copies the name, so the local string may go. The element stays the same node and
  // keeps its serial, so values already handed out now show the new name.
  ref.element->SetValue(name.c_str());
  // The element value was never pulled and is itself the answer.
  return 0;
}

int GetXmlNodeContent(Mmachine* m) {
  ElementRef ref;
  if (!checkElement(m, ww->MMget(m, 0), "_GetXmlNodeContent", ref)) return answer(m, NIL);
  tinyxml2::XMLNode* first = ref.element->FirstChild();
  // Only the first child counts: "<e>a<b/>c</e>" gives "a", while "<e><b/>c</e>" and "<e/>" give
  // NIL.
  if (!first || !first->ToText()) return answer(m, NIL);
  if (ww->Mpushstrbloc(m, first->Value())) return -1;
  takePushedResult(m);
  return 0;
}

int SetXmlNodeContent(Mmachine* m) {
  int32_t textValue = ww->MMpull(m);
  int32_t value = ww->MMget(m, 0);
  if (value == NIL) return 0;
  std::string content;
  textArg(m, textValue, content);
  ElementRef ref;
  if (!checkElement(m, value, "_SetXmlNodeContent", ref)) return answer(m, NIL);
  if (!isXmlText(content)) {
    ww->MMechostr(16, "_SetXmlNodeContent : character not allowed in XML\n");
    return answer(m, NIL);
  }
  tinyxml2::XMLNode* first = ref.element->FirstChild();
  // An element that begins with something other than text, as "<e><b/></e>" does, is left
  // unchanged and answered with NIL.
  if (first && !first->ToText()) return answer(m, NIL);
  // Empty content means no text node at all: a leading text is deleted, and an element without
  // children stays as it is.
  if (first && content.empty()) {
    ref.element->DeleteChild(first);
  } else if (first) {
    setText(first->ToText(), content);
  } else if (!content.empty()) {
    // The node must come from the element's own document, since TinyXML-2 does not insert a node
    // of another one.
    tinyxml2::XMLText* text = ref.element->GetDocument()->NewText("");
    setText(text, content);
    ref.element->InsertFirstChild(text);
  }
  return 0;
}

int GetXmlNodeAttributes(Mmachine* m) {
  ElementRef ref;
  if (!checkElement(m, ww->MMget(m, 0), "_GetXmlNodeAttributes", ref)) return answer(m, NIL);
  // Collected first because pushList needs the number of entries before it starts and then asks
  // for them by index.
  std::vector<const tinyxml2::XMLAttribute*> attributes;
  for (auto* a = ref.element->FirstAttribute(); a; a = a->Next()) attributes.push_back(a);
  int k = zelm::pushList(m, attributes.size(), [&](size_t i) {
    // Name and value are pushed in this order and then joined into one [name value] tuple, the
    // shape _SetXmlNodeAttributes takes.
    if (ww->Mpushstrbloc(m, attributes[i]->Name()) || ww->Mpushstrbloc(m, attributes[i]->Value())) return -1;
    return zelm::pushTuple(m, 2);
  });
  if (k) return k;
  takePushedResult(m);
  return 0;
}

int SetXmlNodeAttributes(Mmachine* m) {
  int32_t list = ww->MMpull(m);
  int32_t value = ww->MMget(m, 0);
  if (value == NIL) return 0;
  ElementRef ref;
  if (!checkElement(m, value, "_SetXmlNodeAttributes", ref)) return answer(m, NIL);
  // The entries are copied out of the machine before the element changes, so the count and the
  // values can be checked first.
  auto entries = attributeEntries(m, list);
  // TinyXML-2 looks each name up among those set before it.
  if (entries.size() > XML_MAX_ATTRIBUTES) {
    ww->MMechostr(2, "_SetXmlNodeAttributes : refused: more than %zu attributes\n", XML_MAX_ATTRIBUTES);
    return answer(m, NIL);
  }
  // All values are checked before an old attribute is deleted, so a forbidden character leaves the
  // element as it was.
  for (const auto& entry : entries) {
    if (!isXmlText(entry.second)) {
      ww->MMechostr(16, "_SetXmlNodeAttributes : character not allowed in XML\n");
      return answer(m, NIL);
    }
  }
  while (const tinyxml2::XMLAttribute* a = ref.element->FirstAttribute()) ref.element->DeleteAttribute(a->Name());
  for (const auto& [name, text] : entries) {
    // A bad name costs only its own entry: of ["1a" "x"] and ["b" "y"] the first is logged and
    // b="y" is still set. By then the old attributes are gone.
    if (!isXmlName(name)) {
      ww->MMechostr(16, "_SetXmlNodeAttributes : bad XML name\n");
      continue;
    }
    // SetAttribute overwrites an attribute of the same name, so for ["k" "1"] and ["k" "2"] the
    // later entry wins and the element holds k="2".
    ref.element->SetAttribute(name.c_str(), text.c_str());
  }
  return 0;
}

int AddXmlNode(Mmachine* m) {
  int32_t nameValue = ww->MMpull(m);
  int32_t value = ww->MMget(m, 0);
  std::string name;
  if (value == NIL || !textArg(m, nameValue, name)) return answer(m, NIL);
  ElementRef ref;
  if (!checkElement(m, value, "_AddXmlNode", ref)) return answer(m, NIL);
  if (!isXmlName(name)) {
    ww->MMechostr(16, "_AddXmlNode : bad XML name\n");
    return answer(m, NIL);
  }
  // Every saved document must read back, and printing recurses once per level.
  if (depthOf(ref.element) >= MAX_DEPTH) {
    // The depth tested is the parent's: one at MAX_DEPTH - 1 still gets a child, which then sits
    // at MAX_DEPTH and is itself refused one.
    ww->MMechostr(16, "_AddXmlNode : document too deep\n");
    return answer(m, NIL);
  }
  auto* element = ref.element->GetDocument()->NewElement(name.c_str());
  ref.element->InsertEndChild(element);
  if (pushElement(m, ref.document, element)) return -1;
  takePushedResult(m);
  return 0;
}

int RemoveXmlNode(Mmachine* m) {
  int32_t value = ww->MMget(m, 0);
  ElementRef ref;
  if (!checkElement(m, value, "_RemoveXmlNode", ref)) return answer(m, NIL);
  // The order matters: RemoveNode walks the subtree to forget its serials, and DeleteChild then
  // frees that subtree.
  ref.document->RemoveNode(ref.element);
  // The parent of a top-level element is the document node, so top-level elements are removed the
  // same way.
  ref.element->Parent()->DeleteChild(ref.element);
  // Wipes both serials in this value. Other values of the same element keep theirs, but the
  // element serial in them no longer finds anything.
  ww->MMstore(m, OTOP(value), 0, ITOO(0));
  ww->MMstore(m, OTOP(value), 1, ITOO(0));
  return answer(m, ITOO(1));
}
