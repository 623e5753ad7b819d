// The strict XML reader of the model checks (see ALModelXml.h).
#include "ALModelXml.h"

#include <cstdint>
#include <cstring>

namespace KQ7 {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isNameByte(char c) {
  // Plain char may be signed, which would make bytes from 0x80 up negative and fail the last test.
  // Those bytes are accepted as parts of UTF-8 names without checking the sequences.
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == ':' ||
         u == '-' || u == '.' || u >= 0x80;
}

// Each branch puts the top bits in the lead byte and six bits in each following one: 0xE9 becomes
// C3 A9, and 0x20AC becomes E2 82 AC.
void appendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Character data with XML's five entities and character references decoded; false for another
// entity or a bare "&".
bool decode(std::string_view raw, std::string& out) {
  out.clear();
  // A reference is never shorter than the bytes it stands for, so the raw size is enough room.
  out.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); i++) {
    if (raw[i] != '&') {
      out += raw[i];
      continue;
    }
    const size_t end = raw.find(';', i);
    // The limit stops a stray "&" from pairing with a semicolon far away. The longest code point,
    // "&#x10FFFF;", has its semicolon 9 bytes on and fits.
    if (end == std::string_view::npos || end - i > 12) return false;
    const std::string_view name = raw.substr(i + 1, end - i - 1);
    static const std::pair<const char*, char> named[] = {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'}};
    bool found = false;
    for (const auto& [entity, c] : named)
      if (name == entity) out += c, found = true;
    if (!found) {
      if (name.size() < 2 || name[0] != '#') return false;
      // Only a small x marks hexadecimal, as XML has it; with "&#X41;" the X is then refused as a
      // decimal digit.
      const bool hex = name[1] == 'x';
      uint32_t code = 0;
      const std::string_view digits = name.substr(hex ? 2 : 1);
      if (digits.empty()) return false;
      for (char c : digits) {
        int digit = c >= '0' && c <= '9' ? c - '0' : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10 : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0) return false;
        code = code * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
        // Testing after each digit keeps the 32-bit value from wrapping on long input. "&#x41;"
        // goes 4, then 4 * 16 + 1 = 65, the letter A.
        if (code > 0x10FFFF) return false;
      }
      // A reference must not bring in the NUL that parse refuses as a plain byte.
      if (code == 0) return false;
      appendUtf8(out, code);
    }
    // Continues at the semicolon, which the loop's own increment then steps over.
    i = end;
  }
  return true;
}

bool allBlank(std::string_view text) {
  for (char c : text)
    if (!isSpace(c)) return false;
  return true;
}

}  // namespace

// Returns false at all times so that parse can set the reason and leave in one statement.
bool ALModelXml::fail(std::string& reason, const char* what, size_t at) {
  reason = std::string("its XML ") + what + " at byte " + std::to_string(at);
  return false;
}

// Names are compared whole, prefix included. The pointer leads into the element and lasts only as
// long as its attribute list stays unchanged.
const std::string* ALModelXml::attribute(const Element& element, std::string_view name) {
  for (const auto& [key, value] : element.attributes)
    if (key == name) return &value;
  return nullptr;
}

std::string_view ALModelXml::localName(const Element& element) {
  const size_t colon = element.name.find(':');
  return colon == std::string_view::npos ? element.name : element.name.substr(colon + 1);
}

