// Tests of the zip text: its header, round trips up to a megabyte, a reading by qpdf's zlib-flate,
// and the refusal of texts whose stated length is a lie.
#include "base/zlib_natives.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>

#include "base/native_test_support.h"
#include "settings.h"
#include "testsupport/random_text.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The pointer is valid only while the string lives; a temporary passed in a call lasts until that
// full expression ends.
const unsigned char* bytesOf(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }
int32_t lengthOf(const std::string& s) { return static_cast<int32_t>(s.size()); }
std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// A failed pack is reported without stopping the test, and whatever `out` holds is still returned.
std::string zip(const std::string& s) {
  Bytes out;
  EXPECT_EQ(MGzipBytes(bytesOf(s), lengthOf(s), out), ZIP_OK);
  return text(out);
}

TEST(ZipText, HeaderAndEmptyStream) {
  LogCapture log;
  // Eight header bytes with length 0, the zlib header 78 9c, an empty final block 03 00, and the
  // Adler-32 checksum 1, high byte first. The explicit 16 is needed because the literal contains
  // zero bytes.
  EXPECT_EQ(zip(""), std::string("_ZIP\0\0\0\0\x78\x9c\x03\0\0\0\0\x01", 16));
  std::string z = zip("hello hello hello");
  // The source has 17 characters, hence 0x11 in the lowest length byte.
  EXPECT_EQ(z.substr(0, 8), std::string("_ZIP\x11\0\0\0", 8));
  Bytes out;
  ASSERT_EQ(MGunzipBytes(bytesOf(z), lengthOf(z), out), ZIP_OK);
  EXPECT_EQ(text(out), "hello hello hello");
  std::string empty = zip("");
  ASSERT_EQ(MGunzipBytes(bytesOf(empty), lengthOf(empty), out), ZIP_OK);
  EXPECT_TRUE(out.empty());
  // Packing logs result/source and unpacking logs decoded/packed, so the empty text gives 16/0 and
  // then 0/16.
  EXPECT_EQ(log.messages(), (std::vector<std::string>{"zip 16/0\n", "zip " + std::to_string(z.size()) + "/17\n",
                                                      "unzip 17/" + std::to_string(z.size()) + "\n", "zip 16/0\n",
                                                      "unzip 0/16\n"}));
}

TEST(ZipText, ShortAndForeignTexts) {
  LogCapture log;
  Bytes out;
  EXPECT_EQ(MGunzipBytes(bytesOf("abcde"), 5, out), ZIP_AS_IS);
  // One byte short of a header, so even a text with the right magic comes back as it is, and
  // nothing is logged.
  EXPECT_EQ(MGunzipBytes(bytesOf("_ZIP123"), 7, out), ZIP_AS_IS);
  EXPECT_TRUE(log.messages().empty());
  // Long enough to reach the magic check, which is case-sensitive.
  EXPECT_EQ(MGunzipBytes(bytesOf("_zip0000xxxx"), 12, out), ZIP_FAILED);
  EXPECT_EQ(log.messages(), std::vector<std::string>{"unzip: not a zip file\n"});
}

TEST(ZipText, StatedLengthsThatLieAreRefused) {
  std::string z = zip(std::string(5000, 'x'));
  // The first two cases are stopped by the length checks, which log Z_DATA_ERROR (-3) themselves.
  // The third passes them, and zlib reports Z_BUF_ERROR (-5) because 5000 bytes do not fit in
  // 4999.
  struct {
    uint32_t stated;
    std::string message;
  } cases[] = {
      {0xffffffffu, "unzip error -3\n"},                                           // above the fixed bound
      {static_cast<uint32_t>((z.size() - 8) * ZIP_MAX_RATIO + 1), "unzip error -3\n"},  // more than deflate holds
      {4999, "unzip error -5\n"},                                                  // too small for the stream
  };
  for (const auto& c : cases) {
    std::string lie = z;
    // Only header bytes 4 to 7 change, low byte first: 4999 (0x1387) becomes 87 13 00 00. The
    // stream stays valid, so the refusal is due to the length alone.
    for (int i = 0; i < 4; i++) lie[4 + i] = static_cast<char>(c.stated >> (8 * i));
    // A new capture for each case, so that exactly one message is expected.
    LogCapture log;
    Bytes out;
    EXPECT_EQ(MGunzipBytes(bytesOf(lie), lengthOf(lie), out), ZIP_FAILED) << c.stated;
    EXPECT_EQ(log.messages(), std::vector<std::string>{c.message}) << c.stated;
  }
  std::string broken = z;
  // Offset 12 is the fifth byte of the stream, past zlib's own 2-byte header, so the damage falls
  // in the compressed data.
  broken[12] ^= 0x55;
  Bytes out;
  EXPECT_EQ(MGunzipBytes(bytesOf(broken), lengthOf(broken), out), ZIP_FAILED);
  // A header with no stream: the stated 5 exceeds 0 * 1032, so it is refused before zlib is
  // called.
  std::string header("_ZIP\x05\0\0\0", 8);
  EXPECT_EQ(MGunzipBytes(bytesOf(header), lengthOf(header), out), ZIP_FAILED);
}

