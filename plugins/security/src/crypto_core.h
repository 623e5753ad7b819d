// The cryptography behind the security natives, free of the machine: RSA key pairs and RSAES-OAEP
// with SHA-1, AES-CBC with PKCS #7 padding and a random IV in front, MD5, SHA-256 and SHA-512, all
// with keys and cipher texts as upper-case hexadecimal text. The natives and the tests call these.
#pragma once

#include <cstddef>
#include <string>

namespace security {

// Key sizes that a script may ask for: smaller ones are weak or refused by the library, larger ones
// keep the VM thread busy for minutes.
constexpr int MIN_KEY_BITS = 512;
constexpr int MAX_KEY_BITS = 8192;
// The largest modulus the encryption natives take from a script's key.
constexpr unsigned MAX_MODULUS_BITS = 16384;

std::string toHex(const void* bytes, size_t size);
// Characters that are not hexadecimal digits are skipped; lower case reads like upper case.
std::string fromHex(const std::string& text);

struct KeyPair {
  std::string privateHex;  // PKCS #8 PrivateKeyInfo, DER
  std::string publicHex;   // X.509 SubjectPublicKeyInfo, DER
};
// A fresh key pair of `bits` (already checked by the caller); false when the generated keys fail
// their validation. Library errors are thrown as CryptoPP::Exception.
bool makeRsaKeyPair(unsigned bits, KeyPair& out);

// These throw CryptoPP::Exception (with the library's text, or ours for a refused key or text).
std::string rsaEncrypt(const void* message, size_t size, const std::string& publicHex);
std::string rsaDecrypt(const std::string& cipherHex, const std::string& privateHex);
std::string aesKey();
std::string aesEncrypt(const void* message, size_t size, const std::string& keyHex);
std::string aesDecrypt(const std::string& textHex, const std::string& keyHex);

std::string md5Hex(const void* bytes, size_t size);
std::string sha256Hex(const void* bytes, size_t size);
std::string sha512Hex(const void* bytes, size_t size);

}  // namespace security
