// Tests of the mzip coder: the tag choice, round trips over dictionary resets, and the refusal of
// damaged, truncated or oversized code streams.
#include "base/mzip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "testsupport/machine_fixture.h"
#include "testsupport/random_text.h"

namespace {

using Bytes = std::vector<unsigned char>;

std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }

std::string crunch(const std::string& s) {
  Bytes out;
  EXPECT_EQ(MZcrunch(reinterpret_cast<const unsigned char*>(s.data()), static_cast<int32_t>(s.size()), out), 0);
  return text(out);
}

int decrunch(const std::string& s, std::string& result, int64_t limit = MZ_MAX_TEXT) {
  Bytes out;
  int r = MZdecrunch(reinterpret_cast<const unsigned char*>(s.data()), static_cast<int32_t>(s.size()), out, limit);
  result = text(out);
  return r;
}

// The codes of a "Mzip" text, read the way the decoder reads them.
std::vector<int> codesOf(const std::string& mzipText) {
  Bytes body(mzipText.begin() + MZ_TAG_LENGTH, mzipText.end());
  Bytes sink;
  Dict d{};
  EXPECT_EQ(Mopendict(&d, MZ_CAPACITY), 0);
  d.out = &sink;
  d.src = body.data();
  d.srcLength = static_cast<int32_t>(body.size());
  d.outLimit = MZ_MAX_TEXT;
  Minidict(&d);
  std::vector<int> codes;
  for (int code = Mgetcode(&d); code >= 0; code = Mgetcode(&d)) {
    codes.push_back(code);
    if (code == MZ_END || Mxcode(&d, code)) break;
  }
  Mclosedict(&d);
  return codes;
}

// An "Mzip" text of the given (code, width) pairs, most significant bit first.
std::string pack(const std::vector<std::pair<int, int>>& codes) {
  std::string out = "Mzip";
  uint32_t bits = 0;
  int count = 0;
  for (auto [code, width] : codes) {
    bits = (bits << width) | static_cast<uint32_t>(code);
    for (count += width; count >= 8; count -= 8) out += static_cast<char>((bits >> (count - 8)) & 0xff);
  }
  if (count) out += static_cast<char>((bits << (8 - count)) & 0xff);
  return out;
}

TEST(Mzip, TagChoiceAndStoredTexts) {
  LogCapture log;
  EXPECT_EQ(crunch(""), "mzip");
  EXPECT_EQ(crunch("abc"), "mzipabc");
  EXPECT_EQ(log.messages(), (std::vector<std::string>{"mzip: crunching result :2/0\n", "mzip: crunching result :5/3\n"}));

  std::string result;
  EXPECT_EQ(decrunch("mzip", result), 0);
  EXPECT_EQ(result, "");
  EXPECT_EQ(decrunch(std::string("mzipx\0y", 7), result), 0);
  EXPECT_EQ(result, std::string("x\0y", 3));
  for (const char* bad : {"Mzi", "", "Xzip", "mZip", "Mzap1234"}) EXPECT_EQ(decrunch(bad, result), MZ_BAD_TAG) << bad;
}

TEST(Mzip, RepeatedBytesCrunchAndComeBack) {
  std::string source(100000, 'z');
  std::string coded = crunch(source);
  ASSERT_EQ(coded.compare(0, 4, "Mzip"), 0);
  EXPECT_LT(coded.size(), source.size() / 50);
  std::string result;
  ASSERT_EQ(decrunch(coded, result), 0);
  EXPECT_EQ(result, source);
  // Whatever follows the end code is not read.
  ASSERT_EQ(decrunch(coded + "trailing bytes", result), 0);
  EXPECT_EQ(result, source);
}

TEST(Mzip, FullDictionaryResetsAtTwelveBits) {
  std::mt19937 gen(7);
  std::string source = randomText(gen, 200000, 4);
  std::string coded = crunch(source);
  ASSERT_EQ(coded.compare(0, 4, "Mzip"), 0);
  std::vector<int> codes = codesOf(coded);
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(codes.back(), MZ_END);
  EXPECT_GE(std::count(codes.begin(), codes.end(), MZ_RESET), 2);
  std::string result;
  ASSERT_EQ(decrunch(coded, result), 0);
  EXPECT_EQ(result, source);
}

TEST(Mzip, RandomRoundTrips) {
  std::mt19937 gen(2026);
  for (size_t length : {size_t{1}, size_t{2}, size_t{300}, size_t{5000}, size_t{70000}, size_t{1} << 20}) {
    for (int alphabet : {2, 26, 256}) {
      std::string source = randomText(gen, length, alphabet);
      std::string coded = crunch(source);
      std::string result;
      ASSERT_EQ(decrunch(coded, result), 0) << length << " " << alphabet;
      ASSERT_EQ(result, source) << length << " " << alphabet;
      EXPECT_LE(coded.size(), source.size() + MZ_TAG_LENGTH);
    }
  }
}

TEST(Mzip, DamagedStreamsAreRefused) {
  std::string coded = crunch(std::string(5000, 'q') + "end");
  ASSERT_EQ(coded.compare(0, 4, "Mzip"), 0);
  std::string result;
  // Cut before the end code: the decoder reports the loss instead of reading fill forever.
  for (size_t cut = MZ_TAG_LENGTH; cut < coded.size() - 2; cut += 7)
    EXPECT_EQ(decrunch(coded.substr(0, cut), result), -1) << cut;
  ASSERT_EQ(decrunch(pack({{'a', 9}, {'b', 9}, {258, 9}, {MZ_END, 9}}), result), 0);
  EXPECT_EQ(result, "abab");
  ASSERT_EQ(decrunch(pack({{'a', 9}, {258, 9}, {MZ_END, 9}}), result), 0);
  EXPECT_EQ(result, "aaa");
  // A first code that names no entry yet, and a later code beyond the next entry.
  EXPECT_EQ(decrunch(pack({{300, 9}, {MZ_END, 9}}), result), -1);
  EXPECT_EQ(decrunch(pack({{'a', 9}, {259, 9}, {MZ_END, 9}}), result), -1);
  // A stream full of 0xFF, the fill past the end, never decodes.
  EXPECT_EQ(decrunch("Mzip" + std::string(4000, '\xff'), result), -1);
}

TEST(Mzip, OutputAboveTheLimitIsRefused) {
  std::string source(200000, 'a');
  std::string coded = crunch(source);
  std::string result;
  EXPECT_EQ(decrunch(coded, result, 199999), -1);
  EXPECT_EQ(decrunch(coded, result, 200000), 0);
  EXPECT_EQ(decrunch("mzip12345", result, 4), -1);
}

}  // namespace
