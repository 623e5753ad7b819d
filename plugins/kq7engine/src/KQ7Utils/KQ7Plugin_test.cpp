// Engine plugins: file names, loads that always fail, unloads of strangers, the one manager, and
// script-function values.
#include "KQ7Plugin.h"

#include <gtest/gtest.h>

#include <memory>

#include "KQ7PluginManager.h"
#include "KQ7ScriptFunction.h"

namespace {

// OGRE's log, kept in memory, for the lines the plugins write.
class EnginePluginTest : public ::testing::Test, public Ogre::LogListener {
 protected:
  // SPlugin::Load logs through the LogManager singleton, so one must exist before a test calls it.
  // The last flag keeps the log from writing a file; the fixture listens instead.
  void SetUp() override {
    logs = std::make_unique<Ogre::LogManager>();
    logs->createLog("test", true, false, true)->addListener(this);
  }
  // Destroys the log while its listener, this fixture, is still whole, and clears the singleton
  // for the next test's SetUp.
  void TearDown() override { logs.reset(); }
  void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel level, bool, const Ogre::String&,
                     bool&) override {
    lines += message + (level == Ogre::LML_CRITICAL ? " [critical]\n" : "\n");
  }
  std::unique_ptr<Ogre::LogManager> logs;
  std::string lines;
};

TEST_F(EnginePluginTest, FileNamesEndInSo) {
  // The short names matter: "so" and "" have fewer than three characters, so an ending cannot be
  // compared. "a.sox" holds ".so" but does not end in it.
  const std::pair<const char*, const char*> names[] = {{"water", "water.so"}, {"water.so", "water.so"},
                                                       {"so", "so.so"}, {"", ".so"}, {"a.sox", "a.sox.so"}};
  for (const auto& n : names) {
    KQ7::SPlugin plugin(n.first);
    EXPECT_EQ(plugin.GetInfo().fileName, n.second) << n.first;
    EXPECT_EQ(plugin.GetInfo().name, "Unknow");
    EXPECT_FALSE(plugin.IsLoaded());
    EXPECT_EQ(plugin.GetSymbol("KQ7_Stop"), nullptr);
  }
}

TEST_F(EnginePluginTest, LoadingLogsThenFailsAndRegistersNothing) {
  KQ7::SPluginManager manager;
  try {
    manager.Load("water");
    FAIL() << "Load returned";
  } catch (const Ogre::InternalErrorException& e) {
    EXPECT_EQ(e.getSource(), "SPlugin::Load");
    // rfind from position 0 finds the text only at the very start; what the system adds after it
    // is left open.
    EXPECT_EQ(e.getDescription().rfind("Cannot load plugin \"water.so\".  System error: ", 0), 0u) << e.getDescription();
  }
  EXPECT_NE(lines.find("Loading KQ7 plugin \"water.so\" [critical]"), std::string::npos) << lines;
  // The exception leaves the manager's Load before the map is written, and the unique_ptr there
  // frees the plugin.
  EXPECT_TRUE(manager.GetPluginList().empty());
}

TEST_F(EnginePluginTest, UnloadingAStrangerDeletesItQuietly) {
  KQ7::SPluginManager manager;
  // The manager deletes the plugin it is handed, so the test must not. No entry matches it, so its
  // lack of KQ7_Stop raises nothing.
  EXPECT_NO_THROW(manager.Unload(new KQ7::SPlugin("stranger")));
  EXPECT_NO_THROW(manager.Unload(static_cast<KQ7::SPlugin*>(nullptr)));
  EXPECT_NO_THROW(manager.Unload(std::string("stranger")));
}

TEST_F(EnginePluginTest, OneManagerAtATime) {
  {
    KQ7::SPluginManager first;
    EXPECT_EQ(KQ7::SPluginManager::getSingletonPtr(), &first);
    try {
      KQ7::SPluginManager second;
      FAIL() << "a second manager was made";
    } catch (const Ogre::RuntimeAssertionException& e) {
      EXPECT_NE(e.getFullDescription().find("There can be only one singleton"), std::string::npos)
          << e.getFullDescription();
    }
    // A constructor that throws has no destructor run for it, so the failed second manager cannot
    // clear the pointer to the first.
    EXPECT_EQ(KQ7::SPluginManager::getSingletonPtr(), &first);
  }
  EXPECT_EQ(KQ7::SPluginManager::getSingletonPtr(), nullptr);
  KQ7::SPluginManager again;
  EXPECT_EQ(KQ7::SPluginManager::getSingletonPtr(), &again);
}

// Plain TEST will do, since script functions write no log.
TEST(ScriptFunctionTest, CopiesAndSelfAssignment) {
  KQ7::SScriptFunction empty;
  EXPECT_EQ(empty.GetFunctionName(), "");
  KQ7::SScriptFunction call("onClick", {"a", "b"});
  KQ7::SScriptFunction copy(call);
  copy = copy;
  EXPECT_EQ(copy.GetFunctionName(), "onClick");
  EXPECT_EQ(copy.GetArguments(), (std::vector<std::string>{"a", "b"}));
  empty = call;
  EXPECT_EQ(empty.GetArguments().size(), 2u);
}

}  // namespace
