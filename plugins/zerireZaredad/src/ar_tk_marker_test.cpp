// The natural-feature marker on its own: training sizes and levels, failed and cancelled trainings
// with their events, paths read as pictures or data sets, zones, and saving its data set (replacing
// old files together, or leaving them byte for byte when a save fails).
#include "ar_tk_marker.h"

#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <thread>

#include <opencv2/imgcodecs.hpp>

#include "ar_tk_test_support.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A folder of its own per test, removed afterwards.
struct Folder {
  fs::path path;
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "ar-tk-XXXXXX").string();
    path = mkdtemp(&pattern[0]);
  }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

cv::Mat picture(int w, int h, int seed = 3) { return scene::texturedPicture(w, h, seed); }

}  // namespace

using ArTkMarkerTest = ArTkTest;

TEST_F(ArTkMarkerTest, PicturesAreTrainedAtALongerSideOfAtLeast240) {
  struct Case {
    cv::Size given, trained;
  } cases[] = {{{100, 50}, {240, 120}}, {{50, 100}, {120, 240}}, {{1000, 400}, {1000, 400}}, {{240, 10}, {240, 10}}};
  for (const Case& c : cases) {
    ArTkMarker marker(picture(c.given.width, c.given.height), 1025, 1, 600);
    EXPECT_EQ(marker.PictureSize(), c.trained) << c.given;
    EXPECT_EQ(marker.Picture().size(), c.trained) << c.given;
  }
}

TEST_F(ArTkMarkerTest, LevelsFollowTheResolutionRule) {
  struct Case {
    cv::Size size;
    std::vector<float> dpis;  // the whole list, or its last two entries after `levels`
    size_t levels;
  } cases[] = {
      {{240, 180}, {60.96f, 45.72f, 34.29f, 25.717f, 19.288f, 14.466f}, 6},
      {{640, 480}, {9.154f, 9.482f}, 12},
  };
  for (const Case& c : cases) {
    ArTkMarker marker(picture(c.size.width, c.size.height), 1025, 1, 600);
    marker.WaitTraining();
    ASSERT_TRUE(marker.IsTrained()) << c.size;
    std::vector<float> dpis = marker.LevelDpis();
    ASSERT_EQ(dpis.size(), c.levels) << c.size;
    size_t first = dpis.size() - c.dpis.size();
    for (size_t i = 0; i < c.dpis.size(); i++) EXPECT_NEAR(dpis[first + i], c.dpis[i], 1e-3) << c.size << " level " << i;
    EXPECT_EQ(eventsOf(marker), std::vector<int>{1});
    KpmRefDataSet* copy = marker.GetDataSet();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->pageNum, 1);
    EXPECT_EQ(copy->pageInfo[0].imageNum, static_cast<int>(c.levels));
    kpmDeleteRefDataSet(&copy);
  }
}

TEST_F(ArTkMarkerTest, AFailedTrainingPostsZeroAndKeepsThePicture) {
  ArTkMarker noFeatures(picture(240, 180), 1025, 1, 0);
  noFeatures.WaitTraining();
  EXPECT_FALSE(noFeatures.IsTrained());
  EXPECT_EQ(noFeatures.Picture().size(), cv::Size(240, 180));
  EXPECT_EQ(noFeatures.GetDataSet(), nullptr);
  EXPECT_EQ(eventsOf(noFeatures), std::vector<int>{0});
}

TEST_F(ArTkMarkerTest, ADensityOfAllBitsIsCappedRatherThanOverflowing) {
  ArTkMarker marker(picture(240, 180), 1025, 1, 0xFFFFFFFFu);
  marker.WaitTraining();
  EXPECT_TRUE(marker.IsTrained());
  EXPECT_EQ(eventsOf(marker), std::vector<int>{1});
}

