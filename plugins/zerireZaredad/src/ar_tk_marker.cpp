// The natural-feature marker: construction, its picture and zones, its state, tracking, the pose it
// publishes and its rectified view. Training is in ar_tk_training.cpp, saving in ar_tk_save.cpp.
#include "ar_tk_marker.h"

#include <cmath>
#include <filesystem>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "ar_manager.h"
#include "nft_data_loader.h"
#include "plugin_kernel.h"

namespace {

// A picture is trained at a longer side of at least this many pixels; zones are cut to it.
constexpr int MIN_PICTURE_SIDE = 240;

// Returns an empty image for empty input, for depths other than 8 bits and for channel counts
// other than 1, 3 and 4. Colour input is read in RGB order. The result shares no pixels with the
// input.
cv::Mat toGrey(const cv::Mat& image) {
  cv::Mat grey;
  if (image.empty() || image.depth() != CV_8U) return grey;
  switch (image.channels()) {
    case 1: grey = image.clone(); break;
    case 3: cv::cvtColor(image, grey, cv::COLOR_RGB2GRAY); break;
    case 4: cv::cvtColor(image, grey, cv::COLOR_RGBA2GRAY); break;
    default: break;
  }
  return grey;
}

}  // namespace

// A path ending in .fset or .fset3, in lower case, loads saved training data by its stem:
// "a/p.fset3" loads "a/p". Any other path is read as a picture to train, and an unreadable one
// leaves the marker without picture or training.
ArTkMarker::ArTkMarker(const std::string& path, unsigned int id, float size, unsigned int density)
    : ArMarker(id, size, MARKER_NFT), density_(density), path_(path) {
  if (!path_.empty()) {
    std::filesystem::path file(path_);
    std::string extension = file.extension().string();
    if (extension == ".fset" || extension == ".fset3") {
      NFTDataLoader loader;
      std::string stem = file.replace_extension().string();
      // The data must hold at least one page with one image, since the size of that image gives
      // the picture's outline.
      if (loader.LoadData(stem, &refDataSet_, &surfaceSet_) && refDataSet_ && surfaceSet_ &&
          refDataSet_->pageNum > 0 && refDataSet_->pageInfo[0].imageNum > 0) {
        const KpmImageInfo& first = refDataSet_->pageInfo[0].imageInfo[0];
        featureSet_ = surfaceSet_->surface[0].featureSet;
        setPictureCorners(first.width, first.height);
        trained_ = true;
      } else {
        // Releases whatever a failed load left behind, so the marker starts untrained.
        freeTrainedData();
      }
    } else {
      picture_ = cv::imread(path_, cv::IMREAD_GRAYSCALE);
    }
  }
  CommonConstructor();
}

ArTkMarker::ArTkMarker(const cv::Mat& image, unsigned int id, float size, unsigned int density)
    : ArMarker(id, size, MARKER_NFT), density_(density) {
  picture_ = toGrey(image);
  CommonConstructor();
}

// Both constructors end here. A marker loaded from data needs no training, only a detector rebuild
// to get a page; one with a picture starts its training thread.
void ArTkMarker::CommonConstructor() {
  trackedFrames_ = 0;
  pageNum_ = 0;
  poseFilter_ = arFilterTransMatInit(30, 20);
  zonePending_ = false;
  tracked_ = false;
  cancel_.store(false);
  if (trained_) {
    if (ArManager* ar = ArManager::Existing()) ar->SetNFTdetectorDirty();
    return;
  }
  pictureCorners_.assign(4, cv::Point2f(0, 0));
  if (!picture_.empty()) SetTrackedImage(picture_);
}

// Training is cancelled and joined before the data are freed. The rebuild asked for at the end
// lets the detector drop this marker's page.
ArTkMarker::~ArTkMarker() {
  joinTraining();
  picture_.release();
  pictureCorners_.clear();
  freeTrainedData();
  arFilterTransMatFinal(poseFilter_);
  if (ArManager* ar = ArManager::Existing()) ar->SetNFTdetectorDirty();
}

