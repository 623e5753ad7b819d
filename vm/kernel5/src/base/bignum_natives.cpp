// The natives of the "BigNum" package over the CR routines, their table and its registration.
// Registered by ZELMloadBN when the kernel loads its system packages.
#include "base/bignum_natives.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/base_support.h"
#include "base/bignum.h"
#include "machine.h"
#include "packages.h"
#include "string_values.h"

namespace {

// A number copied out of its block, so that the routines never run on heap words that an
// allocation could move.
struct Big {
  short limb[CR_LIMBS];
};

// The number held by a BigN value; false for NIL and for anything that is not a BigN block.
bool readBig(const Mmachine* m, int32_t w, Big& out) {
  int32_t b = MBblock(m, w);
  if (b < 0 || MMtype(m, b) != TYPEBUF || MMsize(m, b) < BIGNUM_VALUE_WORDS) return false;
  memcpy(out.limb, MMstart(m, b), CR_BYTES);
  return true;
}

// The N topmost values as numbers, the first argument deepest.
template <int N>
bool readBigs(const Mmachine* m, Big (&v)[N]) {
  for (int i = 0; i < N; i++) {
    if (!readBig(m, MMget(m, N - 1 - i), v[i])) return false;
  }
  return true;
}

// Replaces the arguments by `w`; a native without arguments pushes it.
int leaveWord(Mmachine* m, int32_t nargs, int32_t w) {
  if (nargs == 0) return MMpush(m, w);
  MBresult(m, nargs, w);
  return 0;
}

int leaveNil(Mmachine* m, int32_t nargs) { return leaveWord(m, nargs, NIL); }

// A fresh BigN block in place of the arguments; NIL and -1 when the heap cannot supply it.
int leaveBig(Mmachine* m, int32_t nargs, const Big& r) {
  int32_t b = MMmalloc(m, BIGNUM_VALUE_WORDS, TYPEBUF);
  if (b < 0) {
    leaveNil(m, nargs);
    return -1;
  }
  memcpy(MMstart(m, b), r.limb, CR_BYTES);
  return leaveWord(m, nargs, PTOO(b));
}

// A new string of these bytes in place of the arguments; NIL and -1 when memory runs out.
int leaveBytes(Mmachine* m, int32_t nargs, const char* bytes, int32_t n) {
  int32_t pp = MMgetPP(m);
  if (Mpushstrblocn(m, bytes, n) != 0) {
    MMsetPP(m, pp);
    leaveNil(m, nargs);
    return -1;
  }
  if (nargs > 0) MBreplaceArgs(m, nargs);
  return 0;
}

int pushBig(Mmachine* m, const Big& v) {
  int32_t b = MMmalloc(m, BIGNUM_VALUE_WORDS, TYPEBUF);
  if (b < 0) return -1;
  memcpy(MMstart(m, b), v.limb, CR_BYTES);
  return MMpush(m, PTOO(b));
}

// A block size argument, or 0 when it is NIL or out of range.
int32_t chunkOf(int32_t w) {
  if (w == NIL) return 0;
  int32_t k = OTOI(w);
  return k >= BIGNUM_MIN_CHUNK && k <= BIGNUM_MAX_CHUNK ? k : 0;
}

// Padding bytes drawn from rand(): they only hide the block boundary, nothing depends on them
// being unpredictable.
void randomBytes(char (&bytes)[CR_BYTES]) {
  for (char& c : bytes) c = static_cast<char>(rand() & 0xff);
}

template <void (*op)(short*)>
int nullary(Mmachine* m) {
  Big r;
  op(r.limb);
  return leaveBig(m, 0, r);
}

template <void (*op)(const short*, short*)>
int unary(Mmachine* m) {
  Big v[1];
  if (!readBigs(m, v)) return leaveNil(m, 1);
  Big r;
  op(v[0].limb, r.limb);
  return leaveBig(m, 1, r);
}

template <void (*op)(const short*, const short*, short*)>
int binary(Mmachine* m) {
  Big v[2];
  if (!readBigs(m, v)) return leaveNil(m, 2);
  Big r;
  op(v[0].limb, v[1].limb, r.limb);
  return leaveBig(m, 2, r);
}

template <void (*op)(const short*, const short*, const short*, short*)>
int ternary(Mmachine* m) {
  Big v[3];
  if (!readBigs(m, v)) return leaveNil(m, 3);
  Big r;
  op(v[0].limb, v[1].limb, v[2].limb, r.limb);
  return leaveBig(m, 3, r);
}

// BigPgcd hands its arguments to the routine the other way round.
void pgcdSwapped(const short* a, const short* b, short* out) { CRpgcd(b, a, out); }

int bigDiv(Mmachine* m) {
  Big v[2];
  Big q;
  if (!readBigs(m, v) || CRdiv(v[0].limb, v[1].limb, q.limb) != 0) return leaveNil(m, 2);
  return leaveBig(m, 2, q);
}

int bigCmp(Mmachine* m) {
  Big v[2];
  if (!readBigs(m, v)) return leaveNil(m, 2);
  return leaveWord(m, 2, ITOO(CRcmp(v[0].limb, v[1].limb)));
}

int bigToInt(Mmachine* m) {
  Big v[1];
  if (!readBigs(m, v)) return leaveNil(m, 1);
  return leaveWord(m, 1, ITOO(CRtoInt(v[0].limb)));
}

int bigFromInt(Mmachine* m) {
  int32_t w = MMget(m, 0);
  if (w == NIL) return leaveNil(m, 1);
  Big r;
  CRfromInt(OTOI(w), r.limb);
  return leaveBig(m, 1, r);
}

int bigPrimal(Mmachine* m) {
  int32_t w = MMget(m, 0);
  Big r;
  if (w == NIL || CRfindPrimal(r.limb, OTOI(w)) != 0) return leaveNil(m, 1);
  return leaveBig(m, 1, r);
}

int bigFromString(Mmachine* m) {
  std::string bytes;
  if (!MBreadString(m, MMget(m, 0), &bytes)) return leaveNil(m, 1);
  Big r;
  CRfromString(bytes.data(), r.limb, static_cast<int>(bytes.size()));
  return leaveBig(m, 1, r);
}

// The text readers: a text holding a NUL is a bad text, not one cut short.
template <int (*parse)(const char*, short*)>
int fromText(Mmachine* m) {
  std::string text;
  Big r;
  if (!MBreadString(m, MMget(m, 0), &text) || text.find('\0') != std::string::npos || parse(text.c_str(), r.limb) != 0)
    return leaveNil(m, 1);
  return leaveBig(m, 1, r);
}

int bigToString(Mmachine* m) {
  Big v[1];
  if (!readBigs(m, v)) return leaveNil(m, 1);
  char bytes[CR_BYTES + 1];
  int n;
  CRtoString(bytes, v[0].limb, &n);
  return leaveBytes(m, 1, bytes, n);
}

int bigToStringn(Mmachine* m) {
  Big v[1];
  int32_t kWord = MMget(m, 0);
  int32_t k = OTOI(kWord);
  if (kWord == NIL || k < 0 || k > BIGNUM_MAX_CHUNK || !readBig(m, MMget(m, 1), v[0])) return leaveNil(m, 2);
  char bytes[CR_BYTES + 1];
  CRtoStringn(bytes, v[0].limb, k);
  return leaveBytes(m, 2, bytes, k);
}

int bigToAsc(Mmachine* m) {
  Big v[1];
  if (!readBigs(m, v)) return leaveNil(m, 1);
  char text[CR_HEX_TEXT];
  char* end = CRtoAsc(text, v[0].limb);
  return leaveBytes(m, 1, text, static_cast<int32_t>(end - text));
}

int bigToDec(Mmachine* m) {
  Big v[1];
  if (!readBigs(m, v)) return leaveNil(m, 1);
  char text[CR_DEC_TEXT];
  CRtoDec(v[0].limb, text);
  return leaveBytes(m, 1, text, static_cast<int32_t>(strlen(text)));
}

// The string in stack slot `slot` cut into numbers of k bytes each, the last one padded with
// random bytes, then a count block whose low byte says how many padding bytes to drop.
int bigListFromString(Mmachine* m) {
  int32_t k = chunkOf(MMget(m, 0));
  if (k == 0 || MBstring(m, MMget(m, 1)) < 0) return leaveNil(m, 2);
  m->pp++;
  int32_t slot = MMgetPP(m);
  int32_t length = MMsizestr(m, MBstring(m, MMgetbase(m, slot, 0)));
  int32_t full = length / k;
  int32_t rest = length % k;
  int32_t count = 0;
  auto source = [&] { return MMstartstr(m, OTOP(MMgetbase(m, slot, 0))); };  // re-read after each push
  auto fail = [&] {
    MMsetPP(m, slot);
    MMset(m, 0, NIL);
    return -1;
  };
  for (int32_t i = 0; i < full; i++, count++) {
    Big v;
    CRfromString(source() + static_cast<int64_t>(i) * k, v.limb, k);
    if (pushBig(m, v)) return fail();
  }
  char pad[CR_BYTES];
  if (rest) {
    randomBytes(pad);
    memcpy(pad, source() + static_cast<int64_t>(full) * k, static_cast<size_t>(rest));
    Big v;
    CRfromString(pad, v.limb, k);
    if (pushBig(m, v)) return fail();
    count++;
  }
  randomBytes(pad);
  pad[0] = static_cast<char>(rest ? k - rest : 0);
  Big countBlock;
  CRfromString(pad, countBlock.limb, k);
  if (pushBig(m, countBlock) || MMpush(m, NIL) || MBmakeList(m, count + 1)) return fail();
  MBreplaceArgs(m, 1);
  return 0;
}

// The low k bytes of every number but the last, cut by the count block's low byte. A list whose
// count asks to drop more than it holds, or that holds something other than numbers, gives NIL.
int bigListToString(Mmachine* m) {
  int32_t k = chunkOf(MMget(m, 0));
  if (k == 0) return leaveNil(m, 2);
  int64_t n = 0;
  Big last;
  for (int32_t cell = MMget(m, 1); cell != NIL; n++) {
    int32_t b = MBcell(m, cell);
    // A list longer than the heap could hold is a cycle.
    if (b < 0 || n > m->heapTop || !readBig(m, MMfetch(m, b, 0), last)) return leaveNil(m, 2);
    cell = MMfetch(m, b, 1);
  }
  if (n == 0) return leaveNil(m, 2);
  int64_t total = static_cast<int64_t>(k) * (n - 1) - (last.limb[0] & 0xff);
  if (total < 0 || total > MB_STRING_MAX) return leaveNil(m, 2);
  int32_t s = MBnewString(m, total);
  if (s < 0) {
    leaveNil(m, 2);
    return -1;
  }
  char* out = MMstartstr(m, s);
  int64_t written = 0;
  for (int32_t cell = MMget(m, 2); written < total; cell = MMfetch(m, OTOP(cell), 1)) {
    Big v;
    readBig(m, MMfetch(m, OTOP(cell), 0), v);
    char bytes[CR_BYTES + 1];
    CRtoStringn(bytes, v.limb, k);
    int64_t take = total - written < k ? total - written : k;
    memcpy(out + written, bytes, static_cast<size_t>(take));
    written += take;
  }
  MBreplaceArgs(m, 2);
  return 0;
}

}  // namespace

