// What the kit's recognition and tracking tests share: a picture trained with the NFT markers' steps
// and settings, and camera frames that show it under a known pose on a cluttered, noisy background.
#pragma once

#include <cmath>
#include <cstdlib>
#include <vector>

#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "ar2_feature_map.h"
#include "ar2_surface.h"
#include "ar2_tracking.h"
#include "kpm.h"
#include "nft_training_dpis.h"

namespace scene {

// The pyramid and feature set of a grey picture, trained as the marker trains it.
inline AR2SurfaceSetT* trainSurfaces(const cv::Mat& picture) {
  std::vector<float> dpis = nftTrainingDpis(picture.cols, picture.rows);
  AR2ImageSetT* images = ar2GenImageSet(picture.data, picture.cols, picture.rows, 1, dpis[0], dpis.data(),
                                        static_cast<int>(dpis.size()));
  if (!images) return nullptr;
  AR2FeatureSetT* features = static_cast<AR2FeatureSetT*>(calloc(1, sizeof(AR2FeatureSetT)));
  features->list = static_cast<AR2FeaturePointsT*>(calloc(static_cast<size_t>(images->num), sizeof(AR2FeaturePointsT)));
  features->num = images->num;
  for (int i = 0; i < images->num; i++) {
    const AR2ImageT* level = images->scale[i];
    AR2FeatureMapT* map = ar2GenFeatureMap(level, 22, 22, 10, 2, 0.95f, 5.0f);
    AR2FeaturePointsT& entry = features->list[i];
    entry.coord = ar2SelectFeature2(level, map, 22, 22, 2, 16, 0.98f, 0.45f, 6.0f, &entry.num);
    entry.scale = i;
    float smaller = 0, larger = 0;
    for (int j = 0; j < images->num; j++) {
      float d = images->scale[j]->dpi;
      if (d < level->dpi && d > smaller) smaller = d;
      if (d > level->dpi && (larger == 0 || d < larger)) larger = d;
    }
    entry.mindpi = smaller > 0 ? smaller : level->dpi / 2;
    entry.maxdpi = larger > 0 ? 0.8f * level->dpi + 0.2f * larger : 2 * level->dpi;
    ar2FreeFeatureMap(map);
  }
  return ar2CreateSurfaceSet(images, features);
}

// The KPM reference data of a trained pyramid, page 1, as the marker adds its levels.
inline KpmRefDataSet* trainRefs(const AR2ImageSetT& images, unsigned density = 600) {
  KpmRefDataSet* refs = nullptr;
  for (int i = 0; i < images.num; i++) {
    const AR2ImageT* level = images.scale[i];
    int count = static_cast<int>(density * static_cast<unsigned>(level->xsize) * static_cast<unsigned>(level->ysize) / 172800);
    if (count == 0 || kpmAddRefDataSet(level->imgBW, level->xsize, level->ysize, level->dpi, 1, 0, count, 1, i, &refs) < 0) {
      kpmDeleteRefDataSet(&refs);
      return nullptr;
    }
  }
  return refs;
}

// OpenCV's graffiti photograph (Debian's opencv-doc), brought from 800 x 640 to 640 x 512 so that
// its training takes under three seconds rather than seven; empty when it is missing.
inline cv::Mat graf() {
  cv::Mat picture = cv::imread("/usr/share/doc/opencv-doc/examples/data/graf1.png", cv::IMREAD_GRAYSCALE);
  if (!picture.empty()) cv::resize(picture, picture, cv::Size(640, 512), 0, 0, cv::INTER_AREA);
  return picture;
}

// A picture of shapes of many sizes and shades: corners and texture at every level of the pyramid.
inline cv::Mat texturedPicture(int w, int h, int seed) {
  cv::RNG rng(static_cast<uint64_t>(seed));
  cv::Mat picture(h, w, CV_8U, cv::Scalar(128));
  for (int i = 0; i < 900; i++) {
    cv::Point at(rng.uniform(0, w), rng.uniform(0, h));
    int size = rng.uniform(2, std::max(w, h) / (i < 300 ? 6 : 20));
    cv::Scalar shade(rng.uniform(0, 256));
    switch (i % 3) {
      case 0:
        cv::rectangle(picture, at, at + cv::Point(rng.uniform(-size, size), rng.uniform(-size, size)), shade, cv::FILLED);
        break;
      case 1:
        cv::circle(picture, at, size, shade, cv::FILLED, cv::LINE_AA);
        break;
      default:
        cv::line(picture, at, at + cv::Point(rng.uniform(-size, size), rng.uniform(-size, size)), shade,
                 rng.uniform(1, 5), cv::LINE_AA);
    }
  }
  cv::GaussianBlur(picture, picture, cv::Size(0, 0), 0.8);
  return picture;
}

// A picture with its training, made once per test program: graf() or texturedPicture(640, 480, 3).
struct Trained {
  cv::Mat grey;
  AR2SurfaceSetT* surfaces = nullptr;
  KpmRefDataSet* refs = nullptr;
  ~Trained() {
    ar2FreeSurfaceSet(&surfaces);
    kpmDeleteRefDataSet(&refs);
  }
};

inline Trained& trained(bool graffiti) {
  static Trained pictures[2];
  Trained& p = pictures[graffiti ? 1 : 0];
  if (!p.surfaces) {
    p.grey = graffiti ? graf() : texturedPicture(640, 480, 3);
    if (!p.grey.empty()) p.surfaces = trainSurfaces(p.grey);
    if (p.surfaces) p.refs = trainRefs(*p.surfaces->surface[0].imageSet);
  }
  return p;
}

// A camera of 640 x 480 (a field of view of 60 degrees) with no lens distortion, as the NFT detector describes its frames.
inline ARParam camera(double focal = 560) {
  ARParam p{};
  p.xsize = 640;
  p.ysize = 480;
  p.mat[0][0] = focal;
  p.mat[0][2] = 319.5;
  p.mat[1][1] = focal;
  p.mat[1][2] = 239.5;
  p.mat[2][2] = 1;
  double factors[AR_DIST_FACTOR_NUM_MAX] = {0, 0, 0, 0, 640, 640, 480, 480, 1};
  for (int i = 0; i < AR_DIST_FACTOR_NUM_MAX; i++) p.dist_factor[i] = factors[i];
  p.dist_function_version = 4;
  return p;
}

struct Pose {
  cv::Matx33d r;
  cv::Vec3d t;
  void toTrans(float m[3][4]) const {
    for (int i = 0; i < 3; i++) {
      for (int j = 0; j < 3; j++) m[i][j] = static_cast<float>(r(i, j));
      m[i][3] = static_cast<float>(t[i]);
    }
  }
};

// The size of a picture in millimetres: its longer side measures 100 mm, as in the training.
inline cv::Size2d pictureMm(const cv::Mat& picture) {
  double mmPerPixel = 25.4 / (std::max(picture.cols, picture.rows) / 3.93701f);
  return cv::Size2d(picture.cols * mmPerPixel, picture.rows * mmPerPixel);
}

// The camera `distance` millimetres from the picture's middle, turned by `tilt` degrees about the
// picture's horizontal axis and `turn` degrees about its vertical one, the middle moved by (dx, dy)
// millimetres in the frame.
inline Pose viewOf(const cv::Mat& picture, double distance, double tilt, double turn = 0, double dx = 0,
                   double dy = 0) {
  cv::Size2d mm = pictureMm(picture);
  double a = tilt * CV_PI / 180, b = turn * CV_PI / 180;
  cv::Matx33d facing(1, 0, 0, 0, -1, 0, 0, 0, -1);
  cv::Matx33d rx(1, 0, 0, 0, std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a));
  cv::Matx33d ry(std::cos(b), 0, std::sin(b), 0, 1, 0, -std::sin(b), 0, std::cos(b));
  Pose pose;
  pose.r = facing * rx * ry;
  pose.t = cv::Vec3d(dx, dy, distance) - pose.r * cv::Vec3d(mm.width / 2, mm.height / 2, 0);
  return pose;
}

