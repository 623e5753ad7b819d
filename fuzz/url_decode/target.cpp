// Fuzz target of the text decoders of the base package: URL decoding ("webtostr") and UTF-8 to
// Latin-1 ("utf8tostr"), and the round trip of URL coding, as natives on a machine.
#include "base/zelm_natives.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quietLog();
  std::string in(reinterpret_cast<const char*>(data), size);
  fuzz::Machine machine;
  std::string out;
  machine.runOnString(MBwebtostr, in, out);
  machine.runOnString(MButf8tostr, in, out);

  std::string coded, back;
  fuzz::check(machine.runOnString(MBstrtoweb, in, coded), "URL coding of any string");
  fuzz::check(machine.runOnString(MBwebtostr, coded, back), "URL decoding of a coded string");
  fuzz::check(back == in, "URL coding round trip");
  return 0;
}
