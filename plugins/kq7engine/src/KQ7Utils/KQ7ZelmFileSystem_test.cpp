// The "ZelmFileSystem" archive: names resolved with the lower-case retry and never outside the
// folder, streams and their read-only rules, removal, listings in name order over a tree of three
// levels with links and hidden names, the case retry of searches, writes that replace a file only
// when closed, and the factory.
#include "KQ7ZelmFileSystem.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "callback_table.h"
#include "plugin_kernel.h"
#include "testsupport/machine_fixture.h"

namespace {

namespace fs = std::filesystem;
using Archive = KQ7::KQ7ZelmFileSystemArchive;

void writeFile(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  // The temporary stream closes at the end of the statement, so the text is on disk when the
  // function returns.
  std::ofstream(p, std::ios::binary) << text;
}

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string readStream(const Ogre::DataStreamPtr& stream) { return stream->getAsString(); }

// Gives each test a fresh folder with a neighbour outside it, and two archives over that folder,
// one writable and one read-only.
class ArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SCinitCBm(&wcb);
    // The archive logs through the global `ww`, so it is pointed at the test's own table here and
    // put back in TearDown.
    saved = ww;
    ww = &wcb;
    // mkdtemp writes the unique suffix into this array, so it cannot be a string literal.
    char name[] = "/tmp/kq7archive.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    top = name;
    root = top / "folder";
    outside = top / "outside";
    writeFile(outside / "secret", "outside");
    writeFile(root / "textures/wood.png", "wood");
    // "Textures" and "textures" are two folders, which needs a case-sensitive file system. Only
    // the first holds Mixed.PNG and only the second wood.png, so the retry can be told from a
    // direct hit.
    writeFile(root / "Textures/Mixed.PNG", "mixed");
    writeFile(root / "x", "inside x");
    // One link leads to a file outside, one to a file inside and one to a folder outside: only the
    // second may resolve.
    fs::create_symlink(outside / "secret", root / "link_out");
    fs::create_symlink(root / "textures/wood.png", root / "link_in");
    fs::create_symlink(outside, root / "dirlink_out");
    writable = std::make_unique<Archive>(root.string(), "ZelmFileSystem", false);
    readOnly = std::make_unique<Archive>(root.string(), "ZelmFileSystem", true);
  }
  void TearDown() override {
    ww = saved;
    // remove_all deletes links without following them.
    fs::remove_all(top);
  }
  // The description of the OGRE exception `work` throws, prefixed with its kind.
  template <typename Work>
  static std::string thrown(Work&& work) {
    try {
      work();
    } catch (const Ogre::FileNotFoundException& e) {
      return "not found: " + e.getDescription() + " @" + e.getSource();
    } catch (const Ogre::InvalidParametersException& e) {
      return "invalid: " + e.getDescription() + " @" + e.getSource();
    }
    // A call that throws nothing yields this text, so the comparison fails with a readable
    // message. Exceptions of other kinds pass through to the test framework.
    return "nothing";
  }

  CBmachine* saved = nullptr;
  LogCapture log;
  fs::path top, root, outside;
  std::unique_ptr<Archive> writable, readOnly;
};

TEST_F(ArchiveTest, NamesResolveInsideTheFolderOnly) {
  struct Row {
    std::string name;
    const char* content;  // null: does not resolve
  };
  // "Textures/Wood.PNG" is found only by the retry, while "textures/mixed.png" is already lower
  // case and has none. "textures/../x" is refused for its spelling alone, and "Dirlink_Out/Secret"
  // shows that the retry passes the same folder check.
  const Row rows[] = {
      {"textures/wood.png", "wood"},
      {"Textures/Wood.PNG", "wood"},
      {"Textures/Mixed.PNG", "mixed"},
      {"textures/mixed.png", nullptr},
      {"textures//wood.png", "wood"},
      {"./x", "inside x"},
      {"link_in", "wood"},
      {"missing", nullptr},
      {"/etc/passwd", nullptr},
      {(root / "x").string(), "inside x"},
      {(outside / "secret").string(), nullptr},
      {"../x", nullptr},
      {"a/../../x", nullptr},
      {"textures/../x", nullptr},
      {"../outside/secret", nullptr},
      {"link_out", nullptr},
      {"dirlink_out/secret", nullptr},
      {"Dirlink_Out/Secret", nullptr},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(writable->exists(r.name), r.content != nullptr) << r.name;
    // A resolved file was written moments ago, so its time cannot be the 0 that stands for not
    // found.
    EXPECT_EQ(writable->getModifiedTime(r.name) != 0, r.content != nullptr) << r.name;
    if (r.content) {
      Ogre::DataStreamPtr stream = writable->open(r.name);
      // The stream carries the name as asked, not the resolved path.
      EXPECT_EQ(stream->getName(), r.name);
      EXPECT_EQ(stream->size(), strlen(r.content));
      EXPECT_EQ(readStream(stream), r.content) << r.name;
    } else {
      EXPECT_EQ(thrown([&] { writable->open(r.name); }),
                "not found: Cannot open file: " + r.name + " @KQ7ZelmFileSystemArchive::open");
    }
  }
  // The empty name joins to the folder itself, which exists.
  EXPECT_TRUE(writable->exists(""));
  EXPECT_NE(log.text().find(">>> Open archive : Textures/Wood.PNG"), std::string::npos);
}

