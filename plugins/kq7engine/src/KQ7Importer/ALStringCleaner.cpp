// The importer's name filter and identifier counter (see ALStringCleaner.h).
#include "ALStringCleaner.h"

int ALStringCleaner::uids = 0;

bool ALStringCleaner::invalidASCIIChar(char c) {
  const unsigned char b = static_cast<unsigned char>(c);
  if (b >= 0x80) return true;
  const bool letter = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
  const bool digit = b >= '0' && b <= '9';
  return !(letter || digit || b == '-' || b == '.' || b == '_');
}

bool ALStringCleaner::invalidCharA(char c) {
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

std::string ALStringCleaner::cleanString(std::string name, bool addIdentifier, bool, bool cleanAscii,
                                         bool cleanBlanks) {
  if (cleanBlanks) name = cleanSpaces(name, true, '_');
  if (cleanAscii) name = cleanASCII(name, false, '_');
  if (addIdentifier) name += getUID();
  return name;
}
