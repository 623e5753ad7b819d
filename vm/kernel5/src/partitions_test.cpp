// Partitions on real folders: list building and cache mode, read lookup and write resolution,
// user folders, signed names, the roots that names can't leave, and the name grammar.
#include "partitions.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "paths.h"
#include "signatures.h"
#include "testsupport/machine_fixture.h"
#include "testsupport/temp_folder.h"

namespace fs = std::filesystem;

// Gives each fixture test its own temporary folder tree and a partition list built in it, then
// compares lookups as plain strings, so a path and an error code are checked the same way. SetUp
// fills the path globals and empties the list, a test registers partitions and calls SPinitpack,
// and find and add then start from Firstpack as it stands at that moment. The list, the
// registration table and the path globals are shared by the whole process, hence the clearing on
// both sides of a test. The grammar, text and file-opening tests at the end need no list and run
// without the fixture.
class Partitions : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(folder.at("exe/bin"));
    fs::create_directories(folder.at("home"));
    // TMPDIR has to be set before FindPathsIn, which copies the derived paths into the globals.
    // The resources directory ends in "bin", so tempbasepath becomes tmp/bin and cachepath
    // tmp/bin/cache inside the folder.
    ScopedEnv tmp("TMPDIR", folder.at("tmp").c_str());
    ASSERT_EQ(FindPathsIn(folder.at("exe/bin")), 0);
    SPdesallocpackdir();
  }
  void TearDown() override { SPdesallocpackdir(); }

  // Cache, then user disk A, then application disk B, all writable unless given a capacity of "".
  void threePartitions(const char* capacityA = "0", const char* capacityB = "0") {
    // Registered first because Cachepack is the first record built; with kind 0, "./" stands for
    // cachepath itself.
    SPregistPart("./", "0", 0);
    SPregistPart(folder.at("a").c_str(), capacityA, 1);
    SPregistPart(folder.at("b").c_str(), capacityB, 2);
    // Application disks are not created by the build, so this one is made by hand, while "a" is
    // left for SPinitpack to create.
    fs::create_directories(folder.at("b"));
    SPinitpack();
  }
  // The path is read only after a 0 result. A null size is passed through, which the lookup
  // accepts.
  std::string find(const std::string& name, int* size = nullptr) {
    char path[SP_PATH_SIZE];
    if (SPfindfile(Firstpack, name.c_str(), size, path) != 0) return "-1";
    return path;
  }
  // Failures come back as the code in text, which keeps "-1" for an invalid name apart from "-2"
  // for no writable partition.
  std::string add(const std::string& name, bool keepCase = false) {
    char path[SP_PATH_SIZE];
    int r = keepCase ? SPaddfile2(Firstpack, name.c_str(), 0, path) : SPaddfile(Firstpack, name.c_str(), 0, path);
    return r == 0 ? std::string(path) : std::to_string(r);
  }
  TempFolder folder;
  ScopedEnv home{"HOME", nullptr};
  // Runs after SetUp has filled mydcmtspath and so leaves that global alone; the tagged folders
  // must therefore follow HOME as it is at the lookup.
  void SetHome() { setenv("HOME", folder.at("home").c_str(), 1); }
};