// The flag is raised before the join so that the training can stop early. It stays raised, and
// SetTrackedImage() lowers it before starting the next thread.
void ArTkMarker::joinTraining() {
  cancel_.store(true);
  if (trainingThread_.joinable()) trainingThread_.join();
}

void ArTkMarker::setPictureCorners(int width, int height) {
  pictureWidth_ = width;
  pictureHeight_ = height;
  float w = static_cast<float>(width), h = static_cast<float>(height);
  // Clockwise from the top left, the same order as the outline in ComputeMatrix();
  // WarpMarkerImage() pairs the two lists by index.
  pictureCorners_ = {{0, 0}, {w, 0}, {w, h}, {0, h}};
}

// Replaces the picture and trains again on a new thread. The marker is first marked untrained and
// untracked, so the detector stops using it, and the old training is joined before the picture
// changes under it. An empty image changes nothing.
void ArTkMarker::SetTrackedImage(const cv::Mat& image) {
  if (image.empty()) return;
  SetTrainned(false);
  SetTracked(false);
  cv::Mat copy = image.clone();
  joinTraining();
  int longer = std::max(copy.cols, copy.rows);
  if (longer < MIN_PICTURE_SIDE) {
    // Small pictures are enlarged with their proportions kept: 100x50 becomes 240x120.
    cv::Size size = copy.cols >= copy.rows
                        ? cv::Size(MIN_PICTURE_SIDE, static_cast<int>(copy.rows * MIN_PICTURE_SIDE / static_cast<float>(longer)))
                        : cv::Size(static_cast<int>(copy.cols * MIN_PICTURE_SIDE / static_cast<float>(longer)), MIN_PICTURE_SIDE);
    cv::resize(copy, copy, size, 0, 0, cv::INTER_CUBIC);
  }
  {
    std::lock_guard<std::recursive_mutex> training(trainingMutex_);
    picture_ = copy;
    // Only after the old thread is joined: lowered earlier, the flag could let that training run
    // on.
    cancel_.store(false);
    setPictureCorners(picture_.cols, picture_.rows);
  }
  trainingThread_ = std::thread([this] { initTrackingPicture(); });
}

// Unlike joinTraining() this does not cancel, so the training runs to its end.
void ArTkMarker::WaitTraining() {
  if (trainingThread_.joinable()) trainingThread_.join();
}

// Only stores the zone, in camera pixels; the detector's next pass cuts it out through
// RegisterCurrentFrame(). A second call before that replaces the first.
bool ArTkMarker::RegisterNextFrame(cv::Point origin, cv::Size size) {
  std::lock_guard<std::recursive_mutex> state(stateMutex_);
  zone_ = cv::Rect(origin, size);
  zonePending_ = true;
  return true;
}

