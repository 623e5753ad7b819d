// The plugin's file data source and its factory: sizes, reads and seeks on a real file, a file
// read whole into memory and closed, and a missing file.
#include "file_source.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "testsupport/temp_folder.h"

namespace {

int openFiles() {
  int n = 0;
  for (int fd = 0; fd < 1024; fd++) n += fcntl(fd, F_GETFD) != -1;
  return n;
}

class FileSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 100; i++) bytes_ += static_cast<char>(i);
    std::ofstream(folder_.at("data.bin"), std::ios::binary) << bytes_;
  }
  TempFolder folder_;
  std::string bytes_;
};

TEST_F(FileSourceTest, ReadsAndSeeksWithinTheFile) {
  auto* source = new cZelmFileSource(folder_.at("data.bin").c_str());
  ASSERT_TRUE(source->isValid());
  EXPECT_EQ(source->getSize(), 100);
  char buffer[8];
  EXPECT_EQ(source->read(buffer, 5), 5);
  EXPECT_EQ(source->getCurrentPos(), 5);
  EXPECT_TRUE(source->seek(10, true));
  EXPECT_EQ(source->getCurrentPos(), 15);
  EXPECT_EQ(source->read(buffer, 1), 1);
  EXPECT_EQ(buffer[0], 15);
  EXPECT_TRUE(source->seek(98, false));
  EXPECT_EQ(source->read(buffer, 8), 2);
  EXPECT_FALSE(source->seek(-200, true));
  source->drop();
}

TEST_F(FileSourceTest, AFileNotStreamedIsReadIntoMemoryAndClosed) {
  cZelmFileSourceFactory factory;
  int before = openFiles();
  cAudio::IDataSource* source = factory.CreateDataSource(folder_.at("data.bin").c_str(), false);
  ASSERT_NE(source, nullptr);
  EXPECT_NE(dynamic_cast<cAudio::cMemorySource*>(source), nullptr);
  EXPECT_EQ(openFiles(), before);
  EXPECT_EQ(source->getSize(), 100);
  std::string read(100, '\0');
  EXPECT_EQ(source->read(&read[0], 100), 100);
  EXPECT_EQ(read, bytes_);
  source->drop();

  cAudio::IDataSource* streamed = factory.CreateDataSource(folder_.at("data.bin").c_str(), true);
  EXPECT_NE(dynamic_cast<cZelmFileSource*>(streamed), nullptr);
  EXPECT_EQ(openFiles(), before + 1);
  streamed->drop();
  EXPECT_EQ(openFiles(), before);
}

TEST_F(FileSourceTest, AMissingFileOrAnEmptyNameGivesTheInvalidFileSource) {
  cZelmFileSourceFactory factory;
  for (const std::string& name : {folder_.at("missing.bin"), std::string()}) {
    cAudio::IDataSource* source = factory.CreateDataSource(name.c_str(), false);
    ASSERT_NE(source, nullptr) << name;
    EXPECT_NE(dynamic_cast<cZelmFileSource*>(source), nullptr) << name;
    EXPECT_FALSE(source->isValid()) << name;
    EXPECT_EQ(source->getSize(), 0) << name;
    source->drop();
  }
}

}  // namespace
