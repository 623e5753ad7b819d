// "AudioCmp.pkg" as scripts use it: the codec's life as a pointer block, NIL and destroyed
// codecs, the noise level, gates changing their string in place, and the line of a cut stream.
#include <string>

#include "more_packages.h"
#include "plugin_fixture.h"
#include "record_refusals.h"

namespace {

// The script helpers build inputs and read results. rep adds one character per call, so it suits
// short strings. zeros joins two halves, plus one character when n is odd (5 gives 2 + 2 + 1), so
// its depth grows only with the logarithm of n and it can make strings of millions. flags lists
// the first byte of each record: a zero flag is a record of 1 byte, any other flag starts one of
// 34 bytes.
const char* helpers = R"(
typeof codec = GsmCodec;;
fun rep(c, n) = if n <= 0 then "" else strcat (ctoa c) (rep c n - 1);;
fun zeros(n) = if n <= 1 then ctoa 0 else let zeros n / 2 -> h in strcatn h::h::(if n & 1 then ctoa 0 else "")::nil;;
fun flags(s) = if (strlen s) == 0 then "" else
  let nth_char s 0 -> f in strcat (itoa f) (flags substr s (if f then 34 else 1) (strlen s));;
)";

class AudioCmpTest : public PluginTest {
 protected:
  void SetUp() override {
    boot("vuviz2a24");
    // The helpers come before the first evaluate because they declare the global codec that it
    // sets.
    ASSERT_EQ(compile(helpers), 0) << log->text();
    ASSERT_EQ(evaluate("set codec = _AudioGsmInit; 0"), 1) << log->text();
  }
  // Runs while the machine is still up, hence before the base class. A test may already have
  // destroyed its codec, which only makes the call answer 0. The noise level is set without naming
  // a codec, so it is put back here for the tests that follow.
  void TearDown() override {
    evaluate("_AudioGsmDestroy codec");
    evaluate("_AudioGsmSetNoiseLevel 50");
    PluginTest::TearDown();
  }
  std::string text(const std::string& e) {
    // EXPECT rather than ASSERT, since a googletest ASSERT can only stand in a function returning
    // void.
    EXPECT_EQ(evaluate(e), 1) << e << log->text();
    return resultString();
  }
  int number(const std::string& e) {
    EXPECT_EQ(evaluate(e), 1) << e << log->text();
    return resultInt();
  }
};

TEST_F(AudioCmpTest, FramesBecomeRecordsAndComeBack) {
  // 330 bytes are two frames of 160 and a rest of 10. The frame of 128s is silence in 8 bits and
  // gives flag 0, the frame of 0s is loud and gives flag 1, and the rest leaves no record.
  EXPECT_EQ(text("flags _AudioGsmEncode strcat rep 128 160 rep 0 170 codec"), "01");
  EXPECT_EQ(number("strlen _AudioGsmEncode rep 0 159 codec"), 0);
  EXPECT_EQ(number("strlen _AudioGsmDecode _AudioGsmEncode rep 0 320 codec codec"), 320);
  // 640 bytes are 320 samples of 16 bits, hence two frames. At level 0 the same input is no longer
  // taken as silence, so both flags turn from 0 to 1.
  EXPECT_EQ(text("flags _AudioGsmEncode16 rep 0 640 codec"), "00");
  EXPECT_EQ(number("_AudioGsmSetNoiseLevel 0"), 0);
  EXPECT_EQ(text("flags _AudioGsmEncode16 rep 0 640 codec"), "11");
  EXPECT_EQ(number("_AudioGsmSetNoiseLevel nil"), -1);
  // One silent record of a single byte gives back 160 samples: 160 bytes of 0x80 in 8 bits, 320
  // zero bytes in 16 bits.
  EXPECT_EQ(text("_AudioGsmDecode ctoa 0 codec"), std::string(160, '\x80'));
  EXPECT_EQ(text("_AudioGsmDecode16 ctoa 0 codec"), std::string(320, '\0'));
}

TEST_F(AudioCmpTest, ACodecIsDestroyedOnce) {
  EXPECT_EQ(number("_AudioGsmDestroy codec"), 1);
  EXPECT_EQ(number("_AudioGsmDestroy codec"), 0);
  for (const char* e : {"_AudioGsmEncode rep 0 160 codec", "_AudioGsmDecode ctoa 0 codec",
                        "_AudioGsmEncode16 rep 0 320 codec", "_AudioGsmDecode16 ctoa 0 codec"}) {
    // evaluate still succeeds with a destroyed codec: the native answers NIL instead of stopping
    // the script.
    ASSERT_EQ(evaluate(e), 1) << e;
    EXPECT_EQ(result(), NIL) << e;
  }
  EXPECT_EQ(number("_AudioGsmDestroy nil"), 0);
  EXPECT_TRUE(log->contains("MMpullPointer: Zelm pointer is NIL\n"));
}

