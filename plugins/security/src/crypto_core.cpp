// The cryptography of the security natives on Crypto++ (see crypto_core.h).
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include "crypto_core.h"

#include <crypto++/aes.h>
#include <crypto++/filters.h>
#include <crypto++/hex.h>
#include <crypto++/md5.h>
#include <crypto++/modes.h>
#include <crypto++/osrng.h>
#include <crypto++/rsa.h>
#include <crypto++/secblock.h>
#include <crypto++/sha.h>

namespace security {

namespace {

using CryptoPP::byte;

// Crypto++ takes its input as `byte` pointers, while callers here pass plain `void` memory. The
// size always travels separately, so NUL bytes in the data are ordinary bytes.
const byte* bytesOf(const void* p) { return static_cast<const byte*>(p); }

// Key material is decoded into memory that is wiped when it goes.
CryptoPP::SecByteBlock keyFromHex(const std::string& text) {
  // With nothing attached, the decoder keeps its output in a queue of its own. MessageEnd must
  // come before MaxRetrievable, so that the size used for the block covers all the decoded bytes.
  CryptoPP::HexDecoder decoder;
  decoder.Put(reinterpret_cast<const byte*>(text.data()), text.size());
  decoder.MessageEnd();
  CryptoPP::SecByteBlock key(static_cast<size_t>(decoder.MaxRetrievable()));
  decoder.Get(key, key.size());
  return key;
}

// Works for public and private keys alike, since both offer BERDecode and GetModulus. Text that is
// not the expected DER structure makes BERDecode throw. The modulus is measured before the caller
// does any arithmetic with the key, because the cost of an RSA operation grows steeply with its
// size: 16384 bits pass, 16385 throw.
template <typename Key>
void decodeKey(Key& key, const std::string& hex) {
  CryptoPP::SecByteBlock der = keyFromHex(hex);
  CryptoPP::ArraySource source(der, der.size(), true);
  key.BERDecode(source);
  unsigned bits = key.GetModulus().BitCount();
  if (bits > MAX_MODULUS_BITS) {
    throw CryptoPP::InvalidArgument("key modulus of " + std::to_string(bits) + " bits exceeds " +
                                    std::to_string(MAX_MODULUS_BITS));
  }
}

// The digest length is a compile-time constant of the hash, so the buffer fits exactly: MD5 gives
// 16 bytes and 32 digits, SHA-512 gives 64 bytes and 128 digits.
template <typename Hash>
std::string digestHex(const void* bytes, size_t size) {
  byte digest[Hash::DIGESTSIZE];
  Hash().CalculateDigest(digest, bytesOf(bytes), size);
  return toHex(digest, sizeof digest);
}

// The AES block is 16 bytes for every key length, so the vector takes the first 32 digits of an
// encrypted text.
constexpr size_t IV_SIZE = CryptoPP::AES::BLOCKSIZE;

}  // namespace

// The source pumps everything inside its constructor, so `out` is complete when the statement
// ends. Each filter owns the one attached to it, which is why the `new` objects need no delete;
// the sink holds only a reference to `out`.
std::string toHex(const void* bytes, size_t size) {
  std::string out;
  CryptoPP::ArraySource(bytesOf(bytes), size, true, new CryptoPP::HexEncoder(new CryptoPP::StringSink(out)));
  return out;
}

std::string fromHex(const std::string& text) {
  std::string out;
  CryptoPP::StringSource(text, true, new CryptoPP::HexDecoder(new CryptoPP::StringSink(out)));
  return out;
}

// `out` is assigned only at the very end, so a failed validation or an exception leaves the
// caller's pair as it was.
bool makeRsaKeyPair(unsigned bits, KeyPair& out) {
  CryptoPP::AutoSeededRandomPool pool;
  CryptoPP::InvertibleRSAFunction parameters;
  parameters.GenerateRandomWithKeySize(pool, bits);
  CryptoPP::RSA::PrivateKey privateKey(parameters);
  CryptoPP::RSA::PublicKey publicKey(parameters);
  if (!privateKey.Validate(pool, 3) || !publicKey.Validate(pool, 3)) return false;
  KeyPair pair;
  CryptoPP::HexEncoder privateHex(new CryptoPP::StringSink(pair.privateHex));
  privateKey.DEREncode(privateHex);
  // DEREncode does not end the message; MessageEnd does, pushing whatever the encoder still holds
  // into `pair`. Both encoders must be finished before `pair` is moved from.
  privateHex.MessageEnd();
  CryptoPP::HexEncoder publicHex(new CryptoPP::StringSink(pair.publicHex));
  publicKey.DEREncode(publicHex);
  publicHex.MessageEnd();
  out = std::move(pair);
  return true;
}

// The message must fit one OAEP block, the modulus bytes less 42 for SHA-1: a 2048-bit key takes
// 256 - 42 = 214 bytes, and a longer message throws. The pool feeds the random padding, so equal
// messages give different texts.
std::string rsaEncrypt(const void* message, size_t size, const std::string& publicHex) {
  CryptoPP::RSA::PublicKey key;
  decodeKey(key, publicHex);
  CryptoPP::AutoSeededRandomPool pool;
  CryptoPP::RSAES_OAEP_SHA_Encryptor encryptor(key);
  std::string cipher;
  CryptoPP::ArraySource(bytesOf(message), size, true,
                        new CryptoPP::PK_EncryptorFilter(pool, encryptor, new CryptoPP::StringSink(cipher)));
  return toHex(cipher.data(), cipher.size());
}

// A text of the wrong length, or one whose padding does not check out under this key, throws from
// the filter, so a returned message has passed the OAEP check.
std::string rsaDecrypt(const std::string& cipherHex, const std::string& privateHex) {
  std::string cipher = fromHex(cipherHex);
  CryptoPP::RSA::PrivateKey key;
  decodeKey(key, privateHex);
  CryptoPP::AutoSeededRandomPool pool;
  CryptoPP::RSAES_OAEP_SHA_Decryptor decryptor(key);
  std::string message;
  CryptoPP::StringSource(cipher, true,
                         new CryptoPP::PK_DecryptorFilter(pool, decryptor, new CryptoPP::StringSink(message)));
  return message;
}

std::string aesKey() {
  CryptoPP::AutoSeededRandomPool pool;
  CryptoPP::SecByteBlock key(CryptoPP::AES::DEFAULT_KEYLENGTH);
  pool.GenerateBlock(key, key.size());
  return toHex(key, key.size());
}

// A 17-byte message pads to 32 bytes and gains the 16-byte vector in front, so it returns (16 +
// 32) * 2 = 96 digits. SetKeyWithIV throws unless the key decodes to 16, 24 or 32 bytes.
std::string aesEncrypt(const void* message, size_t size, const std::string& keyHex) {
  CryptoPP::AutoSeededRandomPool pool;
  byte iv[IV_SIZE];
  pool.GenerateBlock(iv, sizeof iv);
  CryptoPP::SecByteBlock key = keyFromHex(keyHex);
  CryptoPP::CBC_Mode<CryptoPP::AES>::Encryption encryption;
  encryption.SetKeyWithIV(key, key.size(), iv, sizeof iv);
  std::string cipher;
  CryptoPP::ArraySource(bytesOf(message), size, true,
                        new CryptoPP::StreamTransformationFilter(encryption, new CryptoPP::StringSink(cipher)));
  return toHex(iv, sizeof iv) + toHex(cipher.data(), cipher.size());
}

std::string aesDecrypt(const std::string& textHex, const std::string& keyHex) {
  std::string text = fromHex(textHex);
  // This check keeps the subtraction below from wrapping around. A text of exactly 16 bytes passes
  // it, but then the filter throws, since padded text has at least one block.
  if (text.size() < IV_SIZE) throw CryptoPP::InvalidArgument("text shorter than its initialisation vector");
  CryptoPP::SecByteBlock key = keyFromHex(keyHex);
  CryptoPP::CBC_Mode<CryptoPP::AES>::Decryption decryption;
  decryption.SetKeyWithIV(key, key.size(), reinterpret_cast<const byte*>(text.data()), IV_SIZE);
  std::string message;
  CryptoPP::ArraySource(reinterpret_cast<const byte*>(text.data()) + IV_SIZE, text.size() - IV_SIZE, true,
                        new CryptoPP::StreamTransformationFilter(decryption, new CryptoPP::StringSink(message)));
  return message;
}

std::string md5Hex(const void* bytes, size_t size) { return digestHex<CryptoPP::Weak1::MD5>(bytes, size); }
std::string sha256Hex(const void* bytes, size_t size) { return digestHex<CryptoPP::SHA256>(bytes, size); }
std::string sha512Hex(const void* bytes, size_t size) { return digestHex<CryptoPP::SHA512>(bytes, size); }

}  // namespace security
