// Tests of the process, platform and host information natives and of "zelm_winreg.pkg".
#include "sys_host_natives.h"

#include <sys/utsname.h>
#include <unistd.h>

#include "channels_test_fixture.h"
#include "load_natives.h"
#include "log.h"
#include "machine_setup.h"
#include "net/sck.h"
#include "paths.h"
#include "sys_values.h"
#include "testsupport/machine_fixture.h"
#include "testsupport/temp_folder.h"

namespace {

class HostNativesTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    setUpGlobals();
  }
  int32_t call(int (*native)(Mmachine*), const std::vector<int32_t>& args = {}) {
    for (int32_t a : args) MMpush(&m, a);
    int32_t depth = m.pp + static_cast<int32_t>(args.size()) - 1;
    EXPECT_EQ(native(&m), 0);
    EXPECT_EQ(m.pp, depth);
    return MMpull(&m);
  }
  std::string text(int32_t w) {
    std::string s;
    EXPECT_TRUE(SCreadString(&m, w, s));
    return s;
  }
};

TEST_F(HostNativesTest, FixedAnswers) {
  struct Case {
    int (*native)(Mmachine*);
    int32_t expected;
  } cases[] = {
      {SCplatform, ITOO(2)},     {SCtrimmemory, NIL},        {SCgetcpuusage, ITOO(0)}, {SCversion, ITOO(2040)},
      {SCisFirstZelm, ITOO(0)},  {SCscreendepth, ITOO(0)},   {SCisStartMode, ITOO(0)}, {SCpowerInfos, NIL},
      {SCshowconsole, ITOO(0)},  {SChideconsole, ITOO(0)},   {SCmemoryInfos, NIL},     {SCmemoryMinMax, NIL},
      {SCgetZelmProcesses, ITOO(static_cast<int32_t>(getpid()))},
      {SCgetDeviceScreenDensity, FTOO(1.0f)},
  };
  for (const auto& c : cases) EXPECT_EQ(call(c.native), c.expected);
  EXPECT_EQ(OTOI(call(SCversiondate)), -616361438);
  EXPECT_EQ(text(call(SCversionname)), sizeof(void*) == 8 ? "7.0.0 (64Bits)" : "7.0.0 (32Bits)");
  EXPECT_EQ(SCplatformNatives[1].value, ITOO(2));
  int saved = ZelmSuper;
  ZelmSuper = 1;
  EXPECT_EQ(call(SCisPrimary), ITOO(1));
  ZelmSuper = saved;
}

TEST_F(HostNativesTest, MemoryCounts) {
  int32_t size = call(SCsizememory);
  EXPECT_EQ(OTOI(size), m.tapeSize);
  for (int i = 0; i < 5; i++) pushString("kept alive on the stack");
  int32_t free = OTOI(call(SCfreememory));
  // What lies between the heap and the stack once the collection has run.
  EXPECT_EQ(free, m.tapeSize + m.pp - m.heapTop);
  EXPECT_LT(free, OTOI(size) + m.pp);
}

TEST_F(HostNativesTest, BuildAndSystemTexts) {
  LogCapture log;
  int32_t build = call(SCreleaseBuild);
  std::string named = text(SCtupleField(&m, build, 0));
  std::string version = text(SCtupleField(&m, build, 1));
  EXPECT_EQ(named.substr(named.size() - version.size()), version);
  EXPECT_EQ(named.rfind("GCC ", 0), 0u);
  EXPECT_TRUE(log.contains("ZELMcompilerBuilt entering\n"));
  struct utsname names;
  ASSERT_EQ(uname(&names), 0);
  int32_t os = call(SCosInfos);
  EXPECT_EQ(text(SCtupleField(&m, os, 0)), names.sysname);
  EXPECT_EQ(text(SCtupleField(&m, os, 3)), names.machine);
  call(SCgetWebSite);
  EXPECT_EQ(text(call(SCgetZelmPath)), std::string(execpath) + "/");
}

