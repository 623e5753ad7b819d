// The KPM matcher's handle: the camera, the reference pages with their descriptors, the pages to
// skip and the last results. Shared by the handle's calls and the matching.
#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "kpm.h"

struct KpmPage {
  int pageNo;
  cv::Mat descriptors;                 // one row of 32 bytes per point
  std::vector<cv::Point3f> pageCoord;  // the points on the page, millimetres, z 0
  cv::Rect2f extent;                   // the points' bounding box on the page
  float distinct;                      // points closer than this, in millimetres, are one place
};

struct KpmHandle {
  ARParam cparam;
  int detectedMax;
  std::vector<KpmPage> pages;
  std::vector<int> skipPages;
  std::vector<KpmResult> results;
};