TEST_F(Partitions, TheCachePartitionIsSkippedUntilItIsTheOnlyOne) {
  // Puts text in the buffer so that the check after the build can show it was emptied.
  strcpy(cookies, "__");
  threePartitions();
  EXPECT_EQ(cookies[0], 0);
  ASSERT_NE(Cachepack, nullptr);
  EXPECT_EQ(std::string(Cachepack->path), std::string(cachepath) + "/");
  EXPECT_EQ(std::string(Firstpack->path), folder.at("a") + "/");
  ASSERT_NE(Firstpack->next, nullptr);
  EXPECT_EQ(std::string(Firstpack->next->path), folder.at("b") + "/");
  EXPECT_EQ(Firstpack->next->next, nullptr);
  EXPECT_TRUE(fs::is_directory(folder.at("a"))) << "user disks are created";
  EXPECT_EQ(IsZelmAccesGranted("anything"), 1);

  // The list is rebuilt from the registration table, so ending up with a single record also shows
  // that this call clears the table.
  SPdesallocpackdir();
  SPregistPart(folder.at("only").c_str(), "", 2);
  SPinitpack();
  EXPECT_EQ(Firstpack, Cachepack);
  EXPECT_EQ(IsZelmAccesGranted("anything"), 0);
  EXPECT_EQ(IsZelmAccesGranted("public"), 1);
  EXPECT_EQ(IsZelmAccesGranted("tmp/x"), 1);
  EXPECT_EQ(IsZelmAccesGranted("public/a/b"), 1);
  // Shares its first letters with "public" but has no slash after them, so the match has to end at
  // a component boundary.
  EXPECT_EQ(IsZelmAccesGranted("publicity"), 0);
  EXPECT_EQ(IsZelmAccesGranted("%documents%/x"), 1);
  EXPECT_EQ(IsZelmAccesGranted("/etc"), 1);
  Packdir* head = Firstpack;
  SPregistPart(folder.at("more").c_str(), "", 2);
  EXPECT_EQ(SPinitpack(), head) << "a rebuild in cache mode does nothing";
}

