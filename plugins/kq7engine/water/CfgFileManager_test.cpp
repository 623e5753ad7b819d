// The water configuration's line syntax: each writer's text, and each reader on present, missing,
// mistyped and partly readable settings.
#include "CfgFileManager.h"

#include "WaterTestSupport.h"

namespace {

using Hydrax::CfgFileManager;

using WaterCfgLinesTest = WaterTest;

// Pins the setting lines to exact text, then reads such lines back through a parsed configuration
// file. Writers are checked byte by byte because the tag and name form the lookup key and other
// code builds its sections from the same lines. Readers are checked on good values and on each way
// a value can fail, where zero or false is expected. A round trip joins both halves, and list
// membership is checked separately.
TEST_F(WaterCfgLinesTest, WritersGiveTagNameValueAndLineFeed) {
  const std::pair<std::string, std::string> rows[] = {
      {CfgFileManager::_getCfgString("Octaves", 8), "<int>Octaves=8\n"},
      {CfgFileManager::_getCfgString("Depth", -42), "<int>Depth=-42\n"},
      {CfgFileManager::_getCfgString("Scale", 0.085f), "<float>Scale=0.085\n"},
      {CfgFileManager::_getCfgString("Far", 1234567.0f), "<float>Far=1.23457e+06\n"},
      {CfgFileManager::_getCfgString("Power", -0.5f), "<float>Power=-0.5\n"},
      {CfgFileManager::_getCfgString("Smooth", true), "<bool>Smooth=true\n"},
      {CfgFileManager::_getCfgString("Choppy", false), "<bool>Choppy=false\n"},
      {CfgFileManager::_getCfgString("Wind", Ogre::Vector2(1.5f, -2)), "<vector2>Wind=1.5x-2\n"},
      {CfgFileManager::_getCfgString("Lod", Ogre::Vector3(0.5f, 50, 150000)), "<vector3>Lod=0.5x50x150000\n"},
      {CfgFileManager::_getCfgString("MeshSize", Hydrax::Size(256, 128)), "<size>MeshSize=256x128\n"},
  };
  // Comparing whole strings also covers the final line feed, without which two joined settings
  // would run into one line.
  for (const auto& row : rows) EXPECT_EQ(row.first, row.second);
}

// One parsed file serves all the checks, with good and bad entries side by side, so a bad line
// must not disturb its neighbours.
TEST_F(WaterCfgLinesTest, ReadersFindTheirTypeAndReadZeroOtherwise) {
  Ogre::ConfigFile file = parse(
      "#comment\n<int>Count=-17\n<float>Scale=1.23457e+06\n<bool>On=true\n<vector2>Wind=1.5x-2\n"
      "<vector3>Position=1x2\n<vector3>Half=4xabcx6\n<size>Size=640x480\n<int>Bad=abc\n<float>Empty=\n"
      "<size>Narrow=12\n<bool>Maybe=perhaps\n");
  EXPECT_EQ(CfgFileManager::_getIntValue(file, "Count"), -17);
  // The exact comparison works because 1.23457e+06 is 1234570, a whole number that a float holds
  // exactly.
  EXPECT_EQ(CfgFileManager::_getFloatValue(file, "Scale"), 1234570.0f);
  EXPECT_TRUE(CfgFileManager::_getBoolValue(file, "On"));
  EXPECT_EQ(CfgFileManager::_getVector2Value(file, "Wind"), Ogre::Vector2(1.5f, -2));
  // Only two of three parts are given, so z is padded with empty text and reads as zero.
  EXPECT_EQ(CfgFileManager::_getVector3Value(file, "Position"), Ogre::Vector3(1, 2, 0));
  // The unreadable middle part becomes zero on its own; 4 and 6 keep their places.
  EXPECT_EQ(CfgFileManager::_getVector3Value(file, "Half"), Ogre::Vector3(4, 0, 6));
  EXPECT_EQ(CfgFileManager::_getSizeValue(file, "Size"), Hydrax::Size(640, 480));
  EXPECT_EQ(CfgFileManager::_getSizeValue(file, "Narrow"), Hydrax::Size(12, 0));
  // Unparsable, empty, missing, or written under another type's tag: zero.
  EXPECT_EQ(CfgFileManager::_getIntValue(file, "Bad"), 0);
  EXPECT_EQ(CfgFileManager::_getFloatValue(file, "Empty"), 0);
  EXPECT_FALSE(CfgFileManager::_getBoolValue(file, "Maybe"));
  // Count exists only as "<int>Count", while this reader looks up "<float>Count" and finds
  // nothing.
  EXPECT_EQ(CfgFileManager::_getFloatValue(file, "Count"), 0);
  EXPECT_EQ(CfgFileManager::_getIntValue(file, "Missing"), 0);
  EXPECT_FALSE(CfgFileManager::_getBoolValue(file, "Missing"));
  EXPECT_EQ(CfgFileManager::_getVector2Value(file, "Missing"), Ogre::Vector2::ZERO);
  EXPECT_EQ(CfgFileManager::_getVector3Value(file, "Missing"), Ogre::Vector3::ZERO);
  EXPECT_EQ(CfgFileManager::_getSizeValue(file, "Missing"), Hydrax::Size(0, 0));
}

// Negative numbers, a small fraction and a negative size go through both halves, to show that
// signs survive next to the "x" separator.
TEST_F(WaterCfgLinesTest, WrittenLinesReadBack) {
  const std::string text = CfgFileManager::_getCfgString("I", -3) + CfgFileManager::_getCfgString("F", 3.14159274f) +
                           CfgFileManager::_getCfgString("B", true) +
                           CfgFileManager::_getCfgString("V2", Ogre::Vector2(-0.25f, 1e-3f)) +
                           CfgFileManager::_getCfgString("V3", Ogre::Vector3(7, -8, 9.5f)) +
                           CfgFileManager::_getCfgString("S", Hydrax::Size(-1, 2));
  Ogre::ConfigFile file = parse(text);
  EXPECT_EQ(CfgFileManager::_getIntValue(file, "I"), -3);
  // Six significant digits.
  EXPECT_EQ(CfgFileManager::_getFloatValue(file, "F"), 3.14159f);
  EXPECT_TRUE(CfgFileManager::_getBoolValue(file, "B"));
  EXPECT_EQ(CfgFileManager::_getVector2Value(file, "V2"), Ogre::Vector2(-0.25f, 1e-3f));
  EXPECT_EQ(CfgFileManager::_getVector3Value(file, "V3"), Ogre::Vector3(7, -8, 9.5f));
  EXPECT_EQ(CfgFileManager::_getSizeValue(file, "S"), Hydrax::Size(-1, 2));
}

TEST_F(WaterCfgLinesTest, ListMembershipIsExact) {
  const std::vector<std::string> list = {"Sun", "Foam", "Depth"};
  EXPECT_TRUE(CfgFileManager::_isStringInList(list, "Foam"));
  // No trimming takes place, so a leading space is enough to make the names differ.
  EXPECT_FALSE(CfgFileManager::_isStringInList(list, " Foam"));
  EXPECT_FALSE(CfgFileManager::_isStringInList(list, "foam"));
  // A prefix must not match, since one component name can begin another, as Underwater does
  // UnderwaterReflections.
  EXPECT_FALSE(CfgFileManager::_isStringInList(list, "Fo"));
  EXPECT_FALSE(CfgFileManager::_isStringInList({}, ""));
}

}  // namespace
