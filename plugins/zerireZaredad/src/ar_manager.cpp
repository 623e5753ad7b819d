// The AR manager: the frame hand-off to the detector threads, the marker registry, the detector slots
// of the marker kinds, the blob detectors and the SLAM tracker, and the fiducial findings.
#include "ar_manager.h"

#include <algorithm>
#include <chrono>

#include <opencv2/imgproc.hpp>

#include "ar_blob_detector.h"
#include "ar_face_detector.h"
#include "ar_slam.h"
#include "ar_tk_detector.h"
#include "ar_tk_marker.h"

// Owns the markers, the detectors and the latest camera frame, and passes work between the caller
// and the detector threads. UpdateMarkers() stores its own copy of an accepted frame under
// lastDataMutex_ and then signals the detectors; GetLastData() copies it out under the same lock.
// The marker set is guarded by markersMutex: adding and removing take it exclusively, readers
// share it. A marker detector is made with the first marker that needs it and goes when the
// registry becomes empty.
ArManager* ArManager::_singleton = nullptr;

// The last two makers start empty. Adding a picture marker returns null as long as
// makers.pictureMarker or makers.featuredDetector is unset.
ArManager::Makers ArManager::makers = {[] { return std::make_unique<ArDetector>(); }, nullptr, nullptr};

ArManager* ArManager::GetInstance() {
  if (!_singleton) _singleton = new ArManager();
  return _singleton;
}

void ArManager::Kill() {
  delete _singleton;
  _singleton = nullptr;
}

ArManager::~ArManager() {
  // Every thread is joined before the markers they read go.
  arDetector_.reset();
  featuredDetector_.reset();
  faceDetector_.reset();
  nftDetector_.reset();
  slamDetector_.reset();
  for (auto& detector : blobDetectors_) detector.reset();
  blobDetectors_.clear();
  for (ArMarker* marker : markers) delete marker;
  markers.clear();
}

bool ArManager::hasAnyDetector() const {
  return arDetector_ || slamDetector_ || nftDetector_ || featuredDetector_ || faceDetector_ || !blobDetectors_.empty();
}

// The pointers are borrowed from the slots and hold only until a detector is removed or replaced.
// Pause() and Resume() use the same order.
std::vector<DetectorLoop*> ArManager::signalOrder() const {
  std::vector<DetectorLoop*> order;
  DetectorLoop* kinds[] = {slamDetector_.get(), nftDetector_.get(), featuredDetector_.get(), faceDetector_.get()};
  for (DetectorLoop* d : kinds)
    if (d) order.push_back(d);
  for (const auto& blob : blobDetectors_) order.push_back(blob.get());
  if (arDetector_) order.push_back(arDetector_.get());
  return order;
}

void ArManager::UpdateMarkers(cv::Mat frame, ArCameraParam& camParam, bool mirror, bool drawMarkers) {
  if (frame.empty() || frame.size() != camParam.GetBitmapSize()) return;
  if (!hasAnyDetector()) return;
  {
    boost::unique_lock<boost::shared_mutex> hold(lastDataMutex_);
    double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    LASTDATA record;
    record.mirror = mirror;
    record.time = now;
    record.deltaTime = lastData_.time == 0 ? 0 : now - lastData_.time;
    record.cameraParam = camParam;
    try {
      if (frame.channels() > 1)
        cv::cvtColor(frame, record.grayImage, cv::COLOR_BGR2GRAY);
      else
        record.grayImage = frame.clone();
      // Cloned because frame shares the caller's pixels and the drawing below paints into them;
      // detectors must get the picture without overlays.
      record.image = frame.clone();
    } catch (const std::exception&) {
      // A frame OpenCV cannot turn gray (two channels) is stored without images; detectors skip it.
      record.grayImage.release();
      record.image.release();
    }
    lastData_ = record;
    camParam.ResetCameraImu();
  }
  if (drawMarkers) {
    {
      boost::shared_lock<boost::shared_mutex> hold(markersMutex);
      for (ArMarker* marker : markers)
        if (marker->IsVisible()) marker->Draw(frame);
    }
    if (slamDetector_) slamDetector_->DrawLandmarks(frame);
  }
  // The SLAM tracker's new-frame flag first, the fiducial detector's last.
  for (DetectorLoop* detector : signalOrder()) detector->Signal();
}

