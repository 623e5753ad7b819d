// Writers and readers of the water configuration's typed setting lines; the tag is part of the key,
// so a value is found only under the type it was written with.
#include "CfgFileManager.h"

#include <OgreStringConverter.h>

#include <algorithm>

namespace Hydrax {

namespace {

// Turns one typed value into a setting line and finds it again in a parsed file. Writers join a
// type tag, the name and the value; readers build the same tag and name as their key, so a tag
// changed on one side must change on the other. Vectors and sizes travel as numbers joined by "x"
// and are split there again. Absent or unreadable text becomes zero or false, so a caller cannot
// tell it from a stored zero.
std::string line(const char* tag, const std::string& name, const std::string& value) {
  return tag + name + "=" + value + "\n";
}

// Six significant digits without padding, so a float may come back slightly changed: 1234567 is
// written as 1.23457e+06 and reads as 1234570.
std::string text(const float& value) { return Ogre::StringConverter::toString(value, 6, 0, ' '); }

template <typename T>
T parsed(const std::string& text) {
  T value = T();
  // The reset makes the result zero or false after a failed parse, whatever the parser left in the
  // variable.
  if (!Ogre::StringConverter::parse(text, value)) value = T();
  return value;
}

// The parts of a vector or size, split at "x"; parts that are absent read as empty text.
std::vector<std::string> parts(Ogre::ConfigFile& file, const std::string& key, size_t count) {
  std::vector<std::string> split = Ogre::StringUtil::split(file.getSetting(key), "x");
  // Lets callers index every part without a check. "12" read as a size becomes "12" and "", hence
  // 12 x 0; a part beyond the count is dropped.
  split.resize(count);
  return split;
}

}  // namespace

std::string CfgFileManager::_getCfgString(const std::string& name, const int& value) {
  return line("<int>", name, Ogre::StringConverter::toString(static_cast<Ogre::int32>(value)));
}

std::string CfgFileManager::_getCfgString(const std::string& name, const float& value) {
  return line("<float>", name, text(value));
}

std::string CfgFileManager::_getCfgString(const std::string& name, const bool& value) {
  return line("<bool>", name, value ? "true" : "false");
}

std::string CfgFileManager::_getCfgString(const std::string& name, const Ogre::Vector2& value) {
  // Neither a sign nor an exponent brings an "x" into a float's text, so the split on reading
  // stays unambiguous.
  return line("<vector2>", name, text(value.x) + "x" + text(value.y));
}

std::string CfgFileManager::_getCfgString(const std::string& name, const Ogre::Vector3& value) {
  return line("<vector3>", name, text(value.x) + "x" + text(value.y) + "x" + text(value.z));
}

std::string CfgFileManager::_getCfgString(const std::string& name, const Size& value) {
  return line("<size>", name,
              Ogre::StringConverter::toString(static_cast<Ogre::int32>(value.Width)) + "x" +
                  Ogre::StringConverter::toString(static_cast<Ogre::int32>(value.Height)));
}

int CfgFileManager::_getIntValue(Ogre::ConfigFile& file, const std::string& name) {
  return parsed<Ogre::int32>(file.getSetting("<int>" + name));
}

float CfgFileManager::_getFloatValue(Ogre::ConfigFile& file, const std::string& name) {
  return parsed<float>(file.getSetting("<float>" + name));
}

bool CfgFileManager::_getBoolValue(Ogre::ConfigFile& file, const std::string& name) {
  return parsed<bool>(file.getSetting("<bool>" + name));
}

Ogre::Vector2 CfgFileManager::_getVector2Value(Ogre::ConfigFile& file, const std::string& name) {
  const std::vector<std::string> p = parts(file, "<vector2>" + name, 2);
  return Ogre::Vector2(parsed<float>(p[0]), parsed<float>(p[1]));
}

Ogre::Vector3 CfgFileManager::_getVector3Value(Ogre::ConfigFile& file, const std::string& name) {
  const std::vector<std::string> p = parts(file, "<vector3>" + name, 3);
  return Ogre::Vector3(parsed<float>(p[0]), parsed<float>(p[1]), parsed<float>(p[2]));
}

Size CfgFileManager::_getSizeValue(Ogre::ConfigFile& file, const std::string& name) {
  const std::vector<std::string> p = parts(file, "<size>" + name, 2);
  return Size(parsed<Ogre::int32>(p[0]), parsed<Ogre::int32>(p[1]));
}

bool CfgFileManager::_isStringInList(const std::vector<std::string>& list, const std::string& text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

}  // namespace Hydrax
