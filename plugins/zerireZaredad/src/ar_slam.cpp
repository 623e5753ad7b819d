// The SLAM tracker: its worker loop over the stored frames, the odometry system's (re)building, the
// landmarks and the plane, the published poses and their interpolated readouts, and the drawing.
#include "ar_slam.h"

#include <chrono>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <opencv2/imgproc.hpp>

#include "ar_pose_conversions.h"
#include "plugin_kernel.h"

namespace {

// Frames a new odometry system gets before pass gives up on it, whether it has not initialised or
// has lost track.
constexpr uint32_t kRebuildFrames = 50;
constexpr int kPlaneIterations = 50;

// The steady clock never runs backwards, so changes of the wall clock cannot disturb the intervals
// between publications.
int64_t steadyNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// These are globals of the odometry kit, not members, so they hold for the whole process. The
// constructor sets them before the worker starts.
void assignKitSettings() {
  using namespace dso;
  // Also used in this class: the plane search waits for more than 650 landmarks, and
  // publishKeyframes starts dropping old ones above three times that, 1950.
  setting_desiredPointDensity = 650;
  setting_desiredImmatureDensity = 500;
  setting_minFrames = 2;
  setting_maxFrames = 4;
  setting_solverMode = 0x880;
  setting_solverModeDelta = 0.00001;
  setting_forceAceptStep = true;
  goStepByStep = false;
  setting_useExposure = true;
  setting_realTimeMaxKF = true;
  setting_use_stereo = false;
  stereo_weight = 0;
  setting_use_imu_track = false;
  setting_use_imu = false;
  imu_weight = 0.5;
  imu_weight_tracker = 0.1;
  AccCov = AccRandomWalkNoise = GyrCov = GyrRandomWalkNoise = cv::Matx33d::eye();
  setting_use_optimize = true;
  setting_use_Dmargin = true;
  disableAllDisplay = true;
  setting_render_plotTrackingFull = false;
  setting_render_renderWindowFrames = false;
  setting_logStuff = false;
  setting_debugout_runquiet = true;
  setting_maxOptIterations = 3;
  setting_minOptIterations = 1;
  setting_minPointsRemaining = 0.05f;
  setting_maxLogAffFacInWindow = 0.7f;
  setting_kfGlobalWeight = 4;
  setting_maxAffineWeight = 2;
  setting_maxIMUSamples = 10000;
  setting_maxPixSearch = 0.027f;
  setting_minTraceQuality = 4;
  setting_minTraceTestRadius = 3;
  setting_GNItsOnPointActivation = 3;
  setting_trace_stepsize = 1;
  setting_trace_GNIterations = 3;
  setting_trace_GNThreshold = 0.1f;
  setting_trace_extraSlackOnTH = 1.2f;
  setting_trace_slackInterval = 1.5f;
  setting_trace_minImprovementFactor = 2;
  setting_photometricCalibration = 0;
  multiThreading = true;
  sparsityFactor = 4;
}

// World to camera of a frame shell, as a 4 x 4 float matrix (empty when the rotation has no length).
cv::Mat worldToCamera(const Sophus::SE3d& camToWorld) {
  // Landmarks and camera poses both pass through here, so they share one aligned world; applying
  // the alignment to only one of them would pull them apart.
  Sophus::SE3d cameraInWorld = dso::T_WR_align.inverse() * camToWorld;
  cameraInWorld.normalize();
  cv::Mat out;
  Sophus2Cv(cameraInWorld.inverse(), out);
  return out;
}

// Callers check first that the point lies in front of the camera, as the projection divides by its
// depth.
cv::Point pixelOf(const cv::Mat& cameraPoint, const cv::Mat& K) {
  cv::Point2f p = Camera2Pixel(cameraPoint, K);
  return {cvRound(p.x), cvRound(p.y)};
}

}  // namespace

Sslam::Sslam(uint32_t planeSeed) : random_(planeSeed) {
  assignKitSettings();
  // Started last, since the worker uses the settings and the members at once.
  thread_.StartThreading([this] { GoThread(); });
}

Sslam::~Sslam() {
  // The worker uses system_ without taking systemMutex_, so it is stopped before the system is
  // torn down.
  thread_.StopThreading();
  dropSystem();
}

