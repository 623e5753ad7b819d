// For the text tests: with ZELM_TEXT_PICTURES set, the pictures they draw are written there (PPM or
// PGM) so that one can look at them.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

#include "opencv_pch.h"

inline void keepPicture(const cv::Mat& image, const std::string& name) {
  const char* folder = std::getenv("ZELM_TEXT_PICTURES");
  if (!folder) return;
  const bool colour = image.channels() == 3;
  std::ofstream out(std::string(folder) + "/" + name + (colour ? ".ppm" : ".pgm"), std::ios::binary);
  out << (colour ? "P6\n" : "P5\n") << image.cols << " " << image.rows << "\n255\n";
  for (int y = 0; y < image.rows; y++) {
    for (int x = 0; x < image.cols; x++) {
      const uint8_t* p = image.ptr<uint8_t>(y) + x * image.channels();
      if (colour) {
        out << char(p[2]) << char(p[1]) << char(p[0]);
      } else {
        out << char(p[0]);
      }
    }
  }
}
