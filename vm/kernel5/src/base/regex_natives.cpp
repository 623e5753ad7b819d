// Regular expression natives of the "Zelm" package (ECMAScript grammar): whole match, search,
// replace and split. Registered through the package table.
//
// The matcher is Boost.Regex's non-recursive one: it keeps its backtracking state on the heap, in a
// bounded number of blocks, and gives up once it has visited more states than the text and the
// pattern warrant. A hostile pattern or text therefore ends in an error line, never in a stack
// overflow or a VM thread stuck for minutes. Both bounds are read by the matcher's templates: texts
// are matched through an iterator type of their own (Text), so that this file alone instantiates
// the matcher for it, with these bounds, rather than the library's copy made with its defaults.
#define BOOST_REGEX_MAX_BLOCKS 16384             // 4 KiB blocks: at most 64 MiB of backtracking state
#define BOOST_REGEX_MAX_STATE_COUNT 20000000     // the cap of the quadratic part of the state budget
#include <boost/regex.hpp>

#include <cctype>
#include <cstring>
#include <iterator>
#include <list>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/base_support.h"
#include "base/zelm_natives.h"

namespace {

constexpr size_t CACHE_SIZE = 16;

using Regex = std::shared_ptr<const boost::regex>;
using Text = std::vector<char>;
using Match = boost::match_results<Text::const_iterator>;

// The ECMAScript grammar as std::regex reads it: "^" and "$" only at the ends of the text, "." not
// across a line end.
const auto SYNTAX = boost::regex::ECMAScript | boost::regex::no_mod_m;
const auto MATCH_FLAGS = boost::match_default | boost::match_not_dot_newline;

// The compiled patterns last used, most recent first.
std::mutex cacheLock;
std::list<std::pair<std::string, Regex>> cache;

// Boost's grammar is a superset of ECMAScript's: this refuses what it would accept beyond it, so
// that a pattern means the same as it always did. A "{" must open a repeat count, "(?" only opens
// the groups ":", "=" and "!", "(*" opens nothing, and "\x" and "\u" take two and four hex digits.
bool hexDigits(const std::string& p, size_t at, size_t n) {
  if (at + n > p.size()) return false;
  for (size_t k = 0; k < n; k++)
    if (!isxdigit(static_cast<unsigned char>(p[at + k]))) return false;
  return true;
}

// The end of the repeat count that opens at p[at] ("{n}", "{n,}", "{n,m}"), or 0 when there is none.
size_t repeatEnd(const std::string& p, size_t at) {
  size_t j = at + 1;
  auto digits = [&] {
    size_t from = j;
    while (j < p.size() && isdigit(static_cast<unsigned char>(p[j]))) j++;
    return j > from;
  };
  if (!digits()) return 0;
  if (j < p.size() && p[j] == ',') {
    j++;
    digits();
  }
  return j < p.size() && p[j] == '}' ? j : 0;
}

bool withinGrammar(const std::string& p) {
  bool inClass = false;
  for (size_t i = 0; i < p.size(); i++) {
    char c = p[i];
    if (c == '\\') {
      if (++i == p.size()) return false;
      if (p[i] == 'x' && !hexDigits(p, i + 1, 2)) return false;
      if (p[i] == 'u' && !hexDigits(p, i + 1, 4)) return false;
    } else if (inClass) {
      inClass = c != ']';
    } else if (c == '[') {
      inClass = true;
    } else if (c == '(' && i + 1 < p.size()) {
      if (p[i + 1] == '*') return false;
      if (p[i + 1] == '?' && (i + 2 == p.size() || !strchr(":=!", p[i + 2]))) return false;
    } else if (c == '{') {
      i = repeatEnd(p, i);
      if (i == 0) return false;
    }
  }
  return true;
}

Regex compiled(const std::string& pattern) {
  std::lock_guard<std::mutex> hold(cacheLock);
  for (auto it = cache.begin(); it != cache.end(); ++it) {
    if (it->first == pattern) {
      cache.splice(cache.begin(), cache, it);
      return cache.front().second;
    }
  }
  if (!withinGrammar(pattern)) throw std::invalid_argument(pattern);
  Regex re = std::make_shared<const boost::regex>(pattern, SYNTAX);
  cache.emplace_front(pattern, re);
  if (cache.size() > CACHE_SIZE) cache.pop_back();
  return re;
}

// Reads the string arguments (up to their first NUL), deepest first; false when one is NIL.
bool readArgs(const Mmachine* m, int32_t n, std::vector<std::string>* args) {
  for (int32_t depth = n - 1; depth >= 0; depth--) {
    std::string text;
    if (!MBreadStringToNul(m, MMget(m, depth), &text)) return false;
    args->push_back(std::move(text));
  }
  return true;
}

// Compiles the pattern and runs `work` on it, catching the engine's errors; logs and returns false
// when the pattern does not compile (the line shows the pattern) or the match runs past its bounds
// (the line gives the reason).
template <class Work>
bool guarded(const char* fn, const std::string& pattern, Work work) {
  Regex re;
  try {
    re = compiled(pattern);
  } catch (const std::exception&) {
    MMechostr(2, "%s: regex error: %s\n", fn, pattern.c_str());
    return false;
  }
  const char* reason = nullptr;
  try {
    work(*re);
  } catch (const boost::regex_error& e) {
    reason = e.code() == boost::regex_constants::error_stack ? "match needs too much memory" : "match too complex";
  } catch (const std::bad_alloc&) {
    reason = "out of memory";
  } catch (const std::runtime_error&) {
    // The matcher reports its exhausted state budget as a plain runtime error.
    reason = "match too complex";
  }
  if (reason) {
    MMechostr(2, "%s: regex error: %s\n", fn, reason);
    return false;
  }
  return true;
}

int failArgs(Mmachine* m, int32_t n, int code, const char* fn) {
  MBdrop(m, n);
  return MB_NIL(m, code, fn);
}

// Pushes the pieces as a list in place of the n arguments; an empty list is NIL.
int pushList(Mmachine* m, int32_t n, const std::vector<std::string>& pieces, const char* fn) {
  for (const auto& piece : pieces) {
    if (Mpushstrblocn(m, piece.data(), static_cast<int>(piece.size())) != 0) return MB_NOMEM(m, fn);
  }
  if (MMpush(m, NIL) != 0 || MBmakeList(m, static_cast<int32_t>(pieces.size())) != 0) return MB_NOMEM(m, fn);
  MBreplaceArgs(m, n);
  return MB_DONE(m, fn);
}

// The replacement of one match under the ECMAScript format rules: $& the match, $1 to $99 a
// sub-match (two digits when two follow), $` and $' the text before and after, $$ a dollar sign;
// any other character, a backslash included, stands for itself.
std::string expandFormat(const Match& match, const std::string& format) {
  std::string out;
  for (size_t i = 0; i < format.size(); i++) {
    char c = format[i];
    if (c != '$' || i + 1 == format.size()) {
      out += c;
      continue;
    }
    char next = format[i + 1];
    if (next == '$') {
      out += '$';
      i++;
    } else if (next == '&') {
      out += match.str(0);
      i++;
    } else if (next == '`') {
      out += match.prefix().str();
      i++;
    } else if (next == '\'') {
      out += match.suffix().str();
      i++;
    } else if (next >= '0' && next <= '9') {
      size_t n = static_cast<size_t>(next - '0');
      i++;
      if (i + 1 < format.size() && format[i + 1] >= '0' && format[i + 1] <= '9') n = n * 10 + static_cast<size_t>(format[++i] - '0');
      if (n < match.size()) out += match.str(static_cast<int>(n));
    } else {
      out += '$';
    }
  }
  return out;
}

}  // namespace

