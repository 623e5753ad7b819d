// The text natives of "ZerireZaredadEngine": lines drawn at a point and text laid out in an area on
// 24-bit, 8-bit and alpha bitmaps, text block sizes and text area heights.
#include <functional>

#include "bitmap_natives.h"
#include "image_args.h"
#include "lib2d/alpha_bitmap_record.h"
#include "text_layout.h"
#include "value_builders.h"

namespace {

// The text of a string value up to its first NUL byte; false for NIL.
bool textArg(Mmachine* m, int32_t value, std::string& out) {
  // For NIL `out` is left as it was, so the callers pass a fresh string, ignore the answer and
  // treat NIL as empty text.
  if (value == NIL || !zelm::stringArg(m, value, out)) return false;
  out = out.substr(0, out.find('\0'));
  return true;
}

const ObjBTFont* fontArg(Mmachine* m, int32_t value) { return zelm::objectOf<ObjBTFont>(m, value); }

// Field i of a tuple as stored, or NIL for a value that is no tuple of that many fields.
int32_t tupleField(Mmachine* m, int32_t value, int32_t i) {
  const int32_t block = zelm::tupleBlock(m, value, i + 1);
  return block < 0 ? NIL : ww->MMfetch(m, block, i);
}

// The lowest byte is red, since the matrices are in blue, green, red order: 255 becomes (0, 0,
// 255). A one-channel surface takes the first value only, so there the byte at bits 16 to 23
// decides the grey.
cv::Scalar colourOf(int32_t value) {
  if (value == NIL) return cv::Scalar(0, 0, 0, 0);
  int32_t c = OTOI(value);
  return cv::Scalar((c >> 16) & 255, (c >> 8) & 255, c & 255, 0);
}

// NIL means opaque. Larger words keep their low byte, so 256 gives 0.
cv::Scalar alphaOf(int32_t value) { return cv::Scalar(value == NIL ? 255 : OTOI(value) & 255, 0, 0, 0); }

// One drawing on one or two surfaces: a failing draw is logged and ends the native's drawing.
bool drawGuarded(const std::function<void()>& draw) {
  // Only cv::Exception is caught here. The answer lets the caller stop before it draws on a
  // further surface or line.
  try {
    draw();
    return true;
  } catch (const cv::Exception& e) {
    ww->MMechostr(16, "error on cv::putText : %s in %s:%s:%d", e.err.c_str(), e.file.c_str(), e.func.c_str(), e.line);
    return false;
  }
}

// The colour and alpha surfaces of an alpha bitmap; false with the message logged.
bool alphaSurfaces(Mmachine* m, int32_t value, ImageArg& image) {
  if (!readBitmapArg(m, lib2d::alphaField(m, value, 0), image) || image.matrix.channels() != 3) {
    ww->MMechostr(16, "input bitmap, is empty");
    return false;
  }
  ImageArg layer;
  // A missing layer, a layer with more than one channel and a layer of another size share one
  // message. Equal sizes let one origin or rectangle serve both surfaces.
  if (!readBitmapArg(m, lib2d::alphaField(m, value, 1), layer) || layer.matrix.channels() != 1 ||
      layer.matrix.size() != image.matrix.size()) {
    ww->MMechostr(16, "input bitmap8, is empty");
    return false;
  }
  // Assigning a cv::Mat shares its pixels, so drawing on alphaMatrix writes to the buffer that
  // `layer` holds.
  image.alphaMatrix = layer.matrix;
  return true;
}

// Arguments of the point natives: bitmap, font, point, flags, colour, [alpha,] text.
ImageAnswer drawAtPoint(Mmachine* m, const int32_t* args, bool withAlpha) {
  // The alpha argument sits before the text and moves it one place along.
  const int32_t text = args[withAlpha ? 6 : 5];
  std::string line;
  // Flags, colour and alpha may be NIL and get defaults further down; these four arguments may
  // not.
  if (args[0] == NIL || text == NIL || args[2] == NIL || args[1] == NIL) {
    ww->MMechostr(16, "input bitmap, text or coordinates are NIL");
    return ImageAnswer::Nil;
  }
  ImageArg image;
  if (withAlpha) {
    if (!alphaSurfaces(m, args[0], image)) return ImageAnswer::Nil;
  } else if (!readBitmapArg(m, args[0], image)) {
    ww->MMechostr(16, "input bitmap, is empty");
    return ImageAnswer::Nil;
  }
  int32_t x = tupleField(m, args[2], 0), y = tupleField(m, args[2], 1);
  if (x == NIL || y == NIL) {
    ww->MMechostr(16, "coordinates x or y are NIL");
    return ImageAnswer::Nil;
  }
  cv::Scalar colour = colourOf(args[4]);
  cv::Scalar alpha = withAlpha ? alphaOf(args[5]) : cv::Scalar();
  textArg(m, text, line);
  // Empty text answers the bitmap before the font is looked up, so even an unusable font gives no
  // NIL here.
  if (line.empty()) return ImageAnswer::Image;
  const ObjBTFont* font = fontArg(m, args[1]);
  if (!font) return ImageAnswer::Nil;
  int flags = args[3] == NIL ? 0 : OTOI(args[3]);
  PlacedLine placed = anchorTextLine(*font, line, {OTOI(x), OTOI(y)}, flags);
  // The alpha layer is drawn with the same origin, and only after the colour draw succeeded. A
  // failed draw is logged but the answer is still the image.
  if (drawGuarded([&] { drawTextLine(image.matrix, *font, placed.text, placed.origin, colour); }) && withAlpha) {
    drawGuarded([&] { drawTextLine(image.alphaMatrix, *font, placed.text, placed.origin, alpha); });
  }
  return ImageAnswer::Image;
}

// The messages of the area natives, which differ between the two forms.
struct AreaMessages {
  // The strings must match the log exactly: the alpha form ends its lines with a newline, the
  // plain form does not. The two NIL messages are passed as format strings, so a percent sign in
  // them would be read as a conversion.
  const char* name;
  const char* nilArguments;
  const char* nilRectangle;
  const char* newline;
};

// Arguments of the area natives: bitmap, font, rectangle, offset, flags, colour, [alpha,] text.
ImageAnswer drawInArea(Mmachine* m, const int32_t* args, bool withAlpha) {
  const AreaMessages messages =
      withAlpha ? AreaMessages{"_BTDRAWtextAreaAlphaBitmap", "input bitmap, text or coordinates are NIL\n",
                               "coordinates x, y, or size width, height are NIL\n", "\n"}
                : AreaMessages{"_BTDRAWtextAreaBitmap", "input bitmap, text or coordinates are NIL",
                               "coordinates x, y, or size width, height are NIL", ""};
  const int32_t text = args[withAlpha ? 7 : 6];
  if (args[0] == NIL || text == NIL || args[2] == NIL || args[1] == NIL) {
    ww->MMechostr(16, messages.nilArguments);
    return ImageAnswer::Nil;
  }
  std::string content;
  textArg(m, text, content);
  // The alpha form refuses empty text before it reads the bitmaps. The plain form goes on through
  // the checks below and answers the bitmap unchanged.
  if (withAlpha && content.empty()) {
    ww->MMechostr(2, "_BTDRAWtextAreaAlphaBitmap : text is nil\n");
    return ImageAnswer::Nil;
  }
  cv::Scalar colour = colourOf(args[5]);
  cv::Scalar alpha = withAlpha ? alphaOf(args[6]) : cv::Scalar();
  ImageArg image;
  if (withAlpha) {
    if (!alphaSurfaces(m, args[0], image)) return ImageAnswer::Nil;
  } else if (!readBitmapArg(m, args[0], image)) {
    ww->MMechostr(16, "input bitmap, is empty");
    return ImageAnswer::Nil;
  }
  int32_t ox = tupleField(m, args[3], 0), oy = tupleField(m, args[3], 1);
  // Each offset coordinate defaults to 0 by itself, so a NIL offset means no shift.
  cv::Point offset(ox == NIL ? 0 : OTOI(ox), oy == NIL ? 0 : OTOI(oy));
  int32_t r[4];
  for (int i = 0; i < 4; i++) r[i] = tupleField(m, args[2], i);
  if (r[0] == NIL || r[1] == NIL || r[2] == NIL || r[3] == NIL) {
    ww->MMechostr(16, messages.nilRectangle);
    return ImageAnswer::Nil;
  }
  int x = OTOI(r[0]), y = OTOI(r[1]), w = OTOI(r[2]), h = OTOI(r[3]);
  const int width = image.matrix.cols, height = image.matrix.rows;
  // This must come before the cut below: with x inside the bitmap, at least one column remains. On
  // a bitmap 120 wide, x = 119 passes and 120 is refused.
  if (x >= width || y >= height) {
    ww->MMechostr(2, "%s : error, tried to write text outside the bitmap%s", messages.name, messages.newline);
    return ImageAnswer::Nil;
  }
  if (w <= 0 || h <= 0) {
    ww->MMechostr(2, "%s : error, negative rect bounds%s", messages.name, messages.newline);
    return ImageAnswer::Nil;
  }
  // The area keeps its width when it starts left of the bitmap, and is cut where it leaves it.
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  // The sums are 64-bit because a start plus a very large width could overflow an int.
  const int64_t right = int64_t(x0) + w, bottom = int64_t(y0) + h;
  // On a bitmap 120 wide, x = 80 with w = 500 is cut to 40, while x = -10 with w = 50 gives
  // columns 0 to 49. The rectangle must lie inside the matrix, or taking the view below throws.
  const cv::Rect area(x0, y0, right > width ? width - x0 : w, bottom > height ? height - y0 : h);
  if (content.empty()) return ImageAnswer::Image;
  const ObjBTFont* font = fontArg(m, args[1]);
  if (!font) return ImageAnswer::Nil;
  int flags = args[4] == NIL ? 0 : OTOI(args[4]);
  // A view shares the bitmap's pixels and bounds the drawing, so strokes cannot leave the area and
  // origins count from its corner.
  cv::Mat colourArea = image.matrix(area);
  cv::Mat alphaArea = withAlpha ? image.alphaMatrix(area) : cv::Mat();
  // The layout gets the cut size, so wrapping and alignment follow the visible part of the
  // rectangle.
  for (const PlacedLine& line : layoutTextArea(*font, content, area.size(), offset, flags)) {
    bool drawn = drawGuarded([&] {
      drawTextLine(colourArea, *font, line.text, line.origin, colour);
      if (withAlpha) drawTextLine(alphaArea, *font, line.text, line.origin, alpha);
    });
    // Lines drawn before a failure stay on the bitmap, which is still the answer.
    if (!drawn) break;
  }
  return ImageAnswer::Image;
}

constexpr const char* drawFailure = "error on cv::putText : %s";

}  // namespace

