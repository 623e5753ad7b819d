// The blend and rectangle copy rows of "ZerireZaredadEngine": a rectangle of a source image put
// into a rectangle of a destination image, both cut to fit their images together, the source part
// scaled when the cut parts still differ in size. Refusals are logged at level 2.
#include <algorithm>
#include <cmath>

#include "image_forms.h"
#include "image_natives.h"
#include "lib2d/bitmap_record.h"

namespace {

// "<native> error: <what>\n" at level 2.
void refuse(const char* native, const char* what) { ww->MMechostr(2, "%s error: %s\n", native, what); }

bool anyNil(const int32_t* a, int from, int to) {
  for (int i = from; i < to; i++)
    if (a[i] == NIL) return true;
  return false;
}

// The two rectangles' fields, destination first; false (logged) for a NIL field.
bool readRects(Mmachine* m, const char* native, int32_t destinationWord, int32_t sourceWord, cv::Rect& destination,
               cv::Rect& source) {
  if (!readRect(m, destinationWord, destination)) {
    refuse(native, "some dest rect parameters are NIL");
    return false;
  }
  if (!readRect(m, sourceWord, source)) {
    refuse(native, "some src rect parameters are NIL");
    return false;
  }
  return true;
}

// Cuts the rectangles against the images and takes the regions; false (logged) when nothing is left.
bool cutRegions(const char* native, const cv::Mat& source, cv::Rect sourceRect, const cv::Mat& destination,
                cv::Rect destinationRect, cv::Mat& sourcePart, cv::Mat& destinationPart) {
  if (!ConversionTools::ClipBitmapRect(source, sourceRect, destination, destinationRect)) {
    refuse(native, "src rect size <= 0");
    return false;
  }
  sourcePart = source(sourceRect);
  destinationPart = destination(destinationRect);
  return true;
}

// The source part as the destination part's size would have it: scaled with INTER_CUBIC into new
// memory, or (same size) the part itself, copied when it lies in the destination's memory.
cv::Mat blendSource(const cv::Mat& sourcePart, const cv::Mat& destinationPart) {
  if (sourcePart.size() != destinationPart.size()) {
    cv::Mat scaled;
    cv::resize(sourcePart, scaled, destinationPart.size(), 0, 0, cv::INTER_CUBIC);
    return scaled;
  }
  return sharesMemory(sourcePart, destinationPart) ? sourcePart.clone() : sourcePart;
}

// Copies (or scales) the source part into the destination part; refused (logged, nothing written)
// when their pixels are not of one format.
bool copyPart(const char* native, const cv::Mat& sourcePart, cv::Mat& destinationPart, int interpolationFlag) {
  if (sourcePart.type() != destinationPart.type()) {
    refuse(native, "images of different formats");
    return false;
  }
  cv::Mat from = sharesMemory(sourcePart, destinationPart) ? sourcePart.clone() : sourcePart;
  if (from.size() != destinationPart.size()) {
    cv::resize(from, destinationPart, destinationPart.size(), 0, 0, interpolationFlag);
  } else {
    from.copyTo(destinationPart);
  }
  return true;
}

// A buffer's source part in the destination's channel count where a conversion exists (4 to 3 and
// back, 3 or 4 to grey); otherwise as it is.
cv::Mat convertedForCopy(const cv::Mat& part, int channels) {
  int code = -1;
  if (part.channels() == 4 && channels == 3) code = cv::COLOR_BGRA2BGR;
  if (part.channels() == 3 && channels == 4) code = cv::COLOR_BGR2BGRA;
  if (part.channels() == 3 && channels == 1) code = cv::COLOR_RGB2GRAY;
  if (part.channels() == 4 && channels == 1) code = cv::COLOR_RGBA2GRAY;
  if (code < 0) return part;
  cv::Mat converted;
  cv::cvtColor(part, converted, code);
  return converted;
}

float clampedOpacity(int32_t word) {
  float opacity = OTOF(word);
  return std::isnan(opacity) ? opacity : std::clamp(opacity, 0.0f, 1.0f);
}

// _BTBLENDbitmaps and _BTCPbitmapRect with their buffer rows: destination words, its rectangle,
// source words, its rectangle, and for blends the opacity.
template <bool Buffer, bool IsBlend>
int blit(Mmachine* m, const char* native, const char* errorFormat) {
  constexpr int W = imageWords<Buffer>;
  constexpr int Arity = 2 * W + 2 + (IsBlend ? 1 : 0);
  return runImageNative<Arity>(m, errorFormat, [&](const int32_t* a) {
    if (anyNil(a, 0, Arity)) {
      refuse(native, "some arguments are NIL");
      return ImageAnswer::Nil;
    }
    float opacity = IsBlend ? clampedOpacity(a[Arity - 1]) : 1.0f;
    cv::Rect destinationRect, sourceRect;
    if (!readRects(m, native, a[W], a[2 * W + 1], destinationRect, sourceRect)) return ImageAnswer::Nil;
    ImageArg source, destination;
    if (!reachImage<Buffer>(m, native, a + W + 1, source) || !reachImage<Buffer>(m, native, a, destination)) {
      return ImageAnswer::Nil;
    }
    cv::Mat sourcePart, destinationPart;
    if (!cutRegions(native, source.matrix, sourceRect, destination.matrix, destinationRect, sourcePart,
                    destinationPart)) {
      return ImageAnswer::Nil;
    }
    if constexpr (IsBlend) {
      ConversionTools::Blend(destinationPart, blendSource(sourcePart, destinationPart), opacity);
      return ImageAnswer::Image;
    } else {
      if constexpr (Buffer) sourcePart = convertedForCopy(sourcePart, destinationPart.channels());
      return copyPart(native, sourcePart, destinationPart, cv::INTER_CUBIC) ? ImageAnswer::Image : ImageAnswer::Nil;
    }
  });
}

// The four layers of two alpha bitmaps, as _BTBLENDalphaBitmaps reads them: false (NIL) for a NIL
// layer (logged), a layer that is no bitmap, or one without pixels (logged).
bool readBlendLayers(Mmachine* m, const char* native, const int32_t pairs[2], ImageArg* colours, ImageArg* alphas) {
  int32_t words[4];
  for (int side = 0; side < 2; side++) {
    words[2 * side] = lib2d::alphaComponent(m, pairs[side], lib2d::ALPHA_COLOUR);
    words[2 * side + 1] = lib2d::alphaComponent(m, pairs[side], lib2d::ALPHA_LAYER);
  }
  for (int32_t word : words) {
    if (word == NIL) {
      refuse(native, "AlphaBitmaps miscreated or alpha part is missing");
      return false;
    }
  }
  for (int32_t word : words)
    if (lib2d::bitmapRecordBlock(m, word) < 0) return false;
  for (int side = 0; side < 2; side++) {
    if (!readBitmapArg(m, words[2 * side], colours[side]) || !readBitmapArg(m, words[2 * side + 1], alphas[side])) {
      refuse(native, "empty alpha channel");
      return false;
    }
  }
  return true;
}

// The layer part of a blit cut with the colour layers' rectangles; an alpha layer of another size
// than its colour layer is cut again against itself.
cv::Mat layerPart(const cv::Mat& layer, const cv::Rect& rect) {
  return layer(rect & cv::Rect(0, 0, layer.cols, layer.rows));
}

}  // namespace