TEST_F(ArTkMarkerTest, OnlyTheExactExtensionsNameADataSet) {
  Folder folder;
  std::vector<uchar> png;
  cv::imencode(".png", picture(300, 200), png);
  for (const char* name : {"pic.FSET", "pic.Fset3", "pic.png"}) {
    fs::path file = folder.path / name;
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    ArTkMarker marker(file.string(), 1025, 1, 600);
    EXPECT_EQ(marker.Picture().size(), cv::Size(300, 200)) << name;
    marker.WaitTraining();
    EXPECT_TRUE(marker.IsTrained()) << name;
  }
  // Missing files and an empty path: a marker that never trains and posts nothing.
  for (std::string name : {"none.png", "none.fset", "none.fset3", ""}) {
    ArTkMarker marker(name.empty() ? name : (folder.path / name).string(), 1025, 1, 600);
    marker.WaitTraining();
    EXPECT_FALSE(marker.IsTrained()) << name;
    EXPECT_TRUE(marker.Picture().empty()) << name;
    EXPECT_TRUE(eventsOf(marker).empty()) << name;
  }
}

TEST_F(ArTkMarkerTest, ANewPictureCancelsTheRunningTrainingWithoutItsEvent) {
  ArTkMarker marker(picture(1000, 750), 1025, 1, 600);
  marker.SetTrackedImage(picture(240, 180, 5));
  marker.WaitTraining();
  EXPECT_TRUE(marker.IsTrained());
  EXPECT_EQ(marker.LevelDpis().size(), 6u) << "the second picture's training";
  EXPECT_EQ(eventsOf(marker), std::vector<int>{1});
}

TEST_F(ArTkMarkerTest, AMarkerDestroyedDuringItsTrainingPostsNothing) {
  uint64_t serial;
  {
    ArTkMarker marker(picture(1000, 750), 1025, 1, 600);
    serial = marker.serial();
  }
  for (const auto& event : trainingEvents()) EXPECT_NE(event.first, serial);
}

TEST_F(ArTkMarkerTest, TheToolkitsUnloadDuringATrainingPostsNothing) {
  Folder folder;
  std::string file = (folder.path / "large.png").string();
  cv::imwrite(file, picture(1000, 750));
  ArMarker* marker = ArManager::GetInstance()->AddMarker(file, 1, 600);
  ASSERT_NE(marker, nullptr);
  uint64_t serial = marker->serial();
  ArManager::Kill();
  for (const auto& event : trainingEvents()) EXPECT_NE(event.first, serial);
}

TEST_F(ArTkMarkerTest, ZoneRequestsAreScaledCutAndFitted) {
  cv::Mat frame = picture(640, 360, 8);
  ArTkMarker marker(picture(240, 180), 1025, 1, 600);
  marker.WaitTraining();
  // No request, or one too thin to learn from: nothing happens and a thin one stays pending.
  EXPECT_FALSE(marker.RegisterCurrentFrame(frame, frame.size(), 1));
  marker.RegisterNextFrame({10, 10}, {1, 40});
  EXPECT_FALSE(marker.RegisterCurrentFrame(frame, frame.size(), 1));
  EXPECT_FALSE(marker.RegisterCurrentFrame(frame, frame.size(), 1));
  EXPECT_TRUE(marker.IsTrained());

  // 60 x 30 camera pixels at a detector scale of 0.5: 30 x 15 processed pixels, trained at 240 x 120.
  marker.RegisterNextFrame({100, 50}, {60, 30});
  EXPECT_TRUE(marker.RegisterCurrentFrame(frame, frame.size(), 0.5f));
  EXPECT_FALSE(marker.IsTrained());
  EXPECT_EQ(marker.PictureSize(), cv::Size(240, 120));
  cv::Mat expected;
  cv::resize(frame(cv::Rect(50, 25, 30, 15)), expected, cv::Size(240, 120), 0, 0, cv::INTER_CUBIC);
  EXPECT_EQ(cv::norm(marker.Picture(), expected, cv::NORM_INF), 0);
  marker.WaitTraining();
  EXPECT_TRUE(marker.IsTrained());

  // A zone reaching out of the frame is dropped with its line; the marker keeps its picture.
  marker.RegisterNextFrame({600, 300}, {100, 100});
  EXPECT_TRUE(marker.RegisterCurrentFrame(frame, frame.size(), 1));
  EXPECT_TRUE(logged("ArTkMarker : picture zone outside the frame"));
  EXPECT_TRUE(marker.IsTrained());
  EXPECT_EQ(marker.PictureSize(), cv::Size(240, 120));
  EXPECT_EQ(eventsOf(marker), (std::vector<int>{1, 1}));
}

