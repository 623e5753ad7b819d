// Fuzz target of the base64 decoder: the buffer routine with exact and short capacities, the
// round trip through the encoder, and the "base64_decode" native on a machine.
#include <cstring>
#include <vector>

#include "base/base64.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quietLog();
  const char* text = reinterpret_cast<const char*>(data);
  int n = static_cast<int>(size);

  // The decoder answers the room it needs; a buffer of exactly that size must do.
  int need = 0;
  int rc = base64_decode(nullptr, &need, text, n);
  fuzz::check(rc == 0 || rc == 1 || rc == 2, "decode result code");
  if (rc == 1 && need > 0) {
    std::vector<char> exact(static_cast<size_t>(need));
    int length = need;
    fuzz::check(base64_decode(exact.data(), &length, text, n) == 0 && length == need, "decode into the room it asked");
    int shorter = need - 1;
    fuzz::check(base64_decode(exact.data(), &shorter, text, n) == 1 && shorter == need, "refuse a short buffer");
  }

  int encoded = _base64_getEncodedSize(n);
  if (encoded > 0) {
    std::vector<char> code(static_cast<size_t>(encoded));
    int length = encoded;
    fuzz::check(base64_encode(code.data(), &length, text, n) == 0, "encode");
    std::vector<char> back(static_cast<size_t>(n));
    int decoded = n;
    fuzz::check(base64_decode(back.data(), &decoded, code.data(), length) == 0, "decode what was encoded");
    fuzz::check(decoded == n && memcmp(back.data(), data, size) == 0, "round trip");
  }

  fuzz::Machine machine;
  std::string out;
  machine.runOnString(SCbase64_decode, std::string(text, size), out);
  return 0;
}
