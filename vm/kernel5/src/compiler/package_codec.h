// The chain of package codecs that every package text read from a file or memory passes through
// before it is parsed; the source reader calls it, code that adds a codec registers it here.
#pragma once

// Works on buffer in place; 0 keeps the text, -1 asks for a buffer of *newLength bytes, any other
// value is the codec's own mark on the text.
using PackageCodec = int (*)(char* buffer, unsigned capacity, unsigned length, unsigned* newLength);

constexpr int CODEC_CHAIN_SIZE = 16;

int McodecInit();
int McodecRegister(PackageCodec codec);
// The buffer is malloc'd by the caller; a codec may have it replaced, so the caller frees whatever
// buffer it finds afterwards.
int McodecCall(char** buffer, unsigned* length);
