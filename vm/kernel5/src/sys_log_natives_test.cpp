// Tests of the log natives and of the script logger files.
#include "sys_log_natives.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "log.h"
#include "machine_setup.h"
#include "partitions.h"
#include "paths.h"
#include "sys_values.h"
#include "testsupport/machine_fixture.h"
#include "testsupport/temp_folder.h"

namespace {

std::string contentOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int countOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
  return n;
}

class LogNativesTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    setUpGlobals();
    std::filesystem::create_directories(folder.at("exe/bin"));
    ScopedEnv tmp("TMPDIR", folder.at("tmp").c_str());
    ASSERT_EQ(FindPathsIn(folder.at("exe/bin")), 0);
    SPdesallocpackdir();
    SPregistPart(folder.at("disk").c_str(), "0", 1);
    std::filesystem::create_directories(folder.at("disk"));
    SPinitpack();
    savedSuper = ZelmSuper;
    savedMask = MaskEcho;
  }
  void TearDown() override {
    SPdesallocpackdir();
    ZelmSuper = savedSuper;
    MaskEcho = savedMask;
    MachineTest::TearDown();
  }
  // Opens a log named `name`; the record stays on the stack, its slot is answered.
  int32_t openLog(const char* name, int32_t mask, int32_t period) {
    pushString(name);
    MMpush(&m, ITOO(mask));
    MMpush(&m, ITOO(period));
    EXPECT_EQ(LOGcreate(&m), 0);
    return m.pp;
  }
  int32_t sentence(int32_t logSlot, const char* text, int32_t level) {
    MMpush(&m, m.tapeEnd[logSlot]);
    pushString(text);
    MMpush(&m, level);
    EXPECT_EQ(LOGsentence(&m), 0);
    return MMpull(&m);
  }
  // The only file of the disk partition whose name starts with `name` and a dot.
  std::string logFile(const std::string& name) {
    for (const auto& e : std::filesystem::directory_iterator(folder.at("disk"))) {
      if (e.path().filename().string().rfind(name + ".", 0) == 0) return e.path().string();
    }
    return "";
  }
  TempFolder folder;
  int savedSuper = 0;
  uint32_t savedMask = 0;
};

TEST_F(LogNativesTest, SplitsTimeTextsIntoWords) {
  char text[] = "Wed Dec  6 09:05:01 2026\n";
  char* words[5];
  ASSERT_EQ(strdecoupe(text, words, 5), 5);
  EXPECT_STREQ(words[1], "Dec");
  EXPECT_STREQ(words[2], "6");
  EXPECT_STREQ(words[4], "2026");
  char quoted[] = "a \"b c\" d\\\"e";
  ASSERT_EQ(strdecoupe(quoted, words, 5), 3);
  EXPECT_STREQ(words[1], "b c");
  EXPECT_STREQ(words[2], "d\\\"e");
}

TEST_F(LogNativesTest, ScriptLogFiles) {
  int32_t log = openLog("net", 3, 3600);
  int32_t record = m.tapeEnd[log];
  ASSERT_EQ(SCtupleSize(&m, record), 4);
  std::string path = logFile("net");
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(contentOf(path), "************ STARTED\n");

  EXPECT_EQ(sentence(log, "ignored", ITOO(4)), ITOO(2));
  EXPECT_EQ(sentence(log, "first", ITOO(1)), ITOO(1));
  EXPECT_EQ(sentence(log, "second", ITOO(2)), ITOO(1));
  // Within the period: no stamp line, since the record was stamped when the log opened.
  EXPECT_EQ(contentOf(path), "************ STARTED\nfirst\nsecond\n");
  // Once the period has passed: one stamp line (month, day, time) before the text.
  MMstore(&m, OTOP(m.tapeEnd[log]), LOG_STAMP, ITOO(OTOI(SCtupleField(&m, m.tapeEnd[log], LOG_STAMP)) - 4000));
  EXPECT_EQ(sentence(log, "third", ITOO(1)), ITOO(1));
  EXPECT_EQ(sentence(log, "fourth", ITOO(1)), ITOO(1));
  std::string text = contentOf(path);
  EXPECT_EQ(countOf(text, ":"), 2);
  size_t third = text.find("\nthird\nfourth\n");
  ASSERT_NE(third, std::string::npos);
  size_t stampStart = text.rfind('\n', third - 1) + 1;
  EXPECT_TRUE(std::regex_match(text.substr(stampStart, third - stampStart),
                               std::regex("[A-Z][a-z]{2} [0-9]{1,2} [0-9]{2}:[0-9]{2}:[0-9]{2}")));

  MMpush(&m, m.tapeEnd[log]);
  MMpush(&m, ITOO(4));
  ASSERT_EQ(LOGsetmask(&m), 0);
  ASSERT_EQ(LOGgetmask(&m), 0);
  EXPECT_EQ(MMpull(&m), ITOO(4));
  EXPECT_EQ(sentence(log, "nil level", NIL), NIL);
  MMpush(&m, NIL);
  ASSERT_EQ(LOGgetmask(&m), 0);
  EXPECT_EQ(MMpull(&m), NIL);
}

