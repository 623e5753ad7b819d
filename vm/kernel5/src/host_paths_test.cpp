// Where host paths lie for the plugins: inside a partition once links are resolved, and writable
// only on a writable partition with the rights to write.
#include "host_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "partitions.h"
#include "paths.h"
#include "rights.h"
#include "testsupport/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class HostPathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(folder.at("exe"));
    fs::create_directories(folder.at("data/sub"));
    fs::create_directories(folder.at("locked"));
    fs::create_directories(folder.at("outside"));
    ASSERT_EQ(FindPathsIn(folder.at("exe")), 0);
    SPdesallocpackdir();
    SPregistPart("./", "0", 0);  // the cache, first of the list and outside every lookup
    SPregistPart((folder.at("data") + "/").c_str(), "0", 2);
    SPregistPart((folder.at("locked") + "/").c_str(), "", 2);
    SPinitpack();
    savedRights_ = ZelmRights;
  }
  void TearDown() override {
    ZelmRights = savedRights_;
    SPdesallocpackdir();
  }
  TempFolder folder;
  uint32_t savedRights_ = 0;
};

TEST_F(HostPathsTest, PathsAreJudgedByTheirPartitionAndTheRights) {
  fs::create_symlink(folder.at("outside"), folder.at("data/escape"));
  const struct {
    std::string path;
    int flags;
  } cases[] = {
      {folder.at("data/new.db"), HOST_PATH_INSIDE | HOST_PATH_WRITABLE},
      {folder.at("data/sub"), HOST_PATH_INSIDE | HOST_PATH_WRITABLE},
      {folder.at("locked/x.pdf"), HOST_PATH_INSIDE},  // a partition without capacity is read-only
      {folder.at("outside/x.db"), 0},
      {folder.at("data/escape/x.db"), 0},  // a link out of the root
      {folder.at("data/../outside/x.db"), 0},
      {folder.at("data/missing/deeper/x.db"), 0},  // its folder does not exist
      {"relative.db", 0},
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(SChostPathAccess(c.path.c_str()), c.flags) << c.path;
  EXPECT_EQ(SChostPathAccess(nullptr), 0);
  ZelmRights &= ~W_RIGHT;
  EXPECT_EQ(SChostPathAccess(folder.at("data/new.db").c_str()), HOST_PATH_INSIDE);
}

}  // namespace
