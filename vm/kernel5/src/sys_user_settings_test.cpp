// Tests of the settings files and of the named resources.
#include "sys_user_settings.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "log.h"
#include "machine_setup.h"
#include "partitions.h"
#include "paths.h"
#include "settings.h"
#include "signatures.h"
#include "sys_values.h"
#include "testsupport/machine_fixture.h"
#include "testsupport/temp_folder.h"

namespace {

// Runs the natives on a real machine against a temporary folder and checks both the word they
// return and the files they leave. The fixture points the path globals into that folder, starts
// each test as supervisor outside stand-alone mode, and puts the changed globals back afterwards.
// Tests call natives through one helper that also checks the stack depth, then flip the two mode
// flags to reach the other branches.
std::string contentOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class SettingsTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    setUpGlobals();
    std::filesystem::create_directories(folder.at("exe/bin"));
    std::filesystem::create_directories(folder.at("home/Documents"));
    // The two variables are overridden only until SetUp returns, so FindPathsIn must run within
    // this scope.
    ScopedEnv tmp("TMPDIR", folder.at("tmp").c_str());
    ScopedEnv home("HOME", folder.at("home").c_str());
    ASSERT_EQ(FindPathsIn(folder.at("exe/bin")), 0);
    savedSuper = ZelmSuper;
    savedStandAlone = bStandAlone;
    savedPort = STDPORT;
    ZelmSuper = 1;
    bStandAlone = 0;
  }
  void TearDown() override {
    ZelmSuper = savedSuper;
    bStandAlone = savedStandAlone;
    STDPORT = savedPort;
    // Partitions that a test's save built are released here, so that they don't reach the next
    // test.
    SPdesallocpackdir();
    MachineTest::TearDown();
  }
  // Pushes the arguments in order, so the last one is on top as in a script call; a null pointer
  // stands for NIL.
  int32_t run(int (*native)(Mmachine*), const std::vector<const char*>& args) {
    for (const char* a : args) {
      if (a) {
        pushString(a);
      } else {
        MMpush(&m, NIL);
      }
    }
    // The stack grows downwards and a native must leave one word for its n arguments. With two
    // arguments pp must rise by 1, and with none it must fall by 1.
    int32_t depth = m.pp + static_cast<int32_t>(args.size()) - 1;
    EXPECT_EQ(native(&m), 0);
    EXPECT_EQ(m.pp, depth);
    // The result is off the stack from here on, so the caller must read it before anything else
    // allocates.
    return MMpull(&m);
  }
  std::string text(int32_t w) {
    std::string s;
    EXPECT_TRUE(SCreadString(&m, w, s));
    return s;
  }
  std::string docs(const char* name) { return folder.at(std::string("home/Documents/") + name); }

  TempFolder folder;
  int savedSuper = 0;
  int savedStandAlone = 0;
  int32_t savedPort = 0;
};

TEST_F(SettingsTest, ResourcesLiveInTheMachineList) {
  EXPECT_EQ(run(SCgetress, {"lang"}), NIL);
  EXPECT_EQ(text(run(SCsetress, {"lang", "fr"})), "fr");
  EXPECT_EQ(text(run(SCgetress, {"lang"})), "fr");
  run(SCsetress, {"lang", "de"});
  // Names are case-sensitive, so this adds a second cell in front of "lang" and does not change
  // it.
  run(SCsetress, {"Lang", "en"});
  EXPECT_EQ(text(run(SCgetress, {"lang"})), "de");
  EXPECT_EQ(text(run(SCgetress, {"Lang"})), "en");
  // Two cells: the second value replaced the first in place.
  int32_t head = MMgetglobal(&m, GLOBAL_RESOURCES);
  // Field 1 of the head is the second cell, and NIL in that cell's field 1 shows that there is no
  // third.
  EXPECT_EQ(SCtupleField(&m, SCtupleField(&m, head, 1), 1), NIL);
  // Removing the older (second) cell, then the head.
  EXPECT_EQ(run(SCsetress, {"lang", nullptr}), NIL);
  EXPECT_EQ(run(SCgetress, {"lang"}), NIL);
  EXPECT_EQ(text(run(SCgetress, {"Lang"})), "en");
  run(SCsetress, {"Lang", nullptr});
  EXPECT_EQ(MMgetglobal(&m, GLOBAL_RESOURCES), NIL);
  // A name that is not a string stores nothing and answers NIL.
  EXPECT_EQ(run(SCsetress, {nullptr, "x"}), NIL);
  EXPECT_EQ(run(SCgetress, {nullptr}), NIL);
}

