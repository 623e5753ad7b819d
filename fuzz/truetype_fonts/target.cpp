// Fuzz target of the TrueType check and of libharu behind it: a font the check calls sound is
// loaded into a document, measured, drawn and saved, which libharu must survive.
#include <cstdio>
#include <string>

#include "font_file.h"
#include "pdf_document.h"
#include "plugin_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::bootWith({"spdf"});
  std::string reason;
  FontCheck verdict = checkTrueTypeBytes(data, size, reason);
  fuzz::check(verdict != FontCheck::Damaged || !reason.empty(), "a damaged font says why");
  if (verdict != FontCheck::Sound) return 0;
  SPdfDoc document("fuzz", "fuzz", "fuzz", 72);
  fuzz::check(document.valid(), "a document");
  std::string name;
  if (!document.LoadFontTTF(fuzz::inputFile(data, size), name)) return 0;
  HPDF_Page page = document.AddPage(HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
  float width = 0;
  document.GetTextWidth(page, "Zelm AVAWfi 0123", name, 10, width);
  document.AddPageText(page, "Zelm AVAWfi 0123", 10, 10, 0, name, 10, 0);
  std::string error;
  char out[] = "/tmp/zelm-fuzz-font-XXXXXX.pdf";
  int fd = mkstemps(out, 4);
  fuzz::check(fd >= 0, "an output file");
  close(fd);
  document.SaveToFile(out, error);
  unlink(out);
  return 0;
}
