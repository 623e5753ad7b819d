// The three passes over real "vbq.ini" files in a temporary folder: missing, empty and unreadable
// files, every key with its edge cases, and the log file the user pass opens.
#include "config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "extras.h"
#include "image_limit.h"
#include "log.h"
#include "net/host_address.h"
#include "net/net_limits.h"
#include "net/socks.h"
#include "partitions.h"
#include "paths.h"
#include "plugin_limits.h"
#include "plugin_requests.h"
#include "settings.h"
#include "testsupport/machine_fixture.h"
#include "testsupport/temp_folder.h"

namespace fs = std::filesystem;

class VbqIni : public ::testing::Test {
 protected:
  void SetUp() override {
    ScopedEnv tmp("TMPDIR", folder.at("tmp").c_str());
    fs::create_directories(folder.at("bin"));
    ASSERT_EQ(FindPathsIn(folder.at("bin")), 0);
    resetSettings();
  }
  void TearDown() override {
    if (flog) fclose(flog);
    flog = nullptr;
    resetSettings();
  }
  static void resetSettings() {
    bStandAlone = 0;
    STDPORT = 1200;
    MAX_TAPE_SIZE = 0x10000000;
    MaskEcho = 0xFFFFFFFFu;
    optionRuntimeChecks = 0;
    ZelmBackgroundTask = 0;
    ZELM_DEVELOPER = 0;
    flaglog = 0;
    forcedIP[0] = HTTPproxy[0] = hardware3d[0] = scriptname[0] = 0;
    SOCKSsetUsername(nullptr);
    SOCKSsetPassword(nullptr);
    requestedPlugins.clear();
    SPdesallocpackdir();
  }
  void ini(const std::string& text) { folder.write("bin/vbq.ini", text); }
  static void allPasses() {
    GetStandAlone();
    LoadVbqIni();
    LoadVbqUserIni();
  }
  static void expectDefaults() {
    EXPECT_EQ(bStandAlone, 0);
    EXPECT_EQ(STDPORT, 1200);
    EXPECT_EQ(MAX_TAPE_SIZE, 0x10000000);
    EXPECT_EQ(MaskEcho, 0xFFFFFFFFu);
    EXPECT_EQ(ipart, 0);
    EXPECT_EQ(flaglog, 0);
    EXPECT_TRUE(requestedPlugins.empty());
  }
  TempFolder folder;
};

TEST_F(VbqIni, MissingEmptyOrUnreadableFilesChangeNothing) {
  allPasses();
  expectDefaults();
  ini("");
  allPasses();
  expectDefaults();
  fs::remove(folder.at("bin/vbq.ini"));
  fs::create_directory(folder.at("bin/vbq.ini"));
  allPasses();
  expectDefaults();
  if (geteuid() != 0) {
    fs::remove(folder.at("bin/vbq.ini"));
    ini("port 5\n");
    chmod(folder.at("bin/vbq.ini").c_str(), 0);
    allPasses();
    expectDefaults();
  }
}

TEST_F(VbqIni, TheFirstStandaloneLineDecides) {
  const struct {
    const char* text;
    int result;
  } cases[] = {
      {"StandAlone YES\nstandalone no\n", 1},
      {"standalone no\nstandalone yes\n", 0},
      {"standalone\nstandalone yes\n", 1},
      {"standalone\r\nstandalone yes\r\n", 1},
      {"port 3\n", 0},
  };
  for (const auto& c : cases) {
    ini(c.text);
    bStandAlone = 7;
    EXPECT_EQ(GetStandAlone(), c.result) << c.text;
    EXPECT_EQ(bStandAlone, c.text[0] == 'p' ? 7 : c.result) << c.text;
  }
}

TEST_F(VbqIni, MachineNumbers) {
  const struct {
    std::string text;
    int32_t port;
    int32_t tape;
  } cases[] = {
      {"port 1300\nmemorymax 256\n", 1300, 67108864},
      {"PORT   -12x\r\nMemoryMax abc\r\n", -12, 0},
      {"port\t1300\n#port 9\nmemorymax  +2\n", 1200, 524288},
      {"memorymax 9000\n", 1200, INT32_MAX},
      {"port 1\nport 2\n", 2, 0x10000000},
      {"port 1\n" + std::string(5000, 'x') + "\nport 2\n", 1, 0x10000000},
  };
  for (const auto& c : cases) {
    resetSettings();
    ini(c.text);
    LoadVbqIni();
    EXPECT_EQ(STDPORT, c.port) << c.text;
    EXPECT_EQ(MAX_TAPE_SIZE, c.tape) << c.text;
  }
}