// The template count must cover the highest index that drawAtPoint reads, here args[5] for the
// text.
int BTDRAWtextBitmap(Mmachine* m) {
  return runImageNative<6>(m, drawFailure, [&](const int32_t* args) { return drawAtPoint(m, args, false); });
}

int BTDRAWtextAlphaBitmap(Mmachine* m) {
  return runImageNative<7>(m, drawFailure, [&](const int32_t* args) { return drawAtPoint(m, args, true); });
}

int BTDRAWtextAreaBitmap(Mmachine* m) {
  return runImageNative<7>(m, drawFailure, [&](const int32_t* args) { return drawInArea(m, args, false); });
}

// Eight arguments, since the text is args[7] once offset and alpha are both present.
int BTDRAWtextAreaAlphaBitmap(Mmachine* m) {
  return runImageNative<8>(m, drawFailure, [&](const int32_t* args) { return drawInArea(m, args, true); });
}

int BTGETtextSize(Mmachine* m) {
  return bt::guardNative(m, "_BTGETtextSize", 2, [&] {
    // The text is on top of the stack and is pulled. The font stays in slot 0, which every path
    // overwrites with the answer.
    int32_t text = ww->MMpull(m);
    const ObjBTFont* font = fontArg(m, ww->MMget(m, 0));
    if (!font) {
      ww->MMset(m, 0, NIL);
      return 0;
    }
    std::string content;
    textArg(m, text, content);
    cv::Size size = textBlockSize(*font, content);
    // The stack position is kept so that a push failing halfway can be undone; otherwise slot 0
    // would be a leftover number and not the font's slot.
    int32_t entry = ww->MMgetPP(m);
    if (zelm::pushInteger(m, size.width) || zelm::pushInteger(m, size.height) || zelm::pushTuple(m, 2)) {
      ww->MMsetPP(m, entry);
      ww->MMset(m, 0, NIL);
      return 0;
    }
    // The tuple is taken off first, which brings the font's slot back to position 0 for the
    // answer.
    int32_t tuple = ww->MMpull(m);
    ww->MMset(m, 0, tuple);
    return 0;
  });
}

int BTGETtextAreaHeight(Mmachine* m) {
  return bt::guardNative(m, "_BTGETtextAreaHeight", 4, [&] {
    // Arguments come off in reverse: width, flags, text, with the font left in slot 0 for the
    // answer.
    int32_t width = ww->MMpull(m);
    int32_t flags = ww->MMpull(m);
    int32_t text = ww->MMpull(m);
    const ObjBTFont* font = fontArg(m, ww->MMget(m, 0));
    // Width is required, while NIL flags count as 0 and so measure a single unwrapped line.
    if (!font || width == NIL) {
      ww->MMset(m, 0, NIL);
      return 0;
    }
    std::string content;
    textArg(m, text, content);
    int height = textAreaHeight(*font, content, OTOI(width), flags == NIL ? 0 : OTOI(flags));
    ww->MMset(m, 0, ITOO(height));
    return 0;
  });
}
