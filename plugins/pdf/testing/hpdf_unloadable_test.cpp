// The documents built against a libharu that cannot be opened (as on a system without it): no
// document is made, so the natives that make one answer NIL, and the standard error says which
// library and function are missing.
#include <gtest/gtest.h>

#include <string>

#include "pdf_document.h"

namespace {

TEST(PdfWithoutLibharu, NoDocumentIsMadeAndTheLineSaysWhy) {
  testing::internal::CaptureStderr();
  for (int attempt = 0; attempt < 2; attempt++) {
    SPdfDoc document("title", "creator", "author", 72);
    EXPECT_FALSE(document.valid()) << attempt;
  }
  const std::string said = testing::internal::GetCapturedStderr();
  const std::string line = "HPDF_New of " ZELM_HPDF_SONAME " cannot be loaded";
  EXPECT_NE(said.find(line), std::string::npos) << said;
  // The function is looked up once, so the second document says nothing more.
  EXPECT_EQ(said.find(line, said.find(line) + 1), std::string::npos) << said;
}

}  // namespace