TEST_F(VbqIni, PartitionLinesRegisterInFileOrder) {
  ini("cache ./cache\ndisku " + folder.at("u") + " 100\r\ndiska my\\ dir\\\\x\ncache\n");
  LoadVbqIni();
  ASSERT_EQ(ipart, 3);
  EXPECT_EQ(namepart[0], "./cache");
  EXPECT_EQ(parampart[0], "");
  EXPECT_EQ(typepart[0], 0);
  EXPECT_EQ(namepart[1], folder.at("u"));
  EXPECT_EQ(parampart[1], "100");
  EXPECT_EQ(typepart[1], 1);
  EXPECT_EQ(namepart[2], "my dir\\x");
  EXPECT_EQ(typepart[2], 2);
}

TEST_F(VbqIni, LogDirectory) {
  LogCapture log(16);
  bStandAlone = 1;
  ini("logsp ./mylogs\n");
  LoadVbqIni();
  EXPECT_EQ(std::string(logfilespath), folder.at("bin/mylogs"));
  EXPECT_EQ(std::string(logfilespath2), folder.at("bin/mylogs/"));
  EXPECT_EQ(log.messages(), std::vector<std::string>{"Log dir : " + folder.at("bin/mylogs") + "\n"});
  ini("logsp /var/log/zelm\nlogsp .\\\\w\n");
  bStandAlone = 0;
  LoadVbqIni();
  EXPECT_EQ(std::string(logfilespath), folder.at("bin") + "\\w") << "lappdatapath is the executable's directory";
  ini("logsp /var/log/zelm\n");
  LoadVbqIni();
  EXPECT_STREQ(logfilespath, "/var/log/zelm");
  bStandAlone = 1;
  std::string longBase = "/" + std::string(3000, 'b');
  memcpy(execpath, longBase.c_str(), longBase.size() + 1);
  ini("logsp ./" + std::string(1500, 'l') + "\n");
  LoadVbqIni();
  EXPECT_STREQ(logfilespath, "/var/log/zelm") << "a directory that can't hold a file name is ignored";
}

TEST_F(VbqIni, NetworkLimits) {
  netLimits = NetLimits();
  ini("channelfirstframe 5\nchannelsperpeer 2\nsendqueuemax 65536\nhttpbodybudget 0\nhttpclienttimeout x\n"
      "httpperpeer -3\nhttpheadertimeout 99999999999\n");
  LoadVbqIni();
  EXPECT_EQ(netLimits.channelFirstFrameSeconds, 5);
  EXPECT_EQ(netLimits.channelPartialFrameSeconds, 300);
  EXPECT_EQ(netLimits.channelsPerPeer, 2);
  EXPECT_EQ(netLimits.sendQueueBytes, 65536u);
  EXPECT_EQ(NLhttpBodyBudget(), 0);
  EXPECT_EQ(netLimits.httpClientIdleSeconds, 60) << "not a number";
  EXPECT_EQ(netLimits.httpConnectionsPerPeer, 64) << "negative";
  EXPECT_EQ(netLimits.httpHeaderSeconds, 30) << "too large";
  netLimits = NetLimits();
  MAX_TAPE_SIZE = 262144 * 64;
  EXPECT_EQ(NLhttpBodyBudget(), 16 << 20) << "a quarter of 64 MiB";
  EXPECT_EQ(NLchannelBudget(), 16 << 20) << "a quarter of 64 MiB";
  ini("channelbudget 100000\n");
  LoadVbqIni();
  EXPECT_EQ(NLchannelBudget(), 100000);
}

