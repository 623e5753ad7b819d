// The pixel conversions of KQ7::ConversionTools: 2D-plugin bitmaps (with an optional alpha layer)
// and raw buffers into OGRE pixel formats, same size or scaled bilinearly, their rows split over
// worker threads that are joined before each call returns (bitmaps into byte BGR, which needs no
// conversion, are copied row by row on the caller's thread).
#include "KQ7ConversionTools.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <system_error>
#include <thread>

#include "plugin_kernel.h"

namespace KQ7 {

namespace {

using Buffer = ConversionTools::SConvertBuffer;

// The ZelmBitmapGet calls check their input, describe the job in a Buffer and pass it on to be
// copied, converted or scaled. Unless a plain copy will do, the destination rows are cut into
// ranges and a row function runs over each on a thread. The ranges never overlap and the source is
// only read, so no lock is needed. Source pixels are read as blue, green, red bytes, which Packer
// turns into the destination format. The row functions check no sizes themselves, so the checks
// must come first; refused input leaves the destination untouched.
void logLine(const char* line) {
  if (ww) ww->MMechostr(2, line);
}

// Writes one pixel in a destination format. Formats of 3 or 4 bytes whose channels are all 8 bits
// wide (or absent) are packed by shifts; everything else through OGRE's own packing.
struct Packer {
  explicit Packer(Ogre::PixelFormat format) : format(format), bytes(Ogre::PixelUtil::getNumElemBytes(format)) {
    int depths[4];
    Ogre::PixelUtil::getBitDepths(format, depths);
    unsigned char shifts[4];
    Ogre::PixelUtil::getBitShifts(format, shifts);
    Ogre::uint64 masks[4];
    Ogre::PixelUtil::getBitMasks(format, masks);
    const unsigned flags = Ogre::PixelUtil::getFlags(format);
    shift = true;
    for (int i = 0; i < 4; i++) {
      // A depth of 0 is an absent channel. Its mask is empty, so whatever value is passed for it
      // drops out of the packed pixel.
      if (depths[i] != 8 && depths[i] != 0) shift = false;
      shifts_[i] = shifts[i];
      masks_[i] = static_cast<uint32_t>(masks[i]);
    }
    // The shifted value is stored low byte first, which matches the format only on a little-endian
    // machine and for formats defined as native integers. Float, compressed and other pixel sizes
    // go through OGRE.
    shift = shift && OGRE_ENDIAN == OGRE_ENDIAN_LITTLE && (flags & Ogre::PFF_NATIVEENDIAN) &&
            !(flags & (Ogre::PFF_FLOAT | Ogre::PFF_COMPRESSED)) && (bytes == 3 || bytes == 4);
  }

  // Channels are expected in 0..255. For PF_A8R8G8B8 an opaque red gives 0xFFFF0000, stored as the
  // bytes 00 00 FF FF.
  void operator()(unsigned r, unsigned g, unsigned b, unsigned a, unsigned char* out) const {
    if (!shift) {
      Ogre::PixelUtil::packColour(static_cast<Ogre::uint8>(r), static_cast<Ogre::uint8>(g),
                                  static_cast<Ogre::uint8>(b), static_cast<Ogre::uint8>(a), format, out);
      return;
    }
    const uint32_t v = ((r << shifts_[0]) & masks_[0]) | ((g << shifts_[1]) & masks_[1]) |
                       ((b << shifts_[2]) & masks_[2]) | ((a << shifts_[3]) & masks_[3]);
    if (bytes == 4) {
      // Copied with memcpy because out need not be aligned for a 32-bit write.
      memcpy(out, &v, 4);
    } else {
      // Three separate bytes: writing all four would run into the next pixel and, at the last one,
      // past the buffer.
      out[0] = static_cast<unsigned char>(v);
      out[1] = static_cast<unsigned char>(v >> 8);
      out[2] = static_cast<unsigned char>(v >> 16);
    }
  }

