// The line syntax of the water configuration file: typed setting lines ("<int>Name=value\n") and
// their readers. Used by every module and noise to write and read its own section.
#pragma once

#include <OgreConfigFile.h>
#include <OgreVector.h>

#include <string>
#include <vector>

#include "Size.h"

namespace Hydrax {

class Hydrax;

class CfgFileManager {
 public:
  explicit CfgFileManager(Hydrax* hydrax) : mHydrax(hydrax) {}

  Hydrax* getHydrax() const { return mHydrax; }

  static std::string _getCfgString(const std::string& name, const int& value);
  static std::string _getCfgString(const std::string& name, const float& value);
  static std::string _getCfgString(const std::string& name, const bool& value);
  static std::string _getCfgString(const std::string& name, const Ogre::Vector2& value);
  static std::string _getCfgString(const std::string& name, const Ogre::Vector3& value);
  static std::string _getCfgString(const std::string& name, const Size& value);

  // A setting that is missing, or whose value does not parse, reads as zero, false, the zero
  // vector or 0 x 0; so does each missing or unparsable part of a vector or size.
  static int _getIntValue(Ogre::ConfigFile& file, const std::string& name);
  static float _getFloatValue(Ogre::ConfigFile& file, const std::string& name);
  static bool _getBoolValue(Ogre::ConfigFile& file, const std::string& name);
  static Ogre::Vector2 _getVector2Value(Ogre::ConfigFile& file, const std::string& name);
  static Ogre::Vector3 _getVector3Value(Ogre::ConfigFile& file, const std::string& name);
  static Size _getSizeValue(Ogre::ConfigFile& file, const std::string& name);

  // Exact comparison: same length, same bytes.
  static bool _isStringInList(const std::vector<std::string>& list, const std::string& text);

 private:
  Hydrax* mHydrax;
};

}  // namespace Hydrax
