// Fuzz target of unzip: any text ends in its bytes, itself (short texts) or a failure; and what
// zip writes unzips back to its source.
#include "base/zlib_natives.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quietLog();
  int32_t n = static_cast<int32_t>(size);
  std::vector<unsigned char> out;
  int rc = MGunzipBytes(data, n, out);
  fuzz::check(rc == ZIP_OK || rc == ZIP_AS_IS || rc == ZIP_FAILED || rc == ZIP_NO_MEMORY, "unzip result code");
  fuzz::check(static_cast<int64_t>(out.size()) <= ZIP_MAX_TEXT, "output within the limit");

  std::vector<unsigned char> coded, back;
  fuzz::check(MGzipBytes(data, n, coded) == ZIP_OK, "zipping any bytes");
  rc = MGunzipBytes(coded.data(), static_cast<int32_t>(coded.size()), back);
  fuzz::check(rc == ZIP_OK, "unzipping zipped bytes");
  fuzz::check(back == std::vector<unsigned char>(data, data + size), "zip round trip");
  return 0;
}
