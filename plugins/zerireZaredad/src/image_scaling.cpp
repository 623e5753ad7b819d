// The normal map and scaling rows of "ZerireZaredadEngine": an image replaced by the normal map of
// its brightness, and a source image resized into a destination that keeps its size.
#include "image_forms.h"
#include "image_natives.h"
#include "lib2d/bitmap_record.h"
#include "normal_map.h"

namespace {

template <bool Buffer>
int normal(Mmachine* m, const char* name, const char* errorFormat) {
  constexpr int W = imageWords<Buffer>;
  return runImageNative<W + 3>(m, errorFormat, [&](const int32_t* a) {
    ImageArg image;
    if (!reachImage<Buffer>(m, name, a, image)) return ImageAnswer::Nil;
    NormalMapSettings settings;
    if (a[W] != NIL) settings.strength = OTOF(a[W]) == 0.0f ? 0.1f : OTOF(a[W]);
    settings.level = floatOr(a[W + 1], 7.0f);
    settings.detail = floatOr(a[W + 2], 0.0f);
    // Images of other than 3 bytes a pixel get the map in new memory and keep their pixels.
    normalMap(image.matrix, settings).copyTo(image.matrix);
    return ImageAnswer::Image;
  });
}

// The interpolation of a scaling mode; 5 and 6 pass their flag values on as they are.
int interpolation(int32_t mode) {
  static const int byMode[] = {cv::INTER_NEAREST, cv::INTER_LINEAR, cv::INTER_CUBIC, cv::INTER_AREA,
                               cv::INTER_LANCZOS4, 7, 16};
  if (mode == NIL || OTOI(mode) < 0 || OTOI(mode) > 6) return cv::INTER_LINEAR;
  return byMode[OTOI(mode)];
}

// The source resized to the destination's size; of another type, the result goes to new memory.
void scaleInto(const cv::Mat& source, cv::Mat& destination, int interpolationFlag) {
  cv::Mat from = sharesMemory(source, destination) ? source.clone() : source;
  cv::resize(from, destination, destination.size(), 0, 0, interpolationFlag);
}

constexpr const char* SCALE_ERROR = "_BTSCALEbitmap error %s\n";

}  // namespace

int BTNORMALbitmap(Mmachine* m) { return normal<false>(m, "_BTNORMALbitmap", "_BTNORMALbitmap error %s\n"); }
int BTNORMALbitmapBuffer(Mmachine* m) {
  return normal<true>(m, "_BTNORMALbitmapBuffer", "_BTNORMALbitmapBuffer error %s\n");
}

int BTSCALEbitmap(Mmachine* m) {
  return runImageNative<3>(m, SCALE_ERROR, [&](const int32_t* a) {
    ImageArg destination, source;
    if (!readBitmapArg(m, a[0], destination) || !readBitmapArg(m, a[1], source)) return ImageAnswer::Nil;
    scaleInto(source.matrix, destination.matrix, interpolation(a[2]));
    return ImageAnswer::Image;
  });
}

int BTSCALEalphaBitmap(Mmachine* m) {
  return runImageNative<3>(m, SCALE_ERROR, [&](const int32_t* a) {
    ImageArg destination, source;
    if (!readBitmapArg(m, lib2d::alphaComponent(m, a[0], lib2d::ALPHA_COLOUR), destination) ||
        !readBitmapArg(m, lib2d::alphaComponent(m, a[1], lib2d::ALPHA_COLOUR), source)) {
      return ImageAnswer::Nil;
    }
    int flag = interpolation(a[2]);
    scaleInto(source.matrix, destination.matrix, flag);
    int32_t destinationLayer = lib2d::alphaComponent(m, a[0], lib2d::ALPHA_LAYER);
    int32_t sourceLayer = lib2d::alphaComponent(m, a[1], lib2d::ALPHA_LAYER);
    if (destinationLayer == NIL || sourceLayer == NIL) return ImageAnswer::Image;
    ImageArg destinationAlpha, sourceAlpha;
    if (!readBitmapArg(m, destinationLayer, destinationAlpha) || !readBitmapArg(m, sourceLayer, sourceAlpha)) {
      return ImageAnswer::Nil;
    }
    scaleInto(sourceAlpha.matrix, destinationAlpha.matrix, flag);
    return ImageAnswer::Image;
  });
}

int BTSCALEbitmapBuffer(Mmachine* m) {
  constexpr const char* name = "_BTSCALEbitmapBuffer";
  return runImageNative<9>(m, "_BTSCALEbitmapBuffer error %s\n", [&](const int32_t* a) {
    ImageArg destination, source;
    if (!reachImage<true>(m, name, a + 4, source) || !reachImage<true>(m, name, a, destination)) {
      return ImageAnswer::Nil;
    }
    scaleInto(source.matrix, destination.matrix, interpolation(a[8]));
    return ImageAnswer::Image;
  });
}
