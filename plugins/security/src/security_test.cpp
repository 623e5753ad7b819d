// The security natives through the real loader and interpreter, checked against published test
// vectors and against openssl(1), which must read and decrypt what they write and the reverse.
#include <crypto++/rsa.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "crypto_core.h"
#include "process_probes.h"
#include "plugin_fixture.h"

namespace {

// Written apart from security::toHex, so the expected values do not lean on the code under test.
// The `unsigned char` keeps bytes above 127 from giving a negative index: 0xA5 gives digit 10,
// 'A', then digit 5.
std::string hexOf(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Reads two digits at a time and drops an odd last one, so "0A1" gives one byte. A pair that does
// not start with a hexadecimal digit makes stoi throw.
std::string bytesOf(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

// The temporary stream closes at the end of the statement, so the file is complete on disk before
// a following openssl command reads it.
void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A Zelm string literal of printable ASCII.
std::string literal(const std::string& text) { return "\"" + text + "\""; }

// Each test boots the plugin afresh and gets a directory of its own for the files it exchanges
// with openssl. Natives are reached through script expressions, and refusals are judged by the
// result together with the captured log.
class SecurityTest : public PluginTest {
 protected:
  void SetUp() override {
    boot("security");
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/zelm_security_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    shellOutput("rm -rf '" + dir + "'");
    PluginTest::TearDown();
  }

  // A native that answers NIL reads back as the text "nil", which the refusal tests compare with.
  // A failed evaluation is reported with the log but does not stop the test.
  std::string eval(const std::string& expression) {
    EXPECT_EQ(evaluate(expression), 1) << expression << "\n" << log->text();
    return resultString();
  }
  // A fresh key pair: private, then public.
  std::pair<std::string, std::string> keyPair(int bits) {
    // The script joins both keys into one string, because only one string result is read back.
    // Hexadecimal text holds no space, so the first space is the border between the two.
    std::string both = eval("let _RSAgetKeyPair " + std::to_string(bits) + " -> [a b] in strcat a strcat \" \" b");
    size_t space = both.find(' ');
    EXPECT_NE(space, std::string::npos) << both;
    return {both.substr(0, space), both.substr(space + 1)};
  }
  std::string path(const char* name) const { return dir + "/" + name; }
  bool logged(const std::string& text) const { return log->text().find(text) != std::string::npos; }
  // Forgets what was logged so far (the old capture must let go of the log first).
  void freshLog() {
    log.reset();
    log = std::make_unique<LogCapture>();
  }

  // Stands inside single quotes in the shell commands, so it must never contain a quote itself.
  std::string dir;
};

// The 56-byte SHA-256 message matters for its length: with one padding byte and the 8-byte length
// it needs 65 bytes, one more than a block, so the padding spills into a second block. The empty
// MD5 message shows that an empty string is hashed and not refused.
TEST_F(SecurityTest, DigestsMatchThePublishedVectors) {
  struct Vector {
    const char* native;
    const char* message;
    const char* digest;
  } vectors[] = {
      {"_MD5value", "", "D41D8CD98F00B204E9800998ECF8427E"},
      {"_MD5value", "a", "0CC175B9C0F1B6A831C399E269772661"},
      {"_MD5value", "abc", "900150983CD24FB0D6963F7D28E17F72"},
      {"_MD5value", "message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
      {"_SHA256value", "abc", "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"},
      {"_SHA256value", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248D6A61D20638B8E5C026930C3E6039A33CE45964FF2167F6ECEDD419DB06C1"},
      {"_SHA512value", "abc",
       "DDAF35A193617ABACC417349AE20413112E6FA4E89A97EA20A9EEEE64B55D39A2192992A274FC1A836BA3C23A3FEEBBD"
       "454D4423643CE80E2A9AC94FA54CA49F"},
  };
  for (const Vector& v : vectors) {
    EXPECT_EQ(eval(std::string(v.native) + " " + literal(v.message)), v.digest) << v.native << " " << v.message;
  }
  // NIL is compared as a value here, since eval would turn it into text.
  ASSERT_EQ(evaluate("_SHA256value nil"), 1);
  EXPECT_EQ(result(), NIL);
}

TEST_F(SecurityTest, DigestsCoverEveryByteOfStringsHoldingNuls) {
  // The explicit length of 6 keeps the bytes after the first NUL, where construction from the
  // literal alone would stop at "a".
  std::string data("a\0b\0\0c", 6);
  writeFile(path("data"), data);
  // Shows first that the script literal really holds all six bytes, so that a digest mismatch
  // below points at the native and not at the string escapes.
  ASSERT_EQ(evaluate("strlen \"a\\000b\\000\\000c\""), 1);
  ASSERT_EQ(resultInt(), 6);
  struct {
    const char* native;
    const char* openssl;
  } digests[] = {{"_MD5value", "md5"}, {"_SHA256value", "sha256"}, {"_SHA512value", "sha512"}};
  for (const auto& d : digests) {
    // The `-r` form prints the digest before the file name, and cut keeps the first field with its
    // line end; hence the "\n" added to the native's result. openssl writes lower case, so its
    // digits are raised before comparing.
    std::string peer = shellOutput(std::string("openssl dgst -") + d.openssl + " -r '" + path("data") + "' | cut -d' ' -f1");
    for (char& c : peer) c = static_cast<char>(toupper(c));
    EXPECT_EQ(eval(std::string(d.native) + " \"a\\000b\\000\\000c\"") + "\n", peer) << d.native;
  }
}

TEST_F(SecurityTest, KeyPairsReadInOpensslAndMessagesCrossBothWays) {
  auto [privateHex, publicHex] = keyPair(1024);
  // The private structure also carries the modulus and public exponent next to the secret numbers,
  // so its text is the longer one.
  EXPECT_GT(privateHex.size(), publicHex.size());
  EXPECT_EQ(privateHex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  writeFile(path("private.der"), bytesOf(privateHex));
  writeFile(path("public.der"), bytesOf(publicHex));
  EXPECT_NE(shellOutput("openssl pkey -inform DER -in '" + path("private.der") + "' -noout -text 2>&1").find("1024 bit"),
            std::string::npos);
  EXPECT_NE(shellOutput("openssl pkey -pubin -inform DER -in '" + path("public.der") + "' -noout -text 2>&1")
                .find("1024 bit"),
            std::string::npos);

  // pkeyutl pads with PKCS #1 v1.5 unless told otherwise, so the mode and both hashes are named to
  // match the RSAES-OAEP with SHA-1 of the natives.
  const std::string oaep = " -pkeyopt rsa_padding_mode:oaep -pkeyopt rsa_oaep_md:sha1 -pkeyopt rsa_mgf1_md:sha1";
  std::string cipher = eval("_RSAencryptMessage \"to openssl\" " + literal(publicHex));
  // A cipher text is as long as the modulus: 1024 bits are 128 bytes, or 256 digits.
  EXPECT_EQ(cipher.size(), 256u);
  writeFile(path("cipher"), bytesOf(cipher));
  EXPECT_EQ(shellOutput("openssl pkeyutl -decrypt -inkey '" + path("private.der") + "' -keyform DER -in '" + path("cipher") +
                  "'" + oaep),
            "to openssl");

  writeFile(path("message"), "from openssl");
  shellOutput("openssl pkeyutl -encrypt -pubin -inkey '" + path("public.der") + "' -keyform DER -in '" + path("message") +
        "' -out '" + path("cipher2") + "'" + oaep);
  EXPECT_EQ(eval("_RSAdecryptMessage " + literal(hexOf(fileBytes(path("cipher2")))) + " " + literal(privateHex)),
            "from openssl");

  // OAEP is randomised, and a 1024-bit key takes 128 - 42 bytes at most.
  EXPECT_NE(eval("_RSAencryptMessage \"to openssl\" " + literal(publicHex)), cipher);
  std::string longest(86, 'x');
  // The calls nest without brackets: the encryption takes the message and the public key, and its
  // result and the private key are the two arguments of the decryption.
  EXPECT_EQ(eval("_RSAdecryptMessage _RSAencryptMessage " + literal(longest) + " " + literal(publicHex) + " " +
                 literal(privateHex)),
            longest);
  EXPECT_EQ(eval("_RSAencryptMessage " + literal(longest + "x") + " " + literal(publicHex)), "nil");
  EXPECT_TRUE(logged("_RSAencryptMessage Error : ")) << log->text();
}

TEST_F(SecurityTest, RsaRefusesBadKeysAndTexts) {
  auto [privateHex, publicHex] = keyPair(512);
  auto [otherPrivate, otherPublic] = keyPair(512);
  std::string cipher = eval("_RSAencryptMessage \"m\" " + literal(publicHex));
  std::string damaged = cipher;
  // Changes one digit of the sixth byte and always to a different one. Length and alphabet stay
  // right, so the refusal has to come from decryption itself.
  damaged[10] = damaged[10] == '0' ? '1' : '0';
  // A null `line` marks arguments refused before any cryptography, where no log line is required;
  // the other rows must also log the library's error. Dropping two digits leaves 63 bytes for a
  // 64-byte modulus, "00FF" is no DER key, and the swapped keys are well-formed DER of the wrong
  // structure.
  struct {
    std::string expression;
    const char* line;
  } cases[] = {
      {"_RSAdecryptMessage " + literal(cipher) + " " + literal(otherPrivate), "_RSAdecryptMessage Error : "},
      {"_RSAdecryptMessage " + literal(damaged) + " " + literal(privateHex), "_RSAdecryptMessage Error : "},
      {"_RSAdecryptMessage " + literal(cipher.substr(2)) + " " + literal(privateHex), "_RSAdecryptMessage Error : "},
      {"_RSAencryptMessage \"m\" \"00FF\"", "_RSAencryptMessage Error : "},
      {"_RSAencryptMessage \"m\" " + literal(privateHex), "_RSAencryptMessage Error : "},
      {"_RSAdecryptMessage " + literal(cipher) + " " + literal(publicHex), "_RSAdecryptMessage Error : "},
      {"_RSAencryptMessage nil " + literal(publicHex), nullptr},
      {"_RSAencryptMessage \"m\" nil", nullptr},
      {"_RSAdecryptMessage " + literal(cipher) + " \"\"", nullptr},
  };
  for (const auto& c : cases) {
    freshLog();
    EXPECT_EQ(eval(c.expression), "nil") << c.expression;
    if (c.line) {
      EXPECT_TRUE(logged(c.line)) << c.expression << "\n" << log->text();
    }
  }
  // Key text may carry line breaks and lower case, as stored keys do.
  std::string folded;
  // After every 64 digits the script text gets an escaped line end, which the interpreter turns
  // into a real one. The decoder skips it, so the key comes out unchanged.
  for (size_t i = 0; i < privateHex.size(); i++) {
    folded += static_cast<char>(tolower(privateHex[i]));
    if (i % 64 == 63) folded += "\\n";
  }
  EXPECT_EQ(eval("_RSAdecryptMessage " + literal(cipher) + " " + literal(folded)), "m");
}

TEST_F(SecurityTest, AKeyWithAHugeModulusIsRefusedBeforeAnyArithmetic) {
  CryptoPP::RSA::PublicKey huge;
  // 2^16400 takes 16401 bits, 17 above the limit, and adding 1 makes it odd without lengthening
  // it. It need not be a product of two primes, because decodeKey only counts the bits.
  CryptoPP::Integer modulus = CryptoPP::Integer::Power2(16400) + 1;
  huge.Initialize(modulus, 65537);
  std::string der;
  // The sink appends straight to `der`, so no MessageEnd is needed before reading it.
  CryptoPP::StringSink sink(der);
  huge.DEREncode(sink);
  EXPECT_EQ(eval("_RSAencryptMessage \"m\" " + literal(hexOf(der))), "nil");
  EXPECT_TRUE(log->contains("_RSAencryptMessage Error : key modulus of 16401 bits exceeds 16384 \n")) << log->text();
}

TEST_F(SecurityTest, KeyPairSizesOutsideTheRangeGiveNil) {
  // 511 and 8193 lie just outside the range on either side. 16384 is refused here although the
  // encryption natives accept a modulus of that size.
  for (int bits : {256, 16384, -1, 511, 8193}) {
    freshLog();
    ASSERT_EQ(evaluate("_RSAgetKeyPair " + std::to_string(bits)), 1);
    EXPECT_EQ(result(), NIL) << bits;
    EXPECT_TRUE(log->contains("_RSAgetKeyPair Error : key size " + std::to_string(bits) + " not in 512..8192 \n"))
        << log->text();
  }
  // NIL as the size is passed through silently, unlike a number out of range, which is why the log
  // must not mention the native.
  freshLog();
  ASSERT_EQ(evaluate("_RSAgetKeyPair nil"), 1);
  EXPECT_EQ(result(), NIL);
  EXPECT_FALSE(log->contains("_RSAgetKeyPair")) << log->text();
}

TEST_F(SecurityTest, AesTextsCrossWithOpensslForEveryKeyLength) {
  for (int bytes : {16, 24, 32}) {
    // Gives a key of the wanted length with a first byte unlike the rest: 16 bytes read as 01
    // followed by fifteen times 5A.
    std::string key = hexOf(std::string(static_cast<size_t>(bytes), '\x5a').replace(0, 1, "\x01"));
    std::string message = "seventeen bytes!!";
    std::string text = eval("_AESencryptMessage " + literal(message) + " " + literal(key));
    // Seventeen bytes need two blocks once padded, so 32 digits of vector are followed by 64
    // digits of cipher text.
    ASSERT_EQ(text.size(), 32u + 64u) << bytes;
    // openssl takes the vector as an option, so only the part after the first 32 digits goes into
    // the file.
    writeFile(path("aes"), bytesOf(text.substr(32)));
    std::string cipher = "-aes-" + std::to_string(bytes * 8) + "-cbc -K " + key + " -iv ";
    EXPECT_EQ(shellOutput("openssl enc -d " + cipher + text.substr(0, 32) + " -in '" + path("aes") + "'"), message);

    std::string iv = "000102030405060708090A0B0C0D0E0F";
    writeFile(path("plain"), "openssl wrote this");
    // With `-K` openssl uses the key as given and writes the bare cipher text, so the vector is
    // put in front below to give the layout the native reads. The output is binary and must be
    // captured byte for byte.
    std::string peer = hexOf(shellOutput("openssl enc " + cipher + iv + " -in '" + path("plain") + "'"));
    EXPECT_EQ(eval("_AESdecryptMessage " + literal(iv + peer) + " " + literal(key)), "openssl wrote this");
  }
}

TEST_F(SecurityTest, AesTextsCarryAFreshVectorAndRoundTripTheEdges) {
  std::string key = eval("_AESgetKey");
  EXPECT_EQ(key.size(), 32u);
  EXPECT_EQ(key.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  EXPECT_NE(eval("_AESgetKey"), key);

  std::string empty = eval("_AESencryptMessage \"\" " + literal(key));
  // Padding always adds at least one byte, so an empty message still fills a block: 16 bytes of
  // vector and 16 of padding make 64 digits.
  EXPECT_EQ(empty.size(), 64u);
  EXPECT_EQ(eval("_AESdecryptMessage " + literal(empty) + " " + literal(key)), "");
  ASSERT_EQ(evaluate("strlen _AESencryptMessage \"0123456789abcdef\" " + literal(key)), 1);
  // A message of exactly one block gains a whole block of padding: 16 + 16 + 16 bytes are 96
  // digits.
  EXPECT_EQ(resultInt(), 96);

  std::string first = eval("_AESencryptMessage \"a\\000b\" " + literal(key));
  std::string second = eval("_AESencryptMessage \"a\\000b\" " + literal(key));
  EXPECT_NE(first, second);
  std::string lower;
  for (char c : second) lower += static_cast<char>(tolower(c));
  for (const std::string& text : {first, lower}) {
    EXPECT_EQ(eval("_AESdecryptMessage " + literal(text) + " " + literal(key)), std::string("a\0b", 3));
  }
}

TEST_F(SecurityTest, AesRefusesBadKeysAndTexts) {
  std::string key = "000102030405060708090A0B0C0D0E0F";
  std::string text = eval("_AESencryptMessage \"secret\" " + literal(key));
  // The vector's last byte flipped turns the padding byte 10 into 11; the wrong key is tried on a
  // text of a fixed vector, so that neither case depends on the random vector.
  std::string damaged = text;
  // In CBC the vector is XORed into the first decrypted block, so flipping the low bit of its last
  // byte flips the same bit of the last plain byte. The padding then claims eleven bytes of 0B
  // while the ones before it are still 0A, and the filter refuses it.
  damaged[31] = "0123456789ABCDEF"[std::stoi(damaged.substr(31, 1), nullptr, 16) ^ 1];
  writeFile(path("plain"), "secret");
  std::string fixed = std::string(32, '0') +
                      hexOf(shellOutput("openssl enc -aes-128-cbc -K " + key + " -iv " + std::string(32, '0') + " -in '" + path("plain") + "'"));
  // The short keys hold 15 bytes. The cut texts probe three borders: 30 digits are 15 bytes, less
  // than a vector; 32 are a vector with no block behind it; 40 leave 4 bytes, which is no whole
  // block.
  struct {
    std::string expression;
    const char* line;
  } cases[] = {
      {"_AESencryptMessage \"m\" \"000102030405060708090A0B0C0D0E\"", "_AESencryptMessage Error : "},
      {"_AESdecryptMessage " + literal(text) + " \"000102030405060708090A0B0C0D0E\"", "_AESdecryptMessage Error : "},
      {"_AESdecryptMessage " + literal(text.substr(0, 30)) + " " + literal(key), "_AESdecryptMessage Error : "},
      {"_AESdecryptMessage " + literal(text.substr(0, 32)) + " " + literal(key), "_AESdecryptMessage Error : "},
      {"_AESdecryptMessage " + literal(text.substr(0, 40)) + " " + literal(key), "_AESdecryptMessage Error : "},
      {"_AESdecryptMessage " + literal(fixed) + " \"0F0102030405060708090A0B0C0D0E0F\"", "_AESdecryptMessage Error : "},
      {"_AESdecryptMessage " + literal(damaged) + " " + literal(key), "_AESdecryptMessage Error : "},
      {"_AESdecryptMessage nil " + literal(key), nullptr},
      {"_AESencryptMessage \"m\" nil", nullptr},
  };
  for (const auto& c : cases) {
    freshLog();
    EXPECT_EQ(eval(c.expression), "nil") << c.expression;
    if (c.line) {
      EXPECT_TRUE(logged(c.line)) << c.expression << "\n" << log->text();
    }
  }
}

TEST_F(SecurityTest, NoKeyReachesTheLog) {
  auto [privateHex, publicHex] = keyPair(512);
  std::string key = eval("_AESgetKey");
  // One byte is too short for either native, so both calls fail and log an error while holding a
  // real key. The log is not renewed in this test, so it also covers the making of the keys.
  eval("_AESdecryptMessage \"00\" " + literal(key));
  eval("_RSAdecryptMessage \"00\" " + literal(privateHex));
  EXPECT_FALSE(logged(key));
  // Searching for the first 64 digits also catches a key that was logged only in part.
  EXPECT_FALSE(logged(privateHex.substr(0, 64)));
}

}  // namespace
