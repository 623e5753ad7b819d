// LASTDATA: the frame record the AR manager hands to its detector threads (the frame, its gray
// copy, the camera parameters of the moment, times and the mirror flag).
#pragma once

#include <opencv2/core.hpp>

#include "ar_camera_param.h"

struct LASTDATA {
  bool mirror = false;
  double time = 0;       // seconds since the epoch when the frame was stored
  double deltaTime = 0;  // seconds since the previous stored frame; 0 for the first
  ArCameraParam cameraParam;
  cv::Mat image;
  cv::Mat grayImage;

  LASTDATA() = default;
  // A copy owns its pixels.
  LASTDATA(const LASTDATA& o)
      : mirror(o.mirror),
        time(o.time),
        deltaTime(o.deltaTime),
        cameraParam(o.cameraParam),
        image(o.image.empty() ? cv::Mat() : o.image.clone()),
        grayImage(o.grayImage.empty() ? cv::Mat() : o.grayImage.clone()) {}
  // Assignment shares the source's pixels.
  LASTDATA& operator=(const LASTDATA& o) = default;
};