// Returns false when no usable zone is waiting, and true once a zone has been consumed, even if it
// was then dropped.
bool ArTkMarker::RegisterCurrentFrame(const cv::Mat& frame, cv::Size size, float scale) {
  cv::Rect zone;
  {
    std::lock_guard<std::recursive_mutex> state(stateMutex_);
    if (!zonePending_ || size.width == 0 || size.height == 0 || zone_.width <= 1 || zone_.height <= 1) return false;
    zonePending_ = false;
    float rx = static_cast<float>(frame.cols) / size.width, ry = static_cast<float>(frame.rows) / size.height;
    // From camera pixels to pixels of the processed frame. At scale 0.5, with size equal to the
    // frame's, a zone at (200, 100) of 300x200 becomes (100, 50) of 150x100.
    zone = cv::Rect(static_cast<int>(zone_.x * scale * rx), static_cast<int>(zone_.y * scale * ry),
                    static_cast<int>(zone_.width * scale * rx), static_cast<int>(zone_.height * scale * ry));
    zone_ = zone;
  }
  SetVisible(false);
  if (zone.x < 0 || zone.y < 0 || zone.width <= 0 || zone.height <= 0 || zone.x + zone.width > frame.cols ||
      zone.y + zone.height > frame.rows) {
    // Dropped here rather than failing the detector's pass for every marker.
    ww->MMechostr(16, "ArTkMarker : picture zone outside the frame\n");
    return true;
  }
  cv::Mat cut = frame(zone);
  // The longer side becomes exactly 240, whether that enlarges or shrinks: 150x100 gives 240x160.
  cv::Size fitted = cut.rows >= cut.cols
                        ? cv::Size(static_cast<int>(cut.cols * MIN_PICTURE_SIDE / static_cast<float>(cut.rows)), MIN_PICTURE_SIDE)
                        : cv::Size(MIN_PICTURE_SIDE, static_cast<int>(cut.rows * MIN_PICTURE_SIDE / static_cast<float>(cut.cols)));
  cv::Mat picture;
  // A very thin strip can round to nothing: 300x1 gives a height of 0.8, cut to 0. It is then
  // skipped and the old picture stays.
  if (fitted.width > 0 && fitted.height > 0) cv::resize(cut, picture, fitted, 0, 0, cv::INTER_CUBIC);
  if (!picture.empty()) SetTrackedImage(picture);
  return true;
}

bool ArTkMarker::IsTracked() {
  std::lock_guard<std::recursive_mutex> state(stateMutex_);
  return tracked_;
}

void ArTkMarker::SetTracked(bool tracked) {
  std::lock_guard<std::recursive_mutex> state(stateMutex_);
  tracked_ = tracked;
}

bool ArTkMarker::IsTrained() {
  std::lock_guard<std::recursive_mutex> state(stateMutex_);
  return trained_;
}

void ArTkMarker::SetTrainned(bool trained) {
  std::lock_guard<std::recursive_mutex> state(stateMutex_);
  trained_ = trained;
}

// The number is 0 before the first rebuild and goes stale while the marker is untrained, so it
// identifies a marker only together with IsTrained(), as NFTDetect() checks.
int ArTkMarker::GetPageNum() {
  std::lock_guard<std::recursive_mutex> state(stateMutex_);
  return pageNum_;
}

void ArTkMarker::SetPageNum(int page) {
  std::lock_guard<std::recursive_mutex> state(stateMutex_);
  pageNum_ = page;
}

cv::Mat ArTkMarker::Picture() {
  std::lock_guard<std::recursive_mutex> training(trainingMutex_);
  return picture_.clone();
}

cv::Size ArTkMarker::PictureSize() {
  std::lock_guard<std::recursive_mutex> training(trainingMutex_);
  return {pictureWidth_, pictureHeight_};
}

namespace {

// Filters the pose in place, passing it through float. A nonzero reset restarts the filter from
// this pose, so that poses from before a lost track do not pull on it.
void filterPose(ARFilterTransMatInfo* filter, double pose[3][4], int reset) {
  float f[3][4];
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 4; j++) f[i][j] = static_cast<float>(pose[i][j]);
  arFilterTransMat(filter, f, reset);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 4; j++) pose[i][j] = f[i][j];
}

}  // namespace

// Takes over a pose found by recognition. pose_ stays unfiltered, as the tracker continues from
// it, while poseCopy_ is the one filtered and published.
void ArTkMarker::StartTracking(const cv::Mat& frame, const float pose[3][4], const ArCameraParam& cameraParam,
                               bool mirror) {
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 4; j++) {
      pose_[i][j] = pose[i][j];
      poseCopy_[i][j] = pose[i][j];
    }
  trackedFrames_ = 0;
  ar2SetInitTrans(surfaceSet_, pose_);
  filterPose(poseFilter_, poseCopy_, 1);
  ComputeMatrix(cameraParam, mirror);
  // Needs the corners that ComputeMatrix() has just published.
  WarpMarkerImage(frame);
  // A thread cannot join itself, hence the check of the id.
  if (IsTrained() && trainingThread_.joinable() && trainingThread_.get_id() != std::this_thread::get_id())
    trainingThread_.join();
  // Comes last, so an exception in the steps above leaves the marker untracked.
  SetTracked(true);
}