int BTBLENDbitmaps(Mmachine* m) {
  return blit<false, true>(m, "_BTBLENDbitmaps", "_BTBLENDbitmaps error %s\n");
}
int BTBLENDbitmapsBuffer(Mmachine* m) {
  return blit<true, true>(m, "_BTBLENDbitmapsBuffer", "_BTBLENDbitmapsBuffer error %s\n");
}
int BTCPbitmapRect(Mmachine* m) { return blit<false, false>(m, "_BTCPbitmapRect", "_BTCPbitmapRect error %s\n"); }
int BTCPbitmapBufferRect(Mmachine* m) {
  return blit<true, false>(m, "_BTCPbitmapBufferRect", "_BTCPbitmapBufferRect error %s\n");
}

int BTBLENDalphaBitmaps(Mmachine* m) {
  constexpr const char* native = "_BTBLENDalphaBitmaps";
  return runImageNative<5>(m, "_BTBLENDalphaBitmaps error %s\n", [&](const int32_t* a) {
    if (anyNil(a, 0, 4)) {
      refuse(native, "some arguments are NIL");
      return ImageAnswer::Nil;
    }
    float opacity = a[4] == NIL ? 0.5f : OTOF(a[4]);
    cv::Rect destinationRect, sourceRect;
    if (!readRects(m, native, a[1], a[3], destinationRect, sourceRect)) return ImageAnswer::Nil;
    const int32_t pairs[2] = {a[0], a[2]};
    ImageArg colours[2], alphas[2];
    if (!readBlendLayers(m, native, pairs, colours, alphas)) return ImageAnswer::Nil;
    if (!ConversionTools::ClipBitmapRect(colours[1].matrix, sourceRect, colours[0].matrix, destinationRect)) {
      refuse(native, "src rect size <= 0");
      return ImageAnswer::Nil;
    }
    cv::Mat destinationColour = colours[0].matrix(destinationRect);
    cv::Mat destinationAlpha = layerPart(alphas[0].matrix, destinationRect);
    cv::Mat sourceColour = blendSource(colours[1].matrix(sourceRect), destinationColour);
    cv::Mat sourceAlpha = blendSource(layerPart(alphas[1].matrix, sourceRect), destinationColour);
    ConversionTools::Blend(destinationColour, destinationAlpha, sourceColour, sourceAlpha, opacity);
    return ImageAnswer::Image;
  });
}

