// The scan of a document's markup against its bounds (see sxml_limits.h): one pass, counting what
// the parser would make, with quoted attribute values and the insides of comments, sections and
// declarations skipped as the parser skips them.
#include "sxml_limits.h"

#include <cstring>

namespace {

bool startsWith(const char* at, const char* end, const char* prefix) {
  size_t n = strlen(prefix);
  return static_cast<size_t>(end - at) >= n && memcmp(at, prefix, n) == 0;
}

// Past the first `closer` at or after `at`, or the end of the text.
const char* past(const char* at, const char* end, const char* closer) {
  size_t n = strlen(closer);
  for (; static_cast<size_t>(end - at) >= n; at++)
    if (memcmp(at, closer, n) == 0) return at + n;
  return end;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The tag from its "<" to past its ">", counting the attributes of a start tag ("=" outside quotes).
const char* scanTag(const char* at, const char* end, size_t& attributes) {
  char quote = 0;
  for (at++; at < end; at++) {
    if (quote) {
      if (*at == quote) quote = 0;
    } else if (*at == '"' || *at == '\'') {
      quote = *at;
    } else if (*at == '=') {
      attributes++;
    } else if (*at == '>') {
      return at + 1;
    }
  }
  return end;
}

}  // namespace

std::string xmlExcess(const char* text, size_t size) {
  const char* at = text;
  const char* end = text + size;
  size_t nodes = 0;
  unsigned long long pairs = 0;
  bool inText = false;
  while (at < end) {
    if (*at != '<') {
      // A text counts once, and only when the parser keeps it (it drops blank runs between tags).
      if (!inText && !isBlank(*at)) {
        inText = true;
        nodes++;
      }
      at++;
    } else {
      inText = false;
      if (startsWith(at, end, "<!--")) {
        at = past(at + 4, end, "-->");
        nodes++;
      } else if (startsWith(at, end, "<![CDATA[")) {
        at = past(at + 9, end, "]]>");
        nodes++;
      } else if (startsWith(at, end, "<?")) {
        at = past(at + 2, end, "?>");
        nodes++;
      } else if (startsWith(at, end, "<!")) {
        at = past(at + 2, end, ">");
        nodes++;
      } else if (startsWith(at, end, "</")) {
        at = past(at + 2, end, ">");
      } else {
        size_t attributes = 0;
        at = scanTag(at, end, attributes);
        nodes++;
        if (attributes > XML_MAX_ATTRIBUTES)
          return "an element holds more than " + std::to_string(XML_MAX_ATTRIBUTES) + " attributes";
        pairs += attributes * (attributes - 1) / 2;  // none for 0
        if (pairs > XML_MAX_ATTRIBUTE_PAIRS) return "its elements hold too many attributes to parse in time";
      }
    }
    if (nodes > XML_MAX_NODES) return "it holds more than " + std::to_string(XML_MAX_NODES) + " nodes";
  }
  return std::string();
}