namespace {

// A deep copy of `from` into `to`, in the pixels `to` already owns alone when they fit: a detector
// copies every frame into its record, and fresh buffers would cost their page faults every pass.
void copyImage(const cv::Mat& from, cv::Mat& to) {
  if (from.empty()) {
    to.release();
    return;
  }
  // The buffer is shared with another cv::Mat, as LASTDATA assignment allows. Copying into it
  // would change that holder's picture, so copyTo() gets an empty target and allocates.
  if (to.u && to.u->refcount > 1) to.release();
  from.copyTo(to);
}

}  // namespace

// Copied field by field, since assigning LASTDATA would share the pixels of lastData_ with the
// caller. The shared lock lets several detectors copy at once while a new frame waits.
void ArManager::GetLastData(LASTDATA& out) {
  boost::shared_lock<boost::shared_mutex> hold(lastDataMutex_);
  out.mirror = lastData_.mirror;
  out.time = lastData_.time;
  out.deltaTime = lastData_.deltaTime;
  out.cameraParam = lastData_.cameraParam;
  copyImage(lastData_.image, out.image);
  copyImage(lastData_.grayImage, out.grayImage);
}

void ArManager::updateFiducialMarkers(const std::vector<aruco::Marker>& detected, const LASTDATA& data) {
  boost::shared_lock<boost::shared_mutex> hold(markersMutex);
  // Indexed by id and pointing into detected, so it is valid for this call only. If an id is
  // detected twice, the later one wins. With only id 7 found, fiducial marker 7 is updated and
  // marker 9 is hidden; ids outside 0 to 1023 are hidden too.
  const aruco::Marker* table[1024] = {};
  for (const aruco::Marker& d : detected)
    if (d.id >= 0 && d.id < 1024 && d.size() == 4) table[d.id] = &d;
  for (ArMarker* marker : markers) {
    if (marker->GetType() != ArMarker::MARKER_FIDUCIAL) continue;
    int id = marker->GetID();
    if (id >= 0 && id < 1024 && table[id])
      marker->Update(data.cameraParam, *table[id], data.mirror);
    else
      marker->SetVisible(false);
  }
}

// The caller must hold markersMutex. Starting from 1024 keeps new ids above the fiducial range: an
// empty registry gives 1025, and ids 5 and 1030 give 1031. If the marker with the highest id is
// removed, that id can be given out again.
unsigned int ArManager::newIdLocked() const {
  int highest = 1024;
  for (const ArMarker* marker : markers) highest = std::max(highest, marker->GetID());
  return static_cast<unsigned int>(highest) + 1;
}

unsigned int ArManager::CalcNewID() {
  boost::shared_lock<boost::shared_mutex> hold(markersMutex);
  return newIdLocked();
}

// Makes the detector if its slot is empty, then the marker, and registers the marker, all under
// one exclusive lock, so readers of the registry see no half-finished state. newIdLocked() is used
// because CalcNewID() would lock markersMutex a second time and hang.
template <typename Detector, typename Register>
ArMarker* ArManager::addMarkerTo(std::unique_ptr<Detector>& slot,
                                 const std::function<std::unique_ptr<Detector>()>& makeDetector,
                                 const MarkerMaker& makeMarker, Register registerWithDetector) {
  if (!makeDetector || !makeMarker) return nullptr;
  // Declared before the lock, so that a detector made for a marker that failed is joined after the
  // lock is released: its first pass may be waiting for the registry.
  std::unique_ptr<Detector> unused;
  boost::unique_lock<boost::shared_mutex> hold(markersMutex);
  bool made = !slot;
  if (made) slot = makeDetector();
  if (!slot) return nullptr;
  std::unique_ptr<ArMarker> marker;
  try {
    marker = makeMarker(newIdLocked());
  } catch (...) {
    // A detector made in this call has no marker to serve and is withdrawn; one that was already
    // there stays.
    if (made) unused = std::move(slot);
    throw;
  }
  if (!marker) {
    if (made) unused = std::move(slot);
    return nullptr;
  }
  markers.insert(marker.get());
  ArMarker* added = marker.release();
  registerWithDetector(*slot, added);
  return added;
}