TEST(ZipText, RandomRoundTripsUpToOneMegabyte) {
  // The fixed seed makes a failure repeatable, and the generator runs on through the loops, so the
  // texts differ.
  std::mt19937 gen(16);
  for (size_t length : {size_t{1}, size_t{100}, size_t{65536}, size_t{300000}, size_t{1} << 20}) {
    for (int alphabet : {3, 256}) {
      std::string source = randomText(gen, length, alphabet);
      std::string z = zip(source);
      Bytes out;
      ASSERT_EQ(MGunzipBytes(bytesOf(z), lengthOf(z), out), ZIP_OK) << length;
      ASSERT_EQ(text(out), source) << length << " " << alphabet;
    }
  }
}

// An independent reader shows that what follows the header is a plain zlib stream, which round
// trips through our own code could not prove.
TEST(ZipText, ZlibFlateReadsTheStreamAfterTheHeader) {
  std::mt19937 gen(8);
  std::string source = randomText(gen, 200000, 20);
  std::string z = zip(source);
  char in[] = "/tmp/zip_text_in_XXXXXX";
  char out[] = "/tmp/zip_text_out_XXXXXX";
  // mkstemp writes the chosen names into the arrays, which is why they are not string constants.
  int fin = mkstemp(in), fout = mkstemp(out);
  ASSERT_GE(fin, 0);
  ASSERT_GE(fout, 0);
  // The 8 header bytes are left out, since the tool would not take them for a zlib stream.
  ASSERT_EQ(write(fin, z.data() + 8, z.size() - 8), static_cast<ssize_t>(z.size() - 8));
  close(fin);
  // Only the name of the output file is needed; the shell opens it again for the redirection.
  close(fout);
  std::string command = std::string("zlib-flate -uncompress < ") + in + " > " + out;
  EXPECT_EQ(system(command.c_str()), 0) << "zlib-flate (Debian qpdf) must be installed";
  FILE* f = fopen(out, "rb");
  ASSERT_NE(f, nullptr);
  std::string back;
  char buf[65536];
  for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) back.append(buf, n);
  fclose(f);
  unlink(in);
  unlink(out);
  EXPECT_EQ(back, source);
}

}  // namespace

namespace {

// Runs the natives on a machine's stack, where the tests above call the byte functions directly.
class ZipNativesTest : public StringNativeTest {};

TEST_F(ZipNativesTest, PacksAndUnpacksStrings) {
  EXPECT_EQ(call(MGzip, ""), std::string("_ZIP\0\0\0\0\x78\x9c\x03\0\0\0\0\x01", 16));
  std::string source(20000, 0);
  // The values 0 to 6 repeat, so the text packs well and holds zero bytes that a length taken from
  // a terminator would stop at.
  for (size_t i = 0; i < source.size(); i++) source[i] = static_cast<char>(i % 7);
  std::string z = call(MGzip, source);
  EXPECT_LT(z.size(), source.size());
  EXPECT_EQ(call(MGunzip, z), source);
}

TEST_F(ZipNativesTest, ShortNilAndForeignTexts) {
  int32_t b = pushString("abcde");
  ASSERT_GE(b, 0);
  EXPECT_EQ(MGunzip(&m), 0);
  // Compares the reference, not the characters: the very same block must still be on the stack.
  EXPECT_EQ(MMpull(&m), PTOO(b)) << "a short text is its own result";
  ASSERT_EQ(MMpush(&m, NIL), 0);
  EXPECT_EQ(MGzip(&m), 0);
  EXPECT_EQ(MMpull(&m), NIL);
  LogCapture log(16);  // the collector's level-8 lines stay out
  EXPECT_EQ(call(MGunzip, "not a zip text"), "NIL");
  EXPECT_EQ(log.messages(), std::vector<std::string>{"unzip: not a zip file\n"});
}

TEST_F(ZipNativesTest, HeapTooSmallForTheResultEndsTheCall) {
  int32_t saved = MAX_TAPE_SIZE;
  // Pins the limit at the present size so that the heap cannot grow to make room for the result.
  MAX_TAPE_SIZE = m.tapeSize;
  std::mt19937 gen(5);
  // TEST_TAPE_WORDS * 2 bytes, half of a heap of that many 4-byte words. Random bytes hardly
  // compress, so the result needs about as much again.
  std::string source(TEST_TAPE_WORDS * 4 / 2, 0);
  for (char& c : source) c = static_cast<char>(gen());
  std::string result = call(MGzip, source, -1);
  // Restored before the check, so the lowered limit does not reach later tests.
  MAX_TAPE_SIZE = saved;
  EXPECT_EQ(result, "NIL");
}

}  // namespace
