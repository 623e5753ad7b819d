// MD5 message digests as RFC 1321 describes them; the table of rounds keeps the four passes short.
#include "base/md5.h"

#include <cstring>

// Digests a message in 64-byte blocks: md5_starts loads the state, md5_update takes pieces of any
// size and runs md5_process on each full block, and md5_finish pads, appends the bit length and
// writes the state out. The low six bits of the byte total also tell how many bytes wait in the
// buffer. The calls must come in that order, and a finished context needs md5_starts again.
static uint32_t readLE(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

static void writeLE(uint32_t v, unsigned char* p) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}

void md5_starts(md5_context* ctx) {
  ctx->total[0] = 0;
  ctx->total[1] = 0;
  ctx->state[0] = 0x67452301;
  ctx->state[1] = 0xefcdab89;
  ctx->state[2] = 0x98badcfe;
  ctx->state[3] = 0x10325476;
}

// Per step: the additive constant T[i] = floor(2^32 * |sin(i + 1)|), and the rotation.
static const uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
static const int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

void md5_process(md5_context* ctx, const unsigned char data[64]) {
  uint32_t x[16];
  for (int i = 0; i < 16; i++) x[i] = readLE(data + 4 * i);
  uint32_t a = ctx->state[0], b = ctx->state[1], c = ctx->state[2], d = ctx->state[3];
  for (int i = 0; i < 64; i++) {
    int round = i / 16;
    uint32_t f;
    int k;
    switch (round) {
      case 0: f = (b & c) | (~b & d); k = i; break;
      // The message words are taken in another order each round: step 16 reads word 81 % 16 = 1,
      // step 17 word 6.
      case 1: f = (d & b) | (~d & c); k = (5 * i + 1) % 16; break;
      case 2: f = b ^ c ^ d; k = (3 * i + 5) % 16; break;
      default: f = c ^ (b | ~d); k = (7 * i) % 16; break;
    }
    uint32_t t = a + f + x[k] + kSine[i];
    int s = kShift[round][i % 4];
    a = d;
    d = c;
    c = b;
    // The rotations lie between 4 and 23, so neither shift reaches 32, which would be undefined.
    b = b + ((t << s) | (t >> (32 - s)));
  }
  ctx->state[0] += a;
  ctx->state[1] += b;
  ctx->state[2] += c;
  ctx->state[3] += d;
}

void md5_update(md5_context* ctx, const unsigned char* input, int length) {
  // Stops a negative length before the cast turns it into a huge count.
  if (length < 1) return;
  uint32_t n = static_cast<uint32_t>(length);
  uint32_t left = ctx->total[0] & 0x3F;
  ctx->total[0] += n;
  // An unsigned sum smaller than its addend has wrapped, so one carries into the high word.
  if (ctx->total[0] < n) ctx->total[1]++;
  uint32_t fill = 64 - left;
  // With 60 bytes waiting and 10 new ones, 4 complete the block and 6 go to the buffer's start. An
  // empty buffer is bypassed.
  if (left && n >= fill) {
    memcpy(ctx->buffer + left, input, fill);
    md5_process(ctx, ctx->buffer);
    input += fill;
    n -= fill;
    left = 0;
  }
  while (n >= 64) {
    md5_process(ctx, input);
    input += 64;
    n -= 64;
  }
  if (n > 0) memcpy(ctx->buffer + left, input, n);
}

void md5_finish(md5_context* ctx, unsigned char digest[16]) {
  static const unsigned char padding[64] = {0x80};
  // The bit count is taken before padding, because md5_update adds the padding to the total too.
  uint32_t high = (ctx->total[0] >> 29) | (ctx->total[1] << 3);
  uint32_t low = ctx->total[0] << 3;
  unsigned char bits[8];
  writeLE(low, bits);
  writeLE(high, bits + 4);
  uint32_t last = ctx->total[0] & 0x3F;
  // Brings the buffer to 56 bytes, leaving eight for the length. A remainder of 55 needs 1 byte;
  // 56 needs 64, the whole padding array, and spills into another block.
  uint32_t padn = last < 56 ? 56 - last : 120 - last;
  md5_update(ctx, padding, static_cast<int>(padn));
  md5_update(ctx, bits, 8);
  for (int i = 0; i < 4; i++) writeLE(ctx->state[i], digest + 4 * i);
}

void md5(const unsigned char* input, int length, unsigned char digest[16]) {
  md5_context ctx;
  md5_starts(&ctx);
  md5_update(&ctx, input, length);
  md5_finish(&ctx, digest);
}

uint32_t md5hash(const unsigned char* input, int length, unsigned) {
  unsigned char digest[16];
  md5(input, length, digest);
  return readLE(digest);
}

void md5_32(const unsigned char* input, int length, unsigned seed, unsigned char output[4]) {
  writeLE(md5hash(input, length, seed), output);
}
