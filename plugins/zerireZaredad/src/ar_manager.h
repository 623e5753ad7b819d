// ArManager: the AR toolkit's singleton. It owns the marker registry, the detector of each marker
// kind, the blob detectors and the SLAM tracker, stores each frame a script hands it for the
// detector threads, draws the markers' overlays and applies the fiducial detector's findings. The
// AR natives call it on the VM thread; the kinds' own code plugs its detectors and markers in here.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <boost/thread/shared_mutex.hpp>
#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>

#include "ar_camera_param.h"
#include "ar_detector.h"
#include "ar_detector_slots.h"
#include "ar_last_data.h"
#include "ar_marker.h"

class ArManager {
 public:
  using DetectorMaker = std::function<std::unique_ptr<DetectorLoop>()>;
  using NftDetectorMaker = std::function<std::unique_ptr<ArMarkerSetDetector>()>;
  // Makes a marker given the id the manager chose (fiducial markers keep their own).
  using MarkerMaker = std::function<std::unique_ptr<ArMarker>(unsigned int id)>;

  // How the fiducial detector (an ArDetector; tests give theirs a detection that fails or waits) and
  // the picture kind are made. The picture-marker code sets its two when the toolkit loads; while
  // either is unset, AddMarker(image, ...) makes no marker.
  struct Makers {
    DetectorMaker fiducialDetector;
    DetectorMaker featuredDetector;
    std::function<std::unique_ptr<ArMarker>(cv::Mat image, unsigned int id, float size, unsigned int detail)>
        pictureMarker;
  };
  static Makers makers;

  static ArManager* GetInstance();
  static void Kill();
  // The singleton, or null before the toolkit's load and after its unload.
  static ArManager* Existing() { return _singleton; }

  // Stores the frame for the detectors (a frame of another size than the camera's, an empty one, or
  // no detector at all: nothing happens), then draws the visible markers' overlays and the SLAM
  // landmarks into `frame`.
  void UpdateMarkers(cv::Mat frame, ArCameraParam& camParam, bool mirror, bool drawMarkers);
  // A deep copy of the stored frame record.
  void GetLastData(LASTDATA& out);
  // One result of the fiducial detector: the registered fiducial markers follow it.
  void updateFiducialMarkers(const std::vector<aruco::Marker>& detected, const LASTDATA& data);

  ArMarker* AddMarker(int id, float size);
  // A picture marker trained from `image` (its pixels are shared, not copied) at `detail`.
  ArMarker* AddMarker(cv::Mat image, float size, unsigned int detail);
  // A natural-feature marker from a picture file or a saved data set, trained at `density`, on the
  // natural-feature detector (made with the first such marker).
  ArMarker* AddMarker(const std::string& path, float size, unsigned int density);
  // The steps every marker-adding operation shares, for the fiducial, picture and face kinds: under
  // the exclusive registry lock the kind's detector is made when missing, then the marker with a new
  // id. Null, and no detector made for it left behind, when the marker cannot be made (or for the
  // NFT kind).
  ArMarker* AddMarkerOfKind(ArMarker::MarkerType kind, const DetectorMaker& makeDetector,
                            const MarkerMaker& makeMarker);
  // A face marker; the face detector comes with the first.
  ArMarker* AddFaceMarker(float size);
  // The same for natural-feature markers, which their detector also takes into its own set.
  ArMarker* AddNftMarker(const NftDetectorMaker& makeDetector, const MarkerMaker& makeMarker);
  // Deletes a registered marker; the kinds' detectors go with the last marker.
  void RemoveMarker(ArMarker* marker);
  // One more than the larger of 1024 and the highest registered id.
  unsigned int CalcNewID();
  // The natural-feature detector, when there is one, sets its tracking up again.
  void SetNFTdetectorDirty();

  // Blob detectors are made by their own code and owned here from then on, in creation order.
  DetectorLoop* AddBlobDetector(std::unique_ptr<DetectorLoop> detector);
  // A blob detector (an ArBlobDetector) running OpenCV's simple blob detector with `params`.
  DetectorLoop* AddBlobDetector(const cv::SimpleBlobDetector::Params& params);
  // Deletes the detector when it is in the list; others keep their order.
  void RemoveBlobDetector(DetectorLoop* detector);
  // Replaces the SLAM tracker (null: none); the one it replaces is deleted.
  void SetSlamDetector(std::unique_ptr<ArSlamTracker> tracker);
  // On: a SLAM tracker is made when there is none. Off: the tracker goes.
  void EnableSlamDetector(bool enable);
  // The odometry kit's four settings for every system built afterwards; a tracker starts over.
  void SetSlamDetectorParams(int pointDensity, int immatureDensity, int minFrames, int maxFrames);
  // Without a tracker: (0, 0, 0), the identity and not found.
  Vector3 GetSlamCameraPostition();
  BtQuaternion GetSlamCameraOrientation();
  bool IsSlamFound();
  void ResetSlamDetector();

  void Pause();
  void Resume();

  // Writer-preferring: walks hold it shared, adding and removing exclusive; never taken twice by
  // one thread.
  boost::shared_mutex markersMutex;
  std::set<ArMarker*> markers;

  // For tests: the detector serving a marker kind, the SLAM tracker and the blob detectors.
  DetectorLoop* fiducialDetector() const { return arDetector_.get(); }
  DetectorLoop* detectorOf(ArMarker::MarkerType kind) const;
  ArSlamTracker* slamDetector() const { return slamDetector_.get(); }
  const std::vector<std::unique_ptr<DetectorLoop>>& blobDetectors() const { return blobDetectors_; }

 private:
  ArManager() = default;
  ~ArManager();
  unsigned int newIdLocked() const;
  template <typename Detector, typename Register>
  ArMarker* addMarkerTo(std::unique_ptr<Detector>& slot, const std::function<std::unique_ptr<Detector>()>& makeDetector,
                        const MarkerMaker& makeMarker, Register registerWithDetector);
  bool hasAnyDetector() const;
  // Every detector and the SLAM tracker, in the order the manager signals and pauses them.
  std::vector<DetectorLoop*> signalOrder() const;

  static ArManager* _singleton;
  boost::shared_mutex lastDataMutex_;
  std::unique_ptr<DetectorLoop> arDetector_;
  std::unique_ptr<ArSlamTracker> slamDetector_;
  std::unique_ptr<ArMarkerSetDetector> nftDetector_;
  std::unique_ptr<DetectorLoop> featuredDetector_;
  std::unique_ptr<DetectorLoop> faceDetector_;
  std::vector<std::unique_ptr<DetectorLoop>> blobDetectors_;
  LASTDATA lastData_;
};
