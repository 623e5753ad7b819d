// The signature mixer, signed pack names, and the natives that sign environments, the machine and
// files or digest a file.
#include "signatures.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/md5.h"
#include "channels.h"
#include "environments.h"
#include "log.h"
#include "machine.h"
#include "partitions.h"
#include "records.h"
#include "string_values.h"

unsigned char bufIncSign[SC_SIGN_LENGTH + 1];
int lastIncSign = 0;

static const char kAlphabet[] = "0123456789abcdefghijklmnopqrstuv";
constexpr int SC_FILE_BLOCK = 1024;

static int mixStep(int b, int c) {
  int32_t t = static_cast<int32_t>(static_cast<uint32_t>(b) * static_cast<uint32_t>(c) + 1u);
  t += t >> 8;
  return t & 0xFF;
}

// Every byte goes through sixteen multiply steps: the incoming carry lands on the current position,
// the next fifteen results on the bytes after it, and the last result becomes the next carry. The
// position restarts on every call.
static void feed(unsigned char* state, int* carry, const unsigned char* data, int length) {
  int p = 0;
  int b = *carry;
  for (int i = 0; i < length; i++) {
    int c = static_cast<signed char>(data[i]);
    state[p] = static_cast<unsigned char>(state[p] + b);
    for (int k = 1; k < SC_SIGN_LENGTH; k++) {
      b = mixStep(b, c);
      int q = (p + k) % SC_SIGN_LENGTH;
      state[q] = static_cast<unsigned char>(state[q] + b);
    }
    b = mixStep(b, c);
    *carry = b;
    p = (p + SC_SIGN_LENGTH - 1) % SC_SIGN_LENGTH;
  }
}

static void readOut(const unsigned char* state, char* out) {
  for (int i = 0; i < SC_SIGN_LENGTH; i++) out[i] = kAlphabet[(state[i] >> 2) & 31];
  out[SC_SIGN_LENGTH] = 0;
}

int SCincSignInit() {
  memset(bufIncSign, 0, sizeof bufIncSign);
  lastIncSign = 0;
  return 0;
}

int SCincSign(const void* data, int length, char* out) {
  if (length > 0 && data) feed(bufIncSign, &lastIncSign, static_cast<const unsigned char*>(data), length);
  if (out) readOut(bufIncSign, out);
  return 0;
}

int SCincSignPackageName(const char* packageName) {
  const char* base = SCGetName(packageName);
  return SCincSign(base, static_cast<int>(strlen(base)) + 1, nullptr);
}

int SCsign(Mmachine*, const void* data, int length, const char* name, int kind, char* out, int outSize) {
  size_t nameLength = strlen(name);
  if (kind == 0) {
    if (nameLength + 1 > static_cast<size_t>(outSize)) return -1;
    memcpy(out, name, nameLength + 1);
    return 0;
  }
  if (kind != 1 || nameLength + 2 + SC_SIGN_LENGTH > static_cast<size_t>(outSize)) return -1;
  unsigned char state[SC_SIGN_LENGTH] = {};
  int carry = 0;
  if (length > 0 && data) feed(state, &carry, static_cast<const unsigned char*>(data), length);
  memcpy(out, name, nameLength);
  out[nameLength] = '#';
  readOut(state, out + nameLength + 1);
  return 0;
}

static std::string stringValue(const Mmachine* m, int32_t w) {
  int32_t b = OTOP(w);
  return std::string(MMstartstr(m, b), static_cast<size_t>(MMsizestr(m, b)));
}

// A new string block of `length` bytes, zero-terminated; -1 when the heap is exhausted.
static int32_t newString(Mmachine* m, int32_t length) {
  int32_t b = MMmalloc(m, length / 4 + 2, TYPEBUF);
  if (b < 0) return -1;
  MMsetsizestr(m, b, length);
  MMstartstr(m, b)[length] = 0;
  return b;
}