void Sslam::dropSystem() {
  std::lock_guard<std::mutex> hold(systemMutex_);
  if (system_) {
    // The wrapper list belongs to the system, so it is walked before the reset. This object is
    // itself in the list and must not be deleted with the others.
    for (dso::IOWrap::Output3DWrapper* w : system_->outputWrapper) {
      w->join();
      if (w != this) delete w;
    }
  }
  system_.reset();
  undistorter_.reset();
  hasSystem_.store(false);
}

void Sslam::GoThread() {
  runLoop(
      thread_, data_,
      [this](LASTDATA& record) {
        // A pass that throws still counts as a done frame; the exception then goes on to runLoop.
        try {
          pass(record);
        } catch (...) {
          framesDone_++;
          throw;
        }
        framesDone_++;
      },
      "Sslam");
}

void Sslam::pass(LASTDATA& record) {
  // Reset only raises the flag, and the system is dropped here, on the thread that uses it. The
  // exchange takes the request in one step, so one raised during this pass waits for the next.
  // Landmarks are cleared again because some may have been published since Reset.
  if (resetRequested_.exchange(false)) {
    dropSystem();
    std::lock_guard<std::mutex> hold(landmarkMutex_);
    landmarks_.clear();
  }
  const cv::Mat& gray = record.grayImage;
  if (gray.empty() || gray.type() != CV_8UC1) return;
  const aruco::CameraParameters& camera = record.cameraParam.Intrinsics();
  if (camera.CameraMatrix.empty() || camera.Distorsion.empty() || camera.CamSize.width == -1 ||
      camera.CamSize.height == -1)
    return;
  // Rebuild when there is no system, the frame size or parameters changed, initialisation failed,
  // or the system is still uninitialised or lost after more than 50 frames. BuildCameraParam
  // truncates the same products, so an unchanged size compares equal even where rounding costs a
  // pixel.
  bool rebuild = !system_ || static_cast<int>(gray.cols * scaleX_) != model_.inputWidth ||
                 static_cast<int>(gray.rows * scaleY_) != model_.inputHeight ||
                 (!system_->initialized && frameCounter_ > kRebuildFrames) ||
                 (system_->initialized && system_->initFailed) ||
                 (system_->initialized && frameCounter_ > kRebuildFrames && system_->isLost) ||
                 parametersDirty_.load();
  if (rebuild) {
    // Cleared before the build, so that a change arriving meanwhile marks the parameters dirty
    // again.
    parametersDirty_.store(false);
    if (!BuildCameraParam(record.cameraParam.GetCameraParameter())) return;
    InitDetector();
  }
  if (scaleX_ != 1.0f || scaleY_ != 1.0f)
    cv::resize(record.grayImage, record.grayImage, cv::Size(model_.inputWidth, model_.inputHeight), 0, 0,
               cv::INTER_LINEAR);
  {
    // Drawing uses the camera's own matrix, not the one scaled down for the odometry.
    std::lock_guard<std::mutex> hold(poseMutex_);
    camera.CameraMatrix.convertTo(drawK_, CV_32F);
  }
  // InitDetector can fail and leave system_ or undistorter_ null, so both are tested again here.
  if (!record.image.empty() && system_ && undistorter_ && dso::pyrLevelsUsed > 2) Detect();
}

// Brings the longer side down to 320 at most, then each side to a power of two below it. A 640 x
// 480 camera is halved to 320 x 240 and ends at 256 x 128, with scales of 0.4 and about 0.267. The
// axes scale differently, so fx and cx take one factor, fy and cy the other.
bool Sslam::BuildCameraParam(const aruco::CameraParameters& camera) {
  float w = static_cast<float>(camera.CamSize.width), h = static_cast<float>(camera.CamSize.height);
  float m = std::max(w, h), s = m > 320 ? 320 / m : 1;
  unsigned int workW = firstPO2From(static_cast<unsigned int>(w * s)),
               workH = firstPO2From(static_cast<unsigned int>(h * s));
  // firstPO2From gives 0 for a side of 0 or 1 pixel, which would make the scale 0. The message is
  // printed once, not on every frame.
  if (workW == 0 || workH == 0 || camera.CameraMatrix.rows != 3 || camera.CameraMatrix.cols != 3) {
    if (!toldTooSmall_) ww->MMechostr(16, "Sslam : camera too small for odometry\n");
    toldTooSmall_ = true;
    return false;
  }
  scaleX_ = static_cast<float>(workW) / w;
  scaleY_ = static_cast<float>(workH) / h;
  cv::Mat K;
  camera.CameraMatrix.convertTo(K, CV_32F);
  model_ = dso::ModelParams();
  model_.inputWidth = model_.outputWidth = static_cast<int>(w * scaleX_);
  model_.inputHeight = model_.outputHeight = static_cast<int>(h * scaleY_);
  model_.fx = K.at<float>(0, 0) * scaleX_;
  model_.fy = K.at<float>(1, 1) * scaleY_;
  model_.cx = K.at<float>(0, 2) * scaleX_;
  model_.cy = K.at<float>(1, 2) * scaleY_;
  return true;
}

