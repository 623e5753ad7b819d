// Text coding natives of the "Zelm" package: URL coding, Latin-1 and UTF-8, lines, and lines of
// words with backslash escapes with their key lookups. Registered through the package table; the
// kernel calls MBstrtoweb and MBwebtostr directly to decode the boot script.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/base_support.h"
#include "base/kernel_text.h"
#include "base/zelm_natives.h"

namespace {

bool keepsInUrl(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Converts `in` into `out` (null: only counts) and returns the output length.
using Coder = int64_t (*)(const unsigned char* in, int32_t n, char* out);

int64_t urlEncode(const unsigned char* in, int32_t n, char* out) {
  int64_t k = 0;
  for (int32_t i = 0; i < n; i++) {
    unsigned char c = in[i];
    if (keepsInUrl(c) || c == ' ') {
      if (out) out[k] = c == ' ' ? '+' : static_cast<char>(c);
      k++;
    } else {
      if (out) {
        out[k] = '%';
        out[k + 1] = static_cast<char>(hexcar(c >> 4));
        out[k + 2] = static_cast<char>(hexcar(c & 15));
      }
      k += 3;
    }
  }
  return k;
}

// -1 when a "%" stands among the last two bytes.
int64_t urlDecode(const unsigned char* in, int32_t n, char* out) {
  int64_t k = 0;
  int32_t i = 0;
  while (i < n) {
    if (in[i] == '%') {
      if (i + 3 > n) return -1;
      if (out) out[k] = static_cast<char>(carhex(in[i + 1]) * 16 + carhex(in[i + 2]));
      i += 3;
    } else {
      if (out) out[k] = in[i] == '+' ? ' ' : static_cast<char>(in[i]);
      i++;
    }
    k++;
  }
  return k;
}

int64_t latin1ToUtf8(const unsigned char* in, int32_t n, char* out) {
  int64_t k = 0;
  for (int32_t i = 0; i < n && in[i]; i++) {
    unsigned char c = in[i];
    if (c < 0x80) {
      if (out) out[k] = static_cast<char>(c);
      k++;
    } else {
      if (out) {
        out[k] = static_cast<char>(0xC0 | (c >> 6));
        out[k + 1] = static_cast<char>(0x80 | (c & 0x3F));
      }
      k += 2;
    }
  }
  return k;
}

bool isContinuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

int64_t utf8ToLatin1(const unsigned char* in, int32_t n, char* out) {
  int32_t end = 0;
  while (end < n && in[end]) end++;
  int64_t k = 0;
  auto emit = [&](int c) {
    if (out) out[k] = static_cast<char>(c);
    k++;
  };
  for (int32_t i = 0; i < end;) {
    unsigned char c = in[i];
    if (c < 0x80) {
      emit(c);
      i++;
    } else if (c >= 0xC0 && c <= 0xDF) {
      if (i + 1 >= end) break;
      if (isContinuation(in[i + 1])) {
        int code = ((c & 0x1F) << 6) | (in[i + 1] & 0x3F);
        if (code >= 128 && code <= 255) emit(code);
      }
      i += 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      if (i + 2 >= end) break;
      if (isContinuation(in[i + 1]) && isContinuation(in[i + 2])) {
        int code = ((c & 0x0F) << 12) | ((in[i + 1] & 0x3F) << 6) | (in[i + 2] & 0x3F);
        if (code == 0x2018 || code == 0x2019) emit('\'');
        if (code == 0x201C || code == 0x201D) emit('"');
      }
      i += 3;
    } else {
      i++;
    }
  }
  return k;
}

// The one-string-in, one-string-out natives: count, allocate, then convert from the re-read source.
int convert(Mmachine* m, Coder coder, const char* fn) {
  int32_t s = MBstring(m, MMget(m, 0));
  if (s < 0) {
    MBdrop(m, 1);
    return MB_NIL(m, MB_ERR_NIL, fn);
  }
  int64_t n = coder(reinterpret_cast<const unsigned char*>(MMstartstr(m, s)), MMsizestr(m, s), nullptr);
  if (n < 0) {
    MBdrop(m, 1);
    return MB_NIL(m, MB_ERR_INVALID, fn);
  }
  int32_t r = MBnewString(m, n);
  if (r < 0) return MB_NOMEM(m, fn);
  s = OTOP(MMget(m, 1));
  coder(reinterpret_cast<const unsigned char*>(MMstartstr(m, s)), MMsizestr(m, s), MMstartstr(m, r));
  MBreplaceArgs(m, 1);
  return MB_DONE(m, fn);
}

int32_t head(const Mmachine* m, int32_t list) { return MMfetch(m, OTOP(list), 0); }
int32_t tail(const Mmachine* m, int32_t list) { return MMfetch(m, OTOP(list), 1); }

int linebuildWith(Mmachine* m, const char* ending, const char* fn) {
  int64_t lines = MBlistLength(m, MMget(m, 0));
  if (lines < 0) {
    MBdrop(m, 1);
    return MB_NIL(m, MB_ERR_INVALID, fn);
  }
  int64_t e = static_cast<int64_t>(strlen(ending)), total = 0;
  for (int32_t w = MMget(m, 0); w != NIL; w = tail(m, w)) {
    int32_t s = MBstring(m, head(m, w));
    total += e + (s < 0 ? 0 : MMsizestr(m, s));
  }
  int32_t r = MBnewString(m, total);
  if (r < 0) return MB_NOMEM(m, fn);
  char* out = MMstartstr(m, r);
  for (int32_t w = MMget(m, 1); w != NIL; w = tail(m, w)) {
    int32_t s = MBstring(m, head(m, w));
    if (s >= 0) {
      memcpy(out, MMstartstr(m, s), static_cast<size_t>(MMsizestr(m, s)));
      out += MMsizestr(m, s);
    }
    memcpy(out, ending, static_cast<size_t>(e));
    out += e;
  }
  MBreplaceArgs(m, 1);
  return MB_DONE(m, fn);
}

// Size of a line of words as strbuild writes it, line end excluded; -1 for a malformed list.
int64_t lineSize(Mmachine* m, int32_t line) {
  int64_t size = 0, words = 0;
  for (int32_t w = line; w != NIL; w = tail(m, w), words++) {
    int32_t cell = MBcell(m, w);
    if (cell < 0) return -1;
    int32_t s = MBstring(m, head(m, w));
    if (s >= 0) size += MBsizeword(MMstart(m, s));
  }
  return size + (words > 0 ? words - 1 : 0);
}

int strbuildWith(Mmachine* m, const char* ending, const char* fn) {
  int64_t e = static_cast<int64_t>(strlen(ending)), total = 0;
  if (MBlistLength(m, MMget(m, 0)) < 0) total = -1;
  for (int32_t w = MMget(m, 0); total >= 0 && w != NIL; w = tail(m, w)) {
    int64_t line = lineSize(m, head(m, w));
    total = line < 0 || total + line + e > MB_STRING_MAX ? -1 : total + line + e;
  }
  if (total < 0) {
    MBdrop(m, 1);
    return MB_NIL(m, MB_ERR_INVALID, fn);
  }
  int32_t r = MBnewString(m, total);
  if (r < 0) return MB_NOMEM(m, fn);
  char* out = MMstartstr(m, r);
  for (int32_t w = MMget(m, 1); w != NIL; w = tail(m, w)) {
    bool first = true;
    for (int32_t word = head(m, w); word != NIL; word = tail(m, word)) {
      if (!first) *out++ = ' ';
      first = false;
      int32_t s = MBstring(m, head(m, word));
      if (s >= 0) out = MBcopyword(out, MMstart(m, s));
    }
    memcpy(out, ending, static_cast<size_t>(e));
    out += e;
  }
  MBreplaceArgs(m, 1);
  return MB_DONE(m, fn);
}

bool isDecimal(unsigned char c) { return c >= '0' && c <= '9'; }

// Reads the lines of words of a text; an empty line is an empty vector.
std::vector<std::vector<std::string>> readWordLines(const unsigned char* s, int32_t n) {
  std::vector<std::vector<std::string>> lines;
  std::vector<std::string> line;
  int32_t i = 0;
  while (i < n) {
    unsigned char c = s[i];
    if (c == ' ' || c == '\r') {
      i++;
      continue;
    }
    if (c == '\n') {
      lines.push_back(std::move(line));
      line.clear();
      i++;
      continue;
    }
    std::string word;
    while (i < n && s[i] != ' ' && s[i] != '\r' && s[i] != '\n') {
      if (s[i] != '\\') {
        word += static_cast<char>(s[i++]);
        continue;
      }
      if (i + 1 >= n) {
        word += '\\';
        i++;
        break;
      }
      unsigned char e = s[i + 1];
      if (static_cast<signed char>(e) <= 31) {
        // A backslash before control or high bytes continues the word after all of them.
        i++;
        while (i < n && static_cast<signed char>(s[i]) <= 31) i++;
      } else if (isDecimal(e)) {
        int value = 0;
        i++;
        for (int digits = 0; digits < 3 && i < n && isDecimal(s[i]); digits++) value = value * 10 + (s[i++] - '0');
        word += static_cast<char>(value & 0xFF);
      } else {
        word += e == 'n' ? '\n' : e == 'z' ? '\0' : static_cast<char>(e);
        i += 2;
      }
    }
    line.push_back(std::move(word));
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

int pushBytes(Mmachine* m, const std::string& bytes) {
  return Mpushstrblocn(m, bytes.data(), static_cast<int>(bytes.size()));
}

// The first line of `list` (skipping NIL lines and lines whose first word is NIL) whose first word
// equals the key, or NIL.
int32_t findLine(const Mmachine* m, int32_t list, int32_t key, bool fold) {
  const char* k = MMstartstr(m, key);
  int32_t nk = MBstrlenNul(m, key);
  for (int32_t w = list; w != NIL; w = tail(m, w)) {
    int32_t cell = MBcell(m, w);
    if (cell < 0) return NIL;
    int32_t line = head(m, w);
    int32_t lineCell = MBcell(m, line);
    if (lineCell < 0) continue;
    int32_t first = MBstring(m, MMfetch(m, lineCell, 0));
    if (first < 0 || MBstrlenNul(m, first) != nk) continue;
    const char* f = MMstartstr(m, first);
    bool same = fold ? strncasecmp(f, k, static_cast<size_t>(nk)) == 0 : memcmp(f, k, static_cast<size_t>(nk)) == 0;
    if (same) return line;
  }
  return NIL;
}

int lgetinfoWith(Mmachine* m, bool fold, const char* fn) {
  int32_t list = MMget(m, 1), key = MBstring(m, MMget(m, 0));
  if (list == NIL || key < 0) {
    MBdrop(m, 2);
    return MB_NIL(m, MB_ERR_NIL, fn);
  }
  int32_t line = findLine(m, list, key, fold);
  int32_t second = line == NIL ? NIL : tail(m, line);
  int32_t value = second == NIL || MBtuple(m, second) < 0 ? -1 : MBstring(m, head(m, second));
  if (value < 0) {
    MBdrop(m, 2);
    return MB_NIL(m, MB_ERR_KEY, fn);
  }
  if (!fold) {
    MMechostr(0, "lgetinfo %s - ", MMstartstr(m, OTOP(head(m, line))));
    MMechostr(0, "%s\n", MMstartstr(m, value));
    MMechostr(0, "n: %d\n", MMsizestr(m, value));
  }
  // Keep the word on the stack while the copy is allocated, which may move it.
  if (MMpush(m, PTOO(value)) != 0) return MB_NOMEM(m, fn);
  int32_t r = MBnewString(m, MMsizestr(m, value));
  if (r < 0) return MB_NOMEM(m, fn);
  value = OTOP(MMget(m, 1));
  memcpy(MMstartstr(m, r), MMstartstr(m, value), static_cast<size_t>(MMsizestr(m, value)));
  MBreplaceArgs(m, 1);
  MBreplaceArgs(m, 2);
  return MB_DONE(m, fn);
}

}  // namespace

int MBsizeword(int* stringPayload) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(stringPayload + 1);
  int size = 0;
  for (int i = 0; i < stringPayload[0]; i++) {
    unsigned char c = p[i];
    if (c == '\\' || c == ' ' || c == '\n' || c == 0) {
      size += 2;
    } else if (c < 0x20 || c >= 0x80) {
      size += 4;
    } else {
      size += 1;
    }
  }
  return size;
}

char* MBcopyword(char* out, int* stringPayload) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(stringPayload + 1);
  for (int i = 0; i < stringPayload[0]; i++) {
    unsigned char c = p[i];
    if (c == '\\' || c == ' ') {
      *out++ = '\\';
      *out++ = static_cast<char>(c);
    } else if (c == '\n') {
      *out++ = '\\';
      *out++ = 'n';
    } else if (c == 0) {
      *out++ = '\\';
      *out++ = 'z';
    } else if (c < 0x20 || c >= 0x80) {
      *out++ = '\\';
      *out++ = static_cast<char>('0' + c / 100);
      *out++ = static_cast<char>('0' + c / 10 % 10);
      *out++ = static_cast<char>('0' + c % 10);
    } else {
      *out++ = static_cast<char>(c);
    }
  }
  return out;
}

int MBstrtoweb(Mmachine* m) { return convert(m, urlEncode, "MBstrtoweb"); }
int MBwebtostr(Mmachine* m) { return convert(m, urlDecode, "MBwebtostr"); }
int MBstrtoutf8(Mmachine* m) { return convert(m, latin1ToUtf8, "MBstrtoutf8"); }
int MButf8tostr(Mmachine* m) { return convert(m, utf8ToLatin1, "MButf8tostr"); }

int MBlineextr(Mmachine* m) {
  int32_t s = MBstring(m, MMget(m, 0));
  if (s < 0) {
    MBdrop(m, 1);
    return MB_NIL(m, MB_ERR_NIL, "MBlineextr");
  }
  // Each element: a run of the text, or an empty line (length -1).
  std::vector<std::pair<int32_t, int32_t>> elements;
  const char* p = MMstartstr(m, s);
  int32_t n = MMsizestr(m, s);
  bool afterRun = false;
  for (int32_t i = 0; i < n;) {
    if (p[i] == '\r') {
      i++;
    } else if (p[i] == '\n') {
      if (!afterRun) elements.emplace_back(i, -1);
      afterRun = false;
      i++;
    } else {
      int32_t from = i;
      while (i < n && p[i] != '\n' && p[i] != '\r') i++;
      elements.emplace_back(from, i - from);
      afterRun = true;
    }
  }
  for (size_t k = 0; k < elements.size(); k++) {
    if (elements[k].second < 0) {
      if (MMpush(m, NIL) != 0) return MB_NOMEM(m, "MBlineextr");
      continue;
    }
    int32_t r = MBnewString(m, elements[k].second);
    if (r < 0) return MB_NOMEM(m, "MBlineextr");
    memcpy(MMstartstr(m, r), MMstartstr(m, OTOP(MMget(m, static_cast<int32_t>(k) + 1))) + elements[k].first,
           static_cast<size_t>(elements[k].second));
  }
  if (MMpush(m, NIL) != 0 || MBmakeList(m, static_cast<int32_t>(elements.size())) != 0)
    return MB_NOMEM(m, "MBlineextr");
  MBreplaceArgs(m, 1);
  return MB_DONE(m, "MBlineextr");
}

int MBlinebuild(Mmachine* m) { return linebuildWith(m, "\n", "MBlinebuild"); }
int MBlinebuild2(Mmachine* m) { return linebuildWith(m, "\r\n", "MBlinebuild2"); }

int MBstrextr2(Mmachine* m) {
  int32_t s = MBstring(m, MMget(m, 0));
  if (s < 0) {
    MBdrop(m, 1);
    return MB_NIL(m, MB_ERR_NIL, "MBstrextr");
  }
  auto lines = readWordLines(reinterpret_cast<const unsigned char*>(MMstartstr(m, s)), MMsizestr(m, s));
  for (const auto& line : lines) {
    if (line.empty()) {
      if (MMpush(m, NIL) != 0) return -1;
      continue;
    }
    for (const auto& word : line) {
      if (pushBytes(m, word) != 0) return -1;
    }
    if (MMpush(m, NIL) != 0 || MBmakeList(m, static_cast<int32_t>(line.size())) != 0) return -1;
  }
  if (MMpush(m, NIL) != 0 || MBmakeList(m, static_cast<int32_t>(lines.size())) != 0) return -1;
  MBreplaceArgs(m, 1);
  return MB_DONE(m, "MBstrextr");
}

int MBstrextr(Mmachine* m) {
  int32_t pp = MMgetPP(m);
  if (MBstrextr2(m) == 0) return 0;
  MMsetPP(m, pp + 1);
  return MB_NIL(m, MB_ERR_MEMORY, "MBstrextr");
}

int MBstrbuild(Mmachine* m) { return strbuildWith(m, "\n", "MBstrbuild"); }
int MBstrbuild2(Mmachine* m) { return strbuildWith(m, "\r\n", "MBstrbuild2"); }

int MBlgetinfo(Mmachine* m) { return lgetinfoWith(m, false, "MBlgetinfo"); }
int MBlgetinfoi(Mmachine* m) { return lgetinfoWith(m, true, "MBlgetinfoi"); }

int MBlgetinfos(Mmachine* m) {
  int32_t list = MMget(m, 1), key = MBstring(m, MMget(m, 0));
  MMechostr(0, "m->pp: %d\n", MMgetPP(m));
  if (list == NIL || key < 0) {
    MMechostr(0, "lgetinfos nil\n");
    MBdrop(m, 2);
    return MB_NIL(m, MB_ERR_NIL, "MBlgetinfos");
  }
  MMechostr(0, "lgetinfos search %s\n", MMstartstr(m, key));
  int32_t line = findLine(m, list, key, false);
  MMechostr(0, "lgetinfos searched\n");
  int32_t rest = line == NIL ? NIL : tail(m, line);
  if (rest == NIL || MBtuple(m, rest) < 0) {
    MMechostr(0, "lgetinfos nil\n");
    MBdrop(m, 2);
    return MB_NIL(m, MB_ERR_KEY, "MBlgetinfos");
  }
  MMechostr(0, "lgetinfos not nil\n");
  int32_t n = 0;
  for (int32_t w = rest; w != NIL && MBtuple(m, w) >= 0 && MMsize(m, OTOP(w)) >= 2; w = tail(m, w)) n++;
  // Room for the words first, so that pushing them cannot move the list being walked.
  if (MMneedMemory(m, n + 1, n + 1) != 0) return MB_NOMEM(m, "MBlgetinfos");
  rest = tail(m, findLine(m, MMget(m, 1), OTOP(MMget(m, 0)), false));
  for (int32_t k = 0; k < n; k++, rest = tail(m, rest)) {
    int32_t word = head(m, rest);
    int32_t s = MBstring(m, word);
    MMechostr(0, "> %d %s\n", rest, s < 0 ? "NIL" : MMstartstr(m, s));
    MMpushNoGC(m, word);
  }
  MMechostr(0, "lgetinfos pushed\n");
  if (MMpush(m, NIL) != 0 || MBmakeList(m, n) != 0) return MB_NOMEM(m, "MBlgetinfos");
  MMechostr(0, "lgetinfos deftab\n");
  MBreplaceArgs(m, 2);
  MMechostr(0, "m->pp: %d\n", MMgetPP(m));
  MMechostr(0, "lgetinfos out\n");
  return MB_DONE(m, "MBlgetinfos");
}
