// The line printer of "PRINTER.pkg": the text goes to a file named after the first printer port,
// "LPT1:", in the working directory, written under a temporary name and renamed into place.
#include <string>

#include "more_packages.h"
#include "plugin_files.h"
#include "value_builders.h"

namespace {

constexpr const char* PRINTER_FILE = "LPT1:";

// The argument stays the result whatever happens to the file; a failure is logged at `level`.
int linePrint(Mmachine* m, const char* tail, int level) {
  int32_t value = ww->MMget(m, 0);
  if (value == NIL) return 0;
  std::string text;
  if (!zelm::stringArg(m, value, text)) {
    ww->MMset(m, 0, NIL);
    return 0;
  }
  std::string error;
  if (!zelm::writeFileAtomically(PRINTER_FILE, text + tail, error)) {
    ww->MMechostr(level, "Could not open the printer on port LPT1\n");
  }
  return 0;
}

}  // namespace

int PRTlinePrint(Mmachine* m) { return linePrint(m, "", 16); }
// Level 0: the failure is always shown.
int PRTlinePrintFF(Mmachine* m) { return linePrint(m, "\f", 0); }
