// Fuzz target of the mzip decoder: any text ends in its bytes or an error code, within the output
// limit; and what the coder writes decodes back to its source.
#include "base/mzip.h"
#include "fuzz_support.h"

namespace {
// Small enough that a short code stream spelling a huge text is cut quickly.
constexpr int64_t FUZZ_LIMIT = 1 << 20;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quietLog();
  int32_t n = static_cast<int32_t>(size);
  std::vector<unsigned char> out;
  int rc = MZdecrunch(data, n, out, FUZZ_LIMIT);
  fuzz::check(rc == 0 || rc == -1 || rc == MZ_BAD_TAG, "decoder result code");
  fuzz::check(static_cast<int64_t>(out.size()) <= FUZZ_LIMIT, "output within the limit");

  std::vector<unsigned char> coded, back;
  fuzz::check(MZcrunch(data, n, coded) == 0, "coding any bytes");
  fuzz::check(MZdecrunch(coded.data(), static_cast<int32_t>(coded.size()), back) == 0, "decoding coded bytes");
  fuzz::check(back == std::vector<unsigned char>(data, data + size), "mzip round trip");
  return 0;
}