class ArTkSaving : public ArTkTest {
 protected:
  static std::unique_ptr<ArTkMarker> trainedMarker(int w, int h, int seed) {
    auto marker = std::make_unique<ArTkMarker>(picture(w, h, seed), 1025, 100, 600);
    marker->WaitTraining();
    EXPECT_TRUE(marker->IsTrained());
    return marker;
  }
  static std::vector<std::string> dataSet(const fs::path& stem) {
    std::vector<std::string> bytes;
    for (const char* ext : {".iset", ".fset", ".fset3"}) bytes.push_back(readFile(stem.string() + ext));
    return bytes;
  }
};

TEST_F(ArTkSaving, SavedDataSetsMakeTrainedMarkersWithoutPictures) {
  Folder folder;
  auto marker = trainedMarker(320, 240, 3);
  for (const char* name : {"pic.png", "a.b.jpg", "plain"}) {
    fs::path path = folder.path / name;
    ASSERT_TRUE(marker->SaveData(path.string())) << name;
    fs::path stem = fs::path(path).replace_extension();
    for (const std::string& bytes : dataSet(stem)) EXPECT_FALSE(bytes.empty()) << name;
  }
  for (const char* name : {"pic.fset", "pic.fset3", "a.b.fset"}) {
    ArTkMarker loaded((folder.path / name).string(), 1026, 100, 600);
    EXPECT_TRUE(loaded.IsTrained()) << name;
    EXPECT_EQ(loaded.PictureSize(), cv::Size(320, 240)) << name;
    EXPECT_TRUE(loaded.Picture().empty()) << name;
    cv::Mat view;
    EXPECT_FALSE(loaded.GetWarpedMarker(view)) << name;
    KpmRefDataSet* copy = loaded.GetDataSet();
    ASSERT_NE(copy, nullptr);
    kpmDeleteRefDataSet(&copy);
    EXPECT_TRUE(eventsOf(loaded).empty()) << name;
  }
  // Untrained markers save nothing.
  ArTkMarker untrained(std::string(), 1027, 100, 600);
  EXPECT_FALSE(untrained.SaveData((folder.path / "none.png").string()));
  EXPECT_FALSE(fs::exists(folder.path / "none.iset"));
  // Nothing but the data sets is left in the folder: three names each, and one hidden link with the
  // one set folder it names.
  int files = 0, hidden = 0;
  for (const auto& entry : fs::directory_iterator(folder.path)) {
    const std::string name = entry.path().filename().string();
    if (name[0] == '.') {
      hidden++;
    } else {
      files += entry.path().extension() != ".png";
    }
  }
  EXPECT_EQ(files, 9);
  EXPECT_EQ(hidden, 6);
}

TEST_F(ArTkSaving, SavingOverADataSetReplacesAllThree) {
  Folder folder;
  fs::path stem = folder.path / "pic";
  ASSERT_TRUE(trainedMarker(240, 180, 3)->SaveData(stem.string() + ".png"));
  std::vector<std::string> before = dataSet(stem);
  ASSERT_TRUE(trainedMarker(320, 240, 4)->SaveData(stem.string() + ".png"));
  std::vector<std::string> after = dataSet(stem);
  for (int i = 0; i < 3; i++) EXPECT_NE(before[i], after[i]) << i;
  ArTkMarker loaded(stem.string() + ".fset", 1026, 100, 600);
  EXPECT_EQ(loaded.PictureSize(), cv::Size(320, 240));
}

