// Documents and elements as script values, the element check and the XML text rules (see
// sxml_values.h).
#include "sxml_values.h"

#include <vector>

#include "value_builders.h"

// Converts XML documents and elements to and from script values, and holds the byte rules for
// names and text. An element travels as a tuple of two serials, the element's and then its
// document's, so checkElement looks both up again on every use instead of following a stored
// address. pushElement builds that tuple, and pushChildElements makes a list of them.
int OBJTYPSXML = -1;

namespace {

// A serial kept in a pointer-width block, as pointers are.
int pushSerial(Mmachine* m, uint64_t serial) {
  return zelm::pushPointer(m, reinterpret_cast<void*>(static_cast<uintptr_t>(serial)));
}

uint64_t serialOf(Mmachine* m, int32_t field) {
  return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(zelm::pointerOf(m, field)));
}

bool isNameStart(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}

bool isNameChar(unsigned char c) { return isNameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-'; }

// The document object holds the document and its value still names it.
bool heldByObject(Mmachine* m, SXml* document) {
  // The record is found by the document's address, so its value is read back and must give the
  // same document.
  int32_t record = ww->OBJfindTH(m, OBJTYPSXML, reinterpret_cast<intptr_t>(document));
  return record >= 0 && documentOf(m, ww->MMfetch(m, record, 0)) == document;
}

}  // namespace

SXml* documentOf(Mmachine* m, int32_t value) { return zelm::objectOf<SXml>(m, value); }

bool checkElement(Mmachine* m, int32_t value, const char* native, ElementRef& out) {
  // Cleared first, so a value that is no tuple, or names no live document, leaves both pointers
  // null.
  out = ElementRef{};
  if (const int32_t block = zelm::tupleBlock(m, value, 2); block >= 0) {
    uint64_t element = serialOf(m, ww->MMfetch(m, block, 0));
    SXml* document = SXml::find(serialOf(m, ww->MMfetch(m, block, 1)));
    // The lookup can still give a null element while document is set, so success is judged by
    // element alone.
    if (element && document && heldByObject(m, document)) out = ElementRef{document, document->element(element)};
  }
  if (out.element) return true;
  ww->MMechostr(16, "%s : bad ObjSXMLNode object.\n", native);
  return false;
}

int pushElement(Mmachine* m, SXml* document, tinyxml2::XMLElement* element) {
  // The push order fixes the fields: element serial in field 0, document serial in field 1, as
  // checkElement reads them.
  if (pushSerial(m, document->handOut(element)) || pushSerial(m, document->serial())) return -1;
  return zelm::pushTuple(m, 2);
}

int pushChildElements(Mmachine* m, SXml* document, tinyxml2::XMLNode* parent) {
  // Collected first because pushList needs the count before it builds the list.
  std::vector<tinyxml2::XMLElement*> children;
  for (auto* child = parent->FirstChildElement(); child; child = child->NextSiblingElement()) children.push_back(child);
  return zelm::pushList(m, children.size(), [&](size_t i) { return pushElement(m, document, children[i]); });
}

bool textArg(Mmachine* m, int32_t value, std::string& out) {
  if (!zelm::stringArg(m, value, out)) return false;
  // Assigning from the C string cuts at the first NUL: the five bytes a, b, NUL, c, d become "ab".
  out = out.c_str();
  return true;
}

void takePushedResult(Mmachine* m) {
  int32_t result = ww->MMpull(m);
  ww->MMset(m, 0, result);
}

bool isXmlName(const std::string& name) {
  if (name.empty() || !isNameStart(static_cast<unsigned char>(name[0]))) return false;
  // The first character is tested again, harmlessly, since each name start is also a name
  // character: "a-1" passes and "-a" has already failed.
  for (unsigned char c : name) {
    if (!isNameChar(c)) return false;
  }
  return true;
}

bool isXmlText(const std::string& text) {
  // The unsigned type matters: as signed char, bytes from 0x80 up would be negative and fail the
  // test against 0x20.
  for (unsigned char c : text) {
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
  }
  return true;
}