bool ArTkMarker::TrackFrame(AR2HandleT* handle, const cv::Mat&, const cv::Mat& grey, const ArCameraParam& cameraParam,
                            bool mirror) {
  if (!IsTracked()) return false;
  float err = 0;
  // Starts from the last pose in pose_ and writes the new one there. A negative result means the
  // picture is lost: the marker is hidden at once and waits for a KPM pass to find it.
  if (ar2Tracking(handle, surfaceSet_, grey.data, pose_, &err) < 0) {
    SetTracked(false);
    SetVisible(false);
    return false;
  }
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 4; j++) poseCopy_[i][j] = pose_[i][j];
  ComputeMatrix(cameraParam, mirror);
  // The count goes from 0 to 4 over the first four frames, and the fifth finds 4 > 3 and shows the
  // marker. A short false recognition thus stays hidden.
  if (trackedFrames_ > 3)
    SetVisible(true);
  else
    trackedFrames_++;
  return true;
}

// Filters poseCopy_ and derives from it the corners, position and orientation to publish. The
// marker's size is the picture's longer side: 320x240 at size 0.1 gives half sides of 0.05 and
// 0.0375.
void ArTkMarker::ComputeMatrix(const ArCameraParam& cameraParam, bool mirror) {
  float s = GetSize();
  float hw, hh;
  if (pictureHeight_ < pictureWidth_) {
    hw = s / 2;
    hh = s * pictureHeight_ / pictureWidth_ / 2;
  } else {
    hh = s / 2;
    hw = pictureHeight_ > 0 ? s * pictureWidth_ / pictureHeight_ / 2 : 0;
  }
  filterPose(poseFilter_, poseCopy_, 0);

  // The filtered pose turned by +90 degrees about X: the script's y axis is the picture's normal.
  const float c = std::cos(static_cast<float>(CV_PI / 2));
  const double rx[4][4] = {{1, 0, 0, 0}, {0, c, -1, 0}, {0, 1, c, 0}, {0, 0, 0, 1}};
  double M[3][4];
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 4; j++) {
      double sum = 0;
      // The turn makes column 1 of M the pose's z column and column 2 its negated y column, apart
      // from the tiny float value of c.
      for (int k = 0; k < 4; k++) sum += static_cast<double>(static_cast<float>(poseCopy_[i][k])) * rx[k][j];
      M[i][j] = sum;
    }
  cv::Mat rotation(3, 3, CV_32F);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) rotation.at<float>(i, j) = static_cast<float>(poseCopy_[i][j]);

  double tx, ty, tz;
  if (s != 0) {
    // Moves the origin from the picture's corner to its middle; subtracting column 2 adds the
    // pose's y axis. The factor makes 100 pose units equal the size: at size 0.1, a middle 260
    // units ahead publishes z = -0.26.
    tx = hw * M[0][0] - hh * M[0][2] + 0.01 * s * M[0][3];
    ty = hw * M[1][0] - hh * M[1][2] + 0.01 * s * M[1][3];
    tz = -(hw * M[2][0] - hh * M[2][2] + 0.01 * s * M[2][3]);
    cv::Rodrigues(rotation, Rvec);
    // Projection looks along positive z, so tz is negated back here. Rvec comes from the pose
    // before its turn about X, because the outline lies in the picture's own plane.
    Tvec = (cv::Mat_<float>(3, 1) << static_cast<float>(tx), static_cast<float>(ty), static_cast<float>(-tz));
  } else {
    // Size 0 has no unit to scale to, so the translation is published unscaled. Vectors from an
    // earlier size are kept, and with both half sides 0 the four corners fall on one point.
    tx = M[0][3];
    ty = M[1][3];
    tz = -M[2][3];
    // Vectors never set yet: the pose itself, so that the corners fall on the picture's origin.
    if (Rvec.empty() || Tvec.empty()) {
      cv::Rodrigues(rotation, Rvec);
      Tvec = (cv::Mat_<float>(3, 1) << static_cast<float>(poseCopy_[0][3]), static_cast<float>(poseCopy_[1][3]),
              static_cast<float>(poseCopy_[2][3]));
    }
  }

  std::vector<cv::Point3f> outline = {{-hw, hh, 0}, {hw, hh, 0}, {hw, -hh, 0}, {-hw, -hh, 0}};
  std::vector<cv::Point2f> corners;
  const aruco::CameraParameters& intrinsics = cameraParam.Intrinsics();
  cv::projectPoints(outline, Rvec, Tvec, intrinsics.CameraMatrix, intrinsics.Distorsion, corners);

  float side = 0;
  cv::Point2f middle(0, 0);
  for (int i = 0; i < 4; i++) {
    middle += corners[i] * 0.25f;
    // The mean length of the four projected edges in pixels, published as the third component of
    // the pixel position.
    side += static_cast<float>(cv::norm(corners[i] - corners[(i + 1) % 4])) * 0.25f;
  }
  Vector3 offset = cameraParam.GetCameraOffset();
  // Mirroring flips x before the camera offset is added, so the offset itself is not mirrored.
  Vector3 position(static_cast<float>(mirror ? -tx : tx) + offset.x, static_cast<float>(ty) + offset.y,
                   static_cast<float>(tz) + offset.z);

  double Q[3][3];
  for (int j = 0; j < 3; j++) {
    // Two rows change sign, so the determinant stays +1 and the matrix is still a rotation with a
    // quaternion.
    Q[0][j] = M[0][j];
    Q[1][j] = -M[1][j];
    Q[2][j] = -M[2][j];
  }
  double q[4];
  matrixToQuaternion(Q, q);
  if (mirror) {
    // Negating x and w is the same rotation as negating y and z, which is the mirror image across
    // the x axis.
    q[0] = -q[0];
    q[3] = -q[3];
  }
  double n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  BtQuaternion orientation(static_cast<float>(q[0] / n), static_cast<float>(q[1] / n), static_cast<float>(q[2] / n),
                           static_cast<float>(q[3] / n));

  // Visibility follows the tracking's own count of frames.
  Publish(&corners, Vector3(middle.x, middle.y, side), position, orientation, IsVisible());
}