const NativeDefinition bignum[BIGNUM_ROWS] = {
    {"BigN", NATIVE_TYPE, nullptr, 0},
    {"BigFromString", 1, "fun [S] BigN", NATIVE_FUNCTION(bigFromString)},
    {"BigToString", 1, "fun [BigN] S", NATIVE_FUNCTION(bigToString)},
    {"BigFromAsc", 1, "fun [S] BigN", NATIVE_FUNCTION(fromText<CRfromAsc>)},
    {"BigToAsc", 1, "fun [BigN] S", NATIVE_FUNCTION(bigToAsc)},
    {"BigRand", 0, "fun [] BigN", NATIVE_FUNCTION(nullary<CRrand>)},
    {"BigPrimal", 1, "fun [I] BigN", NATIVE_FUNCTION(bigPrimal)},
    {"BigAdd", 2, "fun [BigN BigN] BigN", NATIVE_FUNCTION(binary<CRadd>)},
    {"BigSub", 2, "fun [BigN BigN] BigN", NATIVE_FUNCTION(binary<CRsub>)},
    {"BigXor", 2, "fun [BigN BigN] BigN", NATIVE_FUNCTION(binary<CRxor>)},
    {"BigMod", 2, "fun [BigN BigN] BigN", NATIVE_FUNCTION(binary<CRmodn>)},
    {"BigMuln", 3, "fun [BigN BigN BigN] BigN", NATIVE_FUNCTION(ternary<CRmuln>)},
    {"BigExpn", 3, "fun [BigN BigN BigN] BigN", NATIVE_FUNCTION(ternary<CRexpn>)},
    {"BigInvn", 2, "fun [BigN BigN] BigN", NATIVE_FUNCTION(binary<CRinv>)},
    {"BigDiv", 2, "fun [BigN BigN] BigN", NATIVE_FUNCTION(bigDiv)},
    {"BigMul", 2, "fun [BigN BigN] BigN", NATIVE_FUNCTION(binary<CRmul>)},
    {"BigPgcd", 2, "fun [BigN BigN] BigN", NATIVE_FUNCTION(binary<pgcdSwapped>)},
    {"BigCmp", 2, "fun [BigN BigN] I", NATIVE_FUNCTION(bigCmp)},
    {"BigToStringn", 2, "fun [BigN I] S", NATIVE_FUNCTION(bigToStringn)},
    {"BigListToString", 2, "fun [[BigN r1] I] S", NATIVE_FUNCTION(bigListToString)},
    {"BigListFromString", 2, "fun [S I] [BigN r1]", NATIVE_FUNCTION(bigListFromString)},
    {"BigNul", 0, "fun [] BigN", NATIVE_FUNCTION(nullary<CRnul>)},
    {"BigFromInt", 1, "fun [I] BigN", NATIVE_FUNCTION(bigFromInt)},
    {"BigToInt", 1, "fun [BigN] I", NATIVE_FUNCTION(bigToInt)},
    {"BigNeg", 1, "fun [BigN] BigN", NATIVE_FUNCTION(unary<CRneg>)},
    {"BigFromDec", 1, "fun [S] BigN", NATIVE_FUNCTION(fromText<CRfromDec>)},
    {"BigToDec", 1, "fun [BigN] S", NATIVE_FUNCTION(bigToDec)},
    {"BigTime", 0, "fun [] BigN", NATIVE_FUNCTION(nullary<CRtime>)},
};

int ZELMloadBN(Mmachine* m) { return PKhardpak2(m, "BigNum", BIGNUM_ROWS, bignum); }
