// Directory listings over real partitions: merging, sorting and duplicates, lowercasing, the kinds
// kept, user folders and absolute directories, and the names refused.
#include "sys_dir_natives.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/native_test_support.h"
#include "partitions.h"
#include "testsupport/temp_folder.h"

namespace fs = std::filesystem;

namespace {

using Texts = std::vector<std::string>;

// Every test runs the listing natives against real directories built in a temporary folder. SetUp
// registers three partitions whose contents overlap, some names differing only by case, and adds
// links to a file, to nothing and to a directory outside. The tests then go through list, which
// pushes a name, calls one native and turns the answer into plain texts. Partitions hang off the
// global Firstpack, so SPdesallocpackdir runs both before they are registered and after the test.
class DirNatives : public NativeTest {
 protected:
  void SetUp() override {
    NativeTest::SetUp();
    SPdesallocpackdir();
    // Makes %documents% resolve inside the temporary folder, under home/Documents, instead of in
    // the real account.
    setenv("HOME", folder.at("home").c_str(), 1);
    SPregistPart(folder.at("cache").c_str(), "0", 0);
    SPregistPart(folder.at("a").c_str(), "0", 1);
    SPregistPart(folder.at("b").c_str(), "", 2);
    fs::create_directories(folder.at("b"));
    SPinitpack();
    folder.write("a/lib/Readme.TXT", "1");
    folder.write("b/lib/readme.txt", "1");
    folder.write("b/lib/zeta.pkg", "1");
    folder.write("a/lib/Sub/x", "1");
    folder.write("b/lib/sub/y", "1");
    folder.write("cache/tmp/t.txt", "1");
    folder.write("a/tmp/u.txt", "1");
    folder.write("outside/o.txt", "1");
    // Three link cases: alias.pkg counts as a file because links are followed, dangling fails stat
    // and is skipped, and escape shows up as a directory of the root but cannot be listed itself.
    fs::create_symlink(folder.at("b/lib/zeta.pkg"), folder.at("a/lib/alias.pkg"));
    fs::create_symlink(folder.at("a/lib/none"), folder.at("a/lib/dangling"));
    fs::create_symlink(folder.at("outside"), folder.at("a/escape"));
  }
  void TearDown() override {
    SPdesallocpackdir();
    NativeTest::TearDown();
  }
  Texts list(NativeFunction f, const std::string& name) {
    pushStr(name);
    int32_t l = call(f, 1);
    // A NIL answer becomes the single text "NIL", so it cannot be mistaken for an empty list.
    return l == NIL ? Texts{"NIL"} : strs(l);
  }
  TempFolder folder;
  ScopedEnv home{"HOME", nullptr};
};

TEST_F(DirNatives, PartitionsMergeIntoOneSortedList) {
  EXPECT_EQ(list(SClistoffiles, "lib"), (Texts{"lib/alias.pkg", "lib/readme.txt", "lib/zeta.pkg"}));
  // Without lowercasing both spellings of the readme stay, and the set orders by byte value, so
  // "R" comes before "a".
  EXPECT_EQ(list(SClistoffiles2, "lib/"), (Texts{"lib/Readme.TXT", "lib/alias.pkg", "lib/readme.txt", "lib/zeta.pkg"}));
  EXPECT_EQ(list(SClistofsubdir, "lib"), (Texts{"lib/sub"}));
  EXPECT_EQ(list(SClistofsubdir2, "lib"), (Texts{"lib/Sub", "lib/sub"}));
  // An empty name gives an empty prefix, hence the leading slash on each entry.
  EXPECT_EQ(list(SClistofsubdir, ""), (Texts{"/escape", "/lib", "/tmp"}));
  EXPECT_EQ(list(SClistoffiles, "lib/sub"), (Texts{"lib/sub/y"})) << "the name is not lowercased on disk";
  EXPECT_EQ(list(SClistoffiles, "nothing"), (Texts{"NIL"}));
  EXPECT_EQ(list(SClistoffiles, "escape"), (Texts{"NIL"})) << "a link out of the partition";
}

TEST_F(DirNatives, UserFoldersAndAbsoluteNamesKeepTheirCase) {
  // SClistoffiles lowercases under partitions only, so Big.JPG keeps its capitals here.
  folder.write("home/Documents/Photos/Big.JPG", "1");
  EXPECT_EQ(list(SClistoffiles, "%documents%/Photos"), (Texts{"%documents%/Photos/Big.JPG"}));
  EXPECT_EQ(list(SClistofsubdir, "%documents%"), (Texts{"%documents%/Photos"}));
  EXPECT_EQ(list(SClistoffiles, folder.at("outside")), (Texts{folder.at("outside") + "/o.txt"}));
}

TEST_F(DirNatives, RefusedNames) {
  pushNil();
  EXPECT_EQ(call(SClistoffiles, 1), NIL);
  // 513 letters is one more than the limit; the 512 tried below still passes.
  for (const std::string& name : {std::string("lib*"), std::string("li?b"), std::string(513, 'a'),
                                  std::string("lib/../.."), std::string("%documents%/.."), std::string("a\tb")}) {
    EXPECT_EQ(list(SClistoffiles, name), (Texts{"NIL"})) << name;
  }
  std::string longest(512, 'a');
  EXPECT_EQ(list(SClistoffiles, longest), (Texts{"NIL"})) << "allowed, but there is nothing";

  // Starting the walk at the cache partition is what the natives take for cache mode: "lib" is
  // refused although a and b hold it, "tmp" is granted and still merged, and a leading slash is
  // refused.
  Firstpack = Cachepack;
  EXPECT_EQ(list(SClistoffiles, "lib"), (Texts{"NIL"}));
  EXPECT_EQ(list(SClistoffiles, "tmp"), (Texts{"tmp/t.txt", "tmp/u.txt"}));
  EXPECT_EQ(list(SClistoffiles, folder.at("outside")), (Texts{"NIL"}));
}

}  // namespace