int BTBLENDalphaBitmapsBuffer(Mmachine* m) {
  constexpr const char* native = "_BTBLENDalphaBitmapsBuffer";
  return runImageNative<12>(m, "_BTBLENDalphaBitmapsBuffer error %s\n", [&](const int32_t* a) {
    if (anyNil(a, 0, 12)) {
      refuse(native, "some arguments are NIL");
      return ImageAnswer::Nil;
    }
    float opacity = clampedOpacity(a[11]);
    cv::Rect destinationRect, sourceRect;
    if (!readRects(m, native, a[4], a[9], destinationRect, sourceRect)) return ImageAnswer::Nil;
    ImageArg source, mask, destination;
    // The mask has the source's size, one byte a pixel with rows padded to 4 bytes.
    if (!reachImage<true>(m, native, a + 5, source) ||
        !readBufferArg(m, native, a[10], a[6], a[7], ITOO(1), mask) ||
        !reachImage<true>(m, native, a, destination)) {
      return ImageAnswer::Nil;
    }
    if (!ConversionTools::ClipBitmapRect(source.matrix, sourceRect, destination.matrix, destinationRect)) {
      return ImageAnswer::Nil;
    }
    cv::Mat destinationPart = destination.matrix(destinationRect);
    cv::Mat sourceColour = blendSource(source.matrix(sourceRect), destinationPart);
    cv::Mat maskPart = blendSource(mask.matrix(sourceRect), destinationPart);
    ConversionTools::Blend(destinationPart, sourceColour, maskPart, opacity);
    return ImageAnswer::Image;
  });
}

int BTCPalphaBitmapRect(Mmachine* m) {
  constexpr const char* native = "_BTCPalphaBitmapRect";
  return runImageNative<4>(m, "_BTCPalphaBitmapRect error %s\n", [&](const int32_t* a) {
    if (anyNil(a, 0, 4)) {
      refuse(native, "some arguments are NIL");
      return ImageAnswer::Nil;
    }
    cv::Rect destinationRect, sourceRect;
    if (!readRects(m, native, a[1], a[3], destinationRect, sourceRect)) return ImageAnswer::Nil;
    int32_t destinationColourWord = lib2d::alphaComponent(m, a[0], lib2d::ALPHA_COLOUR);
    int32_t sourceColourWord = lib2d::alphaComponent(m, a[2], lib2d::ALPHA_COLOUR);
    if (destinationColourWord == NIL || sourceColourWord == NIL) {
      refuse(native, "AlphaBitmaps miscreated");
      return ImageAnswer::Nil;
    }
    ImageArg destinationColour, sourceColour;
    if (!readBitmapArg(m, destinationColourWord, destinationColour) ||
        !readBitmapArg(m, sourceColourWord, sourceColour)) {
      return ImageAnswer::Nil;
    }
    if (!ConversionTools::ClipBitmapRect(sourceColour.matrix, sourceRect, destinationColour.matrix,
                                         destinationRect)) {
      refuse(native, "src rect size <= 0");
      return ImageAnswer::Nil;
    }
    cv::Mat destinationPart = destinationColour.matrix(destinationRect);
    if (!copyPart(native, sourceColour.matrix(sourceRect), destinationPart, cv::INTER_AREA)) return ImageAnswer::Nil;
    int32_t destinationLayer = lib2d::alphaComponent(m, a[0], lib2d::ALPHA_LAYER);
    int32_t sourceLayer = lib2d::alphaComponent(m, a[2], lib2d::ALPHA_LAYER);
    if (destinationLayer == NIL || sourceLayer == NIL) return ImageAnswer::Image;
    ImageArg destinationAlpha, sourceAlpha;
    if (!readBitmapArg(m, destinationLayer, destinationAlpha) || !readBitmapArg(m, sourceLayer, sourceAlpha)) {
      return ImageAnswer::Nil;
    }
    cv::Mat destinationLayerPart = layerPart(destinationAlpha.matrix, destinationRect);
    cv::Mat sourceLayerPart = layerPart(sourceAlpha.matrix, sourceRect);
    if (destinationLayerPart.empty() || sourceLayerPart.empty()) return ImageAnswer::Image;
    return copyPart(native, sourceLayerPart, destinationLayerPart, cv::INTER_AREA) ? ImageAnswer::Image
                                                                                    : ImageAnswer::Nil;
  });
}