// Cuts the marker out of the full camera frame, since the corners are in camera pixels. If no
// homography exists, as may happen when all corners coincide, the earlier view is kept.
void ArTkMarker::WarpMarkerImage(const cv::Mat& frame) {
  if (frame.empty() || pictureWidth_ <= 0 || pictureHeight_ <= 0) return;
  // H leads from picture to frame pixels, the direction WARP_INVERSE_MAP expects. Method 0 fits
  // all four pairs, so the RANSAC settings after it have no effect.
  cv::Mat H = cv::findHomography(pictureCorners_, GetCorners(), 0, 3.0, cv::noArray(), 2000, 0.995);
  if (H.empty()) return;
  cv::Mat view;
  cv::warpPerspective(frame, view, H, cv::Size(pictureWidth_, pictureHeight_), cv::INTER_CUBIC | cv::WARP_INVERSE_MAP,
                      cv::BORDER_CONSTANT, cv::Scalar());
  std::lock_guard<std::recursive_mutex> warp(warpMutex_);
  warped_ = view;
}

// Gives the caller a copy that a later warp cannot change. Until a first warp succeeds, view is
// left empty and the result is false.
bool ArTkMarker::GetWarpedMarker(cv::Mat& view) {
  std::lock_guard<std::recursive_mutex> warp(warpMutex_);
  view = warped_.clone();
  return !view.empty();
}
