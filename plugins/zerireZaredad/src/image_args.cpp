// The image argument forms and the ObjBuff answers (see image_args.h).
#include "image_args.h"

#include "lib2d/alpha_bitmap_record.h"
#include "pixel_regions.h"
#include "value_builders.h"

// The record is read into a local first and `out` is written only when both checks pass, so a
// refused value leaves `out` as it was. The alpha fields are not touched: an ImageArg used again
// may still hold those of an earlier alpha bitmap.
bool readBitmapArg(Mmachine* m, int32_t value, ImageArg& out) {
  ObjBitmap fields;
  if (!lib2d::readLiveBitmap(m, value, fields) || !ConversionTools::IsViewable(&fields)) return false;
  out.colour = fields;
  out.matrix = ConversionTools::ZelmBitmapToMat(&fields);
  return true;
}

// Both layers are checked in full before `out` is written, so a caller never gets one new layer
// beside an old one.
bool readAlphaBitmapArg(Mmachine* m, int32_t value, ImageArg& out) {
  lib2d::AlphaBitmapParts parts;
  if (!lib2d::readAlphaBitmap(m, value, parts) || !parts.colourLive || !parts.layerLive) return false;
  const ObjBitmap& colour = parts.colour;
  const ObjBitmap& alpha = parts.layer;
  if (colour.bytesPerPixel != 3 || alpha.bytesPerPixel != 1 || colour.width != alpha.width ||
      colour.height != alpha.height || !ConversionTools::IsViewable(&colour) || !ConversionTools::IsViewable(&alpha)) {
    return false;
  }
  out.colour = colour;
  out.alpha = alpha;
  out.matrix = ConversionTools::ZelmBitmapToMat(&colour);
  out.alphaMatrix = ConversionTools::ZelmBitmapToMat(&alpha);
  return true;
}

// 131 gives 3 bytes with packed rows and 3 gives 3 bytes with padded rows. 128 itself is not above
// the limit and comes out as 128 padded, which readBufferArg then refuses.
BufferRows decodeBytesPerPixel(int32_t bytesPerPixel) {
  if (bytesPerPixel > 128) return {bytesPerPixel - 128, false};
  return {bytesPerPixel, true};
}

bool readBufferArg(Mmachine* m, const char* native, int32_t buffer, int32_t width, int32_t height,
                   int32_t bytesPerPixel, ImageArg& out) {
  if (buffer == NIL || width == NIL || height == NIL || bytesPerPixel == NIL) return false;
  BufferRows rows = decodeBytesPerPixel(OTOI(bytesPerPixel));
  int32_t w = OTOI(width), h = OTOI(height);
  if (rows.bytesPerPixel != 1 && rows.bytesPerPixel != 3 && rows.bytesPerPixel != 4) return false;
  // A row of 5 pixels at 3 bytes takes 15 bytes packed and 16 padded. The packed product is
  // widened first so that a large width cannot overflow 32 bits.
  int64_t stride =
      rows.aligned ? ConversionTools::GetZelmBitmapAlignment(w, rows.bytesPerPixel) : int64_t(w) * rows.bytesPerPixel;
  uint8_t* pixels = zelm::objBuffFor(m, native, buffer, {w, h, rows.bytesPerPixel, stride});
  if (!pixels) return false;
  out.matrix = ConversionTools::ZelmBitmapBufferToMat(pixels, w, h, rows.bytesPerPixel, rows.aligned);
  return !out.matrix.empty();
}

// Works above the argument and replaces it only at the end. Failure is told by NIL on the stack,
// as the return value is 0 either way.
int answerObjBuff(Mmachine* m, uint8_t* pixels, size_t bytes, const int32_t* extras, int extraCount) {
  int32_t entry = ww->MMgetPP(m);
  zelm::PixelRegion region = zelm::registerPixelRegion(pixels, bytes);
  bool built = region != 0 && zelm::pushObjBuff(m, pixels, region) == 0;
  for (int i = 0; i < extraCount && built; i++) built = ww->MMpush(m, ITOO(extras[i])) == 0;
  if (built && extraCount > 0) built = zelm::pushTuple(m, extraCount + 1) == 0;
  // A failure may leave some of the pushed values behind, so the stack goes back to its height at
  // entry before NIL overwrites the argument.
  if (!built) {
    ww->MMsetPP(m, entry);
    ww->MMset(m, 0, NIL);
    return 0;
  }
  int32_t result = ww->MMpull(m);
  ww->MMset(m, 0, result);
  return 0;
}
