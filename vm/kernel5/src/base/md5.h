// MD5 message digests (RFC 1321): the incremental routines behind the file digest native and the
// one-shot forms the string natives use. They allocate nothing and work on the caller's context.
#pragma once

#include <cstdint>

struct md5_context {
  uint32_t total[2];  // bytes hashed so far, low word first
  uint32_t state[4];  // A, B, C, D
  unsigned char buffer[64];
};

void md5_starts(md5_context* ctx);
void md5_update(md5_context* ctx, const unsigned char* input, int length);
void md5_finish(md5_context* ctx, unsigned char digest[16]);
void md5_process(md5_context* ctx, const unsigned char data[64]);
void md5(const unsigned char* input, int length, unsigned char digest[16]);
uint32_t md5hash(const unsigned char* input, int length, unsigned seed);
void md5_32(const unsigned char* input, int length, unsigned seed, unsigned char output[4]);
