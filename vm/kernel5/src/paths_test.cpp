// The platform directories from the executable's directory, TMPDIR and HOME, and the private
// directories under the temporary base.
#include "paths.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "testsupport/machine_fixture.h"
#include "testsupport/temp_folder.h"

// Sets TMPDIR and HOME for the length of a scope, has FindPathsIn fill the process-wide directory
// texts from an executable directory, and compares them. The later tests run PTmakePrivateDirs on
// real folders below a temporary base. The texts outlive a test, so a test that reads them fills
// them first.
TEST(Paths, DirectoriesFollowTmpdirAndTheExecutablesFolder) {
  ScopedEnv tmp("TMPDIR", "/var/tmp");
  ScopedEnv home("HOME", "/home/ann");
  ASSERT_EQ(FindPathsIn("/srv/x/run"), 0);
  EXPECT_STREQ(execpath, "/srv/x/run");
  EXPECT_STREQ(execpath2, "/srv/x/run/");
  EXPECT_STREQ(cachepath, "/var/tmp/run/cache");
  EXPECT_STREQ(logfilespath, "/var/tmp/run/logs");
  EXPECT_STREQ(logfilespath2, "/var/tmp/run/logs/");
  EXPECT_STREQ(lappdatapath, "/srv/x/run");
  EXPECT_STREQ(mydcmtspath, "/home/ann/Documents");
  EXPECT_STREQ(mydcmtspathsub2, "/home/ann/Documents/");
  EXPECT_STREQ(tempbasepath, "/var/tmp/run");
}

TEST(Paths, EmptyTmpdirAndMissingTmpdir) {
  {
    // An empty TMPDIR counts as set: "" + "/" + "run" makes the base "/run". Only a missing one
    // gives "/tmp".
    ScopedEnv tmp("TMPDIR", "");
    ASSERT_EQ(FindPathsIn("/opt/app/run"), 0);
    EXPECT_STREQ(cachepath, "/run/cache");
  }
  ScopedEnv tmp("TMPDIR", nullptr);
  ASSERT_EQ(FindPathsIn("/opt/app/bin"), 0);
  EXPECT_STREQ(cachepath, "/tmp/bin/cache");
  EXPECT_STREQ(logfilespath, "/tmp/bin/logs");
}

TEST(Paths, DocumentsComeFromThePasswordDatabaseWithoutHome) {
  ScopedEnv home("HOME", nullptr);
  struct passwd* entry = getpwuid(getuid());
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(GetDocumentsDir("/x"), std::string(entry->pw_dir) + "/Documents/x");
}

TEST(Paths, ExecutableDirectoryFromProc) {
  std::string self = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
  EXPECT_EQ(GetApplicationResourcesDir("/vbq.ini"), self + "/vbq.ini");
  EXPECT_EQ(GetLibraryDir(""), self);
  ASSERT_EQ(FindPaths(), 0);
  EXPECT_EQ(std::string(execpath2), self + "/");
}

TEST(Paths, UnknownExecutableDirectoryChangesNothing) {
  ASSERT_EQ(FindPathsIn("/srv/x/run"), 0);
  LogCapture log;
  EXPECT_EQ(FindPathsIn(""), -1);
  // The refused call must leave the texts of the earlier successful call in place.
  EXPECT_STREQ(execpath, "/srv/x/run");
  EXPECT_EQ(log.messages(),
            std::vector<std::string>{"Error : Could not get the path to the application bundle. Please make sure you "
                                     "are running the application from the bundle it was exported into."});
  // 5001 characters do not fit the 4096 of ZELM_PATH_SIZE, so the call is refused instead of
  // cutting the path.
  EXPECT_EQ(FindPathsIn("/" + std::string(5000, 'a')), -1);
}

class PrivateDirs : public ::testing::Test {
 protected:
  void SetUp() override {
    // TMPDIR is restored when SetUp returns; the base stays in this folder because FindPathsIn has
    // already written it to tempbasepath.
    ScopedEnv tmp("TMPDIR", folder.path().c_str());
    ASSERT_EQ(FindPathsIn("/srv/x/run"), 0);
  }
  static mode_t modeOf(const std::string& p) {
    struct stat st;
    // lstat reports on a link itself, not on its target. A missing path gives 0, which never
    // equals the expected 0700.
    return lstat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
  }
  TempFolder folder;
};

TEST_F(PrivateDirs, CreatesTheBaseAndTheLeafForThisUserOnly) {
  ASSERT_EQ(PTmakePrivateDirs(logfilespath), 0);
  EXPECT_EQ(modeOf(folder.at("run")), 0700u);
  EXPECT_EQ(modeOf(folder.at("run/logs")), 0700u);
  // Directories that already exist and belong to this user are accepted, so the call can be
  // repeated.
  EXPECT_EQ(PTmakePrivateDirs(logfilespath), 0);
  EXPECT_TRUE(PTisUnderTempBase(cachepath));
  // "runner" begins with the letters of the base "run", so comparing prefixes without looking for
  // the "/" would wrongly accept it.
  EXPECT_FALSE(PTisUnderTempBase(folder.at("runner").c_str()));
}

TEST_F(PrivateDirs, RefusesALinkedBase) {
  TempFolder elsewhere;
  std::filesystem::create_directory_symlink(elsewhere.path(), folder.at("run"));
  EXPECT_EQ(PTmakePrivateDirs(logfilespath), -2);
  // Nothing may have been created through the link in the folder it points to.
  EXPECT_FALSE(std::filesystem::exists(elsewhere.path() + "/logs"));
}

TEST_F(PrivateDirs, RefusesADirectoryOfAnotherUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a directory away";
  ASSERT_EQ(mkdir(folder.at("run").c_str(), 0777), 0);
  ASSERT_EQ(chown(folder.at("run").c_str(), 65534, 65534), 0);
  EXPECT_EQ(PTmakePrivateDirs(cachepath), -2);
}
