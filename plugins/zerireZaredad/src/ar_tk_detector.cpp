// The natural-feature detector: its camera table and kit handles, the detector thread's pass and
// the KPM recognition thread.
#include "ar_tk_detector.h"

#include <algorithm>
#include <exception>

#include <opencv2/imgproc.hpp>

#include "ar_tk_marker.h"
#include "plugin_kernel.h"

namespace {

// Frames are processed at a longer side of at most this many pixels.
constexpr float MAX_PROCESSED_SIDE = 640;

}  // namespace

// The loop runs pass() on this thread. The KPM thread is started from pass(), so its last join
// also happens here, once no further pass can start one.
ArTkDetector::ArTkDetector() {
  StartThreading([this] {
    runLoop(*this, frame_, [this](LASTDATA& data) { pass(data); }, "ArTkDetector::GoThread()");
    joinKpm();
  });
}

// Both threads end before anything is freed: pass() tracks with ar2Handle_ and the camera table,
// NFTDetect() matches with kpmHandle_. The table goes last because both handles were created from
// it.
ArTkDetector::~ArTkDetector() {
  StopThreading();
  joinKpm();
  // A training that ends tells this detector through the manager: none may end once it is gone.
  for (ArTkMarker* marker : markers_) marker->StopTraining();
  kpmDeleteHandle(&kpmHandle_);
  ar2DeleteHandle(&ar2Handle_);
  arParamLTFree(&cameraTable_);
}

void ArTkDetector::joinKpm() {
  if (kpmThread_.joinable()) kpmThread_.join();
}

// Markers of other types are ignored, and adding the same marker twice leaves one entry. The set
// is ordered by address, which later decides the page numbers.
void ArTkDetector::AddMarker(ArMarker* marker) {
  auto* nft = dynamic_cast<ArTkMarker*>(marker);
  if (!nft) return;
  std::lock_guard<std::recursive_mutex> hold(markerMutex_);
  markers_.insert(nft);
}

// The pointer serves only as a key, and erasing one that is not in the set does nothing. The lock
// makes the caller wait while a pass or a start of tracking walks the set.
void ArTkDetector::RemoveMarker(ArMarker* marker) {
  std::lock_guard<std::recursive_mutex> hold(markerMutex_);
  markers_.erase(static_cast<ArTkMarker*>(marker));
}

void ArTkDetector::BuildCameraParam(const ArCameraParam& cameraParam) {
  arParamLTFree(&cameraTable_);
  cv::Size size = cameraParam.GetBitmapSize();
  scale_ = 1.0f;
  int longer = std::max(size.width, size.height);
  // Only larger cameras are scaled: 1280x720 gives 640 / 1280 = 0.5 and a 640x360 table, while
  // 640x480 keeps scale 1.
  if (longer > MAX_PROCESSED_SIDE) scale_ = MAX_PROCESSED_SIDE / static_cast<float>(longer);
  const cv::Mat& K = cameraParam.Intrinsics().CameraMatrix;
  ARParam param{};
  param.xsize = static_cast<int>(size.width * scale_);
  param.ysize = static_cast<int>(size.height * scale_);
  // Reads the elements as float, so the matrix must be CV_32F; pass() turns other frames away
  // before it gets here.
  auto k = [&](int r, int c) { return static_cast<double>(K.at<float>(r, c)); };
  double s = scale_;
  const double mat[3][4] = {{k(0, 0) * s, k(0, 1), k(0, 2) * s, 0},
                            {k(1, 0), k(1, 1) * s, k(1, 2) * s, 0},
                            {k(2, 0), k(2, 1), k(2, 2), 0}};
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 4; c++) param.mat[r][c] = mat[r][c];
  // The four leading zeros are the distortion coefficients, so the table describes a camera
  // without distortion, whatever the camera's own coefficients are.
  const double factors[AR_DIST_FACTOR_NUM_MAX] = {0, 0, 0, 0, double(param.xsize), double(param.xsize),
                                                  double(param.ysize), double(param.ysize), 1.0};
  for (int i = 0; i < AR_DIST_FACTOR_NUM_MAX; i++) param.dist_factor[i] = factors[i];
  param.dist_function_version = 4;
  cameraTable_ = arParamLTCreate(&param, 15);
}

