// The picture markers' detector thread and its pass; and how the AR manager makes picture markers.
#include "ar_featured_detector.h"

#include <opencv2/imgproc.hpp>

#include "ar_featured_marker.h"
#include "ar_manager.h"

ArFeaturedDetector::ArFeaturedDetector() {
  StartThreading([this] { runLoop(*this, lastData_, pass, "ArFeaturedDetector::GoThread()"); });
}

// The thread is stopped here, before lastData_, which its loop uses, is destroyed.
ArFeaturedDetector::~ArFeaturedDetector() { StopThreading(); }

void ArFeaturedDetector::fitTo640x480(cv::Mat& gray) { fitGrayTo640x480(gray, cv::INTER_CUBIC); }

// The longer side sets the scale and nothing is padded: 1280 x 720 becomes 640 x 360, and 480 x
// 640 becomes 360 x 480. A square frame takes the second branch and becomes 480 x 480.
void fitGrayTo640x480(cv::Mat& gray, int interpolation) {
  if (gray.rows == 480 && gray.cols == 640) return;
  cv::Size size;
  if (gray.rows < gray.cols)
    size = cv::Size(640, static_cast<int>(static_cast<float>(gray.rows) * 640.f / gray.cols));
  else
    size = cv::Size(static_cast<int>(static_cast<float>(gray.cols) * 480.f / gray.rows), 480);
  // A very flat frame can truncate to zero, as 2000 x 1 does (0.32), and resize rejects an empty
  // size; hence the minimum of 1.
  cv::resize(gray, gray, cv::Size(std::max(size.width, 1), std::max(size.height, 1)), 0, 0, interpolation);
}

void ArFeaturedDetector::pass(LASTDATA& data) {
  if (data.grayImage.empty() || data.grayImage.type() != CV_8UC1) return;
  const aruco::CameraParameters& intrinsics = data.cameraParam.Intrinsics();
  if (!intrinsics.isValid()) return;
  // This header shares its pixels with the record. A frame already at 640 x 480 is equalised in
  // the record itself; any other size goes to a new buffer.
  cv::Mat gray = data.grayImage;
  fitTo640x480(gray);
  cv::equalizeHist(gray, gray);

  ArManager* ar = ArManager::GetInstance();
  boost::shared_lock<boost::shared_mutex> hold(ar->markersMutex);
  // The last visible marker in the list wins. If none is visible all are updated, so two can
  // appear in one pass; the next pass then keeps the later one and hides the other.
  ArMarker* visible = nullptr;
  for (ArMarker* marker : ar->markers)
    if (marker->GetType() == ArMarker::MARKER_PICTURE && marker->IsVisible()) visible = marker;
  for (ArMarker* marker : ar->markers) {
    if (marker->GetType() != ArMarker::MARKER_PICTURE) continue;
    if (visible && marker != visible) {
      marker->SetVisible(false);
      continue;
    }
    if (auto* picture = dynamic_cast<ArFeaturedMarker*>(marker))
      picture->Update(gray, data.image, intrinsics, data.mirror);
  }
}

void installPictureMarkers() {
  ArManager::makers.featuredDetector = [] { return std::make_unique<ArFeaturedDetector>(); };
  ArManager::makers.pictureMarker = [](cv::Mat image, unsigned int id, float size, unsigned int detail) {
    return std::make_unique<ArFeaturedMarker>(image, id, size, detail);
  };
}