// A save killed at any moment (SIGKILL in a child, at a random point of a save's time) leaves the
// old data set or the new one, read back whole; the next save clears what the killed ones left.
TEST_F(ArTkSaving, ASaveKilledAtAnyMomentLeavesTheOldSetOrTheNewOne) {
  Folder folder;
  auto first = trainedMarker(240, 180, 3);
  auto second = trainedMarker(320, 240, 4);
  fs::path stem = folder.path / "pic";
  const std::string path = stem.string() + ".png";
  ASSERT_TRUE(second->SaveData(path));
  const std::vector<std::string> secondSet = dataSet(stem);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(first->SaveData(path));
  const auto saveTime = std::chrono::steady_clock::now() - start;
  const std::vector<std::string> firstSet = dataSet(stem);
  std::mt19937 random(5);
  int finished = 0;
  for (int run = 0; run < 50; run++) {
    const bool firstBefore = dataSet(stem) == firstSet;
    ArTkMarker& saving = firstBefore ? *second : *first;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(saving.SaveData(path) ? 0 : 1);
    // Every tenth save runs to its end, however much slower the child is than the timed save (the
    // sanitizer build's is).
    if (run % 10 != 9) {
      std::this_thread::sleep_for(saveTime * static_cast<int>(random() % 200) / 100);
      kill(child, SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    finished += WIFEXITED(status);
    const std::vector<std::string> now = dataSet(stem);
    EXPECT_TRUE(now == firstSet || now == secondSet) << "run " << run;
  }
  EXPECT_GT(finished, 0) << "no save ran to its end";
  ArTkMarker loaded(stem.string() + ".fset", 1026, 100, 600);
  EXPECT_TRUE(loaded.IsTrained());
  EXPECT_EQ(loaded.PictureSize(), dataSet(stem) == firstSet ? cv::Size(240, 180) : cv::Size(320, 240));
  ASSERT_TRUE(first->SaveData(path));
  int hidden = 0;
  for (const auto& entry : fs::directory_iterator(folder.path)) hidden += entry.path().filename().string()[0] == '.';
  EXPECT_EQ(hidden, 2) << "the hidden link and the one set folder it names";
}

TEST_F(ArTkSaving, AFailedSaveLeavesTheOldFilesAsTheyWere) {
  Folder folder;
  auto small = trainedMarker(240, 180, 3);
  auto large = trainedMarker(640, 480, 4);
  fs::path stem = folder.path / "pic";
  ASSERT_TRUE(small->SaveData(stem.string() + ".png"));
  uintmax_t used = 0;
  for (const char* ext : {".iset", ".fset", ".fset3"}) used += fs::file_size(stem.string() + ext);
  std::vector<std::string> before = dataSet(stem);

  // A disk with room for the old data set and a little more, then the same disk read-only.
  fs::path disk = folder.path / "disk";
  fs::create_directory(disk);
  std::string options = "size=" + std::to_string(used + 64 * 1024);
  if (mount("tmpfs", disk.c_str(), "tmpfs", 0, options.c_str()) != 0) GTEST_SKIP() << "no tmpfs mount here";
  fs::path onDisk = disk / "pic";
  ASSERT_TRUE(small->SaveData(onDisk.string() + ".png"));
  EXPECT_FALSE(large->SaveData(onDisk.string() + ".png"));
  EXPECT_EQ(dataSet(onDisk), before);
  ASSERT_EQ(mount("tmpfs", disk.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, options.c_str()), 0);
  EXPECT_FALSE(large->SaveData(onDisk.string() + ".png"));
  EXPECT_EQ(dataSet(onDisk), before);
  int files = 0;
  for (const auto& entry : fs::directory_iterator(disk)) files += entry.is_regular_file();
  EXPECT_EQ(files, 3) << "no temporary left behind";
  umount(disk.c_str());
}