// Replaces the odometry system and clears everything expressed in the old system's world. A
// failure leaves system_ null, so the next usable frame tries again.
void Sslam::InitDetector() {
  try {
    std::vector<dso::IOWrap::Output3DWrapper*> wrappers{this};
    if (system_) {
      // Mapping has to finish before the system is destroyed. The wrappers are copied out because
      // their list goes with it, and they are handed on to the new one.
      system_->blockUntilMappingIsFinished();
      wrappers = system_->outputWrapper;
    }
    std::lock_guard<std::mutex> hold(systemMutex_);
    if (system_) {
      // The old system goes before setGlobalCalib changes the calibration, which is global to the
      // kit.
      system_.reset();
      for (dso::IOWrap::Output3DWrapper* w : wrappers) w->reset();
    }
    undistorter_.reset(dso::Undistort::getUndistorter(model_, "", ""));
    if (!undistorter_) throw std::runtime_error("no undistorter for this camera");
    cv::Size size = undistorter_->getSize();
    dso::setGlobalCalib(size.width, size.height, cv::Matx33f(undistorter_->getK()));
    // The weights follow the image size: 256 x 128 gives 0.04 * 384 = 15.36 here and 7.68 for the
    // combined one.
    dso::setting_maxShiftWeightT = 0.04f * static_cast<float>(size.width + size.height);
    dso::setting_maxShiftWeightR = 0;
    dso::setting_maxShiftWeightRT = 0.02f * static_cast<float>(size.width + size.height);
    system_ = std::make_unique<dso::FullSystem>();
    system_->outputWrapper = wrappers;
    system_->linearizeOperation = true;
    if (undistorter_->photometricUndist && undistorter_->photometricUndist->valid)
      system_->setGammaFunction(undistorter_->photometricUndist->getG());
  } catch (const std::exception& e) {
    // Leaving the try block released its lock, so the mutex can be taken again here.
    std::lock_guard<std::mutex> hold(systemMutex_);
    system_.reset();
    reportError("Sslam", e.what());
  }
  hasSystem_.store(system_ != nullptr);
  // Gives the new system its full run of frames before pass may replace it, and restarts the frame
  // ids at 0.
  frameCounter_ = 0;
  found_.store(false);
  planeFound_.store(false);
  // The plane was found in the old system's world and means nothing in the next.
  planeTransform_.release();
  {
    std::lock_guard<std::mutex> hold(poseMutex_);
    lastPublication_ = steadyNow();
    planeCentre_.release();
  }
  // Taken only after poseMutex_ is released. publishCamPose takes landmarkMutex_ first and
  // poseMutex_ inside it, so nesting them the other way round could deadlock.
  std::lock_guard<std::mutex> hold(landmarkMutex_);
  landmarks_.clear();
}

