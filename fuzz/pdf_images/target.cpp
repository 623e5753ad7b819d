// Fuzz target of the PDF documents' image readers: the input decoded as a JPEG or PNG file gives a
// reason, or a picture within imagemaxpixels that libharu takes as raw pixels, or a JPEG that it takes
// as it is (its own walk of the segments included), and draws.
#include "image_file.h"
#include "image_limits.h"
#include "pdf_document.h"
#include "plugin_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::bootWith({"spdf"});
  DecodedImage picture;
  std::string reason;
  if (!decodeImageBytes(data, size, picture, reason)) {
    fuzz::check(!reason.empty() && picture.rgb.empty(), "a refusal says why and keeps nothing");
    return 0;
  }
  size_t pixels = size_t(picture.width) * picture.height;
  fuzz::check(pixels > 0 && int64_t(pixels) <= zelm::imageMaxPixels(), "within imagemaxpixels");
  fuzz::check(picture.rgb.size() == pixels * 3, "three bytes a pixel");
  fuzz::check(picture.alpha.empty() || picture.alpha.size() == pixels, "an opacity a pixel");
  const bool whole = picture.jpeg == std::vector<uint8_t>(data, data + size);
  fuzz::check(picture.jpeg.empty() || (whole && picture.alpha.empty()), "a JPEG that goes in as it is goes in whole");
  SPdfDoc document("fuzz", "fuzz", "fuzz", 72);
  HPDF_Page page = document.AddPage(HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
  document.AddPageImage(page, fuzz::inputFile(data, size), 0, 0, 10, 10, 0);
  return 0;
}
