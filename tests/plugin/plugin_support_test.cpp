// The support every plugin shares: values built through the callback table, and files written so
// that a failure never leaves a truncated file where a good one stood.
#include <sys/stat.h>

#include "plugin_files.h"
#include "process_probes.h"
#include "plugin_fixture.h"
#include "testsupport/temp_folder.h"
#include "value_builders.h"

namespace {

// Exercises the value builders on a booted machine's stack, and the atomic file writer on a
// temporary folder. A builder answers 0 and leaves its value on top, or answers an error and
// leaves the stack depth unchanged. The tests therefore read results by pulling or by slot, and
// the order of pushes and pulls matters throughout.
class PluginSupportTest : public PluginTest {
 protected:
  void SetUp() override { boot("security"); }
};

TEST_F(PluginSupportTest, AListOfTuplesAndStringsIsBuiltInOrderAndReadsBackInScripts) {
  ASSERT_EQ(compile("fun describe(l) = if l == nil then \"\" else let hd l -> [n s] in "
                    "strcat strcat itoa n s describe tl l;;"),
            0);
  // The explicit length keeps the zero byte inside the second string; a plain literal would stop
  // at "b".
  const std::vector<std::string> words = {"a", std::string("b\0c", 3), "d"};
  ASSERT_EQ(zelm::pushList(m, words.size(),
                           [&](size_t i) {
                             if (zelm::pushInteger(m, static_cast<int64_t>(i))) return -1;
                             if (zelm::pushString(m, words[i])) return -1;
                             return zelm::pushTuple(m, 2);
                           }),
            0);
  int32_t list = MMpull(m);
  ASSERT_EQ(MMpush(m, list), 0);
  int32_t record = Msearchinpak(m, MMget(m, 1), "describe");
  ASSERT_GE(record, 0);
  // Field 1 of the record found is the function; it goes on top of its argument, the list, before
  // the interpreter runs it.
  ASSERT_EQ(MMpush(m, MMfetch(m, record, 1)), 0);
  ASSERT_EQ(Minterpreter(m), 1);
  int32_t text = OTOP(MMget(m, 0));
  // "0a", "1b\0c" and "2d" make 2 + 4 + 2 = 8 bytes, so the length is given here too.
  EXPECT_EQ(std::string(MMstartstr(m, text), MMsizestr(m, text)), std::string("0a1b\0c2d", 8));
}

TEST_F(PluginSupportTest, AFailedBuildLeavesTheStackAsItWas) {
  int32_t pp = MMgetPP(m);
  // Items 0 and 1 are already built when item 2 fails, so there is something to undo; the item's
  // own code, -7, comes back.
  EXPECT_EQ(zelm::pushList(m, 3, [&](size_t i) { return i == 2 ? -7 : zelm::pushInteger(m, 1); }), -7);
  EXPECT_EQ(MMgetPP(m), pp);
  // 2^40 does not fit a 32-bit VM value: the push succeeds but leaves nil.
  ASSERT_EQ(zelm::pushInteger(m, int64_t(1) << 40), 0);
  EXPECT_EQ(MMpull(m), NIL);
}

TEST_F(PluginSupportTest, AnObjPtrValueKeepsItsNativeHandleAtFullWidthThroughCollections) {
  // A handle with bits above the low 32 where pointers have them.
  void* native = reinterpret_cast<void*>((uintptr_t(0x5a) << (8 * (sizeof(void*) - 1))) | 0x1234u);
  const int saved = MMgcEveryAlloc;
  MMgcEveryAlloc = 1;
  ASSERT_EQ(zelm::pushObjPtr(m, native), 0);
  ASSERT_EQ(zelm::pushString(m, "collect after the build"), 0);
  MMpull(m);
  MMgc(m);
  MMgcEveryAlloc = saved;
  // Once pulled, the value is no longer held by the stack, so nothing that allocates should come
  // between here and the last read.
  const int32_t value = MMpull(m);
  ASSERT_TRUE(ISREF(value));
  // The value is a block of one field, which refers to the inner block that holds the native
  // pointer.
  EXPECT_EQ(MMsize(m, OTOP(value)), 1);
  const int32_t inner = MMfetch(m, OTOP(value), 0);
  ASSERT_TRUE(ISREF(inner));
  EXPECT_EQ(zelm::pointerOf(m, inner), native);
}

TEST_F(PluginSupportTest, AnAtomicWriteReplacesTheFileOnlyWhenItCommits) {
  TempFolder folder;
  const std::string path = folder.at("out.txt");
  folder.write("out.txt", "good");
  {
    // Goes out of scope without a commit, so the four bytes written never reach out.txt.
    zelm::AtomicFile file(path);
    ASSERT_TRUE(file.write("half", 4));
  }
  EXPECT_EQ(fileBytes(path), "good");
  std::string error;
  ASSERT_TRUE(zelm::writeFileAtomically(path, "new", error)) << error;
  EXPECT_EQ(fileBytes(path), "new");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // 0044 is read permission for group and others: a file left at 0600 gives 0 here, one at 0644
  // passes.
  EXPECT_NE(st.st_mode & 0044, 0u) << "the finished file has the usual mode";
  EXPECT_FALSE(zelm::writeFileAtomically(folder.at("no/such/dir/x"), "x", error));
  EXPECT_EQ(error, "No such file or directory");
}

}  // namespace