int MBregexMatch(Mmachine* m) {
  const char* fn = "MBregexMatch";
  std::vector<std::string> a;
  if (!readArgs(m, 2, &a)) return failArgs(m, 2, MB_ERR_NIL, fn);
  bool matched = false;
  Text text(a[0].begin(), a[0].end());
  if (!guarded(fn, a[1], [&](const boost::regex& re) {
        matched = boost::regex_match(text.cbegin(), text.cend(), re, MATCH_FLAGS);
      }))
    return failArgs(m, 2, MB_ERR_INVALID, fn);
  MBresult(m, 2, ITOO(matched ? 1 : 0));
  return MB_DONE(m, fn);
}

int MBregexSearch(Mmachine* m) {
  const char* fn = "MBregexSearch";
  std::vector<std::string> a;
  if (!readArgs(m, 2, &a)) return failArgs(m, 2, MB_ERR_NIL, fn);
  std::vector<std::string> found;
  Text text(a[0].begin(), a[0].end());
  if (!guarded(fn, a[1], [&](const boost::regex& re) {
        using Matches = boost::regex_iterator<Text::const_iterator>;
        for (Matches it(text.cbegin(), text.cend(), re, MATCH_FLAGS), end; it != end; ++it)
          found.push_back(it->str());
      }))
    return failArgs(m, 2, MB_ERR_INVALID, fn);
  return pushList(m, 2, found, fn);
}

int MBregexReplace(Mmachine* m) {
  const char* fn = "MBregexReplace";
  std::vector<std::string> a;
  if (!readArgs(m, 3, &a)) return failArgs(m, 3, MB_ERR_NIL, fn);
  std::string result;
  if (!guarded(fn, a[1], [&](const boost::regex& re) {
        const std::string& format = a[2];
        Text text(a[0].begin(), a[0].end());
        boost::regex_replace(
            std::back_inserter(result), text.cbegin(), text.cend(), re,
            [&format](const Match& match) { return expandFormat(match, format); }, MATCH_FLAGS);
      }))
    return failArgs(m, 3, MB_ERR_INVALID, fn);
  if (Mpushstrblocn(m, result.data(), static_cast<int>(result.size())) != 0) return MB_NOMEM(m, fn);
  MBreplaceArgs(m, 3);
  return MB_DONE(m, fn);
}

int MBregexSplit(Mmachine* m) {
  const char* fn = "MBregexSplit";
  std::vector<std::string> a;
  if (!readArgs(m, 2, &a)) return failArgs(m, 2, MB_ERR_NIL, fn);
  std::vector<std::string> pieces;
  if (!guarded(fn, a[1], [&](const boost::regex& re) {
        if (a[0].empty()) return;
        Text text(a[0].begin(), a[0].end());
        using Pieces = boost::regex_token_iterator<Text::const_iterator>;
        for (Pieces it(text.cbegin(), text.cend(), re, -1, MATCH_FLAGS), end; it != end; ++it)
          pieces.push_back(it->str());
      }))
    return failArgs(m, 2, MB_ERR_INVALID, fn);
  return pushList(m, 2, pieces, fn);
}
