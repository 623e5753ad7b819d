// Fuzz target of the engine's skeleton file check: any input is walked to its end or refused with
// a reason, and a walk that passes gives the same answer again.
#include "KQ7SkeletonFileCheck.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const KQ7::SSkeletonFileCheck check(data, size);
  fuzz::check(check.Passes() == check.Reason().empty(), "a refusal without its reason");
  fuzz::check(KQ7::SSkeletonFileCheck(data, size).Reason() == check.Reason(), "the same file checked twice differs");
  return 0;
}
