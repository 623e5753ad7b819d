// Times the odometry kit per frame on the floor run at the working size 256 x 128 (frames already
// reduced and equalised), against the same OpenCV work done directly on the same frames: corners on
// key frames, calcOpticalFlowPyrLK every frame and solvePnPRansac on the followed points (their
// floor positions from the true poses). Alternate rounds of the same run; prints the medians and the
// ratio (target 1.5: the kit also checks its flow backwards, matches points against their key
// frames, triangulates and keeps its map). Run: bench/slam_kit/run
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include "full_system.h"
#include "testing/floor_scene.h"

namespace {

constexpr int ROUNDS = 7;
const cv::Size WORKING(256, 128);

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

cv::Matx33d workingK() {
  return {256 / 640.0 * floor_scene::kFocal, 0, 128, 0, 128 / 480.0 * floor_scene::kFocal, 64, 0, 0, 1};
}

// Milliseconds per frame of one pass of the kit over the frames.
double kitPass(const std::vector<cv::Mat>& frames) {
  dso::setGlobalCalib(WORKING.width, WORKING.height, cv::Matx33f(workingK()));
  dso::FullSystem system;
  std::vector<dso::ImuData> none;
  auto start = std::chrono::steady_clock::now();
  for (size_t i = 0; i < frames.size(); i++) {
    dso::ImageAndExposure image(WORKING.width, WORKING.height, 0);
    frames[i].convertTo(cv::Mat(WORKING, CV_32F, image.image), CV_32F);
    system.addActiveFrame(&image, nullptr, static_cast<int>(i), Sophus::SE3d(), none);
  }
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (!system.initialized || system.isLost) std::printf("the kit did not track the run\n");
  return ms / static_cast<double>(frames.size());
}

// The floor point seen at pixel p of frame i.
cv::Point3d onFloor(cv::Point2f p, int i) {
  cv::Vec3d ray = workingK().inv() * cv::Vec3d(p.x, p.y, 1);
  cv::Vec3d dir = floor_scene::rotation().t() * ray, c = floor_scene::centre(i);
  double l = -c[2] / dir[2];
  return {c[0] + l * dir[0], c[1] + l * dir[1], 0};
}

double opencvPass(const std::vector<cv::Mat>& frames) {
  cv::Mat K(workingK());
  std::vector<cv::Point2f> points;
  std::vector<cv::Point3d> world;
  size_t keyCount = 0;
  auto start = std::chrono::steady_clock::now();
  for (size_t i = 0; i < frames.size(); i++) {
    int frame = static_cast<int>(i);
    if (i > 0 && !points.empty()) {
      std::vector<cv::Point2f> next;
      std::vector<unsigned char> status;
      std::vector<float> error;
      cv::calcOpticalFlowPyrLK(frames[i - 1], frames[i], points, next, status, error, cv::Size(19, 19), 2);
      size_t n = 0;
      for (size_t k = 0; k < next.size(); k++)
        if (status[k]) {
          points[n] = next[k];
          world[n++] = world[k];
        }
      points.resize(n);
      world.resize(n);
      if (n >= 6) {
        cv::Mat rvec, tvec;
        std::vector<int> inliers;
        cv::solvePnPRansac(world, points, K, cv::noArray(), rvec, tvec, false, 100, 2.0f, 0.99, inliers);
      }
    }
    if (points.size() * 2 < keyCount || points.empty()) {
      cv::goodFeaturesToTrack(frames[i], points, 200, 0.01, 5);
      world.clear();
      for (const cv::Point2f& p : points) world.push_back(onFloor(p, frame));
      keyCount = points.size();
    }
  }
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return ms / static_cast<double>(frames.size());
}

}  // namespace

int main() {
  dso::setting_desiredPointDensity = 200;
  cv::Mat tex = floor_scene::texture();
  std::vector<cv::Mat> frames;
  for (int i = 0; i < floor_scene::kFrames; i++) {
    cv::Mat small;
    cv::resize(floor_scene::frame(tex, i), small, WORKING, 0, 0, cv::INTER_LINEAR);
    cv::equalizeHist(small, small);
    frames.push_back(small);
  }
  std::vector<double> kit, opencv;
  for (int r = 0; r < ROUNDS; r++) {
    kit.push_back(kitPass(frames));
    opencv.push_back(opencvPass(frames));
  }
  double k = median(kit), o = median(opencv);
  std::printf("%-44s %10s\n", "floor run, 256 x 128, per frame", "ms");
  std::printf("%-44s %10.3f\n", "odometry kit", k);
  std::printf("%-44s %10.3f\n", "OpenCV corners, optical flow, PnP RANSAC", o);
  std::printf("%-44s %10.2f (target 1.5)\n", "ratio kit / OpenCV", k / o);
  return 0;
}
