// The AR manager's detector slots with stand-in detectors: each kind's detector made with its first
// marker and all of them deleted with the last marker in their order, blob detectors and the SLAM
// tracker kept until the manager goes, frames signalled to and pauses reaching every detector, and
// markers that cannot be made leaving no detector behind.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "ar_manager.h"

namespace {

// What the stand-ins saw, in order.
std::vector<std::string> deleted;

// Adds no work to the loop it derives from. Its use is the destructor, which appends the name to
// the shared list so that a test can compare the exact order of deletion.
class StandInDetector : public DetectorLoop {
 public:
  explicit StandInDetector(std::string name) : name_(std::move(name)) {}
  ~StandInDetector() override { deleted.push_back(name_); }

 private:
  std::string name_;
};

class StandInNftDetector : public ArMarkerSetDetector {
 public:
  ~StandInNftDetector() override { deleted.push_back("nft"); }
  // The set mirrors what the manager registers and withdraws, so a test can see whether both calls
  // arrive for the same pointer.
  void AddMarker(ArMarker* marker) override { set.insert(marker); }
  void RemoveMarker(ArMarker* marker) override { set.erase(marker); }
  void SetDirty() override { dirtyCalls++; }
  std::set<ArMarker*> set;
  int dirtyCalls = 0;
};

// Marks the middle pixel of every frame it draws on.
class StandInSlam : public ArSlamTracker {
 public:
  ~StandInSlam() override { deleted.push_back("slam"); }
  void DrawLandmarks(cv::Mat frame) override { frame.at<cv::Vec3b>(frame.rows / 2, frame.cols / 2) = {1, 2, 3}; }
};

// The lambda keeps the bare pointer, so the name must outlive the maker; the callers pass string
// literals. Each call of the maker builds a fresh detector.
ArManager::DetectorMaker standIn(const char* name) {
  return [name] { return std::make_unique<StandInDetector>(name); };
}

// The id is passed through unchanged, so a test can check the number the manager chose. The size
// is fixed at 0.1.
ArManager::MarkerMaker markerOfKind(ArMarker::MarkerType kind) {
  return [kind](unsigned int id) { return std::make_unique<ArMarker>(id, 0.1f, kind); };
}

class ArManagerSlots : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = ArManager::makers;
    // Deleting a leftover manager may itself append names, so the list is cleared only afterwards.
    // The makers are static and outlive the manager, which is why they are saved first and put
    // back in TearDown.
    ArManager::Kill();
    deleted.clear();
    ArManager::makers.fiducialDetector = standIn("fiducial");
    ArManager::makers.featuredDetector = standIn("featured");
    ArManager::makers.pictureMarker = [](cv::Mat image, unsigned int id, float size, unsigned int detail) {
      EXPECT_FALSE(image.empty());
      EXPECT_EQ(detail, 50u);
      return std::make_unique<ArMarker>(id, size, ArMarker::MARKER_PICTURE);
    };
  }
  void TearDown() override {
    ArManager::Kill();
    ArManager::makers = saved_;
  }
  ArManager* ar() { return ArManager::GetInstance(); }
  // The downcast holds because this fixture fills the natural-feature slot only through addNft.
  // With the slot empty the result is null, so a marker of that kind has to exist before it is
  // dereferenced.
  StandInNftDetector* nft() { return static_cast<StandInNftDetector*>(ar()->detectorOf(ArMarker::MARKER_NFT)); }
  ArMarker* addNft() {
    return ar()->AddNftMarker([] { return std::make_unique<StandInNftDetector>(); },
                              markerOfKind(ArMarker::MARKER_NFT));
  }
  // The detectors of every slot, the SLAM tracker first and the fiducial detector last.
  std::vector<DetectorLoop*> all() {
    // An empty slot gives a null entry. The loops over this list dereference each one, so a test
    // must fill the SLAM slot and the four marker kinds first.
    std::vector<DetectorLoop*> d = {ar()->slamDetector(), ar()->detectorOf(ArMarker::MARKER_NFT),
                                    ar()->detectorOf(ArMarker::MARKER_PICTURE),
                                    ar()->detectorOf(ArMarker::MARKER_FACE)};
    for (const auto& blob : ar()->blobDetectors()) d.push_back(blob.get());
    d.push_back(ar()->fiducialDetector());
    return d;
  }
  cv::Mat picture_ = cv::Mat(40, 40, CV_8UC3, cv::Scalar(9, 9, 9));

 private:
  ArManager::Makers saved_;
};

