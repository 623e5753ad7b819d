// The engine's value conversions (KQ7::ConversionTools): script colour integers to and from OGRE
// colours, 2D-plugin bitmaps and raw pixels into OGRE pixel formats (rows split over worker
// threads), rounding and the six-decimal text of numbers, and images saved by extension. Called by
// the natives, viewports, textures, widgets and the model importer.
#pragma once

#include "KQ7Prerequisites.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "lib2d/bitmap_record.h"

namespace KQ7 {

// A 2D-plugin bitmap as the plugin's own header copies it out of the heap (its pixel pointer at
// full width); an 8-bit one serves as the alpha layer of a colour bitmap.
using ObjBitmap = lib2d::BitmapFields;

class ConversionTools {
 public:
  // One conversion, handed by value to every worker. The source's own size bounds the scalers'
  // taps.
  struct SConvertBuffer {
    const unsigned char* source = nullptr;
    const unsigned char* alpha = nullptr;
    unsigned char* destination = nullptr;
    int width = 0;
    int height = 0;
    int sourceRowBytes = 0;
    int alphaRowBytes = 0;
    int destinationRowBytes = 0;
    int sourcePixelBytes = 0;
    int sourceWidth = 0;
    int sourceHeight = 0;
  };
  // The rows [first, end) of each worker for `rows` destination rows on `processors` processors.
  using RowRange = std::pair<int, int>;
  static std::vector<RowRange> SplitRows(int rows, unsigned processors);

  ConversionTools() = default;

  // Colours.
  static int OgreToZelmColorRGBA(const Ogre::ColourValue& colour);
  static Ogre::ColourValue ZelmToOgreColorRGBA(const int& colour);
  static int OgreToZelmColorRGB(const Ogre::ColourValue& colour);
  static Ogre::ColourValue ZelmToOgreColorRGB(const int& colour);

  // Pixels. A null bitmap or destination, or a bitmap whose rows do not hold its width, converts
  // nothing; an alpha layer of another size is not used.
  static void ZelmBitmapGetRGB(ObjBitmap* bitmap, unsigned char* destination);
  static void ZelmBitmapGetRGBA(ObjBitmap* bitmap, ObjBitmap* alpha, void* destination);
  static void ZelmBitmapGetRGBA(ObjBitmap* bitmap, ObjBitmap* alpha, Ogre::PixelFormat format, void* destination);
  static void ZelmBitmapGetRGBA(ObjBitmap* bitmap, ObjBitmap* alpha, unsigned width, unsigned height,
                                Ogre::PixelFormat format, void* destination);
  static void ZelmBitmapGetRGBA(ObjBitmap* bitmap, ObjBitmap* alpha, const Ogre::PixelBox& box);
  static void ZelmBitmapGetRGBA(const unsigned char* source, int sourceWidth, int sourceHeight,
                                int sourcePixelBytes, int sourceRowBytes, unsigned width, unsigned height,
                                Ogre::PixelFormat format, void* destination);

  // The workers, over destination rows [first, end).
  static void bitmapToBuff(int first, int end, SConvertBuffer buffer);
  static void bitmapsToBuffPf(int first, int end, SConvertBuffer buffer, Ogre::PixelFormat format);
  static void bitmapsToScaleBuffNearest(int first, int end, SConvertBuffer buffer, Ogre::PixelFormat format,
                                        int xStep, int yStep);
  static void bitmapsToScaleBuffBilinear(int first, int end, SConvertBuffer buffer, Ogre::PixelFormat format,
                                         float xRatio, float yRatio);

  // Numbers.
  static bool fequal(float a, float b);
  static double GetDecExp(int n);
  static double Roundn(double value, int decimals);
  static float formatFloat(float value);
  static double formatFloat(double value);
  static std::string formatFloatToString(float value);
  static std::string formatFloatToString(double value);

  // Images.
  static std::string GetValidImageExtension(std::string extension);
  static bool SaveOgreImage(Ogre::Image& image, std::filesystem::path& path);
  static bool SaveImage(const std::string& path, int width, int height, int components, const void* data,
                        int quality);
};

}  // namespace KQ7