// Clutter the picture is shown against: shapes of random shades over noise.
inline cv::Mat background(int seed) {
  cv::RNG rng(static_cast<uint64_t>(seed));
  cv::Mat frame(480, 640, CV_8U);
  rng.fill(frame, cv::RNG::UNIFORM, 60, 190);
  cv::GaussianBlur(frame, frame, cv::Size(0, 0), 3.0);
  for (int i = 0; i < 60; i++) {
    cv::Point a(rng.uniform(0, 640), rng.uniform(0, 480));
    cv::Point b = a + cv::Point(rng.uniform(-80, 80), rng.uniform(-80, 80));
    if (i % 2)
      cv::rectangle(frame, a, b, cv::Scalar(rng.uniform(0, 256)), cv::FILLED);
    else
      cv::ellipse(frame, a, cv::Size(rng.uniform(5, 60), rng.uniform(5, 60)), rng.uniform(0, 180), 0, 360,
                  cv::Scalar(rng.uniform(0, 256)), rng.uniform(1, 5));
  }
  return frame;
}

// The frame that shows the picture under the pose, over the background, with noise of the given
// standard deviation. The picture is drawn four times finer and averaged down, as a camera's pixels
// integrate the light they see; pixel (i, j) of the picture lies at (i, j) of its millimetre grid.
inline cv::Mat render(const cv::Mat& picture, const Pose& pose, const ARParam& cam, const cv::Mat& back,
                      double noise, int seed) {
  constexpr int kFine = 4;
  double ppm = std::max(picture.cols, picture.rows) / 3.93701f / 25.4;
  cv::Matx33d fromPixels(1 / ppm, 0, 0, 0, -1 / ppm, picture.rows / ppm, 0, 0, 1);
  cv::Matx33d k(cam.mat[0][0], cam.mat[0][1], cam.mat[0][2], cam.mat[1][0], cam.mat[1][1], cam.mat[1][2], 0, 0, 1);
  cv::Matx33d fine(kFine, 0, (kFine - 1) / 2.0, 0, kFine, (kFine - 1) / 2.0, 0, 0, 1);
  const cv::Matx33d& r = pose.r;
  cv::Matx33d plane(r(0, 0), r(0, 1), pose.t[0], r(1, 0), r(1, 1), pose.t[1], r(2, 0), r(2, 1), pose.t[2]);
  cv::Matx33d h = fine * k * plane * fromPixels;
  cv::Size size(back.cols * kFine, back.rows * kFine);
  cv::Mat shown, mask;
  cv::warpPerspective(picture, shown, h, size, cv::INTER_LINEAR);
  cv::warpPerspective(cv::Mat(picture.size(), CV_8U, cv::Scalar(255)), mask, h, size, cv::INTER_NEAREST);
  cv::Mat backFine, frameFine, frame;
  cv::resize(back, backFine, size, 0, 0, cv::INTER_NEAREST);
  shown.copyTo(backFine, mask);
  cv::resize(backFine, frame, back.size(), 0, 0, cv::INTER_AREA);
  cv::Mat grain(frame.size(), CV_16S);
  cv::RNG rng(static_cast<uint64_t>(seed));
  rng.fill(grain, cv::RNG::NORMAL, 0, noise);
  cv::Mat out;
  cv::add(frame, grain, out, cv::noArray(), CV_8U);
  return out;
}

// How far a found pose is from the truth: the translation's error relative to the distance and
// the angle of the rotation between them in degrees.
inline double translationError(const float m[3][4], const Pose& truth) {
  cv::Vec3d t(m[0][3], m[1][3], m[2][3]);
  return cv::norm(t - truth.t) / cv::norm(truth.t);
}

inline double rotationError(const float m[3][4], const Pose& truth) {
  cv::Matx33d r;
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) r(i, j) = m[i][j];
  cv::Vec3d rvec;
  cv::Rodrigues(r * truth.r.t(), rvec);
  return cv::norm(rvec) * 180 / CV_PI;
}

}  // namespace scene