TEST_F(ArManagerSlots, EachKindsDetectorComesWithItsFirstMarkerAndAllGoWithTheLast) {
  ar()->AddMarker(3, 0.1f);
  ArMarker* picture = ar()->AddMarker(picture_, 0.2f, 50);
  ASSERT_NE(picture, nullptr);
  // The highest registered id is 3, below the floor of 1024, so the first chosen id is 1024 + 1 =
  // 1025. The next markers then count on from the highest id: 1026, 1027.
  EXPECT_EQ(picture->GetID(), 1025);
  EXPECT_EQ(picture->GetType(), ArMarker::MARKER_PICTURE);
  EXPECT_FLOAT_EQ(picture->GetSize(), 0.2f);
  DetectorLoop* featured = ar()->detectorOf(ArMarker::MARKER_PICTURE);
  ASSERT_NE(featured, nullptr);
  EXPECT_EQ(ar()->AddMarker(picture_, 0.2f, 50)->GetID(), 1026);
  EXPECT_EQ(ar()->detectorOf(ArMarker::MARKER_PICTURE), featured) << "one detector serves the kind";
  ArMarker* face = ar()->AddMarkerOfKind(ArMarker::MARKER_FACE, standIn("face"), markerOfKind(ArMarker::MARKER_FACE));
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->GetID(), 1027);
  ArMarker* tracked = addNft();
  ASSERT_NE(tracked, nullptr);
  EXPECT_EQ(nft()->set, std::set<ArMarker*>{tracked});
  ar()->AddBlobDetector(std::make_unique<StandInDetector>("blob 1"));
  ar()->AddBlobDetector(std::make_unique<StandInDetector>("blob 2"));
  ar()->SetSlamDetector(std::make_unique<StandInSlam>());

  // The other markers are still registered, so the natural-feature detector survives this removal
  // and its set can be read on the next line.
  ar()->RemoveMarker(tracked);
  EXPECT_TRUE(nft()->set.empty()) << "the detector's own set lets go before the marker is deleted";
  // RemoveMarker erases from the registry, which would invalidate an iterator walking it, so the
  // loop runs over a copy.
  std::vector<ArMarker*> rest(ar()->markers.begin(), ar()->markers.end());
  for (ArMarker* marker : rest) ar()->RemoveMarker(marker);
  // The blob detectors and the SLAM tracker are missing from this list because their lifetime does
  // not depend on markers.
  EXPECT_EQ(deleted, (std::vector<std::string>{"fiducial", "featured", "face", "nft"}));
  for (ArMarker::MarkerType kind : {ArMarker::MARKER_FIDUCIAL, ArMarker::MARKER_PICTURE, ArMarker::MARKER_FACE,
                                    ArMarker::MARKER_NFT})
    EXPECT_EQ(ar()->detectorOf(kind), nullptr) << kind;
  EXPECT_EQ(ar()->blobDetectors().size(), 2u);
  EXPECT_NE(ar()->slamDetector(), nullptr);

  // Starts a new record, so the list compared after Kill holds only what the manager's own end
  // deletes.
  deleted.clear();
  ASSERT_NE(ar()->AddMarker(picture_, 0.2f, 50), nullptr);
  EXPECT_NE(ar()->detectorOf(ArMarker::MARKER_PICTURE), nullptr) << "a new marker makes a new detector";
  EXPECT_EQ(ar()->fiducialDetector(), nullptr) << "kinds without a marker have none";
  ArManager::Kill();
  // The marker kind's detector goes first, then the tracker, then the blob detectors in creation
  // order. The three empty slots add nothing.
  EXPECT_EQ(deleted, (std::vector<std::string>{"featured", "slam", "blob 1", "blob 2"}));
}

