// Times the AR toolkit's face-detector pass (a free face marker: the cascade searches every frame)
// and blob-detector pass on 200 frames of 640 x 480, against cv::CascadeClassifier::detectMultiScale
// and cv::SimpleBlobDetector::detect with the same settings on the same frames, in alternate rounds
// of the same run; prints the medians and the ratios (target 1.1). The face frames are windows of
// OpenCV's building.jpg in which the cascade finds no face, so that no face is handed out and both
// sides do the same search (a marker given a face would stop the search); the blob frames are
// windows of detect_blob.png. Run: bench/ar_face_blob/run
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include "ar_blob_detector.h"
#include "ar_face_detector.h"
#include "ar_manager.h"
#include "toolkit_fixture.h"

namespace {

constexpr int ROUNDS = 7;
constexpr int FRAMES = 200;
const char* const kData = "/usr/share/doc/opencv-doc/examples/data/";

LASTDATA record(const cv::Mat& bgr) {
  LASTDATA data;
  data.image = bgr;
  cv::cvtColor(bgr, data.grayImage, cv::COLOR_BGR2GRAY);
  data.cameraParam = ArCameraParam(640, 480, 0.1f, 100.f, Vector2(640, 640), Vector2(320, 240));
  return data;
}

double seconds(const std::function<void()>& f) {
  auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Alternate rounds of both sides; prints the per-frame medians and the ratio.
void compare(const char* ours, const std::function<void()>& oursRound, const char* raw,
             const std::function<void()>& rawRound) {
  std::vector<double> o, r;
  for (int round = 0; round < ROUNDS; round++) {
    o.push_back(seconds(oursRound));
    r.push_back(seconds(rawRound));
  }
  // Both sides run over the same frames; per frame of the 200.
  double om = median(o) / FRAMES, rm = median(r) / FRAMES;
  std::printf("%-48s %8.3f ms a frame\n", ours, om * 1e3);
  std::printf("%-48s %8.3f ms a frame\n", raw, rm * 1e3);
  std::printf("ratio %.2f (target 1.1)\n\n", om / rm);
}

class Bench : public ToolkitTest {
 public:
  void run() {
    SetUp();
    TestBody();
    TearDown();
  }
  void TestBody() override {
    faces();
    blobs();
  }

 private:
  void faces() {
    cv::Mat picture = cv::imread(std::string(kData) + "building.jpg"), large;
    cv::resize(picture, large, cv::Size(1280, 800), 0, 0, cv::INTER_LINEAR);
    cv::CascadeClassifier cascade(ZELM_FACE_CASCADE);
    std::vector<cv::Mat> frames, grays;
    std::vector<cv::Rect> faces;
    for (int i = 0; static_cast<int>(frames.size()) < FRAMES && i < 20 * FRAMES; i++) {
      cv::Mat frame = large(cv::Rect((i * 13) % 641, (i * 7) % 321, 640, 480)).clone(), gray;
      cv::cvtColor(frame, gray, cv::COLOR_BGR2GRAY);
      cascade.detectMultiScale(gray, faces, 1.2, 3, 6, cv::Size(30, 30));
      if (!faces.empty()) continue;
      frames.push_back(frame);
      grays.push_back(gray);
    }
    std::printf("face frames without a face: %zu\n", frames.size());

    ArManager::Kill();
    ArManager* ar = ArManager::GetInstance();
    ArMarker* marker = ar->AddMarkerOfKind(
        ArMarker::MARKER_FACE, [] { return std::make_unique<DetectorLoop>(); },
        [](unsigned int id) { return std::make_unique<ArFaceMarker>(id, 0.2f); });
    ArFaceDetector detector(ZELM_FACE_CASCADE);
    std::vector<LASTDATA> records;
    for (const cv::Mat& f : frames) records.push_back(record(f));
    compare(
        "face pass (a free face marker)",
        [&] {
          for (LASTDATA& data : records) detector.pass(data);
        },
        "detectMultiScale(1.2, 3, 6, 30 x 30)",
        [&] {
          for (const cv::Mat& g : grays) cascade.detectMultiScale(g, faces, 1.2, 3, 6, cv::Size(30, 30));
        });
    std::printf("face marker given a face during the runs: %s\n\n",
                static_cast<ArFaceMarker*>(marker)->IsInitialized() ? "yes (the figures are not comparable)" : "no");
    ArManager::Kill();
  }

  void blobs() {
    cv::Mat picture = cv::imread(std::string(kData) + "detect_blob.png");
    std::vector<cv::Mat> frames;
    for (int i = 0; i < FRAMES; i++) {
      cv::Mat frame(480, 640, CV_8UC3, cv::Scalar(255, 255, 255));
      picture(cv::Rect(0, (i * 3) % 281, 541, 480)).copyTo(frame(cv::Rect(50, 0, 541, 480)));
      frames.push_back(frame);
    }
    std::vector<LASTDATA> records;
    std::vector<cv::Mat> grays;
    for (const cv::Mat& f : frames) {
      records.push_back(record(f));
      grays.push_back(records.back().grayImage.clone());
    }
    cv::SimpleBlobDetector::Params p;
    p.minRepeatability = 1;
    p.filterByArea = true;
    p.minArea = 100;
    p.maxArea = 100000;
    p.filterByCircularity = p.filterByColor = p.filterByConvexity = p.filterByInertia = false;
    ArBlobDetector detector(p);
    cv::Ptr<cv::SimpleBlobDetector> raw = cv::SimpleBlobDetector::create(p);
    std::vector<cv::KeyPoint> keypoints;
    compare(
        "blob pass (area 100 to 100000)",
        [&] {
          for (LASTDATA& data : records) detector.pass(data);
        },
        "SimpleBlobDetector::detect",
        [&] {
          for (const cv::Mat& g : grays) raw->detect(g, keypoints);
        });
    std::printf("dots in the last frame: %zu (OpenCV: %zu)\n", detector.GetLastDotList().size(), keypoints.size());
  }
};

}  // namespace

int main() {
  Bench bench;
  bench.run();
  return 0;
}