TEST_F(LogNativesTest, OpenLogNeedsEveryArgumentAndAWritablePartition) {
  pushString("x");
  MMpush(&m, NIL);
  MMpush(&m, ITOO(1));
  ASSERT_EQ(LOGcreate(&m), 0);
  EXPECT_EQ(MMpull(&m), NIL);
  SPdesallocpackdir();
  SPregistPart(folder.at("disk").c_str(), "", 1);
  SPinitpack();
  openLog("nowhere", 1, 1);
  EXPECT_EQ(MMpull(&m), NIL);
}

TEST_F(LogNativesTest, ReadsLogFilesOfTheLogsFolderOnly) {
  std::filesystem::create_directories(folder.at("logs"));
  std::filesystem::create_directories(folder.at("secret"));
  snprintf(logfilespath, sizeof logfilespath, "%s", folder.at("logs").c_str());
  folder.write("logs/run.log", "line 1\nline 2\n");
  folder.write("secret/key", "hidden");
  std::filesystem::create_symlink(folder.at("secret/key"), folder.at("logs/link"));
  auto read = [&](const char* name) {
    if (name) {
      pushString(name);
    } else {
      MMpush(&m, NIL);
    }
    EXPECT_EQ(SClogRead(&m), 0);
    return MMpull(&m);
  };
  LogCapture capture;
  ZelmSuper = 0;
  EXPECT_EQ(read("run.log"), NIL);
  EXPECT_TRUE(capture.contains("_logRead : can be ran only by the primary virtual machine !\n"));
  ZelmSuper = 1;
  std::string text;
  EXPECT_TRUE(SCreadString(&m, read("run.log"), text));
  EXPECT_EQ(text, "line 1\nline 2\n");
  for (const char* outside : {"../secret/key", "link", "/etc/passwd", "missing"}) EXPECT_EQ(read(outside), NIL) << outside;
  EXPECT_TRUE(capture.contains("_logRead error : unable to open the file : " + folder.at("logs") + "/missing\n"));
  EXPECT_EQ(read(nullptr), NIL);
  EXPECT_TRUE(capture.contains("_logRead error : given log file is nil\n"));
}

TEST_F(LogNativesTest, MaskListsAndTheLastErrorRecord) {
  MMpush(&m, ITOO(0x18));
  ASSERT_EQ(SCsetLogMask(&m), 0);
  EXPECT_EQ(MaskEcho, 0x18u);
  EXPECT_EQ(MMpull(&m), ITOO(0x18));
  LogCapture capture(0);
  ASSERT_EQ(SClogList(&m), 0);
  EXPECT_EQ(MMpull(&m), NIL);
  ASSERT_EQ(SClogClear(&m), 0);
  EXPECT_EQ(MMpull(&m), NIL);
  EXPECT_EQ(capture.messages().size(), 2u);
  EXPECT_TRUE(capture.contains(">_logList : this function is not yet implemented yet for your platform\n"));

  // A native that fails softly leaves no trace in the record.
  MMpush(&m, NIL);
  SClogRead(&m);
  m.pp++;
  ASSERT_EQ(SCerrGetLast(&m), 0);
  EXPECT_EQ(MMpull(&m), ITOO(0));
  ASSERT_EQ(SCerrGetLastEx(&m), 0);
  int32_t ex = MMpull(&m);
  EXPECT_EQ(SCtupleField(&m, ex, 0), ITOO(0));
  std::string function;
  EXPECT_TRUE(SCreadString(&m, SCtupleField(&m, ex, 1), function));
  EXPECT_EQ(function, "");
  ASSERT_EQ(SCerrReset(&m), 0);
  EXPECT_EQ(MMpull(&m), ITOO(0));
}

}  // namespace