TEST_F(SettingsTest, ResourceFileRoundTrip) {
  EXPECT_EQ(text(run(SCloadressini, {})), SC_DEFAULT_RESS_TEXT);
  EXPECT_EQ(contentOf(docs("vbqress.ini")).size(), 121u);
  ZelmSuper = 0;
  // Outside the supervisor the native still returns its argument; only the file shows that nothing
  // was written.
  EXPECT_EQ(text(run(SCsaveressini, {"ignored"})), "ignored");
  EXPECT_EQ(contentOf(docs("vbqress.ini")), SC_DEFAULT_RESS_TEXT);
  ZelmSuper = 1;
  EXPECT_EQ(text(run(SCsaveressini, {"Origin mine\n"})), "Origin mine\n");
  EXPECT_EQ(text(run(SCloadressini, {})), "Origin mine\n");
  EXPECT_EQ(run(SCsaveressini, {nullptr}), NIL);
  // A single directory entry shows that the replacement left no temporary file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.at("home/Documents")), {}), 1);

  // Stand-alone mode looks in the executable's folder, which has no resource file yet, so the
  // default text is written again there.
  bStandAlone = 1;
  EXPECT_EQ(text(run(SCloadressini, {})), SC_DEFAULT_RESS_TEXT);
  EXPECT_TRUE(std::filesystem::exists(folder.at("exe/bin/vbqress.ini")));
}

TEST_F(SettingsTest, FilesAreReadInChunksCutAtZeroBytes) {
  // Exactly two full chunks, so the loop must also cope with a last read of 0 bytes.
  std::string big(2048, 'a');
  folder.write("home/Documents/vbqress.ini", big);
  EXPECT_EQ(text(run(SCloadressini, {})), big);
  // 10 + 1 + 1013 bytes fill the first chunk of 1024. Its zero byte cuts off the c's, while "tail"
  // starts the next chunk and is kept.
  std::string holed = std::string(10, 'b') + '\0' + std::string(1013, 'c') + "tail";
  folder.write("home/Documents/vbqress.ini", holed);
  EXPECT_EQ(text(run(SCloadressini, {})), std::string(10, 'b') + "tail");
}

TEST_F(SettingsTest, UserSettingsNeedTheSignatureOutsideTheSupervisor) {
  EXPECT_EQ(text(run(SCloadvbqini, {nullptr})), SC_DEFAULT_USER_TEXT);
  EXPECT_EQ(contentOf(docs("vbquser.ini")).size(), 225u);
  ZelmSuper = 0;
  EXPECT_EQ(run(SCloadvbqini, {nullptr}), NIL);
  // Well formed but not the signature of this text, so the answer is NIL just as with no key.
  EXPECT_EQ(run(SCloadvbqini, {"#0000000000000000"}), NIL);
  char sign[SC_SIGN_LENGTH + 1];
  SCincSignInit();
  SCincSign(SC_DEFAULT_USER_TEXT, static_cast<int>(strlen(SC_DEFAULT_USER_TEXT)), sign);
  std::string key = std::string("#") + sign;
  EXPECT_EQ(text(run(SCloadvbqini, {key.c_str()})), SC_DEFAULT_USER_TEXT);
}

TEST_F(SettingsTest, SavingUserSettingsRebuildsThePartitions) {
  folder.write("exe/bin/vbq.ini", "diska " + folder.at("disk") + " 0\n");
  std::filesystem::create_directories(folder.at("disk"));
  // The save is refused, yet the partition list must still be rebuilt from the "diska" line.
  ZelmSuper = 0;
  EXPECT_EQ(text(run(SCsavevbqini, {"port 5\n"})), "port 5\n");
  EXPECT_FALSE(std::filesystem::exists(docs("vbquser.ini")));
  ASSERT_NE(Firstpack, nullptr);
  EXPECT_EQ(std::string(Firstpack->path), folder.at("disk") + "/");
  ZelmSuper = 1;
  run(SCsavevbqini, {"port 5\n"});
  EXPECT_EQ(contentOf(docs("vbquser.ini")), "port 5\n");
  bStandAlone = 1;
  run(SCsavevbqini, {"port 6\n"});
  EXPECT_EQ(contentOf(folder.at("exe/bin/vbq.ini")), "port 6\n");
  // Shows that the saved text was read back into the globals; TearDown restores the port.
  EXPECT_EQ(STDPORT, 6);
  EXPECT_EQ(text(run(SCloadvbqini, {nullptr})), "port 6\n");
  EXPECT_EQ(run(SCsetuser, {"who"}), NIL);
}

}  // namespace