  Ogre::PixelFormat format;
  size_t bytes;
  bool shift = false;
  unsigned shifts_[4] = {};
  uint32_t masks_[4] = {};
};

const unsigned char* rowOf(const unsigned char* base, int row, int rowBytes) {
  // The offset is widened before the multiplication, since row * rowBytes can exceed an int in a
  // large image.
  return base + static_cast<ptrdiff_t>(row) * rowBytes;
}
unsigned char* rowOf(unsigned char* base, int row, int rowBytes) {
  return base + static_cast<ptrdiff_t>(row) * rowBytes;
}

// Runs `work(first, end)` over the row split, each range on a thread of its own. When the system
// refuses a thread, the ranges left run here, so that every row is converted all the same.
template <typename Work>
void runSplit(int rows, const Work& work) {
  const std::vector<ConversionTools::RowRange> ranges =
      ConversionTools::SplitRows(rows, std::thread::hardware_concurrency());
  std::vector<std::thread> workers;
  // Room is taken before any thread starts, so that growing the vector cannot throw while threads
  // run; destroying a joinable std::thread ends the program.
  workers.reserve(ranges.size());
  size_t started = 0;
  try {
    for (; started < ranges.size(); started++) {
      workers.emplace_back(work, ranges[started].first, ranges[started].second);
    }
  } catch (const std::system_error&) {
    // started is raised only after a thread was created, so it still names the range that failed:
    // if the third of four fails, ranges 2 and 3 run here.
    for (size_t i = started; i < ranges.size(); i++) work(ranges[i].first, ranges[i].second);
  }
  // The work refers to variables of the caller's frame, so no thread may outlive this call.
  for (std::thread& t : workers) t.join();
}

// Whether the conversions can read the colour bitmap (a line says why not, when it is there).
bool usableColour(const ObjBitmap* bitmap) {
  // A missing or empty bitmap is refused without a log line.
  if (!bitmap || !bitmap->pixels || bitmap->width < 1 || bitmap->height < 1) return false;
  if (bitmap->bytesPerPixel != 3) {
    logLine("ConversionTools: bitmap is not a 24-bit colour bitmap, nothing converted\n");
    return false;
  }
  // Compared in 64 bits so that a huge width cannot overflow and pass. Longer lines are fine, as
  // the rest is padding that is skipped.
  if (int64_t(bitmap->bytesPerLine) < int64_t(bitmap->width) * bitmap->bytesPerPixel) {
    logLine("ConversionTools: bitmap lines shorter than its width, nothing converted\n");
    return false;
  }
  if (bitmap->byteSize() > lib2d::BITMAP_MAX_BYTES) {
    logLine("ConversionTools: bitmap larger than any bitmap may be, nothing converted\n");
    return false;
  }
  return true;
}

// The alpha layer of `bitmap` when it can be read alongside it, else null.
const ObjBitmap* usableAlpha(const ObjBitmap* bitmap, const ObjBitmap* alpha) {
  // Null is an ordinary answer here: the conversion goes on and the pixels become opaque.
  if (!alpha) return nullptr;
  // The colour pixel's row and column index the layer directly, so a layer of another size would
  // be read at the wrong place or beyond its end.
  if (alpha->width != bitmap->width || alpha->height != bitmap->height) {
    logLine("ConversionTools: alpha layer size differs from bitmap, ignored\n");
    return nullptr;
  }
  if (!alpha->pixels || alpha->bytesPerLine < alpha->width) {
    logLine("ConversionTools: alpha layer lines shorter than its width, ignored\n");
    return nullptr;
  }
  return alpha;
}

// The description of a conversion from `bitmap` (and its alpha layer) into rows of
// `destinationRowBytes` bytes, `width` × `height` pixels.
Buffer bitmapBuffer(const ObjBitmap& bitmap, const ObjBitmap* alpha, void* destination, int width, int height,
                    int destinationRowBytes) {
  Buffer b;
  b.source = bitmap.pixels;
  b.alpha = alpha ? alpha->pixels : nullptr;
  b.destination = static_cast<unsigned char*>(destination);
  b.width = width;
  b.height = height;
  b.sourceRowBytes = bitmap.bytesPerLine;
  b.alphaRowBytes = alpha ? alpha->bytesPerLine : 0;
  b.destinationRowBytes = destinationRowBytes;
  b.sourcePixelBytes = bitmap.bytesPerPixel;
  b.sourceWidth = bitmap.width;
  b.sourceHeight = bitmap.height;
  return b;
}

// The bytes of a destination row of `width` pixels, when the format packs pixels whole and the row
// fits the buffer's int fields; 0 otherwise.
int destinationRowBytes(int64_t width, Ogre::PixelFormat format) {
  const int64_t pixel = static_cast<int64_t>(Ogre::PixelUtil::getNumElemBytes(format));
  // With 4 bytes a pixel the widest row is 536870911 pixels, as one more would pass INT_MAX.
  // Compressed formats have no single pixel to write.
  if (pixel < 1 || Ogre::PixelUtil::isCompressed(format) || width < 1 || width * pixel > INT_MAX) {
    logLine("ConversionTools: destination format or size cannot be written, nothing converted\n");
    return 0;
  }
  return static_cast<int>(width * pixel);
}

// A 24-bit bitmap already holds its pixels as blue, green, red bytes, which is how OGRE's byte BGR
// format lays them out (no alpha there, so a layer changes nothing): its rows are copied as they
// are, on this thread, since a copy is bound by memory and workers would only add their start-up.
bool copiesAsItIs(const Buffer& b, Ogre::PixelFormat format) {
  return format == Ogre::PF_BYTE_BGR && b.sourcePixelBytes == 3;
}

void copyRows(const Buffer& b) {
  const size_t rowBytes = static_cast<size_t>(b.width) * 3;
  // One copy will do only if neither side has padding. A width of 5 needs 15 bytes, so lines of 16
  // go row by row, and the destination's padding is left alone.
  if (b.sourceRowBytes == b.destinationRowBytes && rowBytes == static_cast<size_t>(b.sourceRowBytes)) {
    memcpy(b.destination, b.source, rowBytes * static_cast<size_t>(b.height));
    return;
  }
  for (int row = 0; row < b.height; row++) {
    memcpy(rowOf(b.destination, row, b.destinationRowBytes), rowOf(b.source, row, b.sourceRowBytes), rowBytes);
  }
}

void convertSameSize(const Buffer& b, Ogre::PixelFormat format) {
  if (copiesAsItIs(b, format)) {
    copyRows(b);
    return;
  }
  // Capturing b by reference is sound because runSplit joins its threads before it returns.
  runSplit(b.height, [&b, format](int first, int end) { ConversionTools::bitmapsToBuffPf(first, end, b, format); });
}

void convertScaled(const Buffer& b, Ogre::PixelFormat format) {
  // Source pixels to move for each destination pixel. From 4 columns to 8 it is 3 / 8 = 0.375, so
  // column 7 samples at 2.625. A source one pixel wide gives 0, and its single column is repeated.
  const float xRatio = static_cast<float>(b.sourceWidth - 1) / static_cast<float>(b.width);
  const float yRatio = static_cast<float>(b.sourceHeight - 1) / static_cast<float>(b.height);
  runSplit(b.height, [&b, format, xRatio, yRatio](int first, int end) {
    ConversionTools::bitmapsToScaleBuffBilinear(first, end, b, format, xRatio, yRatio);
  });
}

}  // namespace

std::vector<ConversionTools::RowRange> ConversionTools::SplitRows(int rows, unsigned processors) {
  std::vector<RowRange> ranges;
  if (rows < 1) return ranges;
  // Eight rows or fewer stay in one range. hardware_concurrency may return 0 when it doesn't know,
  // which the clamp raises to 1 so that the division below is defined.
  const int workers = rows > 8 ? static_cast<int>(std::clamp(processors, 1u, 1024u)) : 1;
  const int share = rows / workers;
  for (int k = 0; k < workers; k++) {
    // The ranges are half-open, and the last also takes the remainder: 10 rows on 4 processors
    // give 0-2, 2-4, 4-6 and 6-10.
    ranges.emplace_back(k * share, k == workers - 1 ? rows : (k + 1) * share);
  }
  return ranges;
}

// Keeps the first three bytes of each source pixel in their order, so the output stays blue,
// green, red. A fourth byte is dropped.
void ConversionTools::bitmapToBuff(int first, int end, SConvertBuffer b) {
  const size_t rowBytes = static_cast<size_t>(b.width) * 3;
  for (int row = first; row < end; row++) {
    const unsigned char* in = rowOf(b.source, row, b.sourceRowBytes);
    unsigned char* out = rowOf(b.destination, row, b.destinationRowBytes);
    if (b.sourcePixelBytes == 3) {
      memcpy(out, in, rowBytes);
      continue;
    }
    for (int x = 0; x < b.width; x++) memcpy(out + x * 3, in + x * b.sourcePixelBytes, 3);
  }
}

void ConversionTools::bitmapsToBuffPf(int first, int end, SConvertBuffer b, Ogre::PixelFormat format) {
  // Built once for each range, since asking OGRE for the format's masks and shifts at every pixel
  // would repeat the same work.
  const Packer pack(format);
  const size_t pixelBytes = pack.bytes;
  for (int row = first; row < end; row++) {
    const unsigned char* in = rowOf(b.source, row, b.sourceRowBytes);
    const unsigned char* alpha = b.alpha ? rowOf(b.alpha, row, b.alphaRowBytes) : nullptr;
    unsigned char* out = rowOf(b.destination, row, b.destinationRowBytes);
    for (int x = 0; x < b.width; x++, in += b.sourcePixelBytes, out += pixelBytes) {
      // The source has blue first, hence the reversed indexes. Without a layer the pixel is
      // opaque.
      pack(in[2], in[1], in[0], alpha ? alpha[x] : 255u, out);
    }
  }
}

// The steps are 16.16 fixed point: source pixels for each destination pixel, times 65536. From 4
// columns to 8 the step is 32768, and column 3 reads 98304 >> 16 = 1.
void ConversionTools::bitmapsToScaleBuffNearest(int first, int end, SConvertBuffer b, Ogre::PixelFormat format,
                                                int xStep, int yStep) {
  const Packer pack(format);
  for (int row = first; row < end; row++) {
    // The product is taken in 64 bits because row 40000 at a step of 65536 already exceeds an int.
    // The min keeps a step rounded up from reading below the last row.
    const int sy = std::min(static_cast<int>((static_cast<int64_t>(row) * yStep) >> 16), b.sourceHeight - 1);
    const unsigned char* in = rowOf(b.source, sy, b.sourceRowBytes);
    const unsigned char* alpha = b.alpha ? rowOf(b.alpha, sy, b.alphaRowBytes) : nullptr;
    unsigned char* out = rowOf(b.destination, row, b.destinationRowBytes);
    for (int x = 0; x < b.width; x++, out += pack.bytes) {
      const int sx = std::min(static_cast<int>((static_cast<int64_t>(x) * xStep) >> 16), b.sourceWidth - 1);
      const unsigned char* p = in + static_cast<ptrdiff_t>(sx) * b.sourcePixelBytes;
      // A 4-byte source carries its own alpha, which wins over a layer.
      const unsigned a = b.sourcePixelBytes == 4 ? p[3] : alpha ? alpha[sx] : 255u;
      pack(p[2], p[1], p[0], a, out);
    }
  }
}

void ConversionTools::bitmapsToScaleBuffBilinear(int first, int end, SConvertBuffer b, Ogre::PixelFormat format,
                                                 float xRatio, float yRatio) {
  const Packer pack(format);
  const int lastColumn = b.sourceWidth - 1;
  const int lastRow = b.sourceHeight - 1;
  const int step = b.sourcePixelBytes;
  for (int row = first; row < end; row++) {
    // The position comes from the absolute row and not from the range's start, so the result does
    // not depend on how the rows were split.
    const float fy = static_cast<float>(row) * yRatio;
    const int y0 = std::min(static_cast<int>(fy), lastRow);
    const float dy = fy - static_cast<float>(y0);
    // At the last row the lower neighbour is that row itself, which keeps a source one row high
    // readable.
    const int y1 = std::min(y0 + 1, lastRow);
    const unsigned char* top = rowOf(b.source, y0, b.sourceRowBytes);
    const unsigned char* bottom = rowOf(b.source, y1, b.sourceRowBytes);
    const unsigned char* alphaTop = b.alpha ? rowOf(b.alpha, y0, b.alphaRowBytes) : nullptr;
    const unsigned char* alphaBottom = b.alpha ? rowOf(b.alpha, y1, b.alphaRowBytes) : nullptr;
    unsigned char* out = rowOf(b.destination, row, b.destinationRowBytes);
    for (int x = 0; x < b.width; x++, out += pack.bytes) {
      const float fx = static_cast<float>(x) * xRatio;
      const int x0 = std::min(static_cast<int>(fx), lastColumn);
      const float dx = fx - static_cast<float>(x0);
      const int x1 = std::min(x0 + 1, lastColumn);
      // Each weight is the share of one corner, and together they make 1. With dx = 0.25 and dy =
      // 0.5 they are 0.375, 0.125, 0.375 and 0.125, so four equal corners give their own value
      // back.
      const float wTL = (1 - dx) * (1 - dy), wTR = dx * (1 - dy), wBL = (1 - dx) * dy, wBR = dx * dy;
      const unsigned char* tl = top + static_cast<ptrdiff_t>(x0) * step;
      const unsigned char* tr = top + static_cast<ptrdiff_t>(x1) * step;
      const unsigned char* bl = bottom + static_cast<ptrdiff_t>(x0) * step;
      const unsigned char* br = bottom + static_cast<ptrdiff_t>(x1) * step;
      auto mix = [&](unsigned a, unsigned b2, unsigned c, unsigned d) {
        // The cast cuts off the fraction: halfway between 0 and 255 gives 127.
        return static_cast<unsigned>(static_cast<float>(a) * wTL + static_cast<float>(b2) * wTR +
                                     static_cast<float>(c) * wBL + static_cast<float>(d) * wBR);
      };
      unsigned a = 255;
      if (step == 4) {
        a = mix(tl[3], tr[3], bl[3], br[3]);
      } else if (alphaTop) {
        // The layer holds one byte a pixel, so it is indexed by column without the pixel step.
        a = mix(alphaTop[x0], alphaTop[x1], alphaBottom[x0], alphaBottom[x1]);
      }
      pack(mix(tl[2], tr[2], bl[2], br[2]), mix(tl[1], tr[1], bl[1], br[1]), mix(tl[0], tr[0], bl[0], br[0]), a,
           out);
    }
  }
}

// Writes height rows of width * 3 bytes without padding, in the bitmap's own byte order; the
// destination must have room for them.
void ConversionTools::ZelmBitmapGetRGB(ObjBitmap* bitmap, unsigned char* destination) {
  if (!destination || !usableColour(bitmap)) return;
  const int rowBytes = bitmap->width * 3;
  // Without line padding the whole bitmap is one block, and no thread is started.
  if (bitmap->bytesPerLine == rowBytes) {
    memcpy(destination, bitmap->pixels, static_cast<size_t>(bitmap->height) * static_cast<size_t>(rowBytes));
    return;
  }
  const Buffer b = bitmapBuffer(*bitmap, nullptr, destination, bitmap->width, bitmap->height, rowBytes);
  runSplit(b.height, [&b](int first, int end) { bitmapToBuff(first, end, b); });
}

void ConversionTools::ZelmBitmapGetRGBA(ObjBitmap* bitmap, ObjBitmap* alpha, void* destination) {
  // PF_A8R8G8B8 takes 4 bytes a pixel, so the destination needs width * height * 4 bytes.
  ZelmBitmapGetRGBA(bitmap, alpha, Ogre::PF_A8R8G8B8, destination);
}

void ConversionTools::ZelmBitmapGetRGBA(ObjBitmap* bitmap, ObjBitmap* alpha, Ogre::PixelFormat format,
                                        void* destination) {
  if (!destination || !usableColour(bitmap)) return;
  const int rowBytes = destinationRowBytes(bitmap->width, format);
  // 0 means the format or size was refused, which has been logged by then.
  if (!rowBytes) return;
  convertSameSize(bitmapBuffer(*bitmap, usableAlpha(bitmap, alpha), destination, bitmap->width, bitmap->height,
                               rowBytes),
                  format);
}

void ConversionTools::ZelmBitmapGetRGBA(ObjBitmap* bitmap, ObjBitmap* alpha, unsigned width, unsigned height,
                                        Ogre::PixelFormat format, void* destination) {
  if (!destination || !usableColour(bitmap) || width < 1 || height < 1 || height > INT_MAX) return;
  // An equal size must not go through the scaler: its ratio (width - 1) / width is slightly below
  // 1, so pixels would be blended with their neighbours instead of being carried over.
  if (width == static_cast<unsigned>(bitmap->width) && height == static_cast<unsigned>(bitmap->height)) {
    ZelmBitmapGetRGBA(bitmap, alpha, format, destination);
    return;
  }
  const int rowBytes = destinationRowBytes(width, format);
  if (!rowBytes) return;
  convertScaled(bitmapBuffer(*bitmap, usableAlpha(bitmap, alpha), destination, static_cast<int>(width),
                             static_cast<int>(height), rowBytes),
                format);
}

void ConversionTools::ZelmBitmapGetRGBA(ObjBitmap* bitmap, ObjBitmap* alpha, const Ogre::PixelBox& box) {
  if (!box.data || !usableColour(bitmap)) return;
  const int64_t width = box.getWidth(), height = box.getHeight();
  // A pitch shorter than the width would make each row overwrite the end of the one before.
  if (width < 1 || height < 1 || height > INT_MAX || box.rowPitch < box.getWidth()) return;
  // The row length comes from the pitch, which OGRE counts in pixels, not from the box's width: a
  // box 50 wide with a pitch of 64 steps 256 bytes a row in a 4-byte format and writes 200 of
  // them.
  const int rowBytes = destinationRowBytes(static_cast<int64_t>(box.rowPitch), box.format);
  if (!rowBytes) return;
  // For a box cut out of a larger one, this pointer already includes the left, top and front
  // offsets, so only its first slice is written.
  unsigned char* destination = box.getTopLeftFrontPixelPtr();
  const ObjBitmap* layer = usableAlpha(bitmap, alpha);
  if (width != bitmap->width || height != bitmap->height) {
    convertScaled(bitmapBuffer(*bitmap, layer, destination, static_cast<int>(width), static_cast<int>(height),
                               rowBytes),
                  box.format);
    return;
  }
  convertSameSize(bitmapBuffer(*bitmap, layer, destination, bitmap->width, bitmap->height, rowBytes), box.format);
}

void ConversionTools::ZelmBitmapGetRGBA(const unsigned char* source, int sourceWidth, int sourceHeight,
                                        int sourcePixelBytes, int sourceRowBytes, unsigned width, unsigned height,
                                        Ogre::PixelFormat format, void* destination) {
  if (!source || !destination || sourceWidth < 1 || sourceHeight < 1 || width < 1 || height < 1 ||
      height > INT_MAX) {
    return;
  }
  // The scaler reads three bytes of each pixel, and a fourth as alpha if there is one; no other
  // pixel size fits.
  if ((sourcePixelBytes != 3 && sourcePixelBytes != 4) ||
      int64_t(sourceRowBytes) < int64_t(sourceWidth) * sourcePixelBytes) {
    logLine("ConversionTools: source pixels or lines too short, nothing converted\n");
    return;
  }
  const int rowBytes = destinationRowBytes(width, format);
  if (!rowBytes) return;
  // alpha is not set, as a raw source has no separate layer: 4-byte pixels bring their alpha along
  // and 3-byte ones become opaque.
  Buffer b;
  b.source = source;
  b.destination = static_cast<unsigned char*>(destination);
  b.width = static_cast<int>(width);
  b.height = static_cast<int>(height);
  b.sourceRowBytes = sourceRowBytes;
  b.destinationRowBytes = rowBytes;
  b.sourcePixelBytes = sourcePixelBytes;
  b.sourceWidth = sourceWidth;
  b.sourceHeight = sourceHeight;
  convertScaled(b, format);
}

}  // namespace KQ7
