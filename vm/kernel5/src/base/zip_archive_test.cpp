// Tests of SArchive: writing on the worker, extraction results and their progress, listings, and
// entries that would land outside the destination.
#include "base/zip_archive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

#include "testsupport/temp_folder.h"

namespace {

using Records = std::vector<std::pair<std::string, int>>;

class CollectingSink : public SArchiveSink {
 public:
  void writeDone(SArchive*, int result) override {
    std::lock_guard<std::mutex> lock(mutex_);
    writes_.push_back(result);
    changed_.notify_all();
  }
  void unzipStep(SArchive*, SArchiveRecord* record) override {
    std::unique_ptr<SArchiveRecord> owned(record);
    std::lock_guard<std::mutex> lock(mutex_);
    records_.emplace_back(owned->name, owned->percent);
    if (owned->name == finalName_) finals_++;
    changed_.notify_all();
  }
  void expectFinalAs(const std::string& path) { finalName_ = path; }
  std::vector<int> waitWrites(size_t n) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(20), [&] { return writes_.size() >= n; });
    return writes_;
  }
  Records waitExtraction() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(20), [&] { return finals_ > 0; });
    finals_ = 0;
    Records out;
    out.swap(records_);
    return out;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<int> writes_;
  Records records_;
  std::string finalName_;
  int finals_ = 0;
};

class SArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(folder_.path().empty()); }

  std::string path(const std::string& name) const { return folder_.at(name); }
  std::string writeFile(const std::string& name, const std::string& bytes) const {
    folder_.write(name, bytes);
    return path(name);
  }
  std::string readFile(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool exists(const std::string& name) const {
    struct stat st;
    return lstat(path(name).c_str(), &st) == 0;
  }
  static int run(const std::string& command) { return system((command + " >/dev/null 2>&1").c_str()); }

  // The archive of the usual example: a.txt, d/ and d/b.txt.
  std::unique_ptr<SArchive> example(const std::string& name) {
    auto archive = std::make_unique<SArchive>(path(name), libzippp::ZipArchive::New, &sink_);
    EXPECT_TRUE(archive->AddFile(writeFile("a.src", "alpha\n"), "a.txt"));
    EXPECT_TRUE(archive->AddFile(writeFile("b.src", std::string(3000, 'b')), "d/b.txt"));
    EXPECT_TRUE(archive->WriteArchive());
    EXPECT_EQ(sink_.waitWrites(1), std::vector<int>{0});
    return archive;
  }

  TempFolder folder_;
  CollectingSink sink_;
};

TEST_F(SArchiveTest, WrittenArchiveExtractsWithProgress) {
  auto archive = example("ex.zip");
  EXPECT_EQ(run("unzip -t '" + path("ex.zip") + "'"), 0);
  sink_.expectFinalAs(path("ex.zip"));
  ASSERT_TRUE(archive->UnzipArchive(path("out")));
  EXPECT_EQ(sink_.waitExtraction(), (Records{{"a.txt", 33}, {"d/b.txt", 66}, {path("ex.zip"), 100}}));
  EXPECT_EQ(readFile("out/a.txt"), "alpha\n");
  EXPECT_EQ(readFile("out/d/b.txt"), std::string(3000, 'b'));

  EXPECT_EQ(archive->ListOfSubDirs(""), std::vector<std::string>{"d/"});
  EXPECT_EQ(archive->ListOfFiles(""), std::vector<std::string>{"a.txt"});
  EXPECT_EQ(archive->ListOfFiles("d/"), std::vector<std::string>{"d/b.txt"});
  EXPECT_TRUE(archive->ListOfFiles("d").empty());
  EXPECT_TRUE(archive->ListOfSubDirs("d/").empty());

  // Extraction left the archive read-only; a write reopens it for writing without emptying it.
  EXPECT_FALSE(archive->AddFile(path("a.src"), "late.txt"));
  ASSERT_TRUE(archive->WriteArchive());
  EXPECT_EQ(sink_.waitWrites(2), (std::vector<int>{0, 0}));
  EXPECT_TRUE(archive->AddFile(path("a.src"), "late.txt"));
  archive.reset();
  libzippp::ZipArchive check(path("ex.zip"));
  ASSERT_TRUE(check.open());
  EXPECT_EQ(check.getEntries().size(), 4u);
}

