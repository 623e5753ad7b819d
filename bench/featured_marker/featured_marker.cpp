// Times a picture marker on 640 x 480 frames: one detection pass (Update while searching) against
// AKAZE detectAndCompute, FLANN knnMatch, findHomography, perspectiveTransform and solvePnP made in
// sequence on the same frame; and one following pass (Update while following) against
// buildOpticalFlowPyramid, calcOpticalFlowPyrLK and findHomography. Ours and theirs alternate pass
// by pass in the same run; prints the medians and the ratios (target 1.2). Run by bench/run, or
// alone: bench/featured_marker/run
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <opencv2/calib3d.hpp>
#include <opencv2/flann.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include "ar_featured_marker.h"
#include "featured_test_scene.h"

using namespace featured_test;

namespace {

// Passes of each kind; ours and the raw calls alternate pass by pass, so that a burst of load on a
// shared machine falls on both.
constexpr int PASSES = 150;

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Seconds of one call of `timed`.
template <typename F>
double once(F&& timed) {
  auto start = std::chrono::steady_clock::now();
  timed();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void report(const char* ours, const char* raw, std::vector<double>& o, std::vector<double>& r) {
  double a = median(o), b = median(r);
  std::printf("%-52s %10.3f ms\n", ours, a * 1e3);
  std::printf("%-52s %10.3f ms\n", raw, b * 1e3);
  std::printf("ratio %.2f (target 1.2)\n", a / b);
}

}  // namespace

int main() {
  const float size = 0.2f;
  cv::Mat picture = featurePicture(7);
  aruco::CameraParameters cp = camera();
  Pose pose = facing(0.1, 0.05, 0.05, {0, 0, 0.5});
  cv::Mat frame = background(1), moved = background(1), empty = background(2);
  warpInto(frame, picture, pictureToFrame(pose, picture.size(), size));
  warpInto(moved, picture, pictureToFrame(facing(0.1, 0.05, 0.06, {0.002, 0, 0.5}), picture.size(), size));
  cv::Mat gFrame = gray(frame), gMoved = gray(moved), gEmpty = gray(empty);

  ArFeaturedMarker marker(picture, 1025, size, 100);
  marker.Update(gFrame, frame, cp, false);
  std::printf("picture found by the marker: %s\n", marker.IsVisible() ? "yes" : "no");

  // The raw pipeline with the marker's own settings and trained descriptors.
  cv::Mat trainPicture = marker.Picture();
  cv::Ptr<cv::AKAZE> trainAkaze =
      cv::AKAZE::create(cv::AKAZE::DESCRIPTOR_MLDB, 0, 3, 0.003f, 32, 4, cv::KAZE::DIFF_PM_G2);
  cv::Ptr<cv::AKAZE> frameAkaze = cv::AKAZE::create(cv::AKAZE::DESCRIPTOR_MLDB, 0, 3, 0.003f, 1, 1, cv::KAZE::DIFF_PM_G2);
  std::vector<cv::KeyPoint> trainKp;
  cv::Mat trainDesc;
  trainAkaze->detectAndCompute(trainPicture, cv::noArray(), trainKp, trainDesc);
  cv::FlannBasedMatcher flann(cv::makePtr<cv::flann::LshIndexParams>(6, 12, 1),
                              cv::makePtr<cv::flann::SearchParams>(50, 0, true));
  flann.add(std::vector<cv::Mat>{trainDesc});
  flann.train();
  cv::Mat objectPoints = pictureObjectPoints(size, trainPicture.size());
  std::vector<cv::Point2f> pictureCorners = {{0, 0},
                                             {static_cast<float>(trainPicture.cols), 0},
                                             {static_cast<float>(trainPicture.cols), static_cast<float>(trainPicture.rows)},
                                             {0, static_cast<float>(trainPicture.rows)}};
  std::vector<cv::Point2f> rawFrom, rawTo;
  auto rawDetect = [&] {
    std::vector<cv::KeyPoint> kp;
    cv::Mat desc;
    frameAkaze->detectAndCompute(gFrame, cv::noArray(), kp, desc);
    std::vector<std::vector<cv::DMatch>> knn;
    flann.knnMatch(desc, knn, 2);
    rawFrom.clear();
    rawTo.clear();
    for (const auto& m : knn)
      if (m.size() == 2 && m[0].distance <= 0.6f * m[1].distance) {
        rawFrom.push_back(trainKp[static_cast<size_t>(m[0].trainIdx)].pt);
        rawTo.push_back(kp[static_cast<size_t>(m[0].queryIdx)].pt);
      }
    if (rawFrom.size() < 4) return;
    cv::Mat H = cv::findHomography(rawFrom, rawTo, cv::RANSAC, 8.0, cv::noArray(), 2000, 0.995);
    if (H.empty()) return;
    std::vector<cv::Point2f> corners;
    cv::perspectiveTransform(pictureCorners, corners, H);
    cv::Mat rvec, tvec;
    cv::solvePnP(objectPoints, corners, cp.CameraMatrix, cp.Distorsion, rvec, tvec);
  };
  rawDetect();

  std::vector<double> oursDetect, rawDetectTimes, oursFollow, rawFollow;
  auto lose = [&] { marker.Update(gEmpty, empty, cp, false); };
  bool flip = false;
  auto find = [&] { marker.Update(gFrame, frame, cp, false); };
  auto follow = [&] {
    flip = !flip;
    marker.Update(flip ? gMoved : gFrame, flip ? moved : frame, cp, false);
  };
  std::vector<cv::Mat> previous, next;
  cv::buildOpticalFlowPyramid(gFrame, previous, cv::Size(41, 41), 8, true);
  auto rawFlow = [&] {
    cv::buildOpticalFlowPyramid(gMoved, next, cv::Size(41, 41), 8, true, cv::BORDER_REFLECT_101, cv::BORDER_CONSTANT,
                                true);
    std::vector<cv::Point2f> to;
    std::vector<uchar> status;
    std::vector<float> error;
    cv::calcOpticalFlowPyrLK(previous, next, rawTo, to, status, error, cv::Size(41, 41), 8,
                             cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 200, 0.02), 256, 0.001);
    cv::findHomography(rawFrom, to, cv::RANSAC, 8.0, cv::noArray(), 2000, 0.995);
  };
  for (int pass = 0; pass < PASSES; pass++) {
    lose();
    oursDetect.push_back(once(find));
    rawDetectTimes.push_back(once(rawDetect));
  }
  marker.Update(gFrame, frame, cp, false);
  for (int pass = 0; pass < PASSES; pass++) {
    oursFollow.push_back(once(follow));
    rawFollow.push_back(once(rawFlow));
  }
  bool followed = marker.IsTracking();
  std::printf("matches of the raw pipeline: %zu\n", rawFrom.size());
  std::printf("picture followed to the end: %s\n", followed ? "yes" : "no");
  // Ours, outside the passes: the rectified view, warped from the kept frame when a script asks.
  std::vector<double> warpTimes;
  cv::Mat view;
  for (int pass = 0; pass < PASSES / 10; pass++) {
    lose();
    find();
    warpTimes.push_back(once([&] { marker.GetWarpedMarker(view); }));
  }
  std::printf("%-52s %10.3f ms\n", "  rectified view on request (GetWarpedMarker)", median(warpTimes) * 1e3);
  report("picture marker detection pass", "AKAZE + FLANN + findHomography + solvePnP", oursDetect, rawDetectTimes);
  report("picture marker following pass", "flow pyramid + calcOpticalFlowPyrLK + findHomography", oursFollow,
         rawFollow);
  return 0;
}