// The caller also holds the handle lock, so no KPM pass is matching with the handle deleted here.
// Without a camera table both handles stay null and pass() neither tracks nor starts a
// recognition.
void ArTkDetector::InitDetector() {
  std::lock_guard<std::recursive_mutex> hold(markerMutex_);
  rebuilds_++;
  kpmDeleteHandle(&kpmHandle_);
  ar2DeleteHandle(&ar2Handle_);
  if (!cameraTable_) return;
  kpmHandle_ = kpmCreateHandle(cameraTable_);
  if (kpmHandle_) kpmSetDetectedFeatureMax(kpmHandle_, 250);
  ar2Handle_ = ar2CreateHandle(cameraTable_, AR_PIXEL_FORMAT_MONO, -1);
  if (ar2Handle_) {
    ar2SetTrackingThresh(ar2Handle_, 5.0f);
    ar2SetSimThresh(ar2Handle_, 0.5f);
    ar2SetSearchFeatureNum(ar2Handle_, 64);
    ar2SetSearchSize(ar2Handle_, 8);
    ar2SetTemplateSize1(ar2Handle_, 4);
    ar2SetTemplateSize2(ar2Handle_, 6);
  }
  // Pages count the trained markers only, in set order: trained, untrained, trained gives pages 0,
  // none, 1. The number is stored in the marker and written into its reference data, which is how
  // NFTDetect() finds the marker for a result.
  KpmRefDataSet* merged = nullptr;
  int page = 0;
  for (ArTkMarker* marker : markers_) {
    if (!marker->IsTrained()) continue;
    KpmRefDataSet* copy = marker->GetDataSet();
    if (!copy) continue;
    marker->SetPageNum(page);
    kpmChangePageNoOfRefDataSet(copy, KpmChangePageNoAllPages, page);
    kpmMergeRefDataSet(&merged, &copy);
    page++;
  }
  if (merged) {
    if (kpmHandle_) kpmSetRefDataSet(kpmHandle_, merged);
    kpmDeleteRefDataSet(&merged);
  }
}

void ArTkDetector::pass(LASTDATA& data) {
  cv::Mat& grey = data.grayImage;
  const aruco::CameraParameters& intrinsics = data.cameraParam.Intrinsics();
  if (grey.empty() || grey.type() != CV_8UC1 || intrinsics.CameraMatrix.empty() || intrinsics.Distorsion.empty() ||
      intrinsics.CameraMatrix.type() != CV_32F || intrinsics.CamSize.width == -1 || intrinsics.CamSize.height == -1)
    return;
  cv::Size camera = data.cameraParam.GetBitmapSize();
  // The table and the scale change only on this thread: read here without the handle lock, which
  // a running KPM pass holds.
  if (!cameraTable_ || static_cast<int>(camera.width * scale_) != cameraTable_->param.xsize ||
      static_cast<int>(camera.height * scale_) != cameraTable_->param.ysize)
    rebuild_.store(true);
  bool someMarker;
  {
    std::lock_guard<std::recursive_mutex> hold(markerMutex_);
    someMarker = !markers_.empty();
  }
  if (rebuild_.load() && someMarker) {
    // Joined before either lock is taken: NFTDetect() needs both of them to finish, so waiting
    // with one held would deadlock.
    joinKpm();
    // The marker lock before the handle lock, the order of a KPM pass's start.
    std::lock_guard<std::recursive_mutex> hold(markerMutex_);
    std::lock_guard<std::mutex> handles(handleMutex_);
    // Cleared before the work, so that a SetDirty() arriving during the rebuild stays set and is
    // served on the next frame.
    rebuild_.store(false);
    BuildCameraParam(data.cameraParam);
    InitDetector();
  }

  cv::Size processed(static_cast<int>(grey.cols * scale_), static_cast<int>(grey.rows * scale_));
  if (scale_ != 1.0f) cv::resize(grey, grey, processed, 0, 0, cv::INTER_LINEAR);
  cv::equalizeHist(grey, grey);

  std::lock_guard<std::recursive_mutex> hold(markerMutex_);
  bool someUntracked = false;
  // Taken before the tracking below, so a marker lost on this frame causes a KPM pass on the next
  // one at the earliest.
  for (ArTkMarker* marker : markers_) someUntracked = someUntracked || !marker->IsTracked();
  // The tracker receives grey as a bare data pointer and takes its size from the table, so the two
  // sizes must agree.
  bool ready = ar2Handle_ && kpmHandle_ && cameraTable_ && cameraTable_->param.xsize == grey.cols &&
               cameraTable_->param.ysize == grey.rows;
  for (ArTkMarker* marker : markers_) {
    if (ready && marker->IsTracked()) marker->TrackFrame(ar2Handle_, data.image, grey, data.cameraParam, data.mirror);
    marker->RegisterCurrentFrame(grey, processed, scale_);
  }
  if (ready && someUntracked && !kpmBusy_ && !data.image.empty()) startKpm(data, grey);
}

