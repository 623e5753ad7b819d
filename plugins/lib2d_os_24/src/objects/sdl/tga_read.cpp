// _LDtga of "JPEG.pkg": Truevision TGA files of true colour, plain (type 2) or run-length (type
// 10), 24 or 32 bits, into a new 24-bit bitmap. The alpha byte is dropped. A file must be able to
// hold the pixels it declares; past the end of a run-length file bytes read as 255.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <sys/stat.h>

#include "bitmap.h"
#include "guards.h"
#include "image_files.h"
#include "image_limits.h"
#include "lib2d.h"
#include "value_builders.h"

namespace {

// Buffered reading where the end of the file gives 255s.
class TgaReader {
 public:
  explicit TgaReader(FILE* file) : file_(file) {}
  uint8_t byte() {
    if (pos_ == len_ && !refill()) return 255;
    return buffer_[pos_++];
  }
  void read(uint8_t* out, size_t n) {
    while (n > 0) {
      if (pos_ == len_ && !refill()) {
        memset(out, 255, n);
        return;
      }
      size_t take = std::min(n, len_ - pos_);
      memcpy(out, buffer_ + pos_, take);
      pos_ += take;
      out += take;
      n -= take;
    }
  }
  void skip(size_t n) {
    while (n-- > 0) byte();
  }

 private:
  bool refill() {
    pos_ = 0;
    len_ = fread(buffer_, 1, sizeof buffer_, file_);
    return len_ > 0;
  }
  FILE* file_;
  uint8_t buffer_[1 << 16];
  size_t pos_ = 0;
  size_t len_ = 0;
};

struct TgaHeader {
  uint8_t idLength, colourMapType, imageType, depth, descriptor;
  int32_t width, height;
};

TgaHeader readHeader(TgaReader& in) {
  uint8_t h[18];
  in.read(h, sizeof h);
  TgaHeader t;
  t.idLength = h[0];
  t.colourMapType = h[1];
  t.imageType = h[2];
  t.width = h[12] | h[13] << 8;
  t.height = h[14] | h[15] << 8;
  t.depth = h[16];
  t.descriptor = h[17];
  return t;
}

// Rows in the order the file stores them.
class TgaRows {
 public:
  TgaRows(const lib2d::BitmapFields& f, bool topDown) : f_(f), topDown_(topDown) {}
  bool done() const { return y_ >= f_.height; }
  // The next pixel's place; the row ends move on to the next row.
  uint8_t* next() {
    uint8_t* p = f_.row(topDown_ ? y_ : f_.height - 1 - y_) + 3 * x_;
    if (++x_ == f_.width) {
      x_ = 0;
      y_++;
    }
    return p;
  }
  uint8_t* row() const { return f_.row(topDown_ ? y_ : f_.height - 1 - y_); }
  void nextRow() { y_++; }

 private:
  const lib2d::BitmapFields& f_;
  bool topDown_;
  int32_t x_ = 0, y_ = 0;
};

void readPlain(TgaReader& in, TgaRows& rows, int32_t width, int bytesPerPixel) {
  for (; !rows.done(); rows.nextRow()) {
    uint8_t* out = rows.row();
    if (bytesPerPixel == 3) {
      in.read(out, size_t(width) * 3);
      continue;
    }
    uint8_t pixel[4];
    for (int32_t x = 0; x < width; x++, out += 3) {
      in.read(pixel, 4);
      memcpy(out, pixel, 3);
    }
  }
}

void readRunLength(TgaReader& in, TgaRows& rows, int bytesPerPixel) {
  uint8_t pixel[4];
  while (!rows.done()) {
    uint8_t h = in.byte();
    int count = (h & 0x7F) + 1;
    if (h & 0x80) {
      in.read(pixel, size_t(bytesPerPixel));
      for (int i = 0; i < count && !rows.done(); i++) memcpy(rows.next(), pixel, 3);
    } else {
      for (int i = 0; i < count && !rows.done(); i++) {
        in.read(pixel, size_t(bytesPerPixel));
        memcpy(rows.next(), pixel, 3);
      }
    }
  }
}

int loadTga(Mmachine* m, FILE* file, int64_t fileBytes) {
  constexpr int ARITY = 2;  // channel, file
  // The reader is large: it lives on the heap for the call.
  std::unique_ptr<TgaReader> in(new TgaReader(file));
  TgaHeader t = readHeader(*in);
  if ((t.imageType & 0xF7) != 2 || t.colourMapType != 0 || (t.depth != 24 && t.depth != 32)) {
    ww->MMechostr(4, "bad type %d %d %d\n", t.imageType, t.colourMapType, t.depth);
    return answer(m, ARITY, NIL);
  }
  ww->MMechostr(16, "tga : %dx%d\n", t.width, t.height);
  if (!zelm::imageSizeAllowed("_LDtga", t.width, t.height)) return answer(m, ARITY, NIL);
  // Plain rows must all be in the file; runs must be able to hold the pixels, a packet of a
  // header byte and one pixel standing for at most 128 of them.
  int64_t pixels = int64_t(t.width) * t.height, data = fileBytes - 18 - t.idLength;
  if (t.imageType == 2 && pixels * (t.depth / 8) > data) {
    zelm::logRefusal("_LDtga", "the TGA file declares rows beyond its end");
    return answer(m, ARITY, NIL);
  }
  if (t.imageType == 10 && pixels > 128 * (data / (1 + t.depth / 8))) {
    zelm::logRefusal("_LDtga", "the TGA file declares more pixels than its runs can hold");
    return answer(m, ARITY, NIL);
  }
  in->skip(t.idLength);
  lib2d::BitmapFields f;
  int32_t handle = 0;
  int k = pushLoadedBitmap(m, t.width, t.height, f, handle);
  if (k) return k;
  if (!handle) return answer(m, ARITY, NIL);
  TgaRows rows(f, (t.descriptor & 0x20) != 0);
  if (t.imageType == 2) {
    readPlain(*in, rows, f.width, t.depth / 8);
  } else {
    readRunLength(*in, rows, t.depth / 8);
  }
  return finishLoadedBitmap(m, ARITY, true, handle);
}

}  // namespace

int _LDtga(Mmachine* m) {
  constexpr int ARITY = 2;
  std::string path;
  if (ww->MMget(m, 0) == NIL || ww->MMget(m, 1) == NIL || !zelm::stringArg(m, ww->MMget(m, 0), path)) {
    return answer(m, ARITY, NIL);
  }
  FILE* file = fopen(path.c_str(), "rb");
  if (!file) {
    ww->MMechostr(16, "tga : %s introuvable\n", path.c_str());
    return answer(m, ARITY, NIL);
  }
  struct stat st;
  int64_t size = fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode) ? int64_t(st.st_size) : -1;
  int k = zelm::runGuarded(m, "_LDtga", ARITY, [&] { return loadTga(m, file, size); });
  fclose(file);
  return k;
}
