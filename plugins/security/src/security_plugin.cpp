// The security plugin: its entry and exit, loaded under the key "security", and the nine natives
// of "SecurityEngine.pkg-1.0", which hand script strings to crypto_core and its results back.
#include <crypto++/cryptlib.h>

#include <string>

#include "crypto_core.h"
#include "guards.h"
#include "security_natives.h"
#include "plugin_kernel.h"
#include "value_builders.h"

namespace {

// The bytes of a string argument, NULs included; false for NIL or a value that is no string.
bool bytesArg(Mmachine* m, int32_t value, std::string& out) { return zelm::stringArg(m, value, out); }

// A key argument is text: it ends at its first NUL byte.
bool keyArg(Mmachine* m, int32_t value, std::string& out) {
  if (!zelm::stringArg(m, value, out)) return false;
  out.resize(out.find('\0') == std::string::npos ? out.size() : out.find('\0'));
  return true;
}

// Pushes a result string, or NIL with -1 when memory runs out.
int pushResult(Mmachine* m, const std::string& bytes) {
  if (zelm::pushString(m, bytes) == 0) return 0;
  ww->MMpush(m, NIL);
  return -1;
}

// Runs `produce` (bool(std::string& out)) for a native of `arity` arguments, still on the stack:
// a library error is logged with the native's line and gives NIL, like a refused argument.
template <typename Produce>
int answer(Mmachine* m, const char* name, int arity, Produce&& produce) {
  return zelm::runGuarded(m, name, arity, [&]() -> int {
    std::string out;
    bool ok = false;
    try {
      ok = produce(out);
    } catch (const CryptoPP::Exception& e) {
      ww->MMechostr(0, "%s Error : %s \n", name, e.what());
    }
    for (int i = 0; i < arity; i++) ww->MMpull(m);
    return ok ? pushResult(m, out) : ww->MMpush(m, NIL);
  });
}

// The natives of two arguments: data (full length) below, key (text) on top.
template <typename Transform>
int dataAndKey(Mmachine* m, const char* name, Transform&& transform) {
  return answer(m, name, 2, [&](std::string& out) {
    std::string data, key;
    if (!bytesArg(m, ww->MMget(m, 1), data) || !keyArg(m, ww->MMget(m, 0), key) || key.empty()) return false;
    out = transform(data, key);
    return true;
  });
}

template <typename Digest>
int digest(Mmachine* m, const char* name, Digest&& hexDigest) {
  return answer(m, name, 1, [&](std::string& out) {
    std::string data;
    if (!bytesArg(m, ww->MMget(m, 0), data)) return false;
    out = hexDigest(data.data(), data.size());
    return true;
  });
}

}  // namespace

int RSAgetKeyPair(Mmachine* m) {
  return zelm::runGuarded(m, "_RSAgetKeyPair", 1, [&]() -> int {
    int32_t size = ww->MMget(m, 0);
    if (size == NIL) return 0;
    int bits = OTOI(size);
    if (bits < security::MIN_KEY_BITS || bits > security::MAX_KEY_BITS) {
      ww->MMechostr(0, "_RSAgetKeyPair Error : key size %d not in %d..%d \n", bits, security::MIN_KEY_BITS,
                    security::MAX_KEY_BITS);
      ww->MMset(m, 0, NIL);
      return 0;
    }
    security::KeyPair pair;
    bool made = false;
    try {
      made = security::makeRsaKeyPair(static_cast<unsigned>(bits), pair);
      if (!made) ww->MMechostr(0, "_RSAgetKeyPair Privilege Error\n");
    } catch (const CryptoPP::Exception& e) {
      ww->MMechostr(0, "_RSAgetKeyPair Error : %s \n", e.what());
    }
    if (!made) {
      ww->MMset(m, 0, NIL);
      return 0;
    }
    ww->MMpull(m);
    if (zelm::pushString(m, pair.privateHex) || zelm::pushString(m, pair.publicHex) || zelm::pushTuple(m, 2)) {
      return -1;
    }
    return 0;
  });
}

int RSAencryptMessage(Mmachine* m) {
  return dataAndKey(m, "_RSAencryptMessage", [](const std::string& message, const std::string& key) {
    return security::rsaEncrypt(message.data(), message.size(), key);
  });
}

int RSAdecryptMessage(Mmachine* m) { return dataAndKey(m, "_RSAdecryptMessage", security::rsaDecrypt); }

int AESgetKey(Mmachine* m) {
  return answer(m, "_AESgetKey", 0, [](std::string& out) {
    out = security::aesKey();
    return true;
  });
}

int AESencryptMessage(Mmachine* m) {
  return dataAndKey(m, "_AESencryptMessage", [](const std::string& message, const std::string& key) {
    return security::aesEncrypt(message.data(), message.size(), key);
  });
}

int AESdecryptMessage(Mmachine* m) { return dataAndKey(m, "_AESdecryptMessage", security::aesDecrypt); }

int MD5value(Mmachine* m) { return digest(m, "_MD5value", security::md5Hex); }
int SHA256value(Mmachine* m) { return digest(m, "_SHA256value", security::sha256Hex); }
int SHA512value(Mmachine* m) { return digest(m, "_SHA512value", security::sha512Hex); }

namespace {

const NativeDefinition sSecurityDef[] = {
    {"_RSAgetKeyPair", 1, "fun [I] [S S]", NATIVE_FUNCTION(RSAgetKeyPair)},
    {"_RSAencryptMessage", 2, "fun [S S] S", NATIVE_FUNCTION(RSAencryptMessage)},
    {"_RSAdecryptMessage", 2, "fun [S S] S", NATIVE_FUNCTION(RSAdecryptMessage)},
    {"_AESgetKey", 0, "fun [] S", NATIVE_FUNCTION(AESgetKey)},
    {"_AESencryptMessage", 2, "fun [S S] S", NATIVE_FUNCTION(AESencryptMessage)},
    {"_AESdecryptMessage", 2, "fun [S S] S", NATIVE_FUNCTION(AESdecryptMessage)},
    {"_MD5value", 1, "fun [S] S", NATIVE_FUNCTION(MD5value)},
    {"_SHA256value", 1, "fun [S] S", NATIVE_FUNCTION(SHA256value)},
    {"_SHA512value", 1, "fun [S] S", NATIVE_FUNCTION(SHA512value)},
};

}  // namespace

int LoadSecurity(Mmachine* m) {
  ww->MMechostr(2, "\n");
  ww->MMechostr(2, " > Loading Security Support\n");
  int k = ww->PKhardpak2(m, "SecurityEngine.pkg-1.0", sizeof sSecurityDef / sizeof sSecurityDef[0], sSecurityDef);
  ww->MMechostr(2, " > Successfully Loaded\n\n");
  return k;
}

int ZelmSecurityLoadPlugin(Mmachine* m, CBmachine* table) {
  zelm::keepKernel(m, table);
  return LoadSecurity(m);
}

int ZelmSecurityUnloadPlugin() {
  ww->MMechostr(2, "\n");
  ww->MMechostr(2, " > Unloading Security Support\n");
  ww->MMechostr(2, " > Successfully unloaded\n\n");
  return 0;
}