TEST_F(ArManagerSlots, FramesAndPausesReachEveryDetectorAndTheSlamTracker) {
  ar()->AddMarker(3, 0.1f);
  ar()->AddMarker(picture_, 0.2f, 50);
  ar()->AddMarkerOfKind(ArMarker::MARKER_FACE, standIn("face"), markerOfKind(ArMarker::MARKER_FACE));
  addNft();
  ar()->AddBlobDetector(std::make_unique<StandInDetector>("blob"));
  ar()->SetSlamDetector(std::make_unique<StandInSlam>());
  ArCameraParam camera(64, 48, 0.1f, 100, Vector2(64, 64), Vector2(32, 24));
  cv::Mat frame(48, 64, CV_8UC3, cv::Scalar(255, 255, 255));
  ar()->UpdateMarkers(frame, camera, false, false);
  for (DetectorLoop* d : all()) EXPECT_TRUE(d->dirty.load());
  EXPECT_EQ(frame.at<cv::Vec3b>(24, 32), cv::Vec3b(255, 255, 255)) << "landmarks only when drawing";
  ar()->Pause();
  for (DetectorLoop* d : all()) {
    EXPECT_TRUE(d->paused.load());
    // With the flag down here, finding it up after the next UpdateMarkers proves that the second
    // frame set it, not the first.
    EXPECT_FALSE(d->dirty.load()) << "the pending frame is dropped";
  }
  ar()->UpdateMarkers(frame, camera, false, true);
  EXPECT_EQ(frame.at<cv::Vec3b>(24, 32), cv::Vec3b(1, 2, 3));
  for (DetectorLoop* d : all()) EXPECT_TRUE(d->dirty.load()) << "frames are still stored while paused";
  ar()->Resume();
  for (DetectorLoop* d : all()) EXPECT_FALSE(d->paused.load());
}

TEST_F(ArManagerSlots, BlobDetectorsOrTheSlamTrackerAloneTakeFrames) {
  ArCameraParam camera(64, 48, 0.1f, 100, Vector2(64, 64), Vector2(32, 24));
  cv::Mat frame(48, 64, CV_8UC3, cv::Scalar(255, 255, 255));
  LASTDATA stored;
  DetectorLoop* blob = ar()->AddBlobDetector(std::make_unique<StandInDetector>("blob"));
  ar()->UpdateMarkers(frame, camera, false, false);
  ar()->GetLastData(stored);
  EXPECT_GT(stored.time, 0);
  ar()->RemoveBlobDetector(blob);
  EXPECT_EQ(deleted, std::vector<std::string>{"blob"});
  // The new manager begins with an empty frame record, so the time read below can only come from
  // the frame given to the SLAM tracker. The blob detector is already gone, so this adds no second
  // entry to the deletion list.
  ArManager::Kill();

  ar()->SetSlamDetector(std::make_unique<StandInSlam>());
  ar()->UpdateMarkers(frame, camera, false, true);
  ar()->GetLastData(stored);
  EXPECT_GT(stored.time, 0);
  EXPECT_TRUE(ar()->slamDetector()->dirty.load());
  EXPECT_EQ(frame.at<cv::Vec3b>(24, 32), cv::Vec3b(1, 2, 3));
  ar()->SetSlamDetector(nullptr);
  EXPECT_EQ(deleted, (std::vector<std::string>{"blob", "slam"}));
  EXPECT_EQ(ar()->slamDetector(), nullptr);
}