TEST_F(ArchiveTest, ReadWriteOpeningAndReadOnlyRules) {
  // A missing name wins over the read-only rule here, because `open` resolves first.
  EXPECT_EQ(thrown([&] { readOnly->open("missing", false); }),
            "not found: Cannot open file: missing @KQ7ZelmFileSystemArchive::open");
  EXPECT_EQ(thrown([&] { readOnly->open("x", false); }),
            "invalid: Cannot open a file in read-write mode in a read-only archive @KQ7ZelmFileSystemArchive::open");
  EXPECT_EQ(readStream(readOnly->open("x")), "inside x");
  {
    // "X" reaches "x" through the retry. The enclosing block drops the stream, so the bytes are on
    // disk before the file is read back.
    Ogre::DataStreamPtr stream = writable->open("X", false);
    EXPECT_TRUE(stream->isWriteable());
    EXPECT_EQ(stream->write("IN", 2), 2u);
  }
  // Two bytes were overwritten in place and the other six kept, as opening for writing does not
  // truncate.
  EXPECT_EQ(readFile(root / "x"), "INside x");
  // A folder is found but is no file to open.
  EXPECT_EQ(thrown([&] { writable->open("textures"); }),
            "not found: Cannot open file: textures @KQ7ZelmFileSystemArchive::open");
}

TEST_F(ArchiveTest, RemovalOfFilesOnly) {
  EXPECT_EQ(thrown([&] { readOnly->remove("x"); }),
            "invalid: Cannot remove a file from a read-only archive @KQ7ZelmFileSystemArchive::remove");
  // The order is the opposite of `open`: a read-only archive refuses removal before looking at the
  // name.
  EXPECT_EQ(thrown([&] { readOnly->remove("missing"); }),
            "invalid: Cannot remove a file from a read-only archive @KQ7ZelmFileSystemArchive::remove");
  EXPECT_TRUE(fs::exists(root / "x"));
  // In turn: no such file, a folder, a link to a file outside, a path through a link outside, and
  // a parent step.
  for (const char* refused : {"missing", "textures", "link_out", "dirlink_out/secret", "../outside/secret"}) {
    EXPECT_EQ(thrown([&] { writable->remove(refused); }),
              std::string("not found: Cannot open file: ") + refused + " @KQ7ZelmFileSystemArchive::remove");
  }
  EXPECT_TRUE(fs::exists(outside / "secret"));
  EXPECT_TRUE(fs::is_directory(root / "textures"));
  // Only the link goes; the file it led to is still there afterwards.
  writable->remove("link_in");
  EXPECT_FALSE(fs::is_symlink(root / "link_in"));
  EXPECT_TRUE(fs::exists(root / "textures/wood.png"));
  // The retry applies to removal as well, and the path deleted is the lower-case one that
  // resolved.
  writable->remove("Textures/Wood.PNG");
  EXPECT_FALSE(fs::exists(root / "textures/wood.png"));
}

TEST_F(ArchiveTest, ModifiedTimes) {
  // utimes takes the access time first and the modification time second; only the second is
  // expected back.
  const struct timeval times[2] = {{1000000000, 0}, {1234567890, 0}};
  ASSERT_EQ(utimes((root / "textures/wood.png").c_str(), times), 0);
  EXPECT_EQ(writable->getModifiedTime("Textures/Wood.PNG"), 1234567890);
  EXPECT_EQ(writable->getModifiedTime("nothing/here"), 0);
}