TEST_F(HostNativesTest, UserNames) {
  {
    ScopedEnv user("USER", nullptr);
    EXPECT_EQ(call(SCgetUserName), NIL);
    EXPECT_EQ(call(SCgetUserRealName), NIL);
  }
  {
    ScopedEnv user("USER", "root");
    EXPECT_EQ(text(call(SCgetUserName)), "root");
    EXPECT_EQ(text(call(SCgetUserRealName)), "root");
  }
  ScopedEnv user("USER", "no-such-account-here");
  LogCapture log;
  EXPECT_EQ(text(call(SCgetUserRealName)), "no-such-account-here");
  bool logged = false;
  for (const std::string& line : log.messages()) logged = logged || line.rfind("ZELMgetUserRealName error : ", 0) == 0;
  EXPECT_TRUE(logged);
}

TEST_F(HostNativesTest, SleepShareAndBrowser) {
  LogCapture log;
  for (int32_t ms : {ITOO(-5), NIL, ITOO(2)}) EXPECT_EQ(call(SCsleep, {ms}), ITOO(0));
  EXPECT_TRUE(log.contains("sleep: done sleeping!\n"));
  int32_t type = PTOO(pushString("mail"));
  m.pp++;
  int32_t list = ITOO(0);  // any non-NIL parameter list
  EXPECT_EQ(call(SCshareaction, {type, list, NIL, NIL}), ITOO(0));
  EXPECT_EQ(call(SCshareaction, {type, NIL, NIL, NIL}), NIL);
  EXPECT_EQ(call(SCshareaction, {NIL, list, NIL, NIL}), NIL);
  EXPECT_TRUE(log.contains("Share type or params are NIL\n"));
  EXPECT_EQ(call(SCopenbrowserhttp, {NIL}), NIL);
  int32_t empty = PTOO(pushString(""));
  m.pp++;
  EXPECT_EQ(call(SCopenbrowserhttp, {empty}), empty);
  EXPECT_TRUE(log.contains("StartHTTP error: URL is empty."));
  int32_t missing = PTOO(pushString("/no/such/file.html"));
  m.pp++;
  EXPECT_EQ(call(SCopenbrowserhttpP, {missing}), missing);
}

TEST_F(HostNativesTest, RegistryNativesAnswerNil) {
  int32_t s = PTOO(pushString("HKEY"));
  m.pp++;
  EXPECT_EQ(call(SCwinregCreateKey, {s}), NIL);
  EXPECT_EQ(call(SCwinregDeleteKey, {s}), NIL);
  EXPECT_EQ(call(SCwinregSetValue, {s, s, ITOO(1), s}), NIL);
  EXPECT_EQ(call(SCwinregGetValue, {s, s}), NIL);
  EXPECT_EQ(call(SCwinregDelValue, {s, s}), NIL);
}

TEST(TickRange, MillisecondsFoldIntoTheIntegerRange) {
  struct Case {
    int32_t t;
    int32_t expected;
  } cases[] = {
      {0, 0},
      {1073741822, 1073741822},
      {1073741823, 0},
      {2147483646, 1073741823},
      {2147483647, -1073741824},
      {-1073741823, -1073741823},
      {-1073741824, 0},
      {INT32_MIN, 0},
  };
  for (const auto& c : cases) {
    int32_t r = ZELMtickRange(c.t);
    EXPECT_EQ(r, c.expected) << c.t;
    EXPECT_EQ(OTOI(ITOO(r)), r) << c.t;
  }
}

using LifeSocketTest = ChannelTest;

TEST_F(LifeSocketTest, TheFirstChannelGivenKeepsTheLifeSocket) {
  socklife = 0;
  int32_t first = openFakeChannel(16400);
  int32_t second = openFakeChannel(16401);
  MMpush(&m, NIL);
  ASSERT_EQ(SCsetsocklife(&m), 0);
  EXPECT_EQ(MMpull(&m), NIL);
  EXPECT_EQ(socklife, 0);
  for (int32_t channel : {first, second}) {
    MMpush(&m, slot(channel));
    ASSERT_EQ(SCsetsocklife(&m), 0);
    EXPECT_EQ(MMpull(&m), slot(channel));
  }
  EXPECT_EQ(socklife, 16400);
}

}  // namespace
