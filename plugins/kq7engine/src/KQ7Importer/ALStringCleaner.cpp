// The importer's name filter and identifier counter (see ALStringCleaner.h).
#include "ALStringCleaner.h"

// Filters names one byte at a time and numbers them from one counter shared by the whole process.
// cleanString chains the blank pass, the byte filter and the counter; getUID, getFirstID and a
// safeFileName that turns a name down draw from the same counter, so their numbers interleave. The
// two UTF-8 functions stand apart and touch no state.
int ALStringCleaner::uids = 0;

bool ALStringCleaner::invalidASCIIChar(char c) {
  const unsigned char b = static_cast<unsigned char>(c);
  if (b >= 0x80) return true;
  const bool letter = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
  const bool digit = b >= '0' && b <= '9';
  return !(letter || digit || b == '-' || b == '.' || b == '_');
}

bool ALStringCleaner::invalidCharA(char c) {
  // Where char is signed, 0xE9 would arrive as a negative number; the cast puts it back at 233 so
  // that the range test holds.
  const unsigned char b = static_cast<unsigned char>(c);
  return b >= 0xE0 && b <= 0xE6;
}

bool ALStringCleaner::invalidCharE(char c) {
  const unsigned char b = static_cast<unsigned char>(c);
  return b >= 0xE8 && b <= 0xEB;
}

bool ALStringCleaner::isSpace(char c) {
  const unsigned char b = static_cast<unsigned char>(c);
  return (b >= 0x09 && b <= 0x0D) || b == 0x20;
}

std::string ALStringCleaner::cleanASCII(std::string name, bool replace, char replacement) {
  std::string out;
  for (char c : name) {
    // Both folds come before the general test, which turns down every byte from 0x80 up and would
    // drop the accents.
    if (invalidCharA(c)) {
      out += 'a';
    } else if (invalidCharE(c)) {
      out += 'e';
    } else if (invalidASCIIChar(c)) {
      if (replace) out += replacement;
    } else {
      out += c;
    }
  }
  return out;
}

std::string ALStringCleaner::cleanSpaces(std::string name, bool replace, char replacement) {
  std::string out;
  for (char c : name) {
    if (!isSpace(c)) {
      out += c;
    } else if (replace) {
      out += replacement;
    }
  }
  return out;
}

std::string ALStringCleaner::getUID() { return std::to_string(uids++); }

std::string ALStringCleaner::curentUID() { return std::to_string(uids); }

std::string ALStringCleaner::safeFileName(const std::string& name) {
  bool single = !name.empty() && name != "." && name != "..";
  // The cast keeps accented letters: as a negative signed char, 0xE9 would count as below 0x20.
  for (char c : name)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) single = false;
  return single ? name : "unnamed" + getUID();
}

int ALStringCleaner::getFirstID() { return uids++; }

std::string ALStringCleaner::to_utf8(const std::string& latin1) {
  std::string out;
  for (char c : latin1) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out += c;
    } else {
      // 0xE9 gives 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29).
      out += static_cast<char>(0xC0 | (b >> 6));
      out += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return out;
}

bool ALStringCleaner::isUtf8(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    size_t length;
    unsigned int code;
    if (b < 0x80) {
      i++;
      continue;
    } else if (b >= 0xC2 && b <= 0xDF) {
      length = 2;
      code = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3;
      code = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4;
      code = b & 0x07;
    } else {
      return false;
    }
    // i is below the size here, so the subtraction cannot wrap, and the loop below stays inside
    // the text.
    if (text.size() - i < length) return false;
    for (size_t k = 1; k < length; k++) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // Smallest code for a sequence, indexed by its length: E0 80 80 decodes to 0, below 0x800, and
    // is refused.
    const unsigned int least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

std::string ALStringCleaner::cleanString(std::string name, bool addIdentifier, bool, bool cleanAscii,
                                         bool cleanBlanks) {
  // Blanks go first: the ASCII pass would drop them, and "My Node" would end as "MyNode" instead
  // of "My_Node".
  if (cleanBlanks) name = cleanSpaces(name, true, '_');
  if (cleanAscii) name = cleanASCII(name, false, '_');
  if (addIdentifier) name += getUID();
  return name;
}