TEST_F(AudioCmpTest, NilArgumentsGiveNil) {
  for (const char* e :
       {"_AudioCrunch4bit nil", "_AudioDecrunch4bit nil", "_AudioCrunch2bit nil", "_AudioDecrunch2bit nil",
        "_AudioUninterpol2 nil", "_AudioInterpol2 nil", "_AudioGsmEncode nil codec", "_AudioGsmDecode nil codec",
        "_AudioGsmEncode16 nil codec", "_AudioGsmDecode16 nil codec", "_AudioGsmEncode \"x\" nil",
        "_AudioGsmDecode16 \"x\" nil", "_AudioNoiseGate8 nil 1 1", "_AudioNoiseGate16 nil 1 1",
        "_AudioNormalyse8 nil", "_AudioNormalyse16 nil", "_AudioGetLevel8 nil", "_AudioGetLevel16 nil"}) {
    ASSERT_EQ(evaluate(e), 1) << e << log->text();
    EXPECT_EQ(result(), NIL) << e;
  }
}

// The natives of a codec handed words that are none: NIL and their line. (_AudioGsmDestroy deletes
// what its word names, if anything.)
TEST_F(AudioCmpTest, WordsThatAreNoCodecAreRefused) {
  std::vector<RecordNative> natives;
  for (int i = 0; i < base_audiocmp_count; i++) {
    const NativeDefinition& row = base_audiocmp[i];
    // Rows without a type are passed over first, because a std::string cannot be made from a null
    // pointer.
    if (row.type && std::string(row.type).find("GsmCodec] S") != std::string::npos) {
      natives.push_back({row.name, reinterpret_cast<NativeFunction>(row.value), 2, 1, ""});
    }
  }
  // Without this count, a changed type text could leave the list short or empty and the check
  // below would pass while testing less.
  ASSERT_EQ(natives.size(), 4u);
  expectRecordsRefused(m, *log, natives);
}

TEST_F(AudioCmpTest, PackingLevelsAndResampling) {
  // 171 is 0xAB and 205 is 0xCD; the high four bits of each make 0xAC.
  EXPECT_EQ(text("_AudioCrunch4bit strcat ctoa 171 ctoa 205"), "\xAC");
  // 204 is 11 00 11 00 in binary, and each pair becomes the top two bits of a byte. The length 4
  // is given because the expected string contains zero bytes.
  EXPECT_EQ(text("_AudioDecrunch2bit ctoa 204"), std::string("\xC0\x00\xC0\x00", 4));
  // Means go between neighbours, 10 15 20 25 30, and the last sample is repeated to reach twice
  // the length.
  EXPECT_EQ(text("_AudioInterpol2 strcatn (ctoa 10)::(ctoa 20)::(ctoa 30)::nil"), "\x0A\x0F\x14\x19\x1E\x1E");
  EXPECT_EQ(number("_AudioGetLevel8 strcat ctoa 128 ctoa 128"), 128);
  // A single byte holds no whole 16-bit sample, so the level is 0.
  EXPECT_EQ(number("_AudioGetLevel16 ctoa 200"), 0);
}

TEST_F(AudioCmpTest, GatesAndNormalisersChangeTheirStringInPlace) {
  // The native's own result is dropped and s is read afterwards, which shows that the string
  // itself changed. 120 lies 8 away from the middle value 128, within the level of 10.
  EXPECT_EQ(text("let rep 120 8 -> s in (_AudioNoiseGate8 s 10 4; s)"), std::string(8, '\x80'));
  EXPECT_EQ(number("let rep 120 8 -> s in (_AudioNoiseGate8 s 10 4) == s"), 1);
  // With these lengths the gate leaves the string as it was: 0x78 is 120.
  for (const char* length : {"0", "(-1)", "1000000000", "nil"}) {
    EXPECT_EQ(text(std::string("let rep 120 8 -> s in (_AudioNoiseGate8 s 10 ") + length + "; s)"),
              std::string(8, '\x78'))
        << length;
  }
  // The middle value 128 stays, while the peak 16 above it is stretched to 255.
  EXPECT_EQ(text("let strcat ctoa 128 ctoa 144 -> s in (_AudioNormalyse8 s; s)"), "\x80\xFF");
  EXPECT_EQ(number("let strcat ctoa 128 ctoa 144 -> s in (_AudioNormalyse16 s) == s"), 1);
}

TEST_F(AudioCmpTest, ACutStreamDecodesItsWholeRecordsAndSaysSo) {
  // The second record has flag 1 but none of its 33 further bytes. Only the silent one is decoded:
  // 160 samples of 2 bytes.
  EXPECT_EQ(number("strlen _AudioGsmDecode16 strcat ctoa 0 ctoa 1 codec"), 320);
  EXPECT_TRUE(log->contains("AudioGsmDecode : truncated record dropped\n"));
  // A million silent records are 160 million samples; a sound above 1 GiB is not made at all.
  EXPECT_EQ(number("let _AudioGsmDecode zeros 1000000 codec -> s in if (nth_char s 0) == 128 && (nth_char s 159999999) "
                   "== 128 then strlen s else 0"),
            160000000);
  // 3400000 records of 320 bytes would be 1088000000 bytes, just over the 1073741824 of 1 GiB.
  EXPECT_EQ(evaluate("_AudioGsmDecode16 zeros 3400000 codec"), 1);
  EXPECT_EQ(result(), NIL);
}

}  // namespace
