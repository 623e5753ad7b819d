// Tests of the file copies, the backup native and the account natives.
#include "sys_file_natives.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "log.h"
#include "sys_values.h"
#include "testsupport/machine_fixture.h"
#include "testsupport/temp_folder.h"

namespace {

// The tests drive the copy functions directly and the natives through a machine's stack, then
// check both the codes and what is left on disk. Files live in a temporary folder made for each
// test, and contentOf reads them back as raw bytes. A missing file reads as empty text, so
// existence is checked separately where it matters.
std::string contentOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class SysFileNativesTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    setUpGlobals();
  }
  // Takes the flag as an encoded word and returns the raw result word, so callers wrap both sides
  // in ITOO. The path is pushed first, as the native expects the flag on top.
  int32_t backup(const std::string& path, int32_t overwrite) {
    pushString(path);
    MMpush(&m, overwrite);
    EXPECT_EQ(SCbackupFile(&m), 0);
    return MMpull(&m);
  }
  TempFolder folder;
};

TEST_F(SysFileNativesTest, BackupKeepsTheFirstCopyUnlessAskedToOverwrite) {
  folder.write("a.txt", "one");
  std::string a = folder.at("a.txt");
  EXPECT_EQ(backup(a, ITOO(0)), ITOO(0));
  EXPECT_EQ(contentOf(a + ".bak"), "one");
  folder.write("a.txt", "two");
  // The backup exists and the flag is 0, so the answer is 4 and the old copy stays.
  EXPECT_EQ(backup(a, ITOO(0)), ITOO(4));
  EXPECT_EQ(contentOf(a + ".bak"), "one");
  EXPECT_EQ(backup(a, ITOO(1)), ITOO(0));
  EXPECT_EQ(contentOf(a + ".bak"), "two");
  // Nothing but the file and its backup: no temporary left beside them.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2);
}

TEST_F(SysFileNativesTest, BackupFailures) {
  EXPECT_EQ(backup(folder.at("missing"), ITOO(0)), ITOO(-1));
  // An unreadable source is answered before the destination is touched.
  EXPECT_FALSE(std::filesystem::exists(folder.at("missing.bak")));
  LogCapture log;
  MMpush(&m, NIL);
  MMpush(&m, ITOO(0));
  ASSERT_EQ(SCbackupFile(&m), 0);
  EXPECT_EQ(MMpull(&m), NIL);
  EXPECT_TRUE(log.contains("ZELMbackupFile error : file is nil\n"));
  // Root ignores permission bits, so the failure can only be provoked from another account.
  if (geteuid() != 0) {
    folder.write("ro/f", "x");
    // Without write permission on the directory no temporary can be created there, which the copy
    // reports as 2 even though ro/f is readable.
    chmod(folder.at("ro").c_str(), 0500);
    EXPECT_EQ(backup(folder.at("ro/f"), ITOO(0)), ITOO(2));
    // Gives write permission back so that the folder can be cleaned up.
    chmod(folder.at("ro").c_str(), 0700);
  }
}

TEST_F(SysFileNativesTest, CopiesAnEmptyFileAndKeepsItsMode) {
  folder.write("empty", "");
  chmod(folder.at("empty").c_str(), 0640);
  folder.write("dest", "old content");
  chmod(folder.at("dest").c_str(), 0604);
  EXPECT_EQ(sp_copy_file(folder.at("empty").c_str(), folder.at("dest").c_str()), 0);
  EXPECT_EQ(contentOf(folder.at("dest")), "");
  struct stat st;
  ASSERT_EQ(stat(folder.at("dest").c_str(), &st), 0);
  // The mode kept is the destination's 0604, not the source's 0640.
  EXPECT_EQ(st.st_mode & 0777, 0604u);
  EXPECT_EQ(sp_copy_file(folder.at("none").c_str(), folder.at("dest").c_str()), 1);
  EXPECT_EQ(sp_copy_file(folder.at("empty").c_str(), folder.at("no/such/dir").c_str()), 2);
  // The same missing source gives 1 from sp_copy_file but -1 here, because the screening comes
  // first.
  EXPECT_EQ(sp_copy_file_test(folder.at("none").c_str(), folder.at("dest").c_str(), 1), -1);
}

TEST_F(SysFileNativesTest, AccountAndHostNames) {
  ASSERT_EQ(SCcomputername(&m), 0);
  std::string host;
  ASSERT_TRUE(SCreadString(&m, MMpull(&m), host));
  char expected[256] = {};
  gethostname(expected, 255);
  EXPECT_EQ(host, expected);
  ASSERT_EQ(SCusername(&m), 0);
  std::string user;
  EXPECT_TRUE(SCreadString(&m, MMpull(&m), user));
  EXPECT_FALSE(user.empty());
}

}  // namespace