// One pass over the bytes, with a stack of open elements in place of recursion. Element names and
// attribute keys are views into `bytes`, so the caller must keep that buffer alive while the
// elements are used; text and attribute values are copies. After false the list may be empty or
// partly filled, so root() and at() are for use after success.
bool ALModelXml::parse(std::string_view bytes, unsigned int maxDepth, std::string& reason) {
  mElements.clear();
  // The byte order mark is dropped before anything is measured, so the positions in reasons count
  // from the byte after it.
  if (bytes.size() >= 3 && memcmp(bytes.data(), "\xEF\xBB\xBF", 3) == 0) bytes.remove_prefix(3);
  if (bytes.find('\0') != std::string_view::npos) return fail(reason, "is not UTF-8", bytes.find('\0'));
  // Holds indexes, not pointers, because mElements moves its elements when it grows.
  std::vector<size_t> open;
  bool rootDone = false;
  size_t i = 0;
  auto addText = [&](std::string_view raw) {
    // Outside the root nothing but blanks may stand, whether before it or after it.
    if (open.empty()) return allBlank(raw);
    if (allBlank(raw)) return true;
    Element& element = mElements[open.back()];
    // The first run is kept and a later one just sets the flag, without being decoded. In
    // <a>x<b/>y</a> the text stays "x" and splitText becomes true; a comment between two runs
    // splits them in the same way.
    if (!element.text.empty() || element.splitText) {
      element.splitText = true;
      return true;
    }
    return decode(raw, element.text);
  };
  while (i < bytes.size()) {
    if (bytes[i] != '<') {
      // Without another "<" find gives npos, the largest size, and min turns that into the end of
      // the bytes.
      const size_t end = std::min(bytes.find('<', i), bytes.size());
      if (!addText(bytes.substr(i, end - i))) return fail(reason, "has text it cannot read", i);
      i = end;
      continue;
    }
    const std::string_view rest = bytes.substr(i);
    if (rest.substr(0, 4) == "<!--") {
      // Starting behind the opening mark keeps its own dashes from serving as the end, as they
      // would in "<!-->".
      const size_t end = bytes.find("-->", i + 4);
      if (end == std::string_view::npos) return fail(reason, "comment does not end", i);
      i = end + 3;
    } else if (rest.substr(0, 9) == "<![CDATA[") {
      const size_t end = bytes.find("]]>", i + 9);
      if (end == std::string_view::npos || open.empty()) return fail(reason, "CDATA is misplaced", i);
      Element& element = mElements[open.back()];
      const std::string_view data = bytes.substr(i + 9, end - i - 9);
      // CDATA is stored as it stands, without decoding, so "&lt;" in it remains four characters.
      // It shares the one-run rule with character data.
      if (!allBlank(data)) {
        if (!element.text.empty() || element.splitText) element.splitText = true;
        else element.text = std::string(data);
      }
      i = end + 3;
    } else if (rest.substr(0, 2) == "<?") {
      const size_t end = bytes.find("?>", i + 2);
      if (end == std::string_view::npos) return fail(reason, "declaration does not end", i);
      i = end + 2;
    } else if (rest.substr(0, 9) == "<!DOCTYPE") {
      const size_t end = bytes.find('>', i);
      // A "[" opens declarations that could define entities, which decode does not know. A DOCTYPE
      // is also refused once the root has started.
      if (end == std::string_view::npos || bytes.substr(i, end - i).find('[') != std::string_view::npos || !mElements.empty())
        return fail(reason, "DOCTYPE declares what the reader ignores", i);
      i = end + 1;
    } else if (rest.substr(0, 2) == "</") {
      size_t at = i + 2, start = at;
      while (at < bytes.size() && isNameByte(bytes[at])) at++;
      const std::string_view name = bytes.substr(start, at - start);
      while (at < bytes.size() && isSpace(bytes[at])) at++;
      // The name must equal that of the innermost open element, prefix included, so <a><b></a></b>
      // fails at its first end tag. The emptiness test has to come first, since back() needs an
      // entry.
      if (open.empty() || at >= bytes.size() || bytes[at] != '>' || mElements[open.back()].name != name)
        return fail(reason, "end tag does not match", i);
      open.pop_back();
      if (open.empty()) rootDone = true;
      i = at + 1;
    } else {
      size_t at = i + 1, start = at;
      while (at < bytes.size() && isNameByte(bytes[at])) at++;
      // Refuses both a "<" without a name and a second root element.
      if (at == start || rootDone) return fail(reason, "tag is malformed", i);
      // The stack size is the new element's depth, so a limit of 1 allows the root alone. A
      // self-closing element counts like any other.
      if (open.size() >= maxDepth) return fail(reason, "nests deeper than modelmaxdepth allows", i);
      Element element;
      element.name = bytes.substr(start, at - start);
      element.depth = static_cast<unsigned int>(open.size());
      // The root has parent 0, which is its own index, so a walk upwards must stop at index 0 or
      // depth 0.
      element.parent = open.empty() ? 0 : open.back();
      bool closed = false;
      for (;;) {
        while (at < bytes.size() && isSpace(bytes[at])) at++;
        if (at >= bytes.size()) return fail(reason, "tag does not end", i);
        if (bytes[at] == '>') {
          at++;
          break;
        }
        if (bytes[at] == '/' && at + 1 < bytes.size() && bytes[at + 1] == '>') {
          closed = true;
          at += 2;
          break;
        }
        const size_t nameStart = at;
        while (at < bytes.size() && isNameByte(bytes[at])) at++;
        const std::string_view key = bytes.substr(nameStart, at - nameStart);
        while (at < bytes.size() && isSpace(bytes[at])) at++;
        if (key.empty() || at + 1 >= bytes.size() || bytes[at] != '=') return fail(reason, "attribute is malformed", at);
        at++;
        while (at < bytes.size() && isSpace(bytes[at])) at++;
        if (at >= bytes.size() || (bytes[at] != '"' && bytes[at] != '\'')) return fail(reason, "attribute is malformed", at);
        // Searching for the same quote that opened the value lets the other kind stand inside it.
        const size_t close = bytes.find(bytes[at], at + 1);
        if (close == std::string_view::npos) return fail(reason, "attribute does not end", at);
        std::string value;
        const std::string_view raw = bytes.substr(at + 1, close - at - 1);
        // A raw "<" is not allowed in an XML attribute value, and meeting one often means that a
        // closing quote is absent.
        if (raw.find('<') != std::string_view::npos || !decode(raw, value)) return fail(reason, "attribute has text it cannot read", at);
        if (attribute(element, key)) return fail(reason, "attribute is given twice", at);
        element.attributes.emplace_back(key, std::move(value));
        at = close + 1;
      }
      // The index is taken before the push. Elements are thus stored in document order, and a
      // child's index is larger than its parent's.
      const size_t index = mElements.size();
      if (!open.empty()) mElements[open.back()].children.push_back(index);
      mElements.push_back(std::move(element));
      if (closed) {
        // A self-closing element never enters the stack, so a root such as <a/> has to be marked
        // as finished here.
        if (open.empty()) rootDone = true;
      } else {
        open.push_back(index);
      }
      i = at;
    }
  }
  // Reached at the end of the bytes: there must have been a root, and each element must have been
  // closed.
  if (mElements.empty() || !open.empty()) return fail(reason, "document does not end", bytes.size());
  return true;
}

}  // namespace KQ7