TEST_F(ArchiveTest, CreateReplacesTheFileWhenClosed) {
  EXPECT_EQ(thrown([&] { readOnly->create("made.txt"); }),
            "invalid: Cannot create a file in a read-only archive @KQ7ZelmFileSystemArchive::create");
  // In turn: an absolute name, a parent step, a parent folder that does not exist, a parent
  // outside through a link, the empty name, and an existing folder.
  const std::string refusedNames[] = {"/tmp/made.txt", "../made.txt", "none/made.txt", "dirlink_out/made.txt", "",
                                     "textures"};
  for (const std::string& refused : refusedNames) {
    EXPECT_EQ(thrown([&] { writable->create(refused); }),
              "not found: Cannot open file: " + refused + " @KQ7ZelmFileSystemArchive::create");
  }
  // These are the places where "../made.txt" and "dirlink_out/made.txt" would have landed had they
  // been followed.
  EXPECT_FALSE(fs::exists(top / "made.txt"));
  EXPECT_FALSE(fs::exists(outside / "made.txt"));

  Ogre::DataStreamPtr stream = writable->create("x");
  EXPECT_EQ(stream->getName(), "x");
  stream->write("new", 3);
  // The written bytes are still in the temporary file, so the old content is read until close
  // renames it.
  EXPECT_EQ(readFile(root / "x"), "inside x");
  stream->close();
  EXPECT_EQ(readFile(root / "x"), "new");

  { writable->create("textures/made.txt")->write("made", 4); }
  // That stream was not closed explicitly; its destructor did the rename when the last pointer
  // went away at the end of the statement.
  EXPECT_EQ(readFile(root / "textures/made.txt"), "made");
  // No temporary may be left over, neither after the finished writes nor after the refused ones.
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    EXPECT_EQ(e.path().filename().string().find("kq7tmp"), std::string::npos) << e.path();
  }
}

// Lists a separate tree beside the base fixture's folder, so the files made there do not show up
// in the expected names.
class ListingTest : public ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    tree = top / "tree";
    for (const char* f : {"b.txt", "a.txt", "plain", ".hidden", "m/x.mesh", "m/n/y.mesh", "m/n/.h.mesh",
                          "z/w.txt", ".hdir/q.mesh"}) {
      // Each file contains its own relative path, so its size is the length of that path, which
      // the size check relies on.
      writeFile(tree / f, f);
    }
    fs::create_symlink(outside, tree / "m/out");
    // This link leads back to the top of the tree, so a search that did not remember its folders
    // would not end.
    fs::create_symlink(tree, tree / "m/n/loop");
    archive = std::make_unique<Archive>(tree.string(), "ZelmFileSystem", true);
  }
  fs::path tree;
  std::unique_ptr<Archive> archive;
};

using Names = Ogre::StringVector;

TEST_F(ListingTest, ListsInNameOrderLevelByLevel) {
  // Files of a level come first, then each subfolder in name order. "m/n/.h.mesh" and all of
  // ".hdir" are missing as hidden.
  EXPECT_EQ(*archive->list(true, false), (Names{"a.txt", "b.txt", "plain", "m/x.mesh", "m/n/y.mesh", "z/w.txt"}));
  EXPECT_EQ(*archive->list(false, false), (Names{"a.txt", "b.txt", "plain"}));
  // ".hdir" is left out like a hidden file.
  EXPECT_EQ(*archive->list(false, true), (Names{"m", "z"}));
  // The link back to the top is a folder inside; each folder is read once, so the walk ends.
  EXPECT_EQ(*archive->list(true, true), (Names{"m", "z", "m/n", "m/n/loop"}));
  EXPECT_EQ(*archive->find("*.mesh", true), (Names{"m/x.mesh", "m/n/y.mesh"}));
  EXPECT_EQ(*archive->find("m/*.mesh", false), (Names{"m/x.mesh"}));
  // Starting in "m", the top has not been read yet, so the loop is entered once and its files
  // appear below "m/n/loop". Inside it "m" is the folder already read, so the walk stops there and
  // goes on with "z".
  EXPECT_EQ(*archive->find("m/*", true), (Names{"m/x.mesh", "m/n/y.mesh", "m/n/loop/a.txt", "m/n/loop/b.txt",
                                                "m/n/loop/plain", "m/n/loop/z/w.txt"}));
  // "plain" has no dot and still matches, as "*.*" is treated as "*".
  EXPECT_EQ(*archive->find("*.*", false), (Names{"a.txt", "b.txt", "plain"}));
  for (const char* outsidePattern : {"../*", "/etc/*", "m/out/*", "../outside/*"}) {
    EXPECT_TRUE(archive->find(outsidePattern, true)->empty()) << outsidePattern;
  }
  // The flag is shared by all archives, so the listing is copied and the flag put back before the
  // result is judged.
  Archive::msIgnoreHidden = false;
  const Names withHidden = *archive->list(false, false);
  Archive::msIgnoreHidden = true;
  EXPECT_EQ(withHidden, (Names{".hidden", "a.txt", "b.txt", "plain"}));
}

