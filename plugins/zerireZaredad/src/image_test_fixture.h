// The fixture of the image natives' tests: one seeded random picture in a 24-bit bitmap of padded
// rows, an 8-bit bitmap and a packed 4-byte buffer (lying in a wider bitmap's memory), each also
// seen as an OpenCV matrix, so that a native's bytes can be compared with OpenCV's own call.
#pragma once

#include <string>

#include "toolkit_fixture.h"

enum class Form { Bitmap24, Bitmap8, Buffer4 };
const char* formName(Form form);
// The colour word's channels as the drawing rows take them for the form.
cv::Scalar drawnColour(int word, Form form);

class ImageNativesTest : public ToolkitTest {
 protected:
  void SetUp() override;

  // (Re)fills the three images with the seeded picture.
  void refill();
  // The matrix over the form's pixels.
  cv::Mat view(Form form);
  // The image words of the form in an expression: "b24", "b8" or "buf 1921 1081 132".
  static std::string words(Form form);

  static constexpr int W = 1921;
  static constexpr int H = 1081;
};