TEST_F(SArchiveTest, OneEntryAndTheSubdirectoryListings) {
  libzippp::ZipArchive z(path("deep.zip"));
  ASSERT_TRUE(z.open(libzippp::ZipArchive::New));
  for (const char* name : {"top.txt", "x/one.txt", "x/y/two.txt", "x/y/z/"}) {
    if (name[strlen(name) - 1] == '/')
      ASSERT_TRUE(z.addEntry(name));
    else
      ASSERT_TRUE(z.addFile(name, writeFile("src", name)));
  }
  ASSERT_EQ(z.close(), 0);
  SArchive archive(path("deep.zip"), libzippp::ZipArchive::Write, &sink_);
  EXPECT_EQ(archive.ListOfSubDirs(""), std::vector<std::string>{"x/"});
  EXPECT_EQ(archive.ListOfSubDirs("x/"), std::vector<std::string>{"x/y/"});
  EXPECT_EQ(archive.ListOfSubDirs("x/y/"), std::vector<std::string>{"x/y/z/"});
  EXPECT_EQ(archive.ListOfFiles("x/y/"), std::vector<std::string>{"x/y/two.txt"});
  sink_.expectFinalAs(path("deep.zip"));
  ASSERT_TRUE(archive.UnzipFile("x/y/two.txt", path("one")));
  EXPECT_EQ(sink_.waitExtraction(), (Records{{"x/y/two.txt", 100}, {path("deep.zip"), 100}}));
  EXPECT_EQ(readFile("one/x/y/two.txt"), "x/y/two.txt");
  EXPECT_FALSE(exists("one/top.txt"));
  ASSERT_TRUE(archive.UnzipFile("missing", path("one")));
  EXPECT_EQ(sink_.waitExtraction(), (Records{{path("deep.zip"), ZIP_JOB_FAILED}}));
}

