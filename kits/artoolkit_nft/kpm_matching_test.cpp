// Tests of KPM recognition on rendered frames with a known pose: the trained picture is found with
// its pose within 2 % of the distance and 2 degrees from 0.5 to 2 times its size away and at tilts
// up to 45 degrees, a frame without it finds nothing, skipped pages are left out and merged pages
// are told apart.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <fstream>
#include <iterator>

#include "ar2_tracking.h"
#include "kpm.h"
#include "nft_data_loader.h"
#include "nft_scene_test.h"
#include "testsupport/temp_folder.h"

namespace {

// Fixture that gives each test a fresh KPM handle, built from a lookup table for the scene's
// camera. The tests load reference data into the handle, pass frames through match() and compare
// the returned poses with the pose the frame was rendered from.
class KpmMatching : public ::testing::Test {
 protected:
  // A failed assertion here keeps the test body from running, so the tests can use handle_ without
  // checking it. TearDown still runs in that case.
  void SetUp() override {
    cam_ = scene::camera();
    table_ = arParamLTCreate(&cam_, 15);
    ASSERT_NE(table_, nullptr);
    handle_ = kpmCreateHandle(table_);
    ASSERT_NE(handle_, nullptr);
    ASSERT_EQ(kpmSetDetectedFeatureMax(handle_, 250), 0);
  }
  void TearDown() override {
    // The handle was created from the table, so the two are released in the reverse order of their
    // creation.
    kpmDeleteHandle(&handle_);
    arParamLTFree(&table_);
  }
  // The data of one picture as the NFT detector gives it, a set of its own renumbered as `page`.
  static KpmRefDataSet* pageOf(bool graf, int page) {
    KpmRefDataSet* refs = scene::trainRefs(*scene::trained(graf).surfaces->surface[0].imageSet);
    // ASSERT macros only work in functions that return void, so a missing set is reported with
    // EXPECT and the renumbering is guarded separately.
    EXPECT_NE(refs, nullptr);
    if (refs) kpmChangePageNoOfRefDataSet(refs, KpmChangePageNoAllPages, page);
    return refs;
  }
  // The frame as the NFT detector hands it to KPM: equalised.
  KpmResult* match(const cv::Mat& frame, int& count) {
    // Equalising into a separate Mat leaves the caller's frame as rendered. One frame can thus be
    // matched several times, or be matched here and also given to the tracker.
    cv::Mat equalised;
    cv::equalizeHist(frame, equalised);
    EXPECT_EQ(kpmMatching(handle_, equalised.data), 0);
    // The tests never free this array. They fetch it again after every match instead of keeping an
    // earlier pointer.
    KpmResult* results = nullptr;
    EXPECT_EQ(kpmGetResult(handle_, &results, &count), 0);
    return results;
  }

