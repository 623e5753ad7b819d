// What the XML natives share: the object type, documents and elements as script values, the element
// check, and the rules that keep printed documents well-formed (sxml_values.cpp).
#pragma once

#include <cstdint>
#include <string>

#include "plugin_kernel.h"
#include "sxml_document.h"

// The number OBJregister gave "OBJTYPSXML".
extern int OBJTYPSXML;

// The document of an ObjSXML value; null for NIL or a destroyed document.
SXml* documentOf(Mmachine* m, int32_t value);

// An element named by an ObjSXMLNode value, once the element check passed.
struct ElementRef {
  SXml* document = nullptr;
  tinyxml2::XMLElement* element = nullptr;
};
// The element check: the value names a live document that an object still holds and an element
// handed out of it and not removed since. Otherwise logs "<native> : bad ObjSXMLNode object.\n".
bool checkElement(Mmachine* m, int32_t value, const char* native, ElementRef& out);

// Pushes a new ObjSXMLNode value for the element, handing it out of its document. 0 or -1.
int pushElement(Mmachine* m, SXml* document, tinyxml2::XMLElement* element);
// Pushes the list of the node's child elements in document order (NIL when it has none). 0 or -1.
int pushChildElements(Mmachine* m, SXml* document, tinyxml2::XMLNode* parent);

// The text of a string value up to its first NUL; false for NIL.
bool textArg(Mmachine* m, int32_t value, std::string& out);
// Replaces the word at depth 0 by the value pushed above it.
void takePushedResult(Mmachine* m);

// An XML name (element or attribute). Bytes from 0x80 up are taken as they come, like TinyXML-2.
bool isXmlName(const std::string& name);
// No byte that XML 1.0 forbids (the controls but tab, line feed and carriage return).
bool isXmlText(const std::string& text);
