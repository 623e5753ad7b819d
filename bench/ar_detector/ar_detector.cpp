// Times one pass of the AR toolkit's fiducial detector (the frame record's copy, detection, and the
// pose and update of 4 markers) on a 640 x 480 frame showing 4 markers, against
// cv::aruco::detectMarkers and estimatePoseSingleMarkers on the same frame, in alternate rounds of
// the same run; prints the medians and the ratio (target 1.2). Run: bench/ar_detector/run
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <opencv2/aruco.hpp>
#include <opencv2/imgproc.hpp>

#include "ar_manager.h"
#include "toolkit_fixture.h"

namespace {

constexpr int ROUNDS = 9;
constexpr int PASSES = 50;

class Bench : public ToolkitTest {
 public:
  void run() {
    SetUp();
    TestBody();
    TearDown();
  }
  void TestBody() override {
    cv::Ptr<cv::aruco::Dictionary> dictionary = cv::aruco::getPredefinedDictionary(cv::aruco::DICT_ARUCO_ORIGINAL);
    cv::Mat gray(480, 640, CV_8UC1, cv::Scalar(255));
    const int ids[4] = {3, 42, 500, 1000};
    for (int i = 0; i < 4; i++) {
      cv::Mat pattern;
      cv::aruco::drawMarker(dictionary, ids[i], 150, pattern, 1);
      pattern.copyTo(gray(cv::Rect(40 + (i % 2) * 320, 30 + (i / 2) * 240, 150, 150)));
    }
    cv::Mat frame;
    cv::cvtColor(gray, frame, cv::COLOR_GRAY2BGR);

    ArManager* ar = ArManager::GetInstance();
    for (int id : ids) ar->AddMarker(id, 0.1f);
    ArCameraParam camera(640, 480, 0.1f, 100, Vector2(640, 640), Vector2(320, 240));
    // The detector thread stays out of the way; its pass is run here, step by step.
    ar->Pause();
    ar->UpdateMarkers(frame, camera, false, false);
    aruco::MarkerDetector detector;
    aruco::MarkerDetector::Params params;
    params.setDetectionMode(aruco::DM_NORMAL, 0.05f);
    params.setCornerRefinementMethod(aruco::CORNER_LINES);
    detector.setParameters(params);
    detector.setDictionary("ARUCO", 0.2f);
    LASTDATA copy;  // the detector's own record, kept from pass to pass
    auto ours = [&] {
      ar->GetLastData(copy);
      std::vector<aruco::Marker> found = detector.detect(copy.grayImage, copy.cameraParam.Intrinsics(), -1, false);
      ar->updateFiducialMarkers(found, copy);
    };

    cv::Ptr<cv::aruco::DetectorParameters> settings = cv::aruco::DetectorParameters::create();
    settings->minMarkerPerimeterRate = 0.2;
    settings->cornerRefinementMethod = cv::aruco::CORNER_REFINE_CONTOUR;
    settings->errorCorrectionRate = 0.2;
    cv::Mat K = (cv::Mat_<float>(3, 3) << 640, 0, 320, 0, 640, 240, 0, 0, 1);
    cv::Mat dist = cv::Mat::zeros(5, 1, CV_32F);
    auto raw = [&] {
      std::vector<std::vector<cv::Point2f>> corners;
      std::vector<int> found;
      cv::aruco::detectMarkers(gray, dictionary, corners, found, settings);
      std::vector<cv::Vec3d> rvecs, tvecs;
      cv::aruco::estimatePoseSingleMarkers(corners, 0.1f, K, dist, rvecs, tvecs);
    };

    ours();
    int visible = 0;
    for (ArMarker* marker : ar->markers) visible += marker->IsVisible();
    std::printf("markers found by the toolkit's pass: %d of 4\n", visible);

    std::vector<double> oursTimes, rawTimes;
    for (int round = 0; round < ROUNDS; round++) {
      oursTimes.push_back(seconds(ours));
      rawTimes.push_back(seconds(raw));
    }
    double o = median(oursTimes), r = median(rawTimes);
    std::printf("%-40s %10.3f ms\n", "fiducial detector pass (4 markers)", o * 1e3);
    std::printf("%-40s %10.3f ms\n", "detectMarkers + estimatePoseSingleMarkers", r * 1e3);
    std::printf("ratio %.2f (target 1.2)\n", o / r);
    ArManager::Kill();
  }

 private:
  template <typename F>
  static double seconds(F&& f) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < PASSES; i++) f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / PASSES;
  }
  static double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  }
};

}  // namespace

int main() {
  Bench bench;
  bench.run();
  return 0;
}