ArMarker* ArManager::AddMarkerOfKind(ArMarker::MarkerType kind, const DetectorMaker& makeDetector,
                                     const MarkerMaker& makeMarker) {
  std::unique_ptr<DetectorLoop>* slot = kind == ArMarker::MARKER_FIDUCIAL ? &arDetector_
                                        : kind == ArMarker::MARKER_PICTURE ? &featuredDetector_
                                        : kind == ArMarker::MARKER_FACE    ? &faceDetector_
                                                                           : nullptr;
  if (!slot) return nullptr;
  return addMarkerTo(*slot, makeDetector, makeMarker, [](DetectorLoop&, ArMarker*) {});
}

ArMarker* ArManager::AddNftMarker(const NftDetectorMaker& makeDetector, const MarkerMaker& makeMarker) {
  return addMarkerTo(nftDetector_, makeDetector, makeMarker,
                     [](ArMarkerSetDetector& detector, ArMarker* marker) { detector.AddMarker(marker); });
}

// The id is the caller's, not the offered one. updateFiducialMarkers() matches only 0 to 1023, and
// two markers with one id both follow the same detection.
ArMarker* ArManager::AddMarker(int id, float size) {
  return AddMarkerOfKind(ArMarker::MARKER_FIDUCIAL, makers.fiducialDetector, [&](unsigned int) {
    return std::make_unique<ArMarker>(static_cast<unsigned int>(id), size, ArMarker::MARKER_FIDUCIAL);
  });
}

ArMarker* ArManager::AddMarker(cv::Mat image, float size, unsigned int detail) {
  // Checked here because the lambda below counts as set even when makers.pictureMarker is not.
  if (!makers.pictureMarker) return nullptr;
  return AddMarkerOfKind(ArMarker::MARKER_PICTURE, makers.featuredDetector,
                         [&](unsigned int id) { return makers.pictureMarker(image, id, size, detail); });
}

ArMarker* ArManager::AddMarker(const std::string& path, float size, unsigned int density) {
  return AddNftMarker([] { return std::make_unique<ArTkDetector>(); },
                      [&](unsigned int id) { return std::make_unique<ArTkMarker>(path, id, size, density); });
}

ArMarker* ArManager::AddFaceMarker(float size) {
  return AddMarkerOfKind(
      ArMarker::MARKER_FACE, [] { return std::make_unique<ArFaceDetector>(); },
      [size](unsigned int id) { return std::make_unique<ArFaceMarker>(id, size); });
}

void ArManager::RemoveMarker(ArMarker* marker) {
  std::unique_ptr<DetectorLoop> fiducial, featured, face;
  std::unique_ptr<ArMarkerSetDetector> nft;
  {
    boost::unique_lock<boost::shared_mutex> hold(markersMutex);
    // No detector pass holds the registry now, so the marker can go at once.
    if (markers.count(marker)) {
      // The detector was handed this pointer in AddNftMarker(), so it is told before the delete.
      if (nftDetector_ && marker->GetType() == ArMarker::MARKER_NFT) nftDetector_->RemoveMarker(marker);
      markers.erase(marker);
      delete marker;
    }
    // Runs even if the pointer was unknown. Only the marker detectors are taken; SLAM and blob
    // detectors have their own removal calls and stay.
    if (markers.empty()) {
      fiducial = std::move(arDetector_);
      featured = std::move(featuredDetector_);
      face = std::move(faceDetector_);
      nft = std::move(nftDetector_);
    }
  }
  // Joined outside the lock: their last passes may still wait for the registry.
  fiducial.reset();
  featured.reset();
  face.reset();
  nft.reset();
}

