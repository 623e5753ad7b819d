// The row-parallel bodies of ConversionTools: copying matrix rows into padded bitmap rows (as they
// are, or with the first and third byte of each pixel exchanged), and the two blends. Each stripe
// writes only its own rows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "opencv_pch.h"

// Carries the buffers and geometry of one row job, so that OpenCV can call a const body on ranges
// of rows from several threads. Two bodies copy between raw buffers whose row steps may differ,
// and two blend a source into the destination in place. The bodies bound the row range by the
// stored height but check neither widths nor types, so ConversionTools tests the images before it
// builds one.
class bitmapToMat : public cv::ParallelLoopBody {
 public:
  bitmapToMat(const uint8_t* source, uint8_t* destination, int width, int height, size_t sourceStep,
              size_t destinationStep, int bytesPerPixel)
      : source_(source),
        destination_(destination),
        width_(width),
        height_(height),
        sourceStep_(sourceStep),
        destinationStep_(destinationStep),
        bytesPerPixel_(bytesPerPixel) {}
  void operator()(const cv::Range& rows) const override;

 protected:
  const uint8_t* source_;
  uint8_t* destination_;
  int width_;
  int height_;
  size_t sourceStep_;
  size_t destinationStep_;
  int bytesPerPixel_;
};

class bitmapToMatBGR : public bitmapToMat {
 public:
  using bitmapToMat::bitmapToMat;
  void operator()(const cv::Range& rows) const override;
};

class blenderRGBA : public cv::ParallelLoopBody {
 public:
  blenderRGBA(cv::Mat* destination, const cv::Mat& source, float opacity)
      : destination_(destination),
        source_(source),
        cols_(destination->cols),
        rows_(destination->rows),
        opacity_(opacity),
        channels_(destination->channels()) {}
  void operator()(const cv::Range& rows) const override;

 private:
  // The caller's own matrix, which must stay alive until the parallel call returns. The source
  // beside it is a matrix header that shares its pixels.
  cv::Mat* destination_;
  cv::Mat source_;
  int cols_;
  int rows_;
  float opacity_;
  int channels_;
};

class blenderRGBASep : public cv::ParallelLoopBody {
 public:
  blenderRGBASep(cv::Mat* destination, cv::Mat* destinationAlpha, const cv::Mat& source, const cv::Mat& sourceAlpha,
                 float opacity)
      : destination_(destination),
        destinationAlpha_(destinationAlpha),
        source_(source),
        sourceAlpha_(sourceAlpha),
        cols_(destination->cols),
        rows_(destination->rows),
        opacity_(opacity) {}
  void operator()(const cv::Range& rows) const override;

 private:
  cv::Mat* destination_;
  cv::Mat* destinationAlpha_;
  cv::Mat source_;
  cv::Mat sourceAlpha_;
  // Taken from the destination alone, so the source and both planes must have its size.
  int cols_;
  int rows_;
  float opacity_;
};