TEST_F(VbqIni, PluginLimits) {
  pluginLimits = PluginLimits();
  EXPECT_EQ(*static_cast<int*>(SCgetExtra("sqlitemaxms")), 10000) << "the default plugins read";
  ini("sqlitemaxms 250\n");
  LoadVbqIni();
  EXPECT_EQ(*static_cast<int*>(SCgetExtra("sqlitemaxms")), 250);
  ini("sqlitemaxms -1\n");
  pluginLimits = PluginLimits();
  LoadVbqIni();
  EXPECT_EQ(pluginLimits.sqliteMaxMs, 10000) << "negative";
  auto maxBytes = reinterpret_cast<int64_t (*)()>(SCgetExtra("sqliteMaxBytes"));
  ASSERT_NE(maxBytes, nullptr);
  MAX_TAPE_SIZE = 262144 * 64;
  EXPECT_EQ(maxBytes(), 16 << 20) << "a quarter of 64 MiB";
  ini("sqlitemaxbytes 5000000\n");
  LoadVbqIni();
  EXPECT_EQ(maxBytes(), 5000000);
}

TEST_F(VbqIni, EveryPluginLimitIsALineAndAnExtra) {
  std::string text;
  for (size_t i = 0; i < kPluginLimitRowCount; i++) {
    text += std::string(kPluginLimitRows[i].key) + " " + std::to_string(1000 + i) + "\n";
  }
  // Keys are read whatever their case.
  text += "SCRIPTMAXDEPTH 7\n";
  pluginLimits = PluginLimits();
  ini(text);
  LoadVbqIni();
  for (size_t i = 0; i < kPluginLimitRowCount; i++) {
    const char* key = kPluginLimitRows[i].key;
    const int expected = std::string(key) == "scriptmaxdepth" ? 7 : static_cast<int>(1000 + i);
    EXPECT_EQ(pluginLimits.*kPluginLimitRows[i].field, expected) << key;
    EXPECT_EQ(*static_cast<int*>(SCgetExtra(key)), expected) << key;
  }
  pluginLimits = PluginLimits();
}

TEST_F(VbqIni, ImageLimit) {
  EXPECT_EQ(imageMaxPixels, 64 << 20) << "the default";
  ini("imagemaxpixels 1000000\n");
  LoadVbqIni();
  EXPECT_EQ(SCimageMaxPixels(), 1000000);
  ini("imagemaxpixels 0\n");
  LoadVbqIni();
  EXPECT_EQ(imageMaxPixels, 64 << 20) << "no image at all is no limit";
}

TEST_F(VbqIni, PluginsAreASet) {
  LogCapture log(2);
  ini("plugin lib2d\nplugin lib2d\t\nplugin\t\nplugin ogre3d\n");
  LoadVbqIni();
  EXPECT_EQ(requestedPlugins, (std::set<std::string>{"lib2d", "ogre3d"}));
  EXPECT_EQ(log.messages(), std::vector<std::string>{"[SCregistStaticPlugin] Plugin already requested: lib2d\n"});
}

TEST_F(VbqIni, UserSettings) {
  const std::string ip63(63, 'i'), ip64(64, 'i'), hw127(127, 'h'), hw128(128, 'h');
  ini("echo 10\nRuntime-Checks ON\nforcedIP " + ip63 + "\nHTTPproxy " + ip64 + "\n3dhardware " + hw127 +
      "\n3dhardware " + hw128 + "\ndeveloper_mode Yes\nbackgroundTask no\n");
  LoadVbqUserIni();
  EXPECT_EQ(MaskEcho, 16u);
  EXPECT_EQ(optionRuntimeChecks, 1);
  EXPECT_EQ(std::string(forcedIP), ip63);
  EXPECT_STREQ(HTTPproxy, "");
  EXPECT_EQ(std::string(hardware3d), hw127);
  EXPECT_EQ(ZELM_DEVELOPER, 1);
  EXPECT_EQ(ZelmBackgroundTask, 0);

  ini("echo\t0x10\r\nruntime-checks maybe\nHTTPproxy proxy:8080\ndeveloper_mode 1\nport 9\n");
  LoadVbqUserIni();
  EXPECT_EQ(MaskEcho, 0u);
  EXPECT_EQ(optionRuntimeChecks, 1);
  EXPECT_STREQ(HTTPproxy, "proxy:8080");
  EXPECT_EQ(ZELM_DEVELOPER, 0);
  EXPECT_EQ(STDPORT, 1200) << "machine keys belong to the machine pass";
}