void Sslam::Detect() {
  cv::equalizeHist(data_.grayImage, data_.grayImage);
  // The view wraps the pixels without copying and knows no row stride, so the rows must lie one
  // after another in memory.
  dso::MinimalImageB view(data_.grayImage.cols, data_.grayImage.rows, data_.grayImage.data);
  std::unique_ptr<dso::ImageAndExposure> image(undistorter_->undistort(&view, 1.0f, data_.time, 1.0f));
  if (!image) return;
  Sophus::SE3d prior;
  BtQuaternion q = data_.cameraParam.GetCameraQuat();
  if (!(q == BtQuaternion::IDENTITY)) {
    sensorOrientationInUse_ = true;
    const double s = 0.70710677;
    // The terms change the axes but keep the length: their squares add up to 2 s * s times the
    // squared length of q, and 2 s * s is about 1. So only a quaternion of almost no length fails
    // the test below.
    Sophus::Quaternion<double> r(-s * (q.x + q.z), s * (q.w - q.y), s * (q.z - q.x), -s * (q.y + q.w));
    // A sensor quaternion that makes no rotation leaves the prior at the identity.
    if (r.norm() >= 1e-10) {
      r.normalize();
      prior = Sophus::SE3d(r, {0, 0, 0});
    }
  }
  std::vector<dso::ImuData> none;
  // The kit reports back through publishKeyframes and publishCamPose, which fill in the landmarks,
  // the plane and the pose.
  system_->addActiveFrame(image.get(), nullptr, static_cast<int>(frameCounter_.load()), prior, none);
  frameCounter_++;
  // publishCamPose sets found_; this takes it back when tracking is lost, even if no pose was
  // published for the frame.
  if (!(planeFound_.load() && trackingGood())) found_.store(false);
}

bool Sslam::trackingGood() const {
  return system_ && system_->initialized && !system_->isLost && !system_->initFailed;
}

void Sslam::publishKeyframes(std::vector<dso::FrameHessian*>& frames, bool, dso::CalibHessian* HCalib) {
  if (!HCalib) return;
  float fx = HCalib->fxl(), fy = HCalib->fyl(), cx = HCalib->cxl(), cy = HCalib->cyl();
  // Three times the density of 650, so 1950.
  size_t bound = static_cast<size_t>(3 * std::max(0.0f, dso::setting_desiredPointDensity));
  for (dso::FrameHessian* frame : frames) {
    if (!frame || !frame->shell) continue;
    cv::Mat C = worldToCamera(frame->shell->camToWorld);
    if (C.empty()) continue;
    // worldToCamera gives world to camera, while the points below start in the camera's frame.
    cv::Mat cameraToWorld = C.inv();
    for (const dso::PointHessian* p : frame->pointHessians) {
      // An inverse depth of zero is a point at infinity and would divide by zero below.
      if (!p || p->idepth_scaled < 0 || (p->status != 0 && p->status != 4) || !(p->idepth != 0)) continue;
      float depth = 1 / p->idepth;
      // Back-projects the pixel: its offset from the principal point over the focal length, times
      // the depth. An inverse depth of 0.5 gives a depth of 2.
      cv::Mat X = (cv::Mat_<float>(4, 1) << (p->u / fx - cx / fx) * depth, (p->v / fy - cy / fy) * depth,
                   (1 + 2 / fx) * depth, 1);
      cv::Mat world = cameraToWorld * X;
      slamPoint point;
      point.source = p;
      point.u = static_cast<float>(static_cast<int>(p->u));
      point.v = static_cast<float>(static_cast<int>(p->v));
      point.position = world.rowRange(0, 3).clone();
      point.idepthScaled = p->idepth_scaled;
      // Locked for each point rather than for the whole loop, so drawing can get in between.
      std::lock_guard<std::mutex> hold(landmarkMutex_);
      // The oldest landmark goes first. The test comes before the insertion, so the list can reach
      // one more than the bound, 1951.
      if (landmarks_.size() > bound) landmarks_.erase(landmarks_.begin());
      landmarks_.push_back(std::move(point));
    }
  }
}

