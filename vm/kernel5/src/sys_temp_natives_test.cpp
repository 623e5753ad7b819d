// FileTemp natives on a test machine: reading, writing, seeking, sizes and signatures of a scratch
// file, the refusals of NIL and closed values, and files closed with their channel.
#include "sys_temp_natives.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "base/native_test_support.h"
#include "channels.h"
#include "objects.h"
#include "signatures.h"
#include "testsupport/temp_folder.h"

namespace {

// Keeps the stack slots of the channel and the file, not their words, so each helper reads the
// current word when it is called. Helpers push a native's arguments in order, which leaves the
// first one deepest: SCFILESeekTemp finds its file at depth 2 and the origin at depth 0.
class TempNatives : public NativeTest {
 protected:
  void SetUp() override {
    NativeTest::SetUp();
    OBJinit();
    // Sets OBJTYPFILETEMP; while that is negative SCFILEOpenTemp answers NIL and open() fails.
    SCregisterFileTemp();
  }
  // Opens a FileTemp in a stand-in channel; it stays in slot `fileSlot`.
  void open() {
    // SCFILEOpenTemp itself only compares the channel with NIL before passing on to OBJcreate, so
    // a one-field tuple will do.
    pushInt(0);
    pushTuple(1);
    channelSlot = slot();
    pushWord(at(channelSlot));
    ASSERT_NE(call(SCFILEOpenTemp, 1), NIL);
    fileSlot = slot();
  }
  int32_t file() const { return at(fileSlot); }
  int32_t write(const std::string& s) {
    pushWord(file());
    pushStr(s);
    return call(SCFILEWriteTemp, 2);
  }
  int32_t read(int32_t n) {
    pushWord(file());
    pushInt(n);
    return call(SCFILEReadTemp, 2);
  }
  // Origin 1 is the current position, 2 the end, and other numbers the start. A move that fails
  // answers -1, while a refused file answers NIL.
  int32_t seek(int32_t offset, int32_t origin) {
    pushWord(file());
    pushInt(offset);
    pushInt(origin);
    return call(SCFILESeekTemp, 3);
  }
  int32_t unary(NativeFunction f) {
    pushWord(file());
    return call(f, 1);
  }
  int32_t channelSlot = 0;
  int32_t fileSlot = 0;
};

TEST_F(TempNatives, WritesReadsSeeksAndMeasures) {
  open();
  EXPECT_EQ(write(std::string("0123456789", 10)), ITOO(0));
  EXPECT_EQ(seek(3, 0), ITOO(0));
  EXPECT_EQ(unary(SCFILESizeTemp), ITOO(10));
  EXPECT_EQ(unary(SCFILETellTemp), ITOO(3)) << "measuring keeps the position";
  EXPECT_EQ(str(read(4)), "3456");
  // A count of 0 skips the read loop and gives an empty string, not NIL.
  EXPECT_EQ(str(read(0)), "");
  // Two before the end of 10 bytes is position 8, so the read of 100 comes back short with "89".
  EXPECT_EQ(seek(-2, 2), ITOO(0));
  EXPECT_EQ(str(read(100)), "89");
  EXPECT_EQ(str(read(5)), "") << "at the end";
  EXPECT_EQ(seek(1, 7), ITOO(0)) << "an unknown origin seeks from the start";
  EXPECT_EQ(str(read(2)), "12");
  // The read of "12" ended at 3; two further is 5.
  EXPECT_EQ(seek(2, 1), ITOO(0));
  EXPECT_EQ(str(read(1)), "5");
  // The failed move leaves the position at 6, after the "5", so "ab" overwrites "67".
  EXPECT_EQ(seek(-1, 0), ITOO(-1)) << "a failed move";
  EXPECT_EQ(write("ab"), ITOO(0)) << "a write after a read";
  EXPECT_EQ(seek(0, 0), ITOO(0));
  EXPECT_EQ(str(read(10)), "012345ab89");
}

TEST_F(TempNatives, ReadsStopAtNulAndSignaturesCoverTheWholeFile) {
  open();
  // The explicit length keeps the bytes after the NUL, where a plain literal would end.
  std::string data("ab\0cd", 5);
  EXPECT_EQ(write(data), ITOO(0));
  EXPECT_EQ(seek(0, 0), ITOO(0));
  EXPECT_EQ(str(read(5)), "ab");
  EXPECT_EQ(unary(SCFILETellTemp), ITOO(5)) << "the bytes after the NUL were read all the same";

  std::string big(2500, 'x');
  // The values wrap around and include NUL bytes, so the write must go by the string's length. It
  // starts at position 5, where the read ended, and so appends.
  for (size_t i = 0; i < big.size(); i++) big[i] = static_cast<char>(i * 7);
  EXPECT_EQ(write(big), ITOO(0));
  std::string all = data + big;
  char expected[SC_SIGN_LENGTH + 1];
  SCincSignInit();
  // One call over all 2505 bytes must match the native, which signs blocks of 1024, 1024 and 457.
  SCincSign(all.data(), static_cast<int>(all.size()), expected);
  // Signing rewinds first, so a start at 3 must change neither the signature nor the position
  // afterwards.
  EXPECT_EQ(seek(3, 0), ITOO(0));
  EXPECT_EQ(str(unary(SCFILESignTemp)), std::string("#") + expected);
  EXPECT_EQ(unary(SCFILETellTemp), ITOO(3));
}

TEST_F(TempNatives, NilAndClosedValuesAreRefusedWithTheirLines) {
  // FILESignTemp logs its refusals at level 1, where the other natives use 16.
  LogCapture log(ERROR_LOG_MASK | 1);
  pushNil();
  EXPECT_EQ(call(SCFILEOpenTemp, 1), NIL);
  EXPECT_TRUE(log.contains("ZELM_FILEOpenTemp error : channel is nil\n"));
  open();
  pushWord(file());
  pushNil();
  EXPECT_EQ(call(SCFILEWriteTemp, 2), NIL);
  EXPECT_TRUE(log.contains("ZELM_FILEWriteTmp error : string is nil\n"));
  EXPECT_EQ(read(-1), NIL);
  EXPECT_TRUE(log.contains("ZELM_FILEReadTemp error : size number is incorrect\n"));

  EXPECT_EQ(unary(SCFILECloseTemp), ITOO(0));
  // Closing also deletes the object, so the destroy callback has nothing left to close.
  EXPECT_EQ(OBJcountT(&m, OBJTYPFILETEMP), 0);
  struct Case {
    std::function<int32_t()> run;
    std::string name;
  };
  // The names are those in the log lines, hence "FILEWriteTmp" for SCFILEWriteTemp. The slot still
  // holds the FileTemp block, but its handle is cleared, so enter() finds a null file rather than
  // a NIL value.
  const Case cases[] = {
      {[&] { return unary(SCFILECloseTemp); }, "FILECloseTemp"},
      {[&] { return read(1); }, "FILEReadTemp"},
      {[&] { return unary(SCFILESizeTemp); }, "FILESizeTemp"},
      {[&] { return unary(SCFILETellTemp); }, "FILETellTemp"},
      {[&] { return seek(0, 0); }, "FILESeekTemp"},
      {[&] { return write("x"); }, "FILEWriteTmp"},
      {[&] { return unary(SCFILESignTemp); }, "FILESignTemp"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.run(), NIL) << c.name;
    EXPECT_TRUE(log.contains("ZELM_" + c.name + " : entering\n")) << c.name;
    EXPECT_TRUE(log.contains("ZELM_" + c.name + " error : file is NULL\n")) << c.name;
  }
  pushNil();
  EXPECT_EQ(call(SCFILESignTemp, 1), NIL);
  EXPECT_TRUE(log.contains("ZELM_FILESignTemp error : zelm file object is nil\n"));
  pushNil();
  pushInt(1);
  EXPECT_EQ(call(SCFILEReadTemp, 2), NIL);
  EXPECT_TRUE(log.contains("ZELM_FILEReadTemp error : zelm file object is nil\n"));
}

TEST_F(TempNatives, TheFilesOfADeletedChannelAreClosed) {
  open();
  EXPECT_EQ(write("data"), ITOO(0));
  EXPECT_EQ(OBJcountT(&m, OBJTYPFILETEMP), 1);
  // Deleting the channel runs SCdestroyFileTemp, which closes the file and clears the handle in
  // the value that fileSlot still holds.
  OBJdelChn(&m, at(channelSlot));
  EXPECT_EQ(OBJcountT(&m, OBJTYPFILETEMP), 0);
  LogCapture log(ERROR_LOG_MASK);
  EXPECT_EQ(unary(SCFILESizeTemp), NIL);
  EXPECT_TRUE(log.contains("ZELM_FILESizeTemp error : file is NULL\n"));
}

TEST_F(TempNatives, AWriteBeyondTheFileSizeLimitAnswersNilAndIsCutBack) {
  open();
  ASSERT_EQ(write("start"), ITOO(0));
  // The limit and the ignored signal belong to a whole process, so a child takes them and reports
  // through its exit status.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default SIGXFSZ ends the process; ignored, it lets the write fail with an error instead.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    // The file has 5 bytes, so 8192 more cross the limit of 4096; the native then truncates back
    // to 5 and returns to that position.
    bool refused = write(std::string(8192, 'z')) == NIL;
    // The file is as it was, and the next write goes on from its end.
    bool kept = unary(SCFILESizeTemp) == ITOO(5) && write("!") == ITOO(0) && unary(SCFILESizeTemp) == ITOO(6);
    // _exit ends the child without running the exit handlers or flushing the stdio buffers it
    // shares by copy with the parent.
    _exit(refused && kept ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The working directory and ZelmSuper are process-wide, so both are saved and put back. Relative
// destinations land in the temporary folder because it is made the current directory.
class CopyFile : public NativeTest {
 protected:
  void SetUp() override {
    NativeTest::SetUp();
    savedSuper = ZelmSuper;
    ZelmSuper = 1;
    saved = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    folder.write("source.txt", "source bytes");
  }
  void TearDown() override {
    // Runs before the folder member is destroyed, so the process is no longer inside it by then.
    std::filesystem::current_path(saved);
    ZelmSuper = savedSuper;
    NativeTest::TearDown();
  }
  int32_t copy(const std::string& from, const std::string& to) {
    pushStr(from);
    pushStr(to);
    return call(SCcopyFile, 2);
  }
  static std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  TempFolder folder;
  std::filesystem::path saved;
  int savedSuper = 0;
};

TEST_F(CopyFile, CopiesToARelativePathOnTheSupervisorOnly) {
  EXPECT_EQ(copy(folder.at("source.txt"), "copy.txt"), ITOO(0));
  EXPECT_EQ(slurp(folder.at("copy.txt")), "source bytes");
  // 5000 bytes take four full blocks of 1024 and a last one of 904, and replace the shorter
  // copy.txt.
  std::string big(5000, 'b');
  folder.write("big.bin", big);
  EXPECT_EQ(copy(folder.at("big.bin"), "copy.txt"), ITOO(0));
  EXPECT_EQ(slurp(folder.at("copy.txt")), big);

  // "sub/../../out" passes the checks on the first characters; only the search for a parent step
  // stops it.
  for (const char* refused : {".hidden", "/abs", "\\back", "c:drive", "sub/../../out", ""}) {
    EXPECT_EQ(copy(folder.at("source.txt"), refused), NIL) << refused;
  }
  pushNil();
  pushStr("x.txt");
  EXPECT_EQ(call(SCcopyFile, 2), NIL);
  {
    LogCapture log(0);
    EXPECT_EQ(copy(folder.at("missing"), "x.txt"), NIL);
    EXPECT_TRUE(log.contains("_copyFile : the system can not open the source file\n"));
    // The source opens here, but the folder no/dir does not exist, so the replacement cannot
    // begin.
    EXPECT_EQ(copy(folder.at("source.txt"), "no/dir/x.txt"), NIL);
    EXPECT_TRUE(log.contains("_copyFile : the system can not open the destination file\n"));
  }
  // Off the supervisor the native refuses before it opens either file.
  ZelmSuper = 0;
  EXPECT_EQ(copy(folder.at("source.txt"), "other.txt"), NIL);
  EXPECT_FALSE(std::filesystem::exists(folder.at("other.txt")));
}

TEST_F(CopyFile, ACopyBeyondTheFileSizeLimitKeepsThePreviousFile) {
  folder.write("big.bin", std::string(8192, 'b'));
  folder.write("target.bin", "previous");
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(copy(folder.at("big.bin"), "target.bin") == NIL ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The copy is written to a replacement that takes the target's place only on commit, so a
  // failure leaves the old bytes.
  EXPECT_EQ(slurp(folder.at("target.bin")), "previous");
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) files += entry.is_regular_file();
  // The three are source.txt from SetUp, big.bin and target.bin.
  EXPECT_EQ(files, 3) << "no temporary is left behind";
}

}  // namespace
