// What the water's unit tests share: OGRE's log kept in memory for the "[Hydrax] " lines, and a
// configuration file parsed from text the way the water's loader parses its files.
#pragma once

#include <OgreConfigFile.h>
#include <OgreDataStream.h>
#include <OgreLogManager.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class WaterTest : public ::testing::Test, public Ogre::LogListener {
 protected:
  void SetUp() override {
    logs = std::make_unique<Ogre::LogManager>();
    logs->createLog("water-test", true, false, true)->addListener(this);
  }
  void TearDown() override { logs.reset(); }
  void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel level, bool maskDebug, const Ogre::String&,
                     bool&) override {
    if (message.rfind("[Hydrax] ", 0) != 0) return;
    EXPECT_EQ(level, Ogre::LML_NORMAL) << message;
    EXPECT_FALSE(maskDebug) << message;
    lines.push_back(message);
  }
  bool logged(const std::string& line) const {
    for (const std::string& l : lines) {
      if (l == line) return true;
    }
    return false;
  }

  static Ogre::ConfigFile parse(const std::string& text) {
    Ogre::ConfigFile file;
    Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(const_cast<char*>(text.data()), text.size(), false, true));
    file.load(stream, "\t:=", true);
    return file;
  }

  std::unique_ptr<Ogre::LogManager> logs;
  std::vector<std::string> lines;
};
