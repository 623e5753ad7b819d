// The bounds a document must keep before TinyXML-2 parses it: its parser looks each attribute up
// among those before it on the element, so the time grows with the square of their number. The
// document natives (sxml_documents.cpp) and the attribute setter (sxml_elements.cpp) use them.
#pragma once

#include <cstddef>
#include <string>

constexpr size_t XML_MAX_ATTRIBUTES = 10000;   // on one element
constexpr size_t XML_MAX_NODES = 1000000;      // elements, texts, comments, declarations
// Attribute pairs compared over the whole document: two elements at the attribute limit, which
// TinyXML-2 parses in about a second here, so that a parse never holds a closing machine long.
constexpr unsigned long long XML_MAX_ATTRIBUTE_PAIRS = 2ULL * XML_MAX_ATTRIBUTES * (XML_MAX_ATTRIBUTES - 1) / 2;

// Why the text may not be parsed ("an element holds more than 10000 attributes"), or empty when it
// keeps every bound. Reads the markup only; well-formedness is the parser's to judge.
std::string xmlExcess(const char* text, size_t size);
