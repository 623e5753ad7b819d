// Tests of our libzip layer: archives it writes pass Info-ZIP's test, archives Info-ZIP writes are
// listed and read byte for byte, and the open modes keep or start entries as they say.
#include "kits/libzippp/libzippp.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "testsupport/temp_folder.h"

using libzippp::ZipArchive;
using libzippp::ZipEntry;

namespace {

// Gives each test a scratch folder for its archives and source files, with helpers that write a
// file, run a shell command and read an archive back. The tests queue files, close the archive to
// get it onto disk, then open it again and compare names and bytes. The command line zip and unzip
// tools act as the independent second opinion, so both must be installed for the tests that use
// them.
class ZipKitTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(folder_.path().empty()); }

  std::string path(const std::string& name) const { return folder_.at(name); }
  std::string writeFile(const std::string& name, const std::string& bytes) const {
    folder_.write(name, bytes);
    return path(name);
  }
  // Discards the command's output; only the status counts, and 0 means that the command ran and
  // succeeded.
  static int run(const std::string& command) { return system((command + " >/dev/null 2>&1").c_str()); }

  static std::vector<std::string> names(const ZipArchive& z) {
    std::vector<std::string> out;
    for (const ZipEntry& e : z.getEntries()) out.push_back(e.getName());
    return out;
  }
  static std::string read(const ZipArchive& z, const std::string& name) {
    std::ostringstream out;
    // A chunk of 7 bytes forces several writes even for small entries: the 11 bytes of "first
    // file\n" go out as 7 and then 4.
    EXPECT_EQ(z.readEntry(z.getEntry(name, true), out, ZipArchive::CURRENT, 7), 0) << name;
    return out.str();
  }

  TempFolder folder_;
};

TEST_F(ZipKitTest, WrittenArchivePassesInfoZipTest) {
  std::string binary(70000, '\0');
  // The pattern starts 0, 131, 11 and repeats only after 251 bytes, so a lost or swapped chunk
  // shows up in the comparison.
  for (size_t i = 0; i < binary.size(); i++) binary[i] = static_cast<char>(i * 131 % 251);
  {
    ZipArchive z(path("out.zip"));
    ASSERT_TRUE(z.open(ZipArchive::New));
    EXPECT_TRUE(z.addFile("a.txt", writeFile("a", "alpha\n")));
    EXPECT_TRUE(z.addFile("d/e/b.bin", writeFile("b", binary)));
    EXPECT_FALSE(z.addFile("d/", writeFile("c", "x")));
    EXPECT_FALSE(z.addFile("", path("c")));
    EXPECT_EQ(z.close(), 0);
  }
  EXPECT_EQ(run("unzip -t '" + path("out.zip") + "'"), 0);

  ZipArchive z(path("out.zip"));
  ASSERT_TRUE(z.open(ZipArchive::ReadOnly));
  // Only two files were added; "d/" and "d/e/" are the parent entries that addFile queues before
  // the file itself.
  EXPECT_EQ(names(z), (std::vector<std::string>{"a.txt", "d/", "d/e/", "d/e/b.bin"}));
  EXPECT_EQ(read(z, "d/e/b.bin"), binary);
  EXPECT_EQ(z.getEntry("d/e/b.bin").getSize(), binary.size());
  EXPECT_FALSE(z.addFile("x.txt", path("c")));
  EXPECT_TRUE(z.getEntry("d").isDirectory());
  EXPECT_TRUE(z.getEntry("d", true).isNull());
  EXPECT_TRUE(z.getEntry("A.TXT").isNull());
  EXPECT_EQ(z.getEntry("A.TXT", true, false).getName(), "a.txt");
}

TEST_F(ZipKitTest, InfoZipArchiveIsListedAndRead) {
  writeFile("a.txt", "first file\n");
  ASSERT_EQ(mkdir(path("d").c_str(), 0755), 0);
  writeFile("d/b.txt", std::string(10000, 'b'));
  ASSERT_EQ(run("cd '" + folder_.path() + "' && zip -r in.zip a.txt d"), 0);
  ZipArchive z(path("in.zip"));
  ASSERT_TRUE(z.open(ZipArchive::ReadOnly, true));
  EXPECT_EQ(names(z), (std::vector<std::string>{"a.txt", "d/", "d/b.txt"}));
  EXPECT_EQ(read(z, "a.txt"), "first file\n");
  EXPECT_EQ(read(z, "d/b.txt"), std::string(10000, 'b'));
}

TEST_F(ZipKitTest, OpenModesKeepOrStartEntries) {
  {
    ZipArchive z(path("m.zip"));
    EXPECT_FALSE(z.open(ZipArchive::ReadOnly));
    ASSERT_TRUE(z.open(ZipArchive::New));
    // No close here: the destructor at the end of the scope has to write the entry, which the next
    // block then reads.
    ASSERT_TRUE(z.addFile("one", writeFile("one", "1")));
  }
  {
    ZipArchive z(path("m.zip"));
    ASSERT_TRUE(z.open(ZipArchive::Write));
    EXPECT_EQ(names(z), std::vector<std::string>{"one"});
    ASSERT_TRUE(z.addFile("two", writeFile("two", "2")));
    EXPECT_EQ(z.close(), 0);
  }
  ZipArchive z(path("m.zip"));
  ASSERT_TRUE(z.open(ZipArchive::ReadOnly));
  EXPECT_EQ(names(z), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(read(z, "two"), "2");
  z.close();
  ASSERT_TRUE(z.open(ZipArchive::New));
  EXPECT_TRUE(names(z).empty());
}

TEST_F(ZipKitTest, FailedCloseReportsAndKeepsTheOldArchive) {
  {
    ZipArchive z(path("k.zip"));
    ASSERT_TRUE(z.open(ZipArchive::New));
    ASSERT_TRUE(z.addFile("kept", writeFile("kept", "k")));
  }
  ZipArchive z(path("k.zip"));
  ASSERT_TRUE(z.open(ZipArchive::Write));
  std::string gone = writeFile("gone", "g");
  ASSERT_TRUE(z.addFile("gone", gone));
  // The source goes away after addFile accepted it. Its bytes are read only at close, so that is
  // where the failure must surface.
  ASSERT_EQ(unlink(gone.c_str()), 0);
  EXPECT_NE(z.close(), 0);
  EXPECT_FALSE(z.isOpen());
  // The same object can be opened again after a failed close, because the handle was released.
  ASSERT_TRUE(z.open(ZipArchive::ReadOnly));
  EXPECT_EQ(names(z), std::vector<std::string>{"kept"});
}

}  // namespace
