// A strict XML reader for the checks of the XML model formats (KQ7::ALModelXml): elements with
// their attributes and text, read without recursion and nested at most as deep as asked. What it
// refuses (other encodings than UTF-8, entities other than XML's own, a DOCTYPE with declarations,
// an attribute given twice, text split around other content) could be read otherwise by Assimp's
// XML parser than by this one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace KQ7 {

class ALModelXml {
 public:
  struct Element {
    std::string_view name;
    std::vector<std::pair<std::string_view, std::string>> attributes;
    // The element's one run of text (character data or CDATA that is not all blanks), decoded.
    std::string text;
    // More than one such run: the text a parser keeps depends on the parser.
    bool splitText = false;
    std::vector<size_t> children;
    size_t parent = 0;
    unsigned int depth = 0;
  };

  // Reads the document; false with the reason. Element 0 is the root.
  bool parse(std::string_view bytes, unsigned int maxDepth, std::string& reason);
  const std::vector<Element>& elements() const { return mElements; }
  const Element& root() const { return mElements.front(); }
  const Element& at(size_t index) const { return mElements[index]; }

  // The attribute's value, or null without one.
  static const std::string* attribute(const Element& element, std::string_view name);
  // The element's name without its namespace prefix.
  static std::string_view localName(const Element& element);

 private:
  bool fail(std::string& reason, const char* what, size_t at);
  std::vector<Element> mElements;
};

}  // namespace KQ7
