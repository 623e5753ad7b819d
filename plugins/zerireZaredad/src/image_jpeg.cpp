// The JPEG string rows of "ZerireZaredadEngine": an image encoded into a string holding a JPEG file
// (NUL bytes and all), and such a string decoded straight into a bitmap of the image's size.
#include <limits>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "image_forms.h"
#include "image_natives.h"
#include "value_builders.h"

namespace {

template <bool Buffer>
int compress(Mmachine* m, const char* native) {
  constexpr int W = imageWords<Buffer>;
  constexpr int Arity = W + 1;
  int32_t entry = ww->MMgetPP(m);
  int code = 0;
  bool answered = bt::catching(
      [&] {
        int32_t a[Arity];
        for (int i = 0; i < Arity; i++) a[i] = ww->MMget(m, Arity - 1 - i);
        ImageArg image;
        if (a[0] == NIL || !reachImage<Buffer>(m, native, a, image)) return false;
        int quality = a[W] == NIL || OTOI(a[W]) <= 0 ? 1 : OTOI(a[W]);
        std::vector<uchar> bytes;
        cv::imencode(".jpg", image.matrix, bytes, {cv::IMWRITE_JPEG_QUALITY, quality});
        if (bytes.empty() || bytes.size() > size_t(std::numeric_limits<int32_t>::max() / 2)) return false;
        if (ww->Mpushstrblocn(m, reinterpret_cast<const char*>(bytes.data()), int32_t(bytes.size()))) {
          code = -1;
          return false;
        }
        int32_t encoded = ww->MMpull(m);
        ww->MMsetPP(m, entry + Arity - 1);
        ww->MMset(m, 0, encoded);
        return true;
      },
      [&](const char* what) {
        ww->MMechostr(16, "_BTCompBitmap error %s\n", what);
        return false;
      });
  if (!answered) {
    ww->MMsetPP(m, entry + Arity - 1);
    ww->MMset(m, 0, NIL);
  }
  return code;
}

}  // namespace

int BTCompBitmap(Mmachine* m) { return compress<false>(m, "_BTCompBitmap"); }
int BTCompBitmapBuffer(Mmachine* m) { return compress<true>(m, "_BTCompBitmapBuffer"); }

int BTUnCompBitmap(Mmachine* m) {
  int32_t entry = ww->MMgetPP(m);
  int32_t answer = bt::catching(
      [&]() -> int32_t {
        int32_t encoded = ww->MMget(m, 1), bitmap = ww->MMget(m, 0);
        std::string bytes;
        ImageArg image;
        if (!zelm::stringArg(m, encoded, bytes) || !readBitmapArg(m, bitmap, image)) return NIL;
        std::vector<uchar> buffer(bytes.begin(), bytes.end());
        // A picture of the bitmap's size and type is decoded into its pixels; any other goes to new
        // memory and the bitmap keeps its own.
        cv::imdecode(buffer, cv::IMREAD_COLOR, &image.matrix);
        return bitmap;
      },
      [&](const char* what) -> int32_t {
        ww->MMechostr(16, "_BTUnCompBitmap error %s\n", what);
        return NIL;
      });
  ww->MMsetPP(m, entry + 1);
  ww->MMset(m, 0, answer);
  return 0;
}
