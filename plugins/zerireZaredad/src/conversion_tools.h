// Bitmaps and pixel buffers seen as OpenCV matrices without copying, matrices copied back into padded
// bitmaps, colour-and-alpha merges and splits, paired clipping of blit rectangles and blends. Every
// image native of the toolkits works through these operations.
#pragma once

#include "lib2d/bitmap_record.h"
#include "opencv_pch.h"

// A bitmap as the natives read it from its record (the 2D plugin's accessors).
using ObjBitmap = lib2d::BitmapFields;

class ConversionTools {
 public:
  ConversionTools() = default;

  // Row length in bytes padded to a multiple of 4.
  static int GetZelmBitmapAlignment(int width, int bytesPerPixel);
  // True when the bitmap's pixels can be viewed: pixels present, sizes of at least 1, 1, 3 or 4
  // bytes per pixel and rows at least as long as their padded length.
  static bool IsViewable(const ObjBitmap* bitmap);

  // Views (no copy): the matrix writes into the bitmap's or buffer's pixels; empty when the image
  // cannot be viewed. A buffer's rows are padded when `aligned`, packed otherwise.
  static cv::Mat ZelmBitmapToMat(const ObjBitmap* bitmap);
  static void ZelmBitmapToMatRGB(const ObjBitmap* bitmap, cv::Mat& out);
  static cv::Mat ZelmBitmapBufferToMat(void* pixels, int width, int height, int bytesPerPixel, bool aligned);

  // Merges a colour bitmap and its alpha layer into the 4-channel `out` (made when it has not the
  // bitmaps' size and type), and splits such a matrix back. Nothing happens when either bitmap is
  // null or not viewable, the layers differ in size or the alpha layer is not of 1 byte per pixel.
  static void ZelmBitmapToMatRGBA(const ObjBitmap* colour, const ObjBitmap* alpha, cv::Mat& out);
  static void MatToZelmBitmapRGBA(cv::Mat matrix, const ObjBitmap* colour, const ObjBitmap* alpha);

  // Copies the matrix into the bitmap's rows, leaving their padding as it was; BGR exchanges the first
  // and third byte of each pixel. A matrix without the bitmap's width, height and channel count (8
  // bits) is not copied.
  static void MatToZelmBitmapRGB(cv::Mat matrix, const ObjBitmap* bitmap);
  static void MatToZelmBitmapBGR(cv::Mat matrix, const ObjBitmap* bitmap);

  // Cuts the two rectangles of a blit from `source` to `destination` together so that both lie
  // inside their images; false when nothing is left to copy.
  static bool ClipBitmapRect(const cv::Mat& source, cv::Rect& sourceRect, const cv::Mat& destination,
                             cv::Rect& destinationRect);

  // Blends the source into the destination with the opacity (clamped to [0, 1], NaN counting as 1),
  // by the destination's channels: 3 by opacity, 4 with per-pixel alpha. With alpha planes, the
  // colours are blended through them and the destination plane takes the result's alpha; without a
  // destination plane the destination counts as opaque. Images of other sizes, channel counts or
  // depths change nothing.
  static void Blend(cv::Mat& destination, const cv::Mat& source, float opacity);
  static void Blend(cv::Mat& destination, cv::Mat& destinationAlpha, const cv::Mat& source, const cv::Mat& sourceAlpha,
                    float opacity);
  static void Blend(cv::Mat& destination, const cv::Mat& source, const cv::Mat& sourceAlpha, float opacity);
};
