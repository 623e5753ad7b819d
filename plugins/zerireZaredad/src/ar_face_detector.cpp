// The face detector's thread and pass, the cascade's lookup, and the hand-out of faces to markers.
#include "ar_face_detector.h"

#include <unistd.h>

#include <opencv2/imgproc.hpp>

#include "ar_featured_detector.h"
#include "ar_manager.h"
#include "plugin_kernel.h"

namespace {

// Only readability is checked, not content: a readable file that is no cascade passes here and
// shows up later, as a classifier that is still empty after the load.
bool loadable(const std::string& path) { return !path.empty() && access(path.c_str(), R_OK) == 0; }

}  // namespace

ArFaceDetector::ArFaceDetector(const std::string& cascadePath) : cascade_(makeCascadeClassifier()) {
  if (!cascade_) ww->MMechostr(2, "ArFaceDetector : OpenCV's object detection library cannot be loaded\n");
  std::string path = cascadePath;
  if (path.empty()) {
    const char* dir = static_cast<const char*>(ww->SCgetExtra("zelmExecDir"));
    std::string beside = dir && *dir ? std::string(dir) + "/" + CASCADE_FILE : std::string();
    // The relative name is kept even if it cannot be read either, so the log line below still has
    // a path to name.
    path = loadable(beside) ? beside : CASCADE_FILE;
  }
  try {
    if (cascade_ && loadable(path)) cascade_->load(path);
  } catch (const cv::Exception&) {
    // A file that is no cascade: as good as none.
  }
  // Without it no marker would ever track, and nothing would say why.
  if (!HasCascade()) ww->MMechostr(2, "ArFaceDetector : cannot load face cascade %s\n", path.c_str());
  // The thread starts last because its passes use cascade_, which must be loaded by then.
  StartThreading([this] { runLoop(*this, lastData_, [this](LASTDATA& data) { pass(data); }, "ArFaceDetector::GoThread()"); });
}

// The thread is stopped in the body because cascade_ and lastData_, which its loop uses, are
// destroyed right after it.
ArFaceDetector::~ArFaceDetector() { StopThreading(); }

// The pointer is null without the library, and the classifier is empty when no file was loaded
// into it.
bool ArFaceDetector::HasCascade() const { return cascade_ && !cascade_->empty(); }

bool followsFace(ArFaceMarker& marker, const cv::Rect& f) {
  if (!marker.IsInitialized()) return false;
  std::vector<cv::Point2f> c = marker.GetCorners();
  if (c.size() != 4) return false;
  for (const cv::Point2f& p : c) {
    // Corners are rounded and the grown face is half-open. A face at x 170, 50 wide, takes corners
    // from 150 up to 239, so 149.6 counts and 149.4 does not.
    int x = cvRound(p.x), y = cvRound(p.y);
    if (f.x - 20 <= x && x < f.x + f.width + 20 && f.y - 20 <= y && y < f.y + f.height + 20) return true;
  }
  // This catches a face well inside a much larger marker, where no marker corner is near it.
  // Corner 0 must be the upper left and corner 2 the lower right: with (600, 400) and (0, 0) no
  // point can pass.
  int x0 = static_cast<int>(c[0].x), y0 = static_cast<int>(c[0].y);
  int x2 = static_cast<int>(c[2].x), y2 = static_cast<int>(c[2].y);
  const cv::Point corners[4] = {f.tl(), {f.x + f.width, f.y}, f.br(), {f.x, f.y + f.height}};
  for (const cv::Point& p : corners)
    if (x0 <= p.x && p.x < x2 && y0 <= p.y && p.y < y2) return true;
  return false;
}

std::vector<cv::Rect> ArFaceDetector::DetectFaces(const cv::Mat& gray, const std::vector<ArFaceMarker*>& faceMarkers,
                                                  const aruco::CameraParameters&, bool) {
  std::vector<cv::Rect> faces;
  if (!HasCascade()) return faces;
  classifierRuns_++;
  cascade_->detectMultiScale(gray, faces, 1.2, 3, cv::CASCADE_SCALE_IMAGE | cv::CASCADE_FIND_BIGGEST_OBJECT,
                             cv::Size(30, 30));
  // SetImage gives a marker its corners at once, so a later rectangle of the same search that
  // overlaps the face is seen as followed and does not use up a second marker. A face left over
  // when no marker is free is dropped.
  for (const cv::Rect& f : faces) {
    bool followed = false;
    for (ArFaceMarker* marker : faceMarkers)
      if ((followed = followsFace(*marker, f))) break;
    if (followed) continue;
    for (ArFaceMarker* marker : faceMarkers)
      if (!marker->IsInitialized()) {
        marker->SetImage(gray, {f});
        break;
      }
  }
  return faces;
}

void ArFaceDetector::pass(LASTDATA& data) {
  if (data.grayImage.empty() || data.grayImage.type() != CV_8UC1) return;
  const aruco::CameraParameters& intrinsics = data.cameraParam.Intrinsics();
  if (!intrinsics.isValid()) return;
  // Face rectangles and marker corners are therefore in pixels of the fitted frame, while
  // data.image keeps its own size.
  fitGrayTo640x480(data.grayImage, cv::INTER_LINEAR);
  const cv::Mat& gray = data.grayImage;

  ArManager* ar = ArManager::GetInstance();
  // Held to the end of the pass, because faceMarkers keeps raw pointers taken from the manager's
  // list.
  boost::shared_lock<boost::shared_mutex> hold(ar->markersMutex);
  std::vector<ArFaceMarker*> faceMarkers;
  bool anyFree = false;
  for (ArMarker* marker : ar->markers)
    if (marker->GetType() == ArMarker::MARKER_FACE)
      if (auto* face = dynamic_cast<ArFaceMarker*>(marker)) {
        faceMarkers.push_back(face);
        anyFree = anyFree || !face->IsInitialized();
      }
  // The search comes before the updates, so a marker given a face is posed on this same frame. A
  // marker that loses its face in the updates below is free only for the next pass's search.
  if (anyFree) DetectFaces(gray, faceMarkers, intrinsics, data.mirror);
  for (ArFaceMarker* face : faceMarkers) face->Update(gray, data.image, intrinsics, data.mirror);
}