// Called under the marker lock. The join cannot deadlock: kpmBusy_ was seen false under that lock,
// and NFTDetect() clears it as its last act under the same lock, so the old thread has only to
// return.
void ArTkDetector::startKpm(const LASTDATA& data, const cv::Mat& grey) {
  joinKpm();
  std::lock_guard<std::mutex> handles(handleMutex_);
  kpmBusy_ = true;
  kpmPasses_++;
  // A copy of its own, because the areas blacked out below must not touch the frame record.
  kpmImage_ = grey.clone();
  skipCount_ = 0;
  for (ArTkMarker* marker : markers_) {
    if (!marker->IsTracked()) continue;
    std::vector<cv::Point> polygon;
    // Corners are in camera pixels and the image is scaled: at scale 0.5 a corner at (800, 400) is
    // filled at (400, 200).
    for (const cv::Point2f& corner : marker->GetCorners())
      polygon.emplace_back(static_cast<int>(corner.x * scale_), static_cast<int>(corner.y * scale_));
    cv::fillConvexPoly(kpmImage_, polygon, cv::Scalar(0), cv::LINE_8, 0);
    if (skipCount_ < MAX_SKIP_PAGES) skipPages_[skipCount_++] = marker->GetPageNum();
  }
  kpmCamera_ = data.cameraParam;
  kpmMirror_ = data.mirror;
  kpmFrame_ = data.image.clone();
  // The new thread waits on the handle lock until this method returns, so it sees all the fields
  // set above.
  kpmThread_ = std::thread([this] { NFTDetect(); });
}

// The two locks are taken one after the other, never together: the handle lock for the long
// matching, the marker lock for the results. pass() can thus go on tracking while a match runs.
void ArTkDetector::NFTDetect() {
  std::vector<KpmResult> results;
  try {
    std::lock_guard<std::mutex> handles(handleMutex_);
    if (!kpmImage_.empty()) {
      kpmSetMatchingSkipPage(kpmHandle_, skipPages_, skipCount_);
      KpmResult* found = nullptr;
      int count = 0;
      // The results belong to the handle, so they are copied while its lock is held.
      if (kpmMatching(kpmHandle_, kpmImage_.data) == 0 && kpmGetResult(kpmHandle_, &found, &count) == 0 && found)
        results.assign(found, found + count);
    }
  } catch (const std::exception& e) {
    ww->MMechostr(16, "ArTkDetector::NFTDetect() : %s\n", e.what());
    results.clear();
  } catch (...) {
    ww->MMechostr(16, "ArTkDetector::NFTDetect() : unknown exception\n");
    results.clear();
  }
  std::lock_guard<std::recursive_mutex> hold(markerMutex_);
  try {
    for (const KpmResult& result : results) {
      // A nonzero camPoseF marks a page for which no pose was found.
      if (result.camPoseF != 0) continue;
      // State is asked again because it may have changed during the match, as when a marker got a
      // new picture. Page numbers still fit, since a rebuild joins this thread first.
      for (ArTkMarker* marker : markers_)
        if (!marker->IsTracked() && marker->IsTrained() && marker->GetPageNum() == result.pageNo)
          marker->StartTracking(kpmFrame_, result.camPose, kpmCamera_, kpmMirror_);
    }
  } catch (const std::exception& e) {
    ww->MMechostr(16, "ArTkDetector::NFTDetect() : %s\n", e.what());
  } catch (...) {
    // Whatever a start of tracking threw, this pass ends and the next may start.
  }
  // Reached after a caught exception too; left true, it would keep any later pass from starting.
  kpmBusy_ = false;
}

// Blocks while a KPM match runs, as the match holds the handle lock throughout.
float ArTkDetector::Scale() {
  std::lock_guard<std::mutex> handles(handleMutex_);
  return scale_;
}

ARParam ArTkDetector::CameraTable() {
  std::lock_guard<std::mutex> handles(handleMutex_);
  return cameraTable_ ? cameraTable_->param : ARParam{};
}

bool ArTkDetector::KpmBusy() {
  std::lock_guard<std::recursive_mutex> hold(markerMutex_);
  return kpmBusy_;
}

cv::Mat ArTkDetector::KpmImage() {
  std::lock_guard<std::mutex> handles(handleMutex_);
  return kpmImage_.clone();
}

std::vector<int> ArTkDetector::SkipPages() {
  std::lock_guard<std::mutex> handles(handleMutex_);
  return std::vector<int>(skipPages_, skipPages_ + skipCount_);
}