TEST_F(VbqIni, BackgroundTaskIsLogged) {
  LogCapture log(0);
  ini("backgroundTask YES\n");
  LoadVbqUserIni();
  EXPECT_EQ(ZelmBackgroundTask, 1);
  EXPECT_EQ(log.messages(), std::vector<std::string>{"Use Background task mode.\n"});
}

// The SOCKS client keeps the credentials to itself; what shows here is that the password the
// passes hand it never reaches the log.
TEST_F(VbqIni, TheSocksPasswordIsNeverLogged) {
  LogCapture log;
  ini("Socks5Uname alice\nSocks5Pword s3cr3t-pw\nSocks5Uname " + std::string(255, 'u') + "\n");
  allPasses();
  EXPECT_EQ(log.text().find("s3cr3t-pw"), std::string::npos);
}

// The log file is opened by the user pass; the capture is not used here because an open log file
// is what the pass tests.
TEST_F(VbqIni, LogYesCreatesThePrivateLogDirectoryAndFile) {
  ini("log yes\nlog YES\n");
  LoadVbqUserIni();
  EXPECT_EQ(flaglog, 1);
  ASSERT_NE(flog, nullptr);
  std::string file = logfilespath2;
  std::string prefix = folder.at("tmp/bin/logs/supvisor-");
  ASSERT_EQ(file.compare(0, prefix.size(), prefix), 0) << file;
  EXPECT_EQ(file.size(), prefix.size() + std::string("2026-12-16_06-53-08.log").size());
  EXPECT_TRUE(fs::exists(file));
  struct stat st;
  ASSERT_EQ(stat(folder.at("tmp/bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(logfilespath, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  MMechostr(0, "hello\n");
  fflush(flog);
  EXPECT_GT(fs::file_size(file), 0u);

  ini("log no\nlog no\n");
  LoadVbqUserIni();
  EXPECT_EQ(flog, nullptr);
  EXPECT_EQ(flaglog, 0);
}

TEST_F(VbqIni, ReopeningNamesAFileInTheLogDirectoryAgain) {
  ini("log yes\nlog no\nlog yes\n");
  LoadVbqUserIni();
  ASSERT_NE(flog, nullptr);
  std::string file = logfilespath2;
  EXPECT_EQ(fs::path(file).parent_path().string(), std::string(logfilespath));
  EXPECT_EQ(file.find(".log"), file.size() - 4);
}

TEST_F(VbqIni, LogFileTakesTheScriptsName) {
  strcpy(scriptname, "apps\\demo/run.pkg");
  ini("log yes\nlog no\n");
  LoadVbqUserIni();
  EXPECT_EQ(flog, nullptr);
  std::string prefix = folder.at("tmp/bin/logs/run.pkg-");
  EXPECT_EQ(std::string(logfilespath2).compare(0, prefix.size(), prefix), 0) << logfilespath2;
  EXPECT_TRUE(fs::exists(logfilespath2));
}

TEST_F(VbqIni, LogDirectoryElsewhereIsMadeAsItsLastComponent) {
  mode_t saved = umask(0);
  ini("logsp " + folder.at("elsewhere/logs") + "\n");
  LoadVbqIni();
  ini("log yes\n");
  LoadVbqUserIni();
  EXPECT_EQ(flaglog, 1);
  EXPECT_EQ(flog, nullptr) << "the parent is missing, so no log file";
  fs::create_directory(folder.at("elsewhere"));
  ini("logsp " + folder.at("elsewhere/logs") + "\nlog yes\n");
  LoadVbqIni();
  flaglog = 0;
  LoadVbqUserIni();
  umask(saved);
  EXPECT_NE(flog, nullptr);
  struct stat st;
  ASSERT_EQ(stat(folder.at("elsewhere/logs").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0770u);
}

TEST_F(VbqIni, ALinkedLogDirectoryIsRefused) {
  TempFolder other;
  fs::create_directories(folder.at("tmp"));
  fs::create_directory_symlink(other.path(), folder.at("tmp/bin"));
  ini("log yes\n");
  LoadVbqUserIni();
  EXPECT_EQ(flaglog, 1);
  EXPECT_EQ(flog, nullptr);
  EXPECT_TRUE(fs::is_empty(other.path()));
}