TEST_F(Partitions, CachePartitionIsPrivateUnderTheTemporaryBase) {
  threePartitions();
  struct stat st;
  ASSERT_EQ(stat(cachepath, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(tempbasepath, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(Partitions, ALinkedTemporaryBaseIsNoPartition) {
  TempFolder other;
  fs::create_directories(folder.at("tmp"));
  // The link must exist before the build. PTmakePrivateDirs accepts EEXIST from mkdir, so it is
  // the lstat check afterwards that turns a link down, even one leading to a real directory.
  fs::create_directory_symlink(other.path(), tempbasepath);
  LogCapture log(2);
  threePartitions();
  for (Packdir* p = Cachepack; p; p = p->next) EXPECT_NE(std::string(p->path), std::string(cachepath) + "/");
  EXPECT_EQ(log.messages(),
            std::vector<std::string>{"Local partition directory creation failed : " + std::string(cachepath) + "/\n"});
  EXPECT_TRUE(fs::is_empty(other.path()));
}

TEST_F(Partitions, ReadsTryTheListInOrderAndWritesSkipReadOnly) {
  threePartitions("");
  folder.write("b/locked/boot.pkg", "b");
  EXPECT_EQ(find("locked/boot.pkg"), folder.at("b/locked/boot.pkg"));
  // The copies differ in length, so a size of 2 proves that "a" answered and not "b", which holds
  // one byte.
  folder.write("a/locked/boot.pkg", "aa");
  int size = -1;
  EXPECT_EQ(find("Locked/Boot.PKG", &size), folder.at("a/locked/boot.pkg"));
  EXPECT_EQ(size, 2);
  EXPECT_EQ(add("New/File.txt"), folder.at("b/new/file.txt"));
  EXPECT_TRUE(fs::is_directory(folder.at("b/new")));
  EXPECT_EQ(add("Keep/Case.TXT", true), folder.at("b/Keep/Case.TXT"));
  folder.write("b/Keep/Case.TXT", "x");
  // The file is on disk with its capitals, but the read lookup lowercases the name to
  // keep/case.txt and so misses it.
  EXPECT_EQ(find("Keep/Case.TXT"), "-1");
  EXPECT_EQ(find("missing"), "-1");
  EXPECT_EQ(find(""), "-1");
}

TEST_F(Partitions, NoWritablePartition) {
  threePartitions("", "");
  EXPECT_EQ(add("x"), "-2");
  EXPECT_EQ(SPaddfile(Firstpack, "x", 0, nullptr), -2);
}

TEST_F(Partitions, DirectoriesAreFoundWithoutASize) {
  threePartitions();
  fs::create_directories(folder.at("a/dir"));
  // A value no file can have, to show that size is left untouched for a directory.
  int size = -7;
  EXPECT_EQ(find("dir", &size), folder.at("a/dir"));
  EXPECT_EQ(size, -7);
}

TEST_F(Partitions, UserFoldersAndAbsoluteNames) {
  SetHome();
  threePartitions();
  folder.write("home/Documents/notes.txt", "n");
  EXPECT_EQ(find("%document%/Notes.txt"), folder.at("home/Documents/notes.txt"));
  EXPECT_EQ(find("%documents%/notes.txt"), folder.at("home/Documents/notes.txt"));
  EXPECT_EQ(find("%Documents%/notes.txt"), "-1") << "tags are case-sensitive and then plain names";
  // The unrecognised tag is lowercased like the rest of a plain name, so it leads to a folder
  // literally called %documents% inside the partition.
  folder.write("a/%documents%/notes.txt", "p");
  EXPECT_EQ(find("%Documents%/notes.txt"), folder.at("a/%documents%/notes.txt"));
  EXPECT_EQ(add("%pictures%/Shot.PNG", true), folder.at("home/Pictures/Shot.PNG"));
  // Lowercasing spares the user folder's own path: Downloads keeps its capital while Get.ZIP
  // becomes get.zip.
  EXPECT_EQ(add("%download%/Get.ZIP"), folder.at("home/Downloads/get.zip"));
  // Absolute names are lowercased whole, so this one is built from lowercase parts only.
  std::string absolute = "/tmp/zelm-absolute-" + std::to_string(getpid());
  fs::create_directories(absolute);
  std::ofstream(absolute + "/x.txt") << "x";
  EXPECT_EQ(find(absolute + "/X.txt"), absolute + "/x.txt");
  fs::remove_all(absolute);

  char out[SP_PATH_SIZE];
  EXPECT_EQ(GetSystemDirFromZelmPath("%picture%/Trip/", out), 2);
  EXPECT_EQ(std::string(out), folder.at("home/Pictures/Trip/"));
  // Kind 4 is an absolute name, and its trailing slash is dropped; the tagged directory above
  // keeps its slash.
  EXPECT_EQ(GetSystemDirFromZelmPath("/abs/dir/", out), 4);
  EXPECT_STREQ(out, "/abs/dir");
  EXPECT_EQ(GetSystemFileFromZelmPath("plain", out, 1), 0);
  EXPECT_EQ(GetSystemFileFromZelmPath(("%documents%/" + std::string(1100, 'x')).c_str(), out, 1), -1);
  int kind = -1;
  EXPECT_EQ(IsZelmSystemDir("%downloads%", &kind), 1);
  EXPECT_EQ(kind, 3);
  EXPECT_EQ(IsZelmSystemDir("rel", &kind), 0);
  EXPECT_EQ(kind, 0);
}

TEST_F(Partitions, SignedNamesMustMatchTheirContent) {
  threePartitions();
  char signedName[64];
  ASSERT_EQ(SCsign(nullptr, "good", 4, "pk", 1, signedName, sizeof signedName), 0);
  folder.write(std::string("b/") + signedName, "good");
  {
    LogCapture log(16);
    EXPECT_EQ(find(signedName), folder.at(std::string("b/") + signedName));
    EXPECT_NE(log.text().find(std::string("test sign ") + signedName + " " + signedName + "\n"), std::string::npos);
  }
  // As long as "good", so only the content can give it away. The valid copy in "b" is not tried
  // after this mismatch.
  folder.write(std::string("a/") + signedName, "evil");
  EXPECT_EQ(find(signedName), "-1") << "the first partition holding the name decides";
}

TEST_F(Partitions, NamesNeverLeaveTheirPartition) {
  threePartitions();
  folder.write("secret", "s");
  fs::create_directories(folder.at("a/sub"));
  // The file "secret" really exists one level above "a", so a -1 is a refusal and not a plain
  // miss. Backslashes count as separators, and "sub/.." is refused although it would resolve to
  // the root itself.
  for (const char* name : {"../secret", "a/../../secret", "sub/..\\..\\secret", "..", "sub/.."}) {
    EXPECT_EQ(find(name), "-1") << name;
    EXPECT_EQ(add(name), "-1") << name;
  }
  fs::create_directory_symlink(folder.path(), folder.at("a/out"));
  EXPECT_EQ(find("out/secret"), "-1");
  EXPECT_EQ(add("out/new"), "-1");
  EXPECT_FALSE(fs::exists(folder.at("new")));
  // The target does not exist, so a write through this link would create a file outside the
  // partition; a check for existing targets alone would not notice.
  fs::create_symlink(folder.at("nowhere"), folder.at("a/dangling"));
  EXPECT_EQ(add("dangling"), "-1");
  fs::create_directory_symlink(folder.at("a/sub"), folder.at("a/inside"));
  folder.write("a/sub/f", "f");
  EXPECT_EQ(find("inside/f"), folder.at("a/inside/f")) << "links that stay inside are fine";
  EXPECT_EQ(find("sub/./f"), folder.at("a/sub/./f"));
}

TEST_F(Partitions, InvalidNames) {
  threePartitions();
  EXPECT_EQ(find("a<b"), "-1");
  EXPECT_EQ(add("a<b"), "-1");
  EXPECT_EQ(add(std::string(1100, 'x')), "-1");
}

TEST_F(Partitions, RelativeRootsAndCapacities) {
  LogCapture log(8);
  SPregistPart("./c", "0", 0);
  // The same text is registered twice to show that the kind picks the base: kind 1 goes under
  // mydcmtspath, kind 2 under execpath.
  SPregistPart("./data", "5", 1);
  SPregistPart("./data", "", 2);
  SPregistPart(folder.at("hex").c_str(), "0x10", 2);
  SPinitpack();
  Packdir* user = Firstpack;
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(std::string(user->path), std::string(mydcmtspath) + "/data/");
  EXPECT_TRUE(fs::is_directory(user->path));
  EXPECT_EQ(user->capacity, 5 << 20);
  EXPECT_EQ(std::string(user->next->path), std::string(execpath) + "/data/");
  EXPECT_FALSE(fs::exists(user->next->path)) << "application disks are not created";
  EXPECT_EQ(user->next->capacity, -1);
  // Capacities may be written in hexadecimal: "0x10" is 16 megabytes, stored as 16 << 20 =
  // 16777216 bytes.
  EXPECT_EQ(user->next->next->capacity, 16 << 20);
  EXPECT_EQ(Cachepack->capacity, 0);
  std::string text = log.text();
  EXPECT_NE(text.find("partition " + std::string(cachepath) + "/c/ - Capacity : Unlimited size\n"), std::string::npos);
  EXPECT_NE(text.find("partition " + std::string(user->path) + " - Capacity: 5 MB\n"), std::string::npos);
  EXPECT_NE(text.find("partition " + std::string(execpath) + "/data/ - Capacity: Read only\n"), std::string::npos);
}

TEST_F(Partitions, RegistrationTableHoldsThirtyTwo) {
  // Eight of the forty registrations find the table full and are dropped without disturbing the
  // entries already there.
  for (int i = 0; i < 40; i++) SPregistPart(folder.at("p" + std::to_string(i)).c_str(), "", 2);
  EXPECT_EQ(ipart, SP_MAX_PARTITIONS);
  SPunRegistPart();
  EXPECT_EQ(ipart, SP_MAX_PARTITIONS - 1);
  SPinitpack();
  int count = 0;
  // Counts from Cachepack because Firstpack skips the cache record when others follow it.
  for (Packdir* p = Cachepack; p; p = p->next) count++;
  EXPECT_EQ(count, SP_MAX_PARTITIONS - 1);
  while (ipart) SPunRegistPart();
  SPunRegistPart();
  EXPECT_EQ(ipart, 0);
  EXPECT_EQ(SPinitpack(), Firstpack);
  EXPECT_EQ(Cachepack, nullptr);
}

TEST_F(Partitions, RefiningNarrowsUntilTheNextBuild) {
  threePartitions();
  LogCapture log(1);
  EXPECT_EQ(SPrefinePack(Firstpack, "sub"), 0);
  EXPECT_EQ(std::string(Firstpack->path), folder.at("a/sub/"));
  EXPECT_EQ(log.messages(), std::vector<std::string>{" refine : " + folder.at("a/sub/") + "\n"});
  EXPECT_EQ(SPrefinePack(Firstpack, "x*y"), -1);
  EXPECT_EQ(SPrefinePack(Firstpack, ".."), -1);
  EXPECT_EQ(SPrefinePack(nullptr, "sub"), -1);
  EXPECT_EQ(SPrefinePack(Firstpack, std::string(1100, 'x').c_str()), -1);
  // Refining edits the record in place and leaves the registration table alone, so a rebuild
  // brings back the registered root.
  SPinitpack();
  EXPECT_EQ(std::string(Firstpack->path), folder.at("a/"));
}

TEST_F(Partitions, WithoutPartitionsNamesAreTakenAsTheyAre) {
  folder.write("plain.txt", "abc");
  LogCapture log(0);
  char path[SP_PATH_SIZE];
  int size = 0;
  ASSERT_EQ(chdir(folder.path().c_str()), 0);
  EXPECT_EQ(SPfindfile(nullptr, "plain.txt", &size, path), 0);
  EXPECT_EQ(size, 3);
  EXPECT_STREQ(path, "plain.txt");
  ASSERT_EQ(chdir("/"), 0);
  EXPECT_EQ(SPaddfile(nullptr, "rel/x", 0, path), 0);
  EXPECT_STREQ(path, "rel/x");
  EXPECT_EQ(log.messages(), std::vector<std::string>{"SPaddfile NULL\n"});
}

TEST(NameGrammar, SignKindsBaseNamesAndFileNames) {
  // The base name stops at the first character outside the grammar, even when the kind is -1:
  // "a<b" still yields "a". A null base marks the 1024-character name, which leaves no room for
  // the terminator in SP_PATH_SIZE bytes.
  const struct {
    std::string name;
    int kind;
    const char* base;
  } cases[] = {
      {"dir/file.pkg", 0, "dir/file.pkg"}, {"pk#0123", 1, "pk"},      {"a<b", -1, "a"},
      {"x$&;.y", 0, "x$&;.y"},             {"tab\there", -1, "tab"}, {"", 0, ""},
      {"q?#", -1, "q"},                    {std::string(1024, 'n'), -1, nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SPgettypsign(c.name.c_str()), c.kind) << c.name;
    char out[SP_PATH_SIZE];
    if (c.base) {
      EXPECT_EQ(SPgetname(c.name.c_str(), out), 0);
      EXPECT_STREQ(out, c.base);
    } else {
      EXPECT_EQ(SPgetname(c.name.c_str(), out), -1);
    }
  }
  EXPECT_EQ(SPisname('.', 0), 1);
  EXPECT_EQ(SPisname('|', 0), 0);
  for (const char* ok : {"a.txt", "x#y", "dir/f;g"}) EXPECT_EQ(SPtestfilename(ok), 0) << ok;
  // The dot, "#" or ";" has to come after the last separator of either style, so "a.b/c" fails on
  // its bare "c".
  for (const char* bad : {"", "plain", "a.b/c", "a#b\\c"}) EXPECT_EQ(SPtestfilename(bad), -1) << bad;
}

TEST(TextHelpers, SlashesCaseAndBaseNames) {
  char text[] = "A/b\\C/d";
  SPkillmaj(text);
  EXPECT_STREQ(text, "a/b\\c/d");
  VRK_BackslashToSlash(text);
  EXPECT_STREQ(text, "a/b/c/d");
  SPslashtoback(text);
  EXPECT_STREQ(text, "a\\b\\c\\d");
  EXPECT_STREQ(SCGetName("x/y\\z.pkg"), "z.pkg");
  EXPECT_STREQ(SCGetName("bare"), "bare");
}

TEST(FileOpening, LogsAndStreams) {
  TempFolder folder;
  // The explicit length of 3 keeps the zero byte and the "b" after it, which shows that the stream
  // is filled by size and not as a C string.
  folder.write("f", std::string("a\0b", 3));
  LogCapture log(16);
  std::stringstream stream;
  EXPECT_TRUE(zelm_getstream(folder.at("f").c_str(), stream));
  EXPECT_EQ(stream.str(), std::string("a\0b", 3));
  std::stringstream none;
  EXPECT_FALSE(zelm_getstream(folder.at("missing").c_str(), none));
  EXPECT_EQ(log.messages(), (std::vector<std::string>{"USING : zelm_fopen : " + folder.at("f") + "\n",
                                                               "USING : zelm_fopen : " + folder.at("missing") + "\n"}));
}