TEST_F(ListingTest, DetailsOfEachEntry) {
  const Ogre::FileInfoList details = *archive->findFileInfo("m/*.mesh", true);
  ASSERT_EQ(details.size(), 2u);
  EXPECT_EQ(details[0].archive, archive.get());
  EXPECT_EQ(details[0].filename, "m/x.mesh");
  // The path is relative to the archive's folder and keeps its trailing slash, so path and
  // basename join to the filename.
  EXPECT_EQ(details[0].path, "m/");
  EXPECT_EQ(details[0].basename, "x.mesh");
  // The file holds the text "m/x.mesh", which is 8 bytes.
  EXPECT_EQ(details[0].uncompressedSize, strlen("m/x.mesh"));
  EXPECT_EQ(details[0].compressedSize, details[0].uncompressedSize);
  EXPECT_EQ(details[1].filename, "m/n/y.mesh");
  EXPECT_EQ(details[1].path, "m/n/");
  const Ogre::FileInfoList all = *archive->listFileInfo(true, false);
  ASSERT_EQ(all.size(), 6u);
  // Indices 0 to 2 are the three files at the top.
  EXPECT_EQ(all[3].filename, "m/x.mesh");
}

TEST_F(ListingTest, SearchesRetryInLowerCase) {
  writeFile(tree / "case/foo1", "");
  // Nothing matches "Foo*" yet, so the lower-case pattern finds "foo1".
  EXPECT_EQ(*archive->find("case/Foo*", false), (Names{"case/foo1"}));
  // The folder part of the pattern is lowered along with the mask.
  EXPECT_EQ(archive->findFileInfo("CASE/FOO*", false)->at(0).filename, "case/foo1");
  writeFile(tree / "case/Foo1", "");
  // Now the pattern matches as written, so the retry does not run and "foo1" is not reported.
  EXPECT_EQ(*archive->find("case/Foo*", false), (Names{"case/Foo1"}));
}

TEST(ArchiveFactory, MakesArchivesOfItsType) {
  KQ7::KQ7ZelmFileSystemArchiveFactory factory;
  EXPECT_EQ(factory.getType(), "ZelmFileSystem");
  // The form without the flag comes from the OGRE base class and makes a read-only archive.
  Ogre::Archive* fixed = factory.createInstance("/tmp");
  Ogre::Archive* open = factory.createInstance("/tmp", false);
  EXPECT_TRUE(fixed->isReadOnly());
  EXPECT_FALSE(open->isReadOnly());
  EXPECT_EQ(open->getType(), "ZelmFileSystem");
  EXPECT_EQ(open->getName(), "/tmp");
  EXPECT_TRUE(open->isCaseSensitive());
  factory.destroyInstance(fixed);
  factory.destroyInstance(open);
  // Deleting a null pointer does nothing, so a null archive is accepted.
  factory.destroyInstance(nullptr);
}

TEST(ArchivePaths, JoiningAndReservedNames) {
  // Each row holds base, name and expected result. The fourth checks that a base ending in "/"
  // gets no second one, the fifth that an absolute name drops the base.
  const std::array<std::string, 3> rows[] = {{"", "a", "a"},         {"/r", "", "/r"},      {"/r", "a", "/r/a"},
                                             {"/r/", "a", "/r/a"},   {"/r", "/abs", "/abs"}, {"r", "a/b", "r/a/b"}};
  for (const auto& r : rows) EXPECT_EQ(Archive::concatenate_path(r[0], r[1]), r[2]) << r[0] << " + " << r[1];
  EXPECT_TRUE(Archive::is_reserved_dir("."));
  EXPECT_TRUE(Archive::is_reserved_dir(".."));
  // Only the exact names "." and ".." are reserved; a longer run of dots is an ordinary name.
  EXPECT_FALSE(Archive::is_reserved_dir("..."));
  EXPECT_FALSE(Archive::is_reserved_dir(".h"));
  EXPECT_FALSE(Archive::is_reserved_dir(nullptr));
}

}  // namespace
