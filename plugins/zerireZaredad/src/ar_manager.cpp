// The AR manager: the frame hand-off to the detector threads, the marker registry and the fiducial
// findings.
#include "ar_manager.h"

#include <algorithm>
#include <chrono>

#include <opencv2/imgproc.hpp>

ArManager* ArManager::_singleton = nullptr;

ArManager* ArManager::GetInstance() {
  if (!_singleton) _singleton = new ArManager();
  return _singleton;
}

void ArManager::Kill() {
  delete _singleton;
  _singleton = nullptr;
}

ArManager::~ArManager() {
  arDetector_.reset();
  for (ArMarker* marker : markers) delete marker;
  markers.clear();
}

void ArManager::UpdateMarkers(cv::Mat frame, ArCameraParam& camParam, bool mirror, bool drawMarkers) {
  if (frame.empty() || frame.size() != camParam.GetBitmapSize()) return;
  if (!arDetector_) return;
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
    boost::shared_lock<boost::shared_mutex> hold(markersMutex);
    for (ArMarker* marker : markers)
      if (marker->IsVisible()) marker->Draw(frame);
  }
  arDetector_->dirty.exchange(true);
}

namespace {

// A deep copy of `from` into `to`, in the pixels `to` already owns alone when they fit: a detector
// copies every frame into its record, and fresh buffers would cost their page faults every pass.
void copyImage(const cv::Mat& from, cv::Mat& to) {
  if (from.empty()) {
    to.release();
    return;
  }
  if (to.u && to.u->refcount > 1) to.release();
  from.copyTo(to);
}

}  // namespace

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

unsigned int ArManager::newIdLocked() const {
  int highest = 1024;
  for (const ArMarker* marker : markers) highest = std::max(highest, marker->GetID());
  return static_cast<unsigned int>(highest) + 1;
}

unsigned int ArManager::CalcNewID() {
  boost::shared_lock<boost::shared_mutex> hold(markersMutex);
  return newIdLocked();
}

ArMarker* ArManager::AddMarker(int id, float size) {
  boost::unique_lock<boost::shared_mutex> hold(markersMutex);
  if (!arDetector_) arDetector_ = std::make_unique<ArDetector>();
  auto marker = std::make_unique<ArMarker>(static_cast<unsigned int>(id), size, ArMarker::MARKER_FIDUCIAL);
  markers.insert(marker.get());
  return marker.release();
}

void ArManager::RemoveMarker(ArMarker* marker) {
  std::unique_ptr<ArDetector> retired;
  {
    boost::unique_lock<boost::shared_mutex> hold(markersMutex);
    // No detector pass holds the registry now, so the marker can go at once.
    if (markers.erase(marker)) delete marker;
    if (markers.empty()) retired = std::move(arDetector_);
  }
  // Joined outside the lock: its last pass may still wait for the registry.
}

void ArManager::Pause() {
  if (arDetector_) arDetector_->Pause();
}

void ArManager::Resume() {
  if (arDetector_) arDetector_->Resume();
}