void ArManager::SetNFTdetectorDirty() {
  if (nftDetector_) nftDetector_->SetDirty();
}

DetectorLoop* ArManager::AddBlobDetector(std::unique_ptr<DetectorLoop> detector) {
  if (!detector) return nullptr;
  blobDetectors_.push_back(std::move(detector));
  return blobDetectors_.back().get();
}

DetectorLoop* ArManager::AddBlobDetector(const cv::SimpleBlobDetector::Params& params) {
  return AddBlobDetector(std::make_unique<ArBlobDetector>(params));
}

void ArManager::RemoveBlobDetector(DetectorLoop* detector) {
  auto found = std::find_if(blobDetectors_.begin(), blobDetectors_.end(),
                            [detector](const std::unique_ptr<DetectorLoop>& d) { return d.get() == detector; });
  if (found == blobDetectors_.end()) return;
  // Moved out first, so the detector is destroyed when gone leaves scope, after the list has
  // dropped it.
  std::unique_ptr<DetectorLoop> gone = std::move(*found);
  blobDetectors_.erase(found);
}

// After the swap the parameter holds the old tracker, which is destroyed once the slot has its
// successor; null switches SLAM off.
void ArManager::SetSlamDetector(std::unique_ptr<ArSlamTracker> tracker) { slamDetector_.swap(tracker); }

void ArManager::EnableSlamDetector(bool enable) {
  if (!enable)
    SetSlamDetector(nullptr);
  else if (!slamDetector_)
    SetSlamDetector(std::make_unique<Sslam>());
}

// The settings are globals of dso, so they can be set without a tracker and remain for one made
// later. An existing tracker is reset after they are written.
void ArManager::SetSlamDetectorParams(int pointDensity, int immatureDensity, int minFrames, int maxFrames) {
  dso::setting_desiredPointDensity = static_cast<float>(pointDensity);
  dso::setting_desiredImmatureDensity = static_cast<float>(immatureDensity);
  dso::setting_minFrames = minFrames;
  dso::setting_maxFrames = maxFrames;
  if (slamDetector_) slamDetector_->Reset();
}

Vector3 ArManager::GetSlamCameraPostition() { return slamDetector_ ? slamDetector_->GetCameraPosition() : Vector3(); }

BtQuaternion ArManager::GetSlamCameraOrientation() {
  return slamDetector_ ? slamDetector_->GetCameraOrientation() : BtQuaternion();
}

bool ArManager::IsSlamFound() { return slamDetector_ && slamDetector_->IsFound(); }

void ArManager::ResetSlamDetector() {
  if (slamDetector_) slamDetector_->Reset();
}

// The pointer is borrowed, and null while that kind has no detector. RemoveMarker() destroys the
// detector along with the last marker.
DetectorLoop* ArManager::detectorOf(ArMarker::MarkerType kind) const {
  switch (kind) {
    case ArMarker::MARKER_FIDUCIAL: return arDetector_.get();
    case ArMarker::MARKER_PICTURE: return featuredDetector_.get();
    case ArMarker::MARKER_FACE: return faceDetector_.get();
    case ArMarker::MARKER_NFT: return nftDetector_.get();
  }
  return nullptr;
}

// Acts on the detectors present now; one added later is not touched by this call.
void ArManager::Pause() {
  for (DetectorLoop* detector : signalOrder()) detector->Pause();
}

void ArManager::Resume() {
  for (DetectorLoop* detector : signalOrder()) detector->Resume();
}
