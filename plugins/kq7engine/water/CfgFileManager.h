// The water configuration file: every setting of the water object saved as text and applied back,
// and the line syntax of that text (typed setting lines, "<int>Name=value\n", and their readers),
// which every module and noise uses for its own section. Owned by the water object.
#pragma once

#include <OgreConfigFile.h>
#include <OgreVector.h>

#include <string>
#include <utility>
#include <vector>

#include "Size.h"

namespace Hydrax {

class Hydrax;

class CfgFileManager {
 public:
  explicit CfgFileManager(Hydrax* hydrax) : mHydrax(hydrax) {}

  Hydrax* getHydrax() const { return mHydrax; }

  // Writes the file into the directory and makes the directory a location of the "Hydrax" group;
  // false, the old file left whole, when the name is not a plain file name or the write fails.
  bool save(const std::string& fileName, const std::string& path) const;
  // Applies a file of the "Hydrax" group; false when it is not there or of another version. A file
  // that cannot be read raises OGRE's exception.
  bool load(const std::string& fileName) const;
  // The steps of save and load.
  std::string _getVersionCfgString() const;
  std::string _getComponentsCfgString() const;
  std::string _getRttCfgString() const;
  bool _saveToFile(const std::string& data, const std::string& fileName, const std::string& path) const;
  void _loadCfgFile(const std::string& fileName, std::pair<bool, Ogre::ConfigFile>& result) const;
  bool _checkVersion(Ogre::ConfigFile& file) const;
  void _loadComponentsSettings(Ogre::ConfigFile& file) const;
  void _loadRttSettings(Ogre::ConfigFile& file) const;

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
