// Camera frames for the face tests, made from OpenCV's messi5.jpg (Debian's opencv-doc): the
// player's face enlarged in a 640 x 480 frame, two faces side by side, and a frame without a face.
#pragma once

#include <string>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "ar_last_data.h"

namespace face_test {

inline cv::Mat messi() { return cv::imread("/usr/share/doc/opencv-doc/examples/data/messi5.jpg", cv::IMREAD_COLOR); }

// The upper left of the picture, where the face is, at twice its size.
inline cv::Mat oneFace() {
  cv::Mat picture = messi(), frame;
  if (picture.empty()) return frame;
  cv::resize(picture(cv::Rect(60, 0, 320, 240)), frame, cv::Size(640, 480), 0, 0, cv::INTER_LINEAR);
  return frame;
}

// The face and its surroundings twice, side by side, lower on the right.
inline cv::Mat twoFaces() {
  cv::Mat picture = messi();
  cv::Mat frame(480, 640, CV_8UC3, cv::Scalar(0, 0, 0));
  if (picture.empty()) return frame;
  cv::Mat head;
  cv::resize(picture(cv::Rect(170, 40, 140, 140)), head, cv::Size(280, 280), 0, 0, cv::INTER_LINEAR);
  head.copyTo(frame(cv::Rect(20, 40, 280, 280)));
  head.copyTo(frame(cv::Rect(340, 160, 280, 280)));
  return frame;
}

inline cv::Mat noFace() { return cv::Mat(480, 640, CV_8UC3, cv::Scalar(90, 90, 90)); }

inline LASTDATA record(const cv::Mat& bgr, bool mirror = false) {
  LASTDATA data;
  data.image = bgr.clone();
  cv::cvtColor(bgr, data.grayImage, cv::COLOR_BGR2GRAY);
  data.mirror = mirror;
  data.cameraParam = ArCameraParam(bgr.cols, bgr.rows, 0.1f, 100.f, Vector2(640, 640),
                                   Vector2(bgr.cols / 2.f, bgr.rows / 2.f));
  return data;
}

}  // namespace face_test