void Sslam::publishCamPose(dso::FrameShell* frame, dso::CalibHessian*) {
  if (!frame) return;
  cv::Mat M = worldToCamera(frame->camToWorld);
  if (M.empty()) return;
  {
    std::lock_guard<std::mutex> hold(poseMutex_);
    lastCameraPose_ = M.clone();
  }
  // The search runs only until a plane is found; after that the frame stays fixed until a reset or
  // a rebuild.
  if (!planeFound_.load() && trackingGood()) {
    std::lock_guard<std::mutex> hold(landmarkMutex_);
    if (static_cast<float>(landmarks_.size()) > dso::setting_desiredPointDensity) {
      // A new Plane for each attempt, so an empty result really means no plane: a reused one would
      // return its earlier frame. The generator lives on in random_, so each attempt draws other
      // samples.
      Plane plane(random_);
      cv::Mat transform = plane.DetectPlane(M.clone(), landmarks_, kPlaneIterations);
      if (!transform.empty()) {
        planeTransform_ = transform;
        // landmarkMutex_ is still held here; this is the order to keep wherever both are needed.
        std::lock_guard<std::mutex> poseHold(poseMutex_);
        planeCentre_ = plane.centre.clone();
        planeFound_.store(true);
      }
    }
  }
  if (!planeFound_.load() || !frame->poseValid || planeTransform_.empty()) {
    found_.store(false);
    return;
  }
  // planeTransform_ takes plane to world and M world to camera, so P takes plane coordinates to
  // the camera's.
  cv::Mat P = M * planeTransform_;
  cv::Mat R;
  // With a sensor orientation, the rotation stays that of M, without the plane's turn, and only
  // the translation is taken relative to the plane.
  if (sensorOrientationInUse_) {
    cv::Mat withPlaneTranslation = M.clone();
    P(cv::Rect(3, 0, 1, 3)).copyTo(withPlaneTranslation(cv::Rect(3, 0, 1, 3)));
    R = withPlaneTranslation.inv();
  } else {
    R = P.inv();
  }
  BtQuaternion q;
  Vector3 p;
  cvMatToQuatAndPos(R, q, p, true, data_.mirror);
  int64_t now = steadyNow();
  std::lock_guard<std::mutex> hold(poseMutex_);
  poseRelativeToPlane_ = P;
  // The old pose moves to previous before it is overwritten; Interpolate blends between the two.
  previousPosition_ = position_;
  previousOrientation_ = orientation_;
  position_ = p;
  orientation_ = q;
  // Nanoseconds to milliseconds, 40,000,000 to 40. Computed before lastPublication_ moves on, or
  // it would be 0.
  interval_ = static_cast<double>(now - lastPublication_) / 1e6;
  lastPublication_ = now;
  found_.store(true);
}

void Sslam::Interpolate(const Vector3& p0, const BtQuaternion& q0, const Vector3& p1, const BtQuaternion& q1, float t,
                        Vector3& position, BtQuaternion& orientation) {
  position = p0 + (p1 - p0) * t;
  BtQuaternion b = q1;
  float d = q0.x * b.x + q0.y * b.y + q0.z * b.z + q0.w * b.w;
  // q and -q are the same rotation; negating one makes the blend take the shorter way round.
  if (d < 0) {
    b = BtQuaternion(-b.x, -b.y, -b.z, -b.w);
    d = -d;
  }
  // For nearly equal orientations the sine below approaches zero, so they are blended linearly and
  // normalised. A product rounded above 1 goes that way too and never reaches the root of a
  // negative number.
  bool slerp = std::abs(d) < 0.999f;
  float wa = 1 - t, wb = t;
  if (slerp) {
    float s = std::sqrt(1 - d * d), angle = std::atan2(s, d);
    // The weights keep unit quaternions at unit length: halfway between two with a product of 0,
    // both are sin 45 degrees, about 0.707.
    wa = std::sin((1 - t) * angle) / s;
    wb = std::sin(t * angle) / s;
  }
  BtQuaternion r(wa * q0.x + wb * b.x, wa * q0.y + wb * b.y, wa * q0.z + wb * b.z, wa * q0.w + wb * b.w);
  if (!slerp) {
    float n = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
    if (n > 0) r = BtQuaternion(r.x / n, r.y / n, r.z / n, r.w / n);
  }
  orientation = r;
}

void Sslam::PoseAt(int64_t nowNs, Vector3& position, BtQuaternion& orientation) {
  std::lock_guard<std::mutex> hold(poseMutex_);
  // Reset sets the interval to 0; there is nothing to blend then, and the division below would
  // fail.
  if (interval_ == 0) {
    position = position_;
    orientation = orientation_;
    return;
  }
  // The readout runs one interval behind: with 40 ms between publications, 10 ms after the latest
  // gives t = 0.25, a quarter of the way from the previous pose to it. From 40 ms on it stays at
  // the latest pose.
  double t = static_cast<double>(nowNs - lastPublication_) / 1e6 / interval_;
  Interpolate(previousPosition_, previousOrientation_, position_, orientation_, static_cast<float>(std::min(t, 1.0)),
              position, orientation);
}