TEST_F(SArchiveTest, InfoZipArchiveIsExtractedByteForByte) {
  std::string binary(100000, '\0');
  for (size_t i = 0; i < binary.size(); i++) binary[i] = static_cast<char>(i * 7919 % 256);
  ASSERT_EQ(mkdir(path("src").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(path("src/d").c_str(), 0755), 0);
  writeFile("src/a.txt", "from info-zip\n");
  writeFile("src/d/b.bin", binary);
  ASSERT_EQ(run("cd '" + path("src") + "' && zip -r ../iz.zip a.txt d"), 0);
  SArchive archive(path("iz.zip"), libzippp::ZipArchive::Write, &sink_);
  EXPECT_EQ(archive.ListOfFiles(""), std::vector<std::string>{"a.txt"});
  EXPECT_EQ(archive.ListOfFiles("d/"), std::vector<std::string>{"d/b.bin"});
  sink_.expectFinalAs(path("iz.zip"));
  ASSERT_TRUE(archive.UnzipArchive(path("x")));
  EXPECT_EQ(sink_.waitExtraction(), (Records{{"a.txt", 33}, {"d/b.bin", 66}, {path("iz.zip"), 100}}));
  EXPECT_EQ(run("cmp '" + path("src/a.txt") + "' '" + path("x/a.txt") + "'"), 0);
  EXPECT_EQ(run("cmp '" + path("src/d/b.bin") + "' '" + path("x/d/b.bin") + "'"), 0);
}

TEST_F(SArchiveTest, EntriesThatLeaveTheDestinationAreRefused) {
  libzippp::ZipArchive z(path("evil.zip"));
  ASSERT_TRUE(z.open(libzippp::ZipArchive::New));
  for (const char* name : {"../evil", "ok.txt", "/tmp/abs_evil", "d/../../evil2", "back\\slash", "link/x.txt"})
    ASSERT_TRUE(z.addFile(name, writeFile("payload", "bad")));
  // The kit also added the parents' directory entries, which count in the progress.
  int total = static_cast<int>(z.getEntries().size());
  ASSERT_EQ(z.close(), 0);
  ASSERT_EQ(mkdir(path("dest").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(path("outside").c_str(), 0755), 0);
  ASSERT_EQ(symlink(path("outside").c_str(), path("dest/link").c_str()), 0);

  SArchive archive(path("evil.zip"), libzippp::ZipArchive::Write, &sink_);
  sink_.expectFinalAs(path("evil.zip"));
  ASSERT_TRUE(archive.UnzipArchive(path("dest")));
  EXPECT_EQ(sink_.waitExtraction(),
            (Records{{"../evil", ZIP_JOB_FAILED}, {"ok.txt", 2 * 100 / total}, {"/tmp/abs_evil", ZIP_JOB_FAILED},
                     {"d/../../evil2", ZIP_JOB_FAILED}, {"back\\slash", ZIP_JOB_FAILED}, {"link/x.txt", ZIP_JOB_FAILED},
                     {path("evil.zip"), ZIP_JOB_FAILED}}));
  EXPECT_EQ(readFile("dest/ok.txt"), "bad");
  EXPECT_FALSE(exists("evil"));
  EXPECT_FALSE(exists("evil2"));
  EXPECT_FALSE(exists("outside/x.txt"));
  struct stat st;
  EXPECT_NE(lstat("/tmp/abs_evil", &st), 0);
  EXPECT_TRUE(ZIPsafeEntryName("a/..b/c..") && ZIPsafeEntryName("./a"));
  EXPECT_FALSE(ZIPsafeEntryName("") || ZIPsafeEntryName("..") || ZIPsafeEntryName("a/.."));
}

TEST_F(SArchiveTest, JobsAndTheirLimits) {
  // No files added: the write still reports success, and libzip leaves no empty archive behind.
  {
    SArchive empty(path("none.zip"), libzippp::ZipArchive::New, &sink_);
    ASSERT_TRUE(empty.WriteArchive());
    EXPECT_EQ(sink_.waitWrites(1), std::vector<int>{0});
  }
  EXPECT_FALSE(exists("none.zip"));

  // A second job while one runs is ignored; busy is set before the worker starts.
  {
    SArchive a(path("two.zip"), libzippp::ZipArchive::New, &sink_);
    ASSERT_TRUE(a.AddFile(writeFile("big", std::string(4 << 20, 'q')), "big"));
    ASSERT_TRUE(a.WriteArchive());
    EXPECT_FALSE(a.WriteArchive());
    EXPECT_FALSE(a.UnzipArchive(path("never")));
    EXPECT_EQ(sink_.waitWrites(2).size(), 2u);
  }
  EXPECT_EQ(sink_.waitWrites(2), (std::vector<int>{0, 0}));
  EXPECT_FALSE(exists("never"));

  // Destroying an archive writes what was added since its last write.
  {
    SArchive a(path("kept.zip"), libzippp::ZipArchive::New, &sink_);
    ASSERT_TRUE(a.AddFile(writeFile("k", "kept"), "k.txt"));
  }
  EXPECT_EQ(run("unzip -t '" + path("kept.zip") + "'"), 0);

  // An archive that could not be opened has no handle: jobs are ignored, listings are empty.
  writeFile("junk.zip", "not a zip archive at all");
  SArchive junk(path("junk.zip"), libzippp::ZipArchive::ReadOnly, &sink_);
  EXPECT_FALSE(junk.isOpen());
  EXPECT_FALSE(junk.WriteArchive());
  EXPECT_TRUE(junk.ListOfFiles("").empty());

  // A write whose file vanished before the close reports the failure.
  SArchive lost(path("lost.zip"), libzippp::ZipArchive::New, &sink_);
  ASSERT_TRUE(lost.AddFile(writeFile("gone", "g"), "gone.txt"));
  ASSERT_EQ(unlink(path("gone").c_str()), 0);
  ASSERT_TRUE(lost.WriteArchive());
  EXPECT_EQ(sink_.waitWrites(3).back(), ZIP_JOB_FAILED);
}

}  // namespace
