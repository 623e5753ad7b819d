// The model importer's name filter (ALStringCleaner): the characters a name keeps and the
// process-wide counter whose next value it appends. The skeleton node names the bones of shared
// skeletons with it; the importer names everything it makes with it.
#pragma once

#include <map>
#include <string>
#include <vector>

class ALStringCleaner {
 public:
  // The next identifier handed out; 0 at program start, reset by the importer after each import.
  static int uids;

  // Blanks become "_" (clean blanks), then accented small a and e fold to "a" and "e" and every
  // other byte outside letters, digits, "-", "." and "_" goes (clean ASCII), then the next
  // identifier is appended (add identifier). The second switch changes nothing: letters keep
  // their case.
  static std::string cleanString(std::string name, bool addIdentifier, bool lowerCase, bool cleanAscii,
                                 bool cleanBlanks);
  static std::string cleanASCII(std::string name, bool replace, char replacement);
  static std::string cleanSpaces(std::string name, bool replace, char replacement);
  // The counter's decimal text, then the counter advanced.
  static std::string getUID();
  // The identifier the next getUID hands out, the counter left as it is.
  static std::string curentUID();
  // The counter's value, then the counter advanced.
  static int getFirstID();
  static void resetUID() { uids = 0; }
  // A name that stays one file in the folder it is written to: a name that is empty, "." or "..",
  // or that holds a path separator or a control byte, becomes "unnamed" and the next identifier.
  static std::string safeFileName(const std::string& name);

  // Latin-1 text as UTF-8: every byte from 0x80 up becomes two bytes, whatever the text held.
  static std::string to_utf8(const std::string& latin1);
  // Whether the bytes form well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
  static bool isUtf8(const std::string& text);

  // Bone names of different rigs made comparable (ALStringCleanerBones.cpp): the canonical lower-case
  // form, a coarse anatomical key, and the pairing of one list of names with another.
  static std::string normalizeBoneName(const std::string& name);
  static std::string getBoneSemantic(const std::string& name);
  static std::map<std::string, std::string> createBoneMap(const std::vector<std::string>& source,
                                                          const std::vector<std::string>& target);

  static bool invalidASCIIChar(char c);
  static bool invalidCharA(char c);
  static bool invalidCharE(char c);
  static bool isSpace(char c);
};