// Reads the clock itself, so a separate call for the orientation belongs to a slightly later
// instant; PoseAt gives both for one time.
Vector3 Sslam::GetCameraPosition() {
  Vector3 p;
  BtQuaternion q;
  PoseAt(steadyNow(), p, q);
  return p;
}

BtQuaternion Sslam::GetCameraOrientation() {
  Vector3 p;
  BtQuaternion q;
  PoseAt(steadyNow(), p, q);
  return q;
}

// Clears what readers can see at once and leaves the odometry system to the worker, which may be
// using it. The two mutexes are taken one after the other, never nested.
void Sslam::Reset() {
  {
    std::lock_guard<std::mutex> hold(landmarkMutex_);
    landmarks_.clear();
  }
  found_.store(false);
  planeFound_.store(false);
  {
    std::lock_guard<std::mutex> hold(poseMutex_);
    position_ = previousPosition_ = Vector3();
    orientation_ = previousOrientation_ = BtQuaternion();
    interval_ = 0;
    lastPublication_ = steadyNow();
    lastCameraPose_.release();
    planeCentre_.release();
    poseRelativeToPlane_.release();
  }
  // The next pass acts on this and drops the system; clearing hasSystem_ stops the drawing
  // straight away.
  resetRequested_.store(true);
  hasSystem_.store(false);
}

void Sslam::DrawLandmarks(cv::Mat frame) {
  if (frame.empty() || !hasSystem_.load()) return;
  cv::Mat pose, relative, centre, K;
  {
    // Copies are taken under a short lock, so that projecting and drawing do not hold up the
    // publishing of poses.
    std::lock_guard<std::mutex> hold(poseMutex_);
    pose = lastCameraPose_.clone();
    relative = poseRelativeToPlane_.clone();
    centre = planeCentre_.clone();
    K = drawK_.clone();
  }
  if (K.rows != 3 || K.cols != 3) return;
  if (!pose.empty()) {
    std::lock_guard<std::mutex> hold(landmarkMutex_);
    for (const slamPoint& l : landmarks_) {
      if (l.position.total() < 3) continue;
      cv::Mat x = (cv::Mat_<float>(4, 1) << l.position.at<float>(0), l.position.at<float>(1), l.position.at<float>(2), 1);
      cv::Mat c = pose * x;
      // A point behind the camera would still project to a pixel, so it is skipped; the negated
      // test drops NaN as well.
      if (!(c.at<float>(2) > 0)) continue;
      cv::circle(frame, pixelOf(c, K), 2, cv::Scalar(250, 0, 0), 1, cv::LINE_8);
    }
  }
  if (!centre.empty() && planeFound_.load() && !relative.empty()) {
    const float axes[4][3] = {{0, 0, 0}, {0.3f, 0, 0}, {0, 0.3f, 0}, {0, 0, 0.3f}};
    cv::Point ends[4];
    for (int i = 0; i < 4; i++) {
      cv::Mat c = relative * (cv::Mat_<float>(4, 1) << axes[i][0], axes[i][1], axes[i][2], 1);
      // All four ends are projected before any line is drawn, so the axes appear complete or not
      // at all.
      if (!(c.at<float>(2) > 0)) return;
      ends[i] = pixelOf(c, K);
    }
    cv::line(frame, ends[0], ends[1], cv::Scalar(250, 0, 0), 5, cv::LINE_8);
    cv::line(frame, ends[0], ends[2], cv::Scalar(0, 250, 0), 5, cv::LINE_8);
    cv::line(frame, ends[0], ends[3], cv::Scalar(0, 0, 250), 5, cv::LINE_8);
  }
}

int64_t Sslam::LastPublicationNs() {
  std::lock_guard<std::mutex> hold(poseMutex_);
  return lastPublication_;
}

// In milliseconds; 0 after a Reset until the next pose is published.
double Sslam::IntervalMs() {
  std::lock_guard<std::mutex> hold(poseMutex_);
  return interval_;
}

cv::Mat Sslam::PoseRelativeToPlane() {
  std::lock_guard<std::mutex> hold(poseMutex_);
  // A deep copy, so the caller's matrix does not share data with the member once the lock is gone.
  return poseRelativeToPlane_.clone();
}

size_t Sslam::LandmarkCount() {
  std::lock_guard<std::mutex> hold(landmarkMutex_);
  return landmarks_.size();
}