// Feeds the base name of every package of the chain from `env` on, one call each, up to the
// system table or the end of the chain. The walk allocates nothing, so the names it reads stay put;
// it takes no more steps than the heap has words, so a damaged chain cannot hold it for ever.
static void signChain(const Mmachine* m, int32_t env) {
  int32_t systemEnv = MMgetglobal(m, GLOBAL_SYSTEM_ENV);
  for (int32_t steps = m->heapTop + 1; ISREF(env) && env != systemEnv && steps > 0; steps--) {
    const char* name = Mbarestr(m, Mfield(m, Mfield(m, env, ENV_PACKAGE), PAK_NAME));
    if (name) SCincSignPackageName(name);
    env = Mfield(m, env, ENV_NEXT);
  }
}

static int pushSignature(Mmachine* m) {
  char text[SC_SIGN_LENGTH + 1];
  SCincSign(nullptr, 0, text);
  return Mpushstrbloc(m, text) ? -1 : 0;
}

int SCsignenv(Mmachine* m) {
  int32_t env = MMpull(m);
  SCincSignInit();
  signChain(m, env);
  return pushSignature(m);
}

int SCsignmachine(Mmachine* m) {
  SCincSignInit();
  int32_t cell = MMgetglobal(m, GLOBAL_CHANNELS);
  for (int32_t steps = m->heapTop + 1; ISREF(cell) && steps > 0; steps--) {
    signChain(m, Mfield(m, Mfield(m, cell, 0), CHN_ENV));
    cell = Mfield(m, cell, 1);
  }
  return pushSignature(m);
}

int SCfileSign(Mmachine* m) {
  int32_t p = MMpull(m);
  FILE* f = p == NIL ? nullptr : zelm_fopen(stringValue(m, p).c_str(), "rb");
  if (!f) return MMpush(m, NIL);
  SCincSignInit();
  unsigned char block[SC_FILE_BLOCK];
  size_t got;
  do {
    got = fread(block, 1, sizeof block, f);
    SCincSign(block, static_cast<int>(got), nullptr);
  } while (got == sizeof block);
  fclose(f);
  char text[SC_SIGN_LENGTH + 2] = "#";
  SCincSign(nullptr, 0, text + 1);
  int32_t s = newString(m, SC_SIGN_LENGTH + 1);
  if (s < 0) return -1;
  memcpy(MMstartstr(m, s), text, SC_SIGN_LENGTH + 1);
  return MMpush(m, PTOO(s));
}

int SCfilemd5(Mmachine* m) {
  if (MMget(m, 0) == NIL) return 0;
  int32_t s = newString(m, 32);
  if (s < 0) return -1;
  FILE* f = zelm_fopen(stringValue(m, MMget(m, 0)).c_str(), "rb");
  if (!f) {
    MMset(m, 0, NIL);
    return 0;
  }
  md5_context ctx;
  md5_starts(&ctx);
  unsigned char block[SC_FILE_BLOCK];
  size_t got;
  while ((got = fread(block, 1, sizeof block, f)) > 0) md5_update(&ctx, block, static_cast<int>(got));
  fclose(f);
  unsigned char digest[16];
  md5_finish(&ctx, digest);
  char* out = MMstartstr(m, s);
  for (int i = 0; i < 16; i++) {
    out[2 * i] = "0123456789abcdef"[digest[i] >> 4];
    out[2 * i + 1] = "0123456789abcdef"[digest[i] & 15];
  }
  MMset(m, 0, PTOO(s));
  return 0;
}

const NativeDefinition SCsignatureNatives[SC_SIGNATURE_NATIVE_COUNT] = {
    {"_signenv", 1, "fun [Env] S", NATIVE_FUNCTION(SCsignenv)},
    {"_signmachine", 0, "fun [] S", NATIVE_FUNCTION(SCsignmachine)},
    {"_fileSign", 1, "fun [P] S", NATIVE_FUNCTION(SCfileSign)},
    {"_filemd5", 1, "fun [P] S", NATIVE_FUNCTION(SCfilemd5)},
};
