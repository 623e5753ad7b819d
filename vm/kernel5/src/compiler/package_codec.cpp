// The process-wide package codec chain: registration and the run over one package text.
#include "compiler/package_codec.h"

#include <cstdlib>
#include <cstring>

static PackageCodec codecs[CODEC_CHAIN_SIZE];
static int codecCount = 0;

int McodecInit() {
  codecCount = 0;
  return 0;
}

int McodecRegister(PackageCodec codec) {
  if (codecCount >= CODEC_CHAIN_SIZE) return -1;
  codecs[codecCount++] = codec;
  return 0;
}

// Gives the codec the larger buffer it asked for, holding as much of the old text as fits, and
// runs it again there; its result is the codec's.
static int rerunInLargerBuffer(PackageCodec codec, char** buffer, unsigned* length, unsigned wanted) {
  char* larger = static_cast<char*>(std::malloc(static_cast<size_t>(wanted) + 1));
  if (!larger) return -1;
  unsigned kept = *length < wanted ? *length : wanted;
  std::memcpy(larger, *buffer, kept);
  larger[wanted] = 0;
  std::free(*buffer);
  *buffer = larger;
  unsigned produced = kept;
  int result = codec(larger, wanted, kept, &produced);
  *length = produced < wanted ? produced : wanted;
  larger[*length] = 0;
  return result;
}

int McodecCall(char** buffer, unsigned* length) {
  for (int i = 0; i < codecCount; i++) {
    unsigned wanted = *length;
    int result = codecs[i](*buffer, *length, *length, &wanted);
    if (result == 0) continue;
    if (result != -1) return result;
    result = rerunInLargerBuffer(codecs[i], buffer, length, wanted);
    if (result != 0) return result;
  }
  return 0;
}
