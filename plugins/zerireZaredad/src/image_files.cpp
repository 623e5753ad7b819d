// The file rows of "ZerireZaredadEngine": an image file read into a new bitmap made by the 2D
// plugin's _CRbitmap (called through the machine), and bitmaps written to files by the extension,
// whole or not at all: the old file stays until the new one is complete.
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "image_forms.h"
#include "image_natives.h"
#include "lib2d/bitmap_record.h"
#include "plugin_files.h"
#include "value_builders.h"

namespace {

// Paths are handed to OpenCV with "/" separators.
std::string genericPath(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

// The encoder's extension: from the last dot of the file name, or empty.
std::string extensionOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return path.substr(dot);
}

// Encodes the image by the path's extension and writes it in place of the file; false with the
// reason logged as "<native> Exception writing image in <path> : <reason>\n".
bool writeImage(const char* native, const std::string& path, const cv::Mat& image) {
  std::string reason = bt::catching(
      [&]() -> std::string {
        std::vector<uchar> bytes;
        if (!cv::imencode(extensionOf(path), image, bytes) || bytes.empty()) return "the encoder wrote nothing";
        std::string error;
        if (!zelm::writeFileAtomically(path, std::string(bytes.begin(), bytes.end()), error)) return error;
        return "";
      },
      [](const char* what) { return std::string(what); });
  if (reason.empty()) return true;
  ww->MMechostr(2, "%s Exception writing image in %s : %s\n", native, path.c_str(), reason.c_str());
  return false;
}

// Answers the path as a readable reference in place of the image, or NIL.
int answerPath(Mmachine* m, const std::string& path) {
  if (zelm::pushString(m, path)) {
    ww->MMset(m, 0, NIL);
    return 0;
  }
  int32_t reference = ww->MMpull(m);
  ww->MMset(m, 0, reference);
  return 0;
}

// The image and path of a save; false (NIL answered) when either is NIL (logged) or unusable.
bool saveArguments(Mmachine* m, const char* native, int32_t& image, std::string& path) {
  int32_t file = ww->MMpull(m);
  image = ww->MMget(m, 0);
  if (image == NIL || file == NIL) {
    ww->MMechostr(2, "%s error: some arguments are NIL\n", native);
    return false;
  }
  if (!zelm::stringArg(m, file, path)) return false;
  path = genericPath(path);
  return true;
}

}  // namespace

int BTSAVEbitmap(Mmachine* m) {
  constexpr const char* native = "_BTSAVEbitmap";
  return bt::guardNative(m, native, 2, [&] {
    int32_t bitmap;
    std::string path;
    ImageArg image;
    if (!saveArguments(m, native, bitmap, path) || !readBitmapArg(m, bitmap, image) ||
        !writeImage(native, path, image.matrix)) {
      ww->MMset(m, 0, NIL);
      return 0;
    }
    return answerPath(m, path);
  });
}

int BTSAVEalphaBitmap(Mmachine* m) {
  constexpr const char* native = "_BTSAVEalphaBitmap";
  return bt::guardNative(m, native, 2, [&] {
    int32_t pair;
    std::string path;
    if (!saveArguments(m, native, pair, path)) {
      ww->MMset(m, 0, NIL);
      return 0;
    }
    ObjBitmap colour, alpha;
    cv::Mat merged;
    if (lib2d::readLiveBitmap(m, lib2d::alphaComponent(m, pair, lib2d::ALPHA_COLOUR), colour) &&
        lib2d::readLiveBitmap(m, lib2d::alphaComponent(m, pair, lib2d::ALPHA_LAYER), alpha)) {
      ConversionTools::ZelmBitmapToMatRGBA(&colour, &alpha, merged);
    }
    if (merged.empty() || !writeImage(native, path, merged)) {
      ww->MMset(m, 0, NIL);
      return 0;
    }
    return answerPath(m, path);
  });
}

int BTLOADbitmap(Mmachine* m) {
  constexpr const char* native = "_BTLOADbitmap";
  return bt::guardNative(m, native, 2, [&] {
    int32_t file = ww->MMpull(m);
    std::string path;
    if (file == NIL || !zelm::stringArg(m, file, path)) {
      ww->MMset(m, 0, NIL);
      return 0;
    }
    path = genericPath(path);
    cv::Mat picture = cv::imread(path, cv::IMREAD_COLOR);
    if (picture.empty()) {
      ww->MMechostr(2, "_BTLOADbitmap : Could not read the image file > %s\n", path.c_str());
      ww->MMset(m, 0, NIL);
      return 0;
    }
    // The channel stays below the width and height; _CRbitmap leaves its bitmap in their place.
    int32_t entry = ww->MMgetPP(m);
    int32_t constructor = ww->Msearchinsyspak(m, "_CRbitmap");
    if (constructor == NIL || ww->MMpush(m, ITOO(picture.cols)) || ww->MMpush(m, ITOO(picture.rows)) ||
        ww->MMpush(m, constructor)) {
      ww->MMsetPP(m, entry);
      ww->MMset(m, 0, NIL);
      return 0;
    }
    int k = ww->Minterpreter(m);
    if (k != 1) return k;
    ObjBitmap bitmap;
    if (ww->MMget(m, 0) == NIL) {
      ww->MMechostr(2, "_BTLOADbitmap : Could not create the bitmap from file > %s\n", path.c_str());
      return 0;
    }
    if (!lib2d::readLiveBitmap(m, ww->MMget(m, 0), bitmap) || bitmap.bytesPerPixel != 3) {
      ww->MMset(m, 0, NIL);
      return 0;
    }
    ConversionTools::MatToZelmBitmapRGB(picture, &bitmap);
    return 0;
  });
}
