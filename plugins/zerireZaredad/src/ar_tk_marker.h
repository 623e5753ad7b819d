// ArTkMarker: the natural-feature marker. It trains its picture's pyramid, feature set and KPM
// reference data on a thread of its own (or loads them from a saved data set), is started and
// followed by the NFT detector, publishes its pose into the marker base and keeps the rectified
// picture. The AR manager owns it; the AR natives register zones, read the view and save the data.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>

#include "ar2_surface.h"
#include "ar2_tracking.h"
#include "ar_filter.h"
#include "ar_marker.h"
#include "kpm.h"

class ArTkMarker : public ArMarker {
 public:
  // KPM features wanted per 480 x 360 pixels of a level when the script gives no density.
  static constexpr unsigned int DEFAULT_DENSITY = 600;

  // A data set when the extension is exactly ".fset" or ".fset3", otherwise a picture read as grey.
  ArTkMarker(const std::string& path, unsigned int id, float size, unsigned int density);
  // A picture from an RGB image (grey, BGRA taken as they come).
  ArTkMarker(const cv::Mat& image, unsigned int id, float size, unsigned int density);
  // Cancels and joins a running training before anything it uses goes.
  ~ArTkMarker() override;

  // Makes a non-empty image the picture and starts its training, cancelling a running one.
  void SetTrackedImage(const cv::Mat& image);
  // A zone of the next camera frame to retrain from.
  bool RegisterNextFrame(cv::Point origin, cv::Size size) override;
  // The detector's step for every processed frame: takes a pending zone. True when one was taken
  // (or dropped as lying outside the frame).
  bool RegisterCurrentFrame(const cv::Mat& frame, cv::Size size, float scale);

  bool IsTracked();
  void SetTracked(bool tracked);
  bool IsTrained();
  void SetTrainned(bool trained);
  int GetPageNum();
  void SetPageNum(int page);

  // A deep copy of the reference data for the detector (owned by the caller), or none when the
  // marker is not trained or memory runs out. Leaves the marker untracked and invisible.
  KpmRefDataSet* GetDataSet();
  // The KPM thread's hand-over of a recognised pose.
  void StartTracking(const cv::Mat& frame, const float pose[3][4], const ArCameraParam& cameraParam, bool mirror);
  // One tracked frame; false once the track is lost.
  bool TrackFrame(AR2HandleT* handle, const cv::Mat& frame, const cv::Mat& grey, const ArCameraParam& cameraParam,
                  bool mirror);
  // Publishes the current pose into the marker base.
  void ComputeMatrix(const ArCameraParam& cameraParam, bool mirror);
  void WarpMarkerImage(const cv::Mat& frame);
  bool GetWarpedMarker(cv::Mat& view) override;
  // Writes the stem's ".iset", ".fset" and ".fset3" beside `path`; the three replace existing files
  // together or not at all.
  bool SaveData(const std::string& path);
  bool LoadData(const std::string&) { return false; }

  // Read by the tests.
  cv::Mat Picture();
  cv::Size PictureSize();
  // The dpi of each trained level, empty while untrained.
  std::vector<float> LevelDpis();
  // Waits for a training that runs to end (it may post its event meanwhile).
  void WaitTraining();
  // Cancels a running training and waits for it: it posts nothing then.
  void StopTraining() { joinTraining(); }

  // The steps of the training (the training thread's body).
  bool initTrackingPicture();

 private:
  void CommonConstructor();
  void setPictureCorners(int width, int height);
  // Frees the trained data; under the training lock.
  void freeTrainedData();
  void joinTraining();

  cv::Mat picture_;
  bool tracked_ = false;
  bool trained_ = false;
  std::recursive_mutex warpMutex_, stateMutex_, trainingMutex_;
  std::thread trainingThread_;
  float pose_[3][4] = {};
  double poseCopy_[3][4] = {};
  int trackedFrames_ = 0;
  int pageNum_ = 0;
  unsigned int density_;
  std::string path_;
  cv::Mat warped_;
  KpmRefDataSet* refDataSet_ = nullptr;
  AR2SurfaceSetT* surfaceSet_ = nullptr;
  AR2FeatureSetT* featureSet_ = nullptr;
  ARFilterTransMatInfo* poseFilter_ = nullptr;
  std::atomic<bool> cancel_{false};
  std::vector<cv::Point2f> pictureCorners_;
  bool zonePending_ = false;
  cv::Rect zone_;
  int pictureWidth_ = 0, pictureHeight_ = 0;
};
