// MD5 against the RFC 1321 test suite, and incremental feeding in uneven pieces.
#include "base/md5.h"

#include <gtest/gtest.h>

#include <string>

// Checks digests as lowercase hex text: hex spells bytes high digit first, and digestOf wraps the
// one-call md5 so that known digests and piecewise runs compare as strings.
static std::string hex(const unsigned char* d, int n) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < n; i++) {
    out += digits[d[i] >> 4];
    out += digits[d[i] & 15];
  }
  return out;
}

static std::string digestOf(const std::string& s) {
  unsigned char d[16];
  md5(reinterpret_cast<const unsigned char*>(s.data()), static_cast<int>(s.size()), d);
  return hex(d, 16);
}

// The 62-byte text leaves no room for the length in its own block, and the 80-byte one spans two
// blocks.
TEST(Md5, Rfc1321Suite) {
  const struct {
    const char* text;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) EXPECT_EQ(digestOf(c.text), c.digest) << c.text;
}

TEST(Md5, NegativeLengthDigestsTheEmptyMessage) {
  unsigned char d[16];
  md5(reinterpret_cast<const unsigned char*>("abc"), -3, d);
  EXPECT_EQ(hex(d, 16), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(Md5, PiecesOfAnySizeGiveTheOneCallDigest) {
  std::string data;
  for (int i = 0; i < 1000; i++) data += static_cast<char>(i * 7 + 3);
  std::string whole = digestOf(data);
  // Size 1 fills the buffer byte by byte, 63 and 65 make pieces straddle block borders, 64
  // bypasses the buffer, and 1000 is a single call.
  for (int piece : {1, 63, 64, 65, 1000}) {
    md5_context ctx;
    md5_starts(&ctx);
    for (size_t pos = 0; pos < data.size(); pos += piece) {
      int n = static_cast<int>(std::min<size_t>(piece, data.size() - pos));
      md5_update(&ctx, reinterpret_cast<const unsigned char*>(data.data()) + pos, n);
    }
    unsigned char d[16];
    md5_finish(&ctx, d);
    EXPECT_EQ(hex(d, 16), whole) << "pieces of " << piece;
  }
}

// A million bytes are exactly 15625 blocks, so the padding and length form a block of their own.
TEST(Md5, MillionAs) {
  std::string data(1000000, 'a');
  EXPECT_EQ(digestOf(data), "7707d6ae4e027c70eea2a935c2296f21");
}

TEST(Md5, ShortForms) {
  const auto* abc = reinterpret_cast<const unsigned char*>("abc");
  // The digest of "abc" begins 90 01 50 98; read low byte first, that is 0x98500190, and md5_32
  // writes the bytes back in digest order.
  EXPECT_EQ(md5hash(abc, 3, 12345), 0x98500190u);
  unsigned char four[4];
  md5_32(abc, 3, 0, four);
  EXPECT_EQ(hex(four, 4), "90015098");
}
