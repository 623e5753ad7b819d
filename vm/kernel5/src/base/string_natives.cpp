// String natives of the "Zelm" package: length, concatenation, extraction, comparison, search,
// in-place edits, byte lists, the growing string buffer and the MD5 text of a string. Registered
// through the package table; the kernel and the plugins also call MBstrcat, MBstrcatn and MBsubstr.
#include <cctype>
#include <cstddef>
#include <cstring>
#include <vector>

#include "base/base_support.h"
#include "base/kernel_text.h"
#include "base/md5.h"
#include "base/zelm_natives.h"

namespace {

// Works on ASCII letters alone and ignores the locale: 'a' (97) becomes 65, while bytes of 128 and
// above pass through unchanged. Callers pass bytes as unsigned values, so such bytes arrive as 128
// to 255 and not as negative numbers.
int upper(int c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }
int lower(int c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

// Compares the bytes up to the first NUL of two strings, as unsigned bytes.
int compareNul(const Mmachine* m, int32_t a, int32_t b, bool fold) {
  const unsigned char* x = reinterpret_cast<const unsigned char*>(MMstartstr(m, a));
  const unsigned char* y = reinterpret_cast<const unsigned char*>(MMstartstr(m, b));
  int32_t nx = MBstrlenNul(m, a), ny = MBstrlenNul(m, b);
  for (int32_t i = 0;; i++) {
    // Past its end a string reads as 0, so the shorter one sorts first: "ab" against "abc" gives 0
    // - 99 = -99 at i = 2.
    int cx = i < nx ? x[i] : 0, cy = i < ny ? y[i] : 0;
    if (fold) {
      cx = lower(cx);
      cy = lower(cy);
    }
    // Stopping at cx == 0 is what ends the loop for equal strings, with 0 as the result. Otherwise
    // the byte difference is returned, so callers may rely on its sign but not on its size.
    if (cx != cy || cx == 0) return cx - cy;
  }
}

// Pops two strings and pushes the comparison as an integer. NIL sorts before a string and two NILs
// are equal, so a missing operand gives -1, 0 or 1 and not an error.
int strcompare(Mmachine* m, bool fold, const char* fn) {
  int32_t a = MBstring(m, MMget(m, 1)), b = MBstring(m, MMget(m, 0));
  int r;
  if (a < 0 || b < 0) {
    r = (a < 0 && b < 0) ? 0 : (a < 0 ? -1 : 1);
  } else {
    r = compareNul(m, a, b, fold);
  }
  MBresult(m, 2, ITOO(r));
  return MB_DONE(m, fn);
}

// Tries each start position in turn, folding both sides byte by byte. The caller must rule out a
// negative from; an empty pattern matches at from itself as long as from <= n.
int32_t findFolded(const char* text, int32_t n, const char* pattern, int32_t k, int32_t from) {
  // The sum is widened to 64 bits because from comes from the script: a start near the 32-bit
  // limit plus k would otherwise overflow and pass the bound that keeps text[j + i] inside the
  // text.
  for (int32_t j = from; static_cast<int64_t>(j) + k <= n; j++) {
    int32_t i = 0;
    while (i < k && lower(static_cast<unsigned char>(text[j + i])) ==
                        lower(static_cast<unsigned char>(pattern[i])))
      i++;
    if (i == k) return j;
  }
  return -1;
}

int32_t findExact(const char* text, int32_t n, const char* pattern, int32_t k, int32_t from) {
  // Without this test n - from would be negative and turn into a huge size_t. from == n is let
  // through, so an empty pattern is found at the very end: "" in "abcb" from 4 gives 4.
  if (from > n) return -1;
  const void* hit = memmem(text + from, static_cast<size_t>(n - from), pattern, static_cast<size_t>(k));
  return hit ? static_cast<int32_t>(static_cast<const char*>(hit) - text) : -1;
}

// Arguments are pattern, text and start, with the start on top of the stack. A NIL start is mapped
// to -1 and so shares the path of a negative one: no search is made and the result is NIL.
int strfindWith(Mmachine* m, bool fold, const char* fn) {
  int32_t p = MBstring(m, MMget(m, 2)), t = MBstring(m, MMget(m, 1)), ws = MMget(m, 0);
  int32_t from = ws == NIL ? -1 : OTOI(ws);
  int32_t found = -1;
  if (p >= 0 && t >= 0 && from >= 0) {
    const char* text = MMstartstr(m, t);
    const char* pattern = MMstartstr(m, p);
    int32_t n = MMsizestr(m, t), k = MMsizestr(m, p);
    found = fold ? findFolded(text, n, pattern, k, from) : findExact(text, n, pattern, k, from);
  }
  // Position 0 is a valid hit, so a failed search has to answer NIL and not a number.
  MBresult(m, 3, found < 0 ? NIL : ITOO(found));
  return MB_DONE(m, fn);
}

// Puts a copy of bytes [from, from + n) of the string at stack depth `depth` in place of the
// `nargs` arguments.
int copyRange(Mmachine* m, int32_t depth, int32_t from, int32_t n, int32_t nargs, const char* fn) {
  // The caller must have clipped from and n to the string, since nothing is checked here. The new
  // block stays off the stack until MBresult, and the arguments must remain in place until then
  // because the source is read from its slot.
  int32_t r = MBallocString(m, n);
  if (r < 0) return MB_NOMEM(m, fn);
  // The source is looked up again after the allocation, so that no block index or pointer taken
  // before it is relied on.
  int32_t s = OTOP(MMget(m, depth));
  memcpy(MMstartstr(m, r), MMstartstr(m, s) + from, static_cast<size_t>(n));
  MBresult(m, nargs, PTOO(r));
  return MB_DONE(m, fn);
}

// Puts the first na bytes of the string at stack depth `depth` followed by the first nb bytes of
// the one at depth - 1 in place of the `nargs` arguments. A string whose count is 0 is not read,
// so it may be NIL. Inlined into its callers: strcat runs in script loops, and its constant depth
// and counts then fold away.
inline __attribute__((always_inline)) int joinHeads(Mmachine* m, int32_t depth, int32_t na, int32_t nb,
                                                    int32_t nargs, const char* fn) {
  // The lengths are added in 64 bits, so two long strings cannot wrap to a small size before
  // MBallocString sees the total.
  int32_t r = MBallocString(m, static_cast<int64_t>(na) + nb);
  if (r < 0) return MB_NOMEM(m, fn);
  char* out = MMstartstr(m, r);
  if (na) MBcopyBytes(out, MMstartstr(m, OTOP(MMget(m, depth))), static_cast<size_t>(na));
  if (nb) MBcopyBytes(out + na, MMstartstr(m, OTOP(MMget(m, depth - 1))), static_cast<size_t>(nb));
  MBresult(m, nargs, PTOO(r));
  return MB_DONE(m, fn);
}

// Converts the argument in place and then returns a copy of it, so the script's own string changes
// too. The edit comes before the allocation and stays even if that fails. A NIL argument is left
// on the stack as the result.
int changeCase(Mmachine* m, int (*convert)(int), const char* fn) {
  int32_t s = MBstring(m, MMget(m, 0));
  if (s < 0) return MB_DONE(m, fn);
  char* p = MMstartstr(m, s);
  for (int32_t i = 0, n = MMsizestr(m, s); i < n; i++) p[i] = static_cast<char>(convert(static_cast<unsigned char>(p[i])));
  return copyRange(m, 0, 0, MMsizestr(m, s), 1, fn);
}

// Takes a plain char, so bytes above 127 need no cast as they would with isspace, and the locale
// plays no part.
bool isTrimmed(char c) { return c == ' ' || c == '\f' || c == '\n' || c == '\r' || c == '\t' || c == '\v'; }

// A string buffer made by strcatinit: its capacity, and the word behind the bytes that holds the
// used length. False for any block that strcatinit did not shape.
bool readBuffer(const Mmachine* m, int32_t w, int32_t* block, int32_t* capacity, int32_t* usedWord) {
  // Layout for capacity c: a size word holding c, then c / 4 + 1 words for the bytes and a NUL,
  // then the used length at word c / 4 + 2. With c = 4 that is 4 words, the used length being word
  // 3.
  int32_t b = MBstring(m, w);
  if (b < 0) return false;
  int32_t c = MMsizestr(m, b);
  // The size test must come before the fetch, which would read past the end of a shorter block.
  if (MMsize(m, b) < c / 4 + 3) return false;
  int32_t used = MMfetch(m, b, c / 4 + 2);
  // Holding used within 0..c is what lets MBstrcatblit compute capacity - used and write at that
  // offset without further checks.
  if (used < 0 || used > c) return false;
  *block = b;
  *capacity = c;
  *usedWord = c / 4 + 2;
  return true;
}

// Walks a list of strings: the total length of its non-NIL strings, or -1 for a malformed list or
// a total beyond what a string can hold.
int64_t listStringsLength(const Mmachine* m, int32_t list) {
  // A NIL list gives 0, which is distinct from the -1 of a malformed one, so MBstrcatn turns it
  // into an empty string.
  int64_t total = 0;
  for (int32_t w = list; w != NIL;) {
    int32_t cell = MBcell(m, w);
    if (cell < 0) return -1;
    int32_t s = MBstring(m, MMfetch(m, cell, 0));
    if (s >= 0) total += MMsizestr(m, s);
    // Tested at each cell, so the walk stops as soon as the limit is passed and the total that is
    // returned fits a string size.
    if (total > MB_STRING_MAX) return -1;
    w = MMfetch(m, cell, 1);
  }
  return total;
}

}  // namespace

int MBstrlen(Mmachine* m) {
  int32_t s = MBstring(m, MMget(m, 0));
  // This is the stored size, not the distance to the first NUL: embedded NULs count, and
  // ZELMstrtruncate does not change it.
  MMset(m, 0, s < 0 ? NIL : ITOO(MMsizestr(m, s)));
  return MB_DONE(m, "MBstrlen");
}

int MBstrcat(Mmachine* m) {
  int32_t a = MBstring(m, MMget(m, 1)), b = MBstring(m, MMget(m, 0));
  // Only two NILs give NIL. With one, the other string is still copied, so the result is a new
  // block that can be edited without changing the operand.
  if (a < 0 && b < 0) {
    MBresult(m, 2, NIL);
    return MB_DONE(m, "MBstrcat");
  }
  return joinHeads(m, 1, a < 0 ? 0 : MMsizestr(m, a), b < 0 ? 0 : MMsizestr(m, b), 2, "MBstrcat");
}

// Makes two passes over the list: the first checks the cells and adds up the lengths, the second
// copies into a block of exactly that size. Both must skip the same elements, or the copy would
// not fit the block.
int MBstrcatn(Mmachine* m) {
  int64_t total = listStringsLength(m, MMget(m, 0));
  if (total < 0) {
    MBdrop(m, 1);
    return MB_NIL(m, MB_ERR_INVALID, "MBstrcatn");
  }
  int32_t r = MBallocString(m, total);
  if (r < 0) return MB_NOMEM(m, "MBstrcatn");
  char* out = MMstartstr(m, r);
  // The list is taken from the stack again after the allocation. Its cells need no second check
  // because listStringsLength has already walked them.
  for (int32_t w = MMget(m, 0); w != NIL;) {
    int32_t cell = OTOP(w);
    int32_t s = MBstring(m, MMfetch(m, cell, 0));
    if (s >= 0) {
      MBcopyBytes(out, MMstartstr(m, s), static_cast<size_t>(MMsizestr(m, s)));
      out += MMsizestr(m, s);
    }
    w = MMfetch(m, cell, 1);
  }
  MBresult(m, 1, PTOO(r));
  return MB_DONE(m, "MBstrcatn");
}

int MBstrdup(Mmachine* m) {
  int32_t s = MBstring(m, MMget(m, 0));
  if (s < 0) {
    MBdrop(m, 1);
    return MB_NIL(m, MB_ERR_NIL, "MBstrdup");
  }
  return copyRange(m, 0, 0, MMsizestr(m, s), 1, "MBstrdup");
}

int MBsubstr(Mmachine* m) {
  int32_t s = MBstring(m, MMget(m, 2)), wa = MMget(m, 1), wl = MMget(m, 0);
  // The checks run from the first argument to the last, so with several NILs the code reported is
  // that of the earliest.
  int code = s < 0 ? MB_ERR_NIL_STRING : wa == NIL ? MB_ERR_NIL : wl == NIL ? MB_ERR_INVALID : MB_OK;
  if (code != MB_OK) {
    MBdrop(m, 3);
    return MB_NIL(m, code, "MBsubstr");
  }
  int64_t n = MMsizestr(m, s), a = OTOI(wa), l = OTOI(wl);
  // The end is taken from the start as given, before clamping: on "abcdef", start -3 with length 5
  // ends at 2 and gives "ab". The 64-bit types keep the sum from overflowing.
  int64_t end = a + l;
  // A negative end means "to the end of the string": 2 with -10 gives -8, hence "cdef". An end
  // that is small but not negative is kept, so 2 with -1 ends at 1 and gives "".
  if (end < 0 || end > n) end = n;
  int64_t from = a < 0 ? 0 : a;
  int64_t count = end > from ? end - from : 0;
  // An empty result is copied from offset 0, because a start such as 9 in a 6-byte string would
  // form a pointer outside it.
  return copyRange(m, 2, static_cast<int32_t>(count ? from : 0), static_cast<int32_t>(count), 3, "MBsubstr");
}

// Copies at most the given number of bytes from a position, stopping before a NUL. Unlike MBsubstr
// it refuses a position outside 0..size and logs a message for each failure; a position equal to
// the size is allowed and gives "".
int MBstrcpy(Mmachine* m) {
  int32_t s = MBstring(m, MMget(m, 2)), wp = MMget(m, 1), wc = MMget(m, 0);
  const char* message = nullptr;
  int code = MB_OK;
  if (s < 0) {
    message = "\nstrcpy error : the string is nil!\n";
    code = MB_ERR_NIL_STRING;
  } else if (wp == NIL) {
    message = "\nstrcpy error : the position is nil!\n";
    code = MB_ERR_NIL;
  } else if (wc == NIL) {
    message = "\nstrcpy error : the length is nil!\n";
    code = MB_ERR_INVALID;
  } else if (OTOI(wp) < 0 || OTOI(wp) > MMsizestr(m, s)) {
    message = "\nstrcpy error : the position is out of range!\n";
    code = MB_ERR_RANGE;
  }
  if (message) {
    MMechostr(0, "%s", message);
    MBdrop(m, 3);
    return MB_NIL(m, code, "MBstrcpy");
  }
  int32_t p = OTOI(wp), c = OTOI(wc);
  int32_t room = MMsizestr(m, s) - p;
  // The count is compared with the room left and not added to the position, so a huge count cannot
  // overflow. Zero or less gives an empty string.
  int32_t n = c <= 0 ? 0 : (c < room ? c : room);
  const void* nul = memchr(MMstartstr(m, s) + p, 0, static_cast<size_t>(n));
  // For "ab\0cd" from 1 with count 10, the room is 4 and the NUL lies one byte on, so n drops from
  // 4 to 1 and the result is "b".
  if (nul) n = static_cast<int32_t>(static_cast<const char*>(nul) - (MMstartstr(m, s) + p));
  return copyRange(m, 2, p, n, 3, "MBstrcpy");
}

int ZELMstrtruncate(Mmachine* m) {
  int32_t s = MBstring(m, MMget(m, 1)), wp = MMget(m, 0);
  // Writes a NUL and leaves the stored size alone: "hello" cut at 2 compares equal to "he" but
  // still has length 5. A position equal to the size falls on the terminating NUL.
  if (s >= 0 && wp != NIL && OTOI(wp) >= 0 && OTOI(wp) <= MMsizestr(m, s)) MMstartstr(m, s)[OTOI(wp)] = 0;
  // Dropping just the position leaves the string itself as the result, also when it is NIL or the
  // position was refused.
  MBdrop(m, 1);
  return MB_DONE(m, "ZELMstrtruncate");
}

int MBstrcmp(Mmachine* m) { return strcompare(m, false, "MBstrcmp"); }
int MBstrcmpi(Mmachine* m) { return strcompare(m, true, "MBstrcmpi"); }

int MBstrfind(Mmachine* m) { return strfindWith(m, false, "MBstrfind"); }
int MBstrfindi(Mmachine* m) { return strfindWith(m, true, "MBstrfindi"); }

// Lists the start of each match, overlapping ones included. The text comes first and the pattern
// second, the reverse of MBstrfind, and both are read up to their first NUL and not over their
// full size.
int ZELMstrfind2List(Mmachine* m) {
  int32_t t = MBstring(m, MMget(m, 2)), q = MBstring(m, MMget(m, 1)), ws = MMget(m, 0);
  // An empty pattern is refused because it would match at every position of the text.
  if (t < 0 || q < 0 || MBstrlenNul(m, q) == 0) {
    MMechostr(16, "ZELMstrfind2List error : bad argument\n");
    MBdrop(m, 3);
    return MB_NIL(m, MB_ERR_NIL, "ZELMstrfind2List");
  }
  int32_t n = MBstrlenNul(m, t), k = MBstrlenNul(m, q);
  int32_t from = ws == NIL ? -1 : OTOI(ws);
  // -1 and NIL both mean the start of the text. Other negative values count back from its end: -2
  // on "abab" starts at 2, and one reaching before the text starts at 0.
  if (from == -1) from = 0;
  else if (from < 0) from = n + from < 0 ? 0 : n + from;
  else if (from > n) from = n;
  std::vector<int32_t> found;
  // Searching on from at + 1 and not from at + k keeps overlapping matches: "aa" in "aaa" gives 0
  // and 1.
  for (int32_t at = findExact(MMstartstr(m, t), n, MMstartstr(m, q), k, from); at >= 0;
       at = findExact(MMstartstr(m, t), n, MMstartstr(m, q), k, at + 1))
    found.push_back(at);
  // Pushing begins once the search is over, so t and q are no longer used when the stack starts to
  // change.
  for (int32_t at : found) {
    if (MMpush(m, ITOO(at)) != 0) return MB_NOMEM(m, "ZELMstrfind2List");
  }
  // The elements lie on the stack in order with the NIL tail on top, as MBmakeList takes them.
  // With no match the list is the tail alone, so the result is NIL.
  if (MMpush(m, NIL) != 0 || MBmakeList(m, static_cast<int32_t>(found.size())) != 0)
    return MB_NOMEM(m, "ZELMstrfind2List");
  MBreplaceArgs(m, 3);
  return MB_DONE(m, "ZELMstrfind2List");
}

int MBnth_char(Mmachine* m) {
  int32_t s = MBstring(m, MMget(m, 1)), wi = MMget(m, 0);
  int32_t r = NIL;
  if (s >= 0 && wi != NIL) {
    int32_t i = OTOI(wi);
    // The cast keeps byte 0xff at 255 and not -1. An index outside the string gives 0, the same
    // answer as for a NUL byte.
    r = ITOO((i >= 0 && i < MMsizestr(m, s)) ? static_cast<unsigned char>(MMstartstr(m, s)[i]) : 0);
  }
  MBresult(m, 2, r);
  return MB_DONE(m, "MBnth_char");
}

int MBset_nth_char(Mmachine* m) {
  int32_t ws = MMget(m, 2), s = MBstring(m, ws), wi = MMget(m, 1), wc = MMget(m, 0);
  if (s < 0 || wi == NIL || wc == NIL) {
    MBresult(m, 3, NIL);
    return MB_DONE(m, "MBset_nth_char");
  }
  int32_t i = OTOI(wi);
  // An index outside the string changes nothing, and the low byte of the value is what gets
  // stored: 0x178 writes 0x78, 'x'.
  if (i >= 0 && i < MMsizestr(m, s)) MMstartstr(m, s)[i] = static_cast<char>(OTOI(wc));
  // Returns the word that was passed in, so the script gets the same edited string and not a copy.
  MBresult(m, 3, ws);
  return MB_DONE(m, "MBset_nth_char");
}

int MBmemcpy(Mmachine* m) {
  int32_t d = MBstring(m, MMget(m, 4)), wdp = MMget(m, 3), s = MBstring(m, MMget(m, 2)), wsp = MMget(m, 1),
          wc = MMget(m, 0);
  const char* message = nullptr;
  int code = MB_OK;
  if (d < 0 || s < 0) {
    message = "\nmemcpy error : one of the string arguments is nil!\n";
    code = MB_ERR_NIL_STRING;
  } else if (wdp == NIL || wsp == NIL) {
    message = "\nmemcpy error : one of the position arguments is nil!\n";
    code = MB_ERR_NIL;
  } else if (wc == NIL) {
    message = "\nmemcpy error : the size argument is nil!\n";
    code = MB_ERR_INVALID;
  } else if (OTOI(wdp) < 0 || OTOI(wdp) > MMsizestr(m, d) || OTOI(wsp) < 0 || OTOI(wsp) > MMsizestr(m, s) ||
             OTOI(wc) < 0) {
    message = "\nmemcpy error : a position or the size is out of range!\n";
    code = MB_ERR_RANGE;
  }
  if (message) {
    MMechostr(0, "%s", message);
    MBdrop(m, 5);
    return MB_NIL(m, code, "MBmemcpy");
  }
  int64_t nd = MMsizestr(m, d), dp = OTOI(wdp), ns = MMsizestr(m, s), sp = OTOI(wsp), k = OTOI(wc);
  // Clips first to the source and then to the destination. Both positions were checked to be at
  // most their sizes, so k cannot become negative: 3 bytes written at 4 of a 6-byte string become
  // 2.
  if (sp + k > ns) k = ns - sp;
  if (dp + k > nd) k = nd - dp;
  // Source and destination may be the same string with overlapping ranges, which memcpy does not
  // allow.
  memmove(MMstartstr(m, d) + dp, MMstartstr(m, s) + sp, static_cast<size_t>(k));
  MBresult(m, 5, ITOO(static_cast<int32_t>(k)));
  return MB_DONE(m, "MBmemcpy");
}

int MBstrlowercase(Mmachine* m) { return changeCase(m, lower, "MBstrlowercase"); }
int MBstruppercase(Mmachine* m) { return changeCase(m, upper, "MBstruppercase"); }

int MBstrtrim(Mmachine* m) {
  int32_t s = MBstring(m, MMget(m, 0));
  if (s < 0) {
    MBdrop(m, 1);
    return MB_NIL(m, MB_ERR_NIL, "MBstrtrim");
  }
  const char* p = MMstartstr(m, s);
  // Trimming looks no further than the first NUL, and bytes behind it are not copied. In a blank
  // string from reaches end, and the result is empty.
  int32_t end = MBstrlenNul(m, s), from = 0;
  while (from < end && isTrimmed(p[from])) from++;
  while (end > from && isTrimmed(p[end - 1])) end--;
  return copyRange(m, 0, from, end - from, 1, "MBstrtrim");
}

int ZELMstrncat(Mmachine* m) {
  int32_t f = MBstring(m, MMget(m, 2)), g = MBstring(m, MMget(m, 1)), wc = MMget(m, 0);
  const char* message = nullptr;
  int code = MB_OK, level = 16;
  if (wc == NIL || OTOI(wc) < 0) {
    message = "ZELMstrncat error : size is negative\n";
    code = MB_ERR_INVALID;
  } else if (f < 0 && g < 0) {
    message = "ZELMstrncat error : strings are nil\n";
    code = MB_ERR_NIL;
  } else if (f < 0 || g < 0) {
    // A single NIL is logged at the milder level 4 but still gives a NIL result, where MBstrcat
    // would copy the other string.
    message = f < 0 ? "ZELMstrncat warning : first string is nil\n" : "ZELMstrncat warning : second string is nil\n";
    code = MB_WARN_ONE_NIL;
    level = 4;
  }
  if (message) {
    MMechostr(level, "%s", message);
    MBdrop(m, 3);
    return MB_NIL(m, code, "ZELMstrncat");
  }
  int32_t nf = MBstrlenNul(m, f), ng = MBstrlenNul(m, g);
  // The count limits the second string alone. Clipping it before joinHeads means the allocation
  // follows the bytes really copied, however large the count is.
  if (OTOI(wc) < ng) ng = OTOI(wc);
  return joinHeads(m, 2, nf, ng, 3, "ZELMstrncat");
}

int MBctoa(Mmachine* m) {
  int32_t c = MMget(m, 0);
  if (c == NIL) {
    MBdrop(m, 1);
    return MB_NIL(m, MB_ERR_NIL, "MBctoa");
  }
  int32_t r = MBnewString(m, 1);
  if (r < 0) return MB_NOMEM(m, "MBctoa");
  // The low byte is stored, and 0 makes a one-byte string holding a NUL, not an empty string.
  MMstartstr(m, r)[0] = static_cast<char>(OTOI(c));
  MBreplaceArgs(m, 1);
  return MB_DONE(m, "MBctoa");
}

int MBlisttostr(Mmachine* m) {
  int64_t n = MBlistLength(m, MMget(m, 0));
  if (n < 0) {
    MBdrop(m, 1);
    return MB_NIL(m, MB_ERR_INVALID, "MBlisttostr");
  }
  int32_t r = MBnewString(m, n);
  if (r < 0) return MB_NOMEM(m, "MBlisttostr");
  char* out = MMstartstr(m, r);
  // The new string now lies on top of the stack, so the list has moved to depth 1. Elements are
  // cut to their low byte: 0x121 becomes '!'.
  for (int32_t w = MMget(m, 1); w != NIL; w = MMfetch(m, OTOP(w), 1)) *out++ = static_cast<char>(OTOI(MMfetch(m, OTOP(w), 0)));
  MBreplaceArgs(m, 1);
  return MB_DONE(m, "MBlisttostr");
}

int MBstrtolist(Mmachine* m) {
  int32_t s = MBstring(m, MMget(m, 0));
  if (s < 0) {
    MBdrop(m, 1);
    return MB_NIL(m, MB_ERR_NIL, "MBstrtolist");
  }
  int32_t n = MMsizestr(m, s);
  for (int32_t i = 0; i < n; i++) {
    // After i pushes the string lies at depth i. It is looked up anew in each round, so no pointer
    // is kept across a push.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(MMstartstr(m, OTOP(MMget(m, i))));
    if (MMpush(m, ITOO(p[i])) != 0) return MB_NOMEM(m, "MBstrtolist");
  }
  if (MMpush(m, NIL) != 0 || MBmakeList(m, n) != 0) return MB_NOMEM(m, "MBstrtolist");
  MBreplaceArgs(m, 1);
  return MB_DONE(m, "MBstrtolist");
}

int MBstrcatinit(Mmachine* m) {
  int32_t wc = MMget(m, 0);
  if (wc == NIL) return MB_NOMEM(m, "MBstrcatinit");
  int32_t c = OTOI(wc);
  if (c < 0) {
    MMset(m, 0, NIL);
    return MB_DONE(m, "MBstrcatinit");
  }
  // Room for the size word, the bytes with their NUL, and the used length that readBuffer expects.
  // The used length is not written here, so it depends on the block being cleared to start at 0.
  int32_t b = MMmallocCLR(m, c / 4 + 3, TYPEBUF);
  if (b < 0) return MB_NOMEM(m, "MBstrcatinit");
  // The string size is set to the capacity, so MBstrlen on a buffer answers the capacity;
  // MBstrcatlen gives the bytes in use.
  MMsetsizestr(m, b, c);
  MMset(m, 0, PTOO(b));
  return MB_DONE(m, "MBstrcatinit");
}

int MBstrcatblit(Mmachine* m) {
  int32_t t = MBstring(m, MMget(m, 1)), wb = MMget(m, 0);
  if (t < 0) return MB_NOMEM(m, "MBstrcatblit");
  if (wb == NIL) {
    MBresult(m, 2, NIL);
    return MB_NOMEM(m, "MBstrcatblit");
  }
  int32_t b, capacity, usedWord;
  if (!readBuffer(m, wb, &b, &capacity, &usedWord)) {
    MBdrop(m, 2);
    return MB_NIL(m, MB_ERR_INVALID, "MBstrcatblit");
  }
  int32_t used = MMfetch(m, b, usedWord);
  // Text that does not fit is cut without an error: with capacity 4 and 3 bytes used, "defgh" adds
  // just its "d".
  int32_t n = MMsizestr(m, t) < capacity - used ? MMsizestr(m, t) : capacity - used;
  // The text may be the buffer itself, so the ranges can overlap.
  memmove(MMstartstr(m, b) + used, MMstartstr(m, t), static_cast<size_t>(n));
  MMstore(m, b, usedWord, used + n);
  MBresult(m, 2, wb);
  return MB_DONE(m, "MBstrcatblit");
}

int MBstrcatlen(Mmachine* m) {
  int32_t wb = MMget(m, 0);
  if (wb == NIL) return MB_NOMEM(m, "MBstrcatlen");
  int32_t b, capacity, usedWord;
  if (!readBuffer(m, wb, &b, &capacity, &usedWord)) {
    MBdrop(m, 1);
    return MB_NIL(m, MB_ERR_INVALID, "MBstrcatlen");
  }
  MMset(m, 0, ITOO(MMfetch(m, b, usedWord)));
  return MB_DONE(m, "MBstrcatlen");
}

int MBstrmd5(Mmachine* m) {
  int32_t s = MBstring(m, MMget(m, 0));
  // A NIL argument stays on the stack and so is the result.
  if (s < 0) return MB_DONE(m, "MBstrmd5");
  unsigned char digest[16];
  md5(reinterpret_cast<const unsigned char*>(MMstartstr(m, s)), MMsizestr(m, s), digest);
  char text[33];
  for (int i = 0; i < 16; i++) {
    // The high half of each byte goes first: 0x90 is written as "90".
    text[2 * i] = static_cast<char>(hexcar(digest[i] >> 4));
    text[2 * i + 1] = static_cast<char>(hexcar(digest[i] & 15));
  }
  text[32] = 0;
  return MBreplaceByText(m, text, "MBstrmd5");
}

int FUNctozelm(Mmachine* m) {
  int32_t b = MBblock(m, MMget(m, 0));
  if (b < 0 || MMtype(m, b) != TYPEBUF) {
    MBresult(m, 1, NIL);
    return MB_DONE(m, "FUNctozelm");
  }
  // The block is raw bytes with no size word in front, so the search for the NUL is bounded by the
  // block: its size in words times 4. If there is no NUL, the whole block is the text.
  size_t room = static_cast<size_t>(MMsize(m, b)) * 4;
  const char* p = reinterpret_cast<const char*>(MMstart(m, b));
  const void* nul = memchr(p, 0, room);
  int32_t n = static_cast<int32_t>(nul ? static_cast<const char*>(nul) - p : static_cast<std::ptrdiff_t>(room));
  int32_t r = MBnewString(m, n);
  if (r < 0) return MB_NOMEM(m, "FUNctozelm");
  // The new string lies on top of the stack, so the source block is fetched again from depth 1.
  memcpy(MMstartstr(m, r), MMstart(m, OTOP(MMget(m, 1))), static_cast<size_t>(n));
  MBreplaceArgs(m, 1);
  return MB_DONE(m, "FUNctozelm");
}