  ARParam cam_{};
  ARParamLT* table_ = nullptr;
  KpmHandle* handle_ = nullptr;
};

// One camera position for a rendered frame. Tilt and turn are in degrees.
struct View {
  bool graf;
  double distance;  // millimetres; the picture's longer side measures 100
  double tilt;
  double turn;
};

TEST_F(KpmMatching, FindsThePictureWithItsPose) {
  std::vector<View> views;
  for (bool graf : {false, true}) {
    // Four distances by three tilts, plus the two turned views below, make 14 views per picture
    // and 28 in all.
    for (double distance : {50, 100, 150, 200})
      for (double tilt : {0, 30, 45}) views.push_back(View{graf, distance, tilt, 0});
    views.push_back(View{graf, 100, 20, 30});
    views.push_back(View{graf, 200, 0, 30});
  }
  for (bool graf : {false, true}) {
    // The second round loads its picture into the same handle. The count of 1 asserted for each
    // view shows that a new set replaces the earlier one and does not add to it.
    KpmRefDataSet* refs = pageOf(graf, 0);
    ASSERT_EQ(kpmSetRefDataSet(handle_, refs), 0);
    // The set is freed before the first match, so the handle has to work without it from here on.
    kpmDeleteRefDataSet(&refs);
    const cv::Mat& grey = scene::trained(graf).grey;
    for (const View& v : views) {
      if (v.graf != graf) continue;
      SCOPED_TRACE(testing::Message() << (graf ? "graf" : "textured") << " at " << v.distance << " mm, tilt "
                                      << v.tilt << ", turn " << v.turn);
      scene::Pose truth = scene::viewOf(grey, v.distance, v.tilt, v.turn);
      // The weights give each of a picture's 14 views its own seed, and the seed is the same on
      // each run. A view at 100 mm, tilt 20 and turn 30 gets 100 + 140 + 390 = 630.
      int seed = static_cast<int>(v.distance + v.tilt * 7 + v.turn * 13);
      int count = 0;
      KpmResult* r = match(scene::render(grey, truth, cam_, scene::background(seed), 3.0, seed), count);
      // This must stop the test on failure, since r[0] is read next.
      ASSERT_EQ(count, 1);
      EXPECT_EQ(r[0].pageNo, 0);
      EXPECT_EQ(r[0].skipF, 0);
      // A camPoseF of 0 means that a pose was found. Without one, the error checks on camPose
      // below would mean nothing, so this one is fatal too.
      ASSERT_EQ(r[0].camPoseF, 0);
      EXPECT_GE(r[0].inlierNum, 10);
      EXPECT_LT(scene::translationError(r[0].camPose, truth), 0.02);
      EXPECT_LT(scene::rotationError(r[0].camPose, truth), 2.0);
    }
  }
}

TEST_F(KpmMatching, AFrameWithoutThePictureFindsNothing) {
  KpmRefDataSet* refs = pageOf(true, 0);
  KpmRefDataSet* other = pageOf(false, 1);
  // With both pictures in one set, a single match per frame checks each of them for false finds.
  // The merge takes over the second set, so only refs is left to free.
  ASSERT_EQ(kpmMergeRefDataSet(&refs, &other), 0);
  ASSERT_EQ(kpmSetRefDataSet(handle_, refs), 0);
  kpmDeleteRefDataSet(&refs);
  for (int seed = 0; seed < 10; seed++) {
    int count = 0;
    // The frame is the bare background with no picture rendered into it.
    KpmResult* r = match(scene::background(700 + seed), count);
    // Each page of the set gets a result even when it is not found, so the count stays 2 and only
    // camPoseF tells that nothing was recognised.
    ASSERT_EQ(count, 2);
    EXPECT_NE(r[0].camPoseF, 0) << seed;
    EXPECT_NE(r[1].camPoseF, 0) << seed;
  }
}

TEST_F(KpmMatching, MergedPagesAreToldApartAndSkippedPagesLeftOut) {
  KpmRefDataSet* refs = pageOf(false, 0);
  KpmRefDataSet* other = pageOf(true, 1);
  // Read before the merge, which replaces refs with a larger set. The merged points keep their
  // order, so this is also the index of the first point of the second picture.
  int textured = refs->num;
  ASSERT_EQ(kpmMergeRefDataSet(&refs, &other), 0);
  EXPECT_EQ(other, nullptr);
  ASSERT_EQ(refs->pageNum, 2);
  EXPECT_EQ(refs->pageInfo[1].pageNo, 1);
  EXPECT_EQ(refs->refPoint[textured].pageNo, 1);
  ASSERT_EQ(kpmSetRefDataSet(handle_, refs), 0);
  kpmDeleteRefDataSet(&refs);

  const cv::Mat& grey = scene::trained(true).grey;
  scene::Pose truth = scene::viewOf(grey, 120, 20, 10);
  cv::Mat frame = scene::render(grey, truth, cam_, scene::background(4), 3.0, 4);
  int count = 0;
  KpmResult* r = match(frame, count);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(r[0].pageNo, 0);
  EXPECT_NE(r[0].camPoseF, 0) << "the other picture is not in the frame";
  EXPECT_EQ(r[1].pageNo, 1);
  ASSERT_EQ(r[1].camPoseF, 0);
  EXPECT_LT(scene::translationError(r[1].camPose, truth), 0.02);

  // The list holds page numbers: this leaves out page 1, the picture that was just found in the
  // same frame.
  int skip[] = {1};
  ASSERT_EQ(kpmSetMatchingSkipPage(handle_, skip, 1), 0);
  r = match(frame, count);
  // A skipped page keeps its place in the results, marked by skipF and without a pose, so the
  // index 1 is still right.
  EXPECT_EQ(r[1].skipF, 1);
  EXPECT_NE(r[1].camPoseF, 0);
  // A null list with a count of 0 ends the skipping, and the same frame is then recognised again.
  ASSERT_EQ(kpmSetMatchingSkipPage(handle_, nullptr, 0), 0);
  r = match(frame, count);
  EXPECT_EQ(r[1].skipF, 0);
  EXPECT_EQ(r[1].camPoseF, 0);
}

// Another tool may have written other descriptors: the loader makes them again from the pyramid.
TEST_F(KpmMatching, ADataSetWithoutItsDescriptorsIsRecognisedAndTrackedAfterLoading) {
  TempFolder folder;
  std::string stem = folder.at("graf");
  scene::Trained& t = scene::trained(true);
  // The three files share one stem, under which the loader looks for the whole data set.
  ASSERT_EQ(ar2WriteImageSet(stem.c_str(), t.surfaces->surface[0].imageSet), 0);
  ASSERT_EQ(ar2SaveFeatureSet(stem.c_str(), "fset", t.surfaces->surface[0].featureSet), 0);
  ASSERT_EQ(kpmSaveRefDataSet(stem.c_str(), "fset3", t.refs), 0);
  std::string bytes;
  {
    // The inner block closes the stream before the file is written again below.
    std::ifstream in(stem + ".fset3", std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Blanks the 108-byte feature of each point and leaves its coordinates and page alone. The file
  // starts with a 4-byte count, each point takes 132 bytes and its feature follows 16 bytes of
  // coordinates: for point 1 that is 4 + 132 + 16 = 152, so bytes 152 to 259 are cleared.
  for (int i = 0; i < t.refs->num; i++) bytes.replace(4 + 132 * static_cast<size_t>(i) + 16, 108, std::string(108, '\0'));
  folder.write("graf.fset3", bytes);

  KpmRefDataSet* refs = nullptr;
  AR2SurfaceSetT* surfaces = nullptr;
  ASSERT_TRUE(NFTDataLoader().LoadData(stem, &refs, &surfaces));
  ASSERT_EQ(refs->num, t.refs->num);
  kpmChangePageNoOfRefDataSet(refs, KpmChangePageNoAllPages, 0);
  ASSERT_EQ(kpmSetRefDataSet(handle_, refs), 0);
  kpmDeleteRefDataSet(&refs);

  // The tracker gets a table of its own, freed at the end of the test, apart from the fixture's.
  ARParamLT* table = arParamLTCreate(&cam_, 15);
  AR2HandleT* tracker = ar2CreateHandle(table, AR_PIXEL_FORMAT_MONO, -1);
  // The picture moves a little from frame to frame: the distance grows from 130 to 139 mm while
  // the turn falls from 10 to 1 degrees.
  for (int i = 0; i < 10; i++) {
    scene::Pose truth = scene::viewOf(t.grey, 130 + i, 25, 10 - i);
    cv::Mat frame = scene::render(t.grey, truth, cam_, scene::background(40 + i), 3.0, 40 + i);
    float pose[3][4], err;
    // Only the first frame goes through KPM. Its pose starts the tracker, which then follows the
    // picture through the other nine frames.
    if (i == 0) {
      int count = 0;
      KpmResult* r = match(frame, count);
      ASSERT_EQ(count, 1);
      ASSERT_EQ(r[0].camPoseF, 0);
      // Copied into the array that tracking fills later, so the two checks at the end of the loop
      // serve both cases.
      memcpy(pose, r[0].camPose, sizeof pose);
      ASSERT_EQ(ar2SetInitTrans(surfaces, r[0].camPose), 0);
    } else {
      // The tracker is given the frame as rendered; only KPM sees an equalised one.
      ASSERT_EQ(ar2Tracking(tracker, surfaces, frame.data, pose, &err), 0) << "frame " << i;
    }
    EXPECT_LT(scene::translationError(pose, truth), 0.02) << "frame " << i;
    EXPECT_LT(scene::rotationError(pose, truth), 2.0) << "frame " << i;
  }
  ar2DeleteHandle(&tracker);
  arParamLTFree(&table);
  ar2FreeSurfaceSet(&surfaces);
}

TEST_F(KpmMatching, RefusesBadArguments) {
  EXPECT_EQ(kpmCreateHandle(nullptr), nullptr);
  EXPECT_EQ(kpmSetDetectedFeatureMax(handle_, 0), -1);
  EXPECT_EQ(kpmSetDetectedFeatureMax(nullptr, 250), -1);
  EXPECT_EQ(kpmSetRefDataSet(handle_, nullptr), -1);
  EXPECT_EQ(kpmSetMatchingSkipPage(handle_, nullptr, 3), -1);
  EXPECT_EQ(kpmSetMatchingSkipPage(handle_, nullptr, -1), -1);
  EXPECT_EQ(kpmMatching(nullptr, nullptr), -1);
  EXPECT_EQ(kpmMatching(handle_, nullptr), -1);
  KpmResult* r = nullptr;
  // Starts at -1 so that the 0 expected at the end can only come from the successful kpmGetResult
  // call.
  int count = -1;
  EXPECT_EQ(kpmGetResult(nullptr, &r, &count), -1);
  // Without reference data a frame matches no page.
  std::vector<ARUint8> frame(640 * 480, 128);
  EXPECT_EQ(kpmMatching(handle_, frame.data()), 0);
  EXPECT_EQ(kpmGetResult(handle_, &r, &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(kpmDeleteHandle(nullptr), -1);
}

}  // namespace