TEST_F(ArManagerSlots, RemovingABlobDetectorKeepsTheOthersInOrder) {
  DetectorLoop* first = ar()->AddBlobDetector(std::make_unique<StandInDetector>("1"));
  DetectorLoop* second = ar()->AddBlobDetector(std::make_unique<StandInDetector>("2"));
  DetectorLoop* third = ar()->AddBlobDetector(std::make_unique<StandInDetector>("3"));
  // Lives on the stack and is not owned by the manager, so deleting it would be an error. Its own
  // destructor adds its name only at the end of the test, after the list has been compared.
  StandInDetector stranger("stranger");
  ar()->RemoveBlobDetector(&stranger);
  ar()->RemoveBlobDetector(nullptr);
  EXPECT_EQ(ar()->blobDetectors().size(), 3u);
  ar()->RemoveBlobDetector(second);
  // The pointer is no longer in the list, so the repeat must leave both the size and the single
  // deletion entry as they are.
  ar()->RemoveBlobDetector(second);
  ASSERT_EQ(ar()->blobDetectors().size(), 2u);
  EXPECT_EQ(ar()->blobDetectors()[0].get(), first);
  EXPECT_EQ(ar()->blobDetectors()[1].get(), third);
  EXPECT_EQ(deleted, std::vector<std::string>{"2"});
  // A null detector is handed back as null and not appended, so walks over the list can
  // dereference its entries.
  EXPECT_EQ(ar()->AddBlobDetector(nullptr), nullptr);
  EXPECT_EQ(ar()->blobDetectors().size(), 2u);
}

TEST_F(ArManagerSlots, AMarkerThatCannotBeMadeLeavesNoDetector) {
  ArManager::makers.pictureMarker = [](cv::Mat, unsigned int, float, unsigned int) {
    return std::unique_ptr<ArMarker>();
  };
  EXPECT_EQ(ar()->AddMarker(picture_, 0.2f, 50), nullptr);
  EXPECT_EQ(ar()->detectorOf(ArMarker::MARKER_PICTURE), nullptr);
  // The entry shows that the detector was made before the marker and deleted again once the marker
  // maker returned null.
  EXPECT_EQ(deleted, std::vector<std::string>{"featured"});
  ArManager::makers.pictureMarker = [](cv::Mat, unsigned int, float, unsigned int) -> std::unique_ptr<ArMarker> {
    throw std::runtime_error("no features");
  };
  // The exception reaches the caller, yet the new detector is taken back on the way out. The
  // exclusive registry lock must be released too, or the AddMarker call further down would block.
  EXPECT_THROW(ar()->AddMarker(picture_, 0.2f, 50), std::runtime_error);
  EXPECT_EQ(ar()->detectorOf(ArMarker::MARKER_PICTURE), nullptr);
  EXPECT_TRUE(ar()->markers.empty());

  // A detector that serves other markers stays.
  ArManager::makers.pictureMarker = nullptr;
  ar()->AddMarker(3, 0.1f);
  DetectorLoop* fiducial = ar()->fiducialDetector();
  // The slot is already filled, so the failed marker must neither replace the detector nor delete
  // it. Comparing the pointer afterwards rules out both.
  EXPECT_EQ(ar()->AddMarkerOfKind(ArMarker::MARKER_FIDUCIAL, standIn("other"), [](unsigned int) {
    return std::unique_ptr<ArMarker>();
  }),
            nullptr);
  EXPECT_EQ(ar()->fiducialDetector(), fiducial);
  EXPECT_EQ(ar()->AddMarker(picture_, 0.2f, 50), nullptr) << "no picture kind yet";
  // Although both makers would succeed, this route is refused for the kind, since it would not
  // enter the marker into the detector's own set.
  EXPECT_EQ(ar()->AddMarkerOfKind(ArMarker::MARKER_NFT, standIn("nft"), markerOfKind(ArMarker::MARKER_NFT)), nullptr)
      << "natural-feature markers go through AddNftMarker";
  EXPECT_EQ(ar()->markers.size(), 1u);
}

TEST_F(ArManagerSlots, TheNaturalFeatureDetectorIsToldWhenItsMarkersChange) {
  // No natural-feature detector exists yet, so this call has no effect. That is why the count
  // below is 1 after two calls, which also shows that adding a marker does not itself call
  // SetDirty.
  ar()->SetNFTdetectorDirty();
  addNft();
  ar()->SetNFTdetectorDirty();
  EXPECT_EQ(nft()->dirtyCalls, 1);
  ArMarker* second = addNft();
  EXPECT_EQ(nft()->set.size(), 2u);
  ar()->RemoveMarker(second);
  EXPECT_EQ(nft()->set.size(), 1u);
}

}  // namespace
