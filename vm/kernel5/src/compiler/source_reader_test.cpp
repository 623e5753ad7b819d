// Opening package texts (files, memory, type texts), the scrambled forms, the codec chain and
// token delivery with push-back across the two passes.
#include "compiler/source_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "compiler/package_codec.h"
#include "testsupport/machine_fixture.h"

namespace {

// Checks how package and type texts are opened, decoded and delivered as tokens, always through
// one analyser per test. A text comes from a temporary file, an installed opener, memory or
// Mopenstring; the tests then look at the stored text, the encrypted flag, the tokens and the
// reported position. Mreadtok gives 0 for a token, -1 for a lexical error and -2 at the end, and
// Mreinitpack starts the same text again for the second pass. Codecs and the package opener are
// set without an analyser, so they outlast a test unless they are reset.
class SourceReader : public ::testing::Test {
 protected:
  void TearDown() override {
    Mclosepack(a.get());
    // Registered codecs would otherwise run on the texts of later tests and take up places in the
    // bounded chain.
    McodecInit();
    for (const std::string& p : files) std::remove(p.c_str());
  }
  std::string writeFile(const std::string& bytes) {
    // mkstemp overwrites the six X's, so the array must be writable and holds the real path
    // afterwards.
    char name[] = "/tmp/zelm_pack_XXXXXX";
    int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    FILE* f = fdopen(fd, "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    files.push_back(name);
    return name;
  }
  std::unique_ptr<Manlyz> a = std::make_unique<Manlyz>();
  std::vector<std::string> files;
};

TEST_F(SourceReader, DifferenceFormDecodesAndHidesPositions) {
  // The explicit length keeps the leading zero byte, which would end a C string. The expected text
  // is each byte less the one before: 0x62 - 0x01 is 'a', 0xC4 - 0x62 is 'b'.
  ASSERT_EQ(Mopenpack(a.get(), writeFile(std::string("\x00\x01\x62\xC4", 4)).c_str()), 0);
  EXPECT_STREQ(a->text, "ab");
  EXPECT_TRUE(a->encrypted);
  ASSERT_EQ(Mreadtok(a.get()), 0);
  EXPECT_STREQ(a->tokenText, "ab");
  LogCapture log;
  Maffligne(a.get());
  EXPECT_EQ(log.messages(), std::vector<std::string>{"(!) File is encrypted!\n"});
  // Mgetligne appends, so the "at " already in the buffer must survive in front of the notice.
  char buffer[64] = "at ";
  Mgetligne(a.get(), buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "at (!) File is encrypted!\n");
}

TEST_F(SourceReader, ShortScrambledTexts) {
  struct Row {
    std::string bytes;
    const char* text;
    bool encrypted;
  } rows[] = {
      {std::string("\x00\x01\x63", 3), "b", true},
      {std::string("\x00\x05", 2), "", true},
      {std::string("\x00", 1), "", true},
      {std::string("\x01\x02\x03\x04x", 5), "    x", true},
      {"abc", "abc", false},
      {"", "", false},
  };
  for (const Row& r : rows) {
    ASSERT_EQ(Mopenpack(a.get(), writeFile(r.bytes).c_str()), 0);
    EXPECT_STREQ(a->text, r.text);
    EXPECT_EQ(a->encrypted, r.encrypted);
  }
}

TEST_F(SourceReader, MissingFileIsMinusOne) { EXPECT_EQ(Mopenpack(a.get(), "/nonexistent/zelm/pack.pkg"), -1); }

std::string openedPath;
char memoryPackage[] = "var z = 3;;";

FILE* memoryOpener(const char* path, const char* mode) {
  openedPath = path;
  // The size leaves out the terminating NUL, so the stream ends after the 11 characters of the
  // package.
  return fmemopen(memoryPackage, sizeof memoryPackage - 1, mode);
}

TEST_F(SourceReader, FilesOpenThroughTheInstalledOpener) {
  MsetPackageOpener(memoryOpener);
  // EXPECT lets the test go on after a failed open; ASSERT would return with memoryOpener still
  // installed.
  EXPECT_EQ(Mopenpack(a.get(), "pkg/z.pkg"), 0);
  MsetPackageOpener(nullptr);
  EXPECT_EQ(openedPath, "pkg/z.pkg");
  EXPECT_STREQ(a->text, "var z = 3;;");
  EXPECT_FALSE(a->encrypted);
}

TEST_F(SourceReader, EmptyTextEndsAtOnceInBothPasses) {
  ASSERT_EQ(VRK_MopenpackS(a.get(), ""), 0);
  EXPECT_EQ(Mreadtok(a.get()), -2);
  Mreinitpack(a.get());
  EXPECT_EQ(Mreadtok(a.get()), -2);
}

TEST_F(SourceReader, PushBackAndRewindGiveTheSameStream) {
  ASSERT_EQ(VRK_MopenpackS(a.get(), "fun f(x) = x;;"), 0);
  std::string first;
  while (Mreadtok(a.get()) == 0) first += std::string(a->tokenText) + " ";
  EXPECT_EQ(first, "fun f ( x ) = x ;; ");
  Mreinitpack(a.get());
  ASSERT_EQ(Mreadtok(a.get()), 0);
  a->pushedBack = 1;
  ASSERT_EQ(Mreadtok(a.get()), 0);
  EXPECT_STREQ(a->tokenText, "fun");
  ASSERT_EQ(Mreadtok(a.get()), 0);
  EXPECT_STREQ(a->tokenText, "f");
  // A push-back pending at the rewind must be dropped, or the next read would give "f" again
  // instead of "fun".
  a->pushedBack = 1;
  Mreinitpack(a.get());
  ASSERT_EQ(Mreadtok(a.get()), 0);
  EXPECT_STREQ(a->tokenText, "fun");
}

TEST_F(SourceReader, LexicalErrorsStickUntilRewind) {
  LogCapture log;
  ASSERT_EQ(VRK_MopenpackS(a.get(), "a \"open"), 0);
  EXPECT_EQ(Mreadtok(a.get()), 0);
  EXPECT_EQ(Mreadtok(a.get()), -1);
  EXPECT_STREQ(a->tokenText, "");
  // The error repeats rather than turning into -2, so a caller cannot take a broken text for a
  // finished one.
  EXPECT_EQ(Mreadtok(a.get()), -1);
  Mreinitpack(a.get());
  EXPECT_EQ(Mreadtok(a.get()), 0);
}

TEST_F(SourceReader, PositionOfAPlainText) {
  ASSERT_EQ(VRK_MopenpackS(a.get(), "var x = 1;;\nvar y = ?;;"), 0);
  for (int i = 0; i < 8; i++) Mreadtok(a.get());
  char buffer[128] = "";
  Mgetligne(a.get(), buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "(!) Line #2:\nvar y ??" "= ?;;\n");
}

TEST_F(SourceReader, OpenStringLimit) {
  LogCapture log;
  std::string fits(4094, 'I');
  EXPECT_EQ(Mopenstring(a.get(), fits.c_str()), 0);
  EXPECT_EQ(Mreadtok(a.get()), -1);
  // One character more than the longest accepted text gives -3, and no text is left open.
  std::string longer(4095, 'I');
  EXPECT_EQ(Mopenstring(a.get(), longer.c_str()), -3);
  EXPECT_EQ(a->text, nullptr);
  EXPECT_EQ(Mopenstring(a.get(), "fun [I] I"), 0);
  // A type text is rewound between Mopenstring and its first token, the same order TPtypgraph
  // keeps.
  Mreinitpack(a.get());
  EXPECT_EQ(Mreadtok(a.get()), 0);
  EXPECT_STREQ(a->tokenText, "fun");
  char buffer[16] = "";
  Mgetligne(a.get(), buffer, sizeof buffer);
  // A type text has no position to report, so the buffer stays empty.
  EXPECT_STREQ(buffer, "");
}

int upperCodec(char* buffer, unsigned, unsigned length, unsigned*) {
  for (unsigned i = 0; i < length; i++) buffer[i] = static_cast<char>(toupper(buffer[i]));
  return 0;
}

// Asks for twice the room, then writes the text twice.
int doublingCodec(char* buffer, unsigned capacity, unsigned length, unsigned* newLength) {
  if (capacity < 2 * length) {
    *newLength = 2 * length;
    // -1 together with a larger *newLength asks for room; the chain then calls the codec again
    // with enough capacity.
    return -1;
  }
  std::memcpy(buffer + length, buffer, length);
  *newLength = 2 * length;
  return 0;
}

int markingCodec(char*, unsigned, unsigned, unsigned*) { return 7; }

TEST_F(SourceReader, CodecChainRunsInOrderAndMayGrowTheText) {
  // The text must come from malloc, since the chain may replace the block to make it grow; t is
  // therefore passed by address and freed at the end.
  char* t = static_cast<char*>(std::malloc(4));
  std::memcpy(t, "abc", 4);
  unsigned n = 3;
  EXPECT_EQ(McodecCall(&t, &n), 0);
  EXPECT_STREQ(t, "abc");
  ASSERT_EQ(McodecRegister(doublingCodec), 0);
  ASSERT_EQ(McodecRegister(upperCodec), 0);
  EXPECT_EQ(McodecCall(&t, &n), 0);
  // Doubling turns 3 characters into 6. upperCodec never sets its length argument, so the 6 has to
  // carry through it.
  EXPECT_EQ(n, 6u);
  EXPECT_STREQ(t, "ABCABC");
  std::free(t);
}

TEST_F(SourceReader, CodecMarkSetsEncryptedAndChainIsBounded) {
  ASSERT_EQ(McodecRegister(markingCodec), 0);
  ASSERT_EQ(VRK_MopenpackS(a.get(), "x"), 0);
  EXPECT_TRUE(a->encrypted);
  EXPECT_STREQ(a->text, "x");
  // Counting starts at 1 because markingCodec already holds the first place.
  for (int i = 1; i < CODEC_CHAIN_SIZE; i++) ASSERT_EQ(McodecRegister(upperCodec), 0);
  EXPECT_EQ(McodecRegister(upperCodec), -1);
}

}  // namespace
