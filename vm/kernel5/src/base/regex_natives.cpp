// Regular expression natives of the "Zelm" package (ECMAScript grammar of std::regex): whole
// match, search, replace and split. Registered through the package table.
#include <pthread.h>

#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "base/base_support.h"
#include "base/zelm_natives.h"

namespace {

// std::regex matches by recursion, about a few hundred bytes of stack per character of text.
// Small inputs run on the calling thread; larger ones on a thread with a stack of its own, and
// inputs that would exhaust even that stack are refused.
constexpr size_t INLINE_TEXT_MAX = 2048;
constexpr size_t INLINE_PATTERN_MAX = 512;
constexpr size_t TEXT_MAX = 256 * 1024;
constexpr size_t PATTERN_MAX = 16 * 1024;
constexpr size_t WORKER_STACK = 768u * 1024 * 1024;
constexpr size_t CACHE_SIZE = 16;

using Regex = std::shared_ptr<const std::regex>;

// The compiled patterns last used, most recent first.
std::mutex cacheLock;
std::list<std::pair<std::string, Regex>> cache;

Regex compiled(const std::string& pattern) {
  std::lock_guard<std::mutex> hold(cacheLock);
  for (auto it = cache.begin(); it != cache.end(); ++it) {
    if (it->first == pattern) {
      cache.splice(cache.begin(), cache, it);
      return cache.front().second;
    }
  }
  Regex re = std::make_shared<const std::regex>(pattern, std::regex::ECMAScript);
  cache.emplace_front(pattern, re);
  if (cache.size() > CACHE_SIZE) cache.pop_back();
  return re;
}

void* runJob(void* job) {
  (*static_cast<std::function<void()>*>(job))();
  return nullptr;
}

// Runs `job` to its end, on a large-stack thread when the input is large; false when no thread
// could be started. The job never touches the machine.
bool runSized(size_t text, size_t pattern, std::function<void()> job) {
  if (text <= INLINE_TEXT_MAX && pattern <= INLINE_PATTERN_MAX) {
    job();
    return true;
  }
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, WORKER_STACK);
  pthread_t worker;
  int rc = pthread_create(&worker, &attributes, runJob, &job);
  pthread_attr_destroy(&attributes);
  if (rc != 0) return false;
  pthread_join(worker, nullptr);
  return true;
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

// Runs `work` on the arguments under the size limits, catching the engine's errors; logs and
// returns false when the pattern does not compile, an input is too large, or matching fails.
bool guarded(const char* fn, const std::string& text, const std::string& pattern,
             const std::function<void(const std::regex&)>& work) {
  if (text.size() > TEXT_MAX || pattern.size() > PATTERN_MAX) {
    MMechostr(2, "%s: regex error: %s\n", fn, "text or pattern too large");
    return false;
  }
  bool failed = false;
  bool ran = runSized(text.size(), pattern.size(), [&] {
    try {
      work(*compiled(pattern));
    } catch (const std::regex_error&) {
      failed = true;
    } catch (const std::bad_alloc&) {
      failed = true;
    }
  });
  if (!ran || failed) {
    MMechostr(2, "%s: regex error: %s\n", fn, pattern.c_str());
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

}  // namespace

int MBregexMatch(Mmachine* m) {
  const char* fn = "MBregexMatch";
  std::vector<std::string> a;
  if (!readArgs(m, 2, &a)) return failArgs(m, 2, MB_ERR_NIL, fn);
  bool matched = false;
  if (!guarded(fn, a[0], a[1], [&](const std::regex& re) { matched = std::regex_match(a[0], re); }))
    return failArgs(m, 2, MB_ERR_INVALID, fn);
  MBresult(m, 2, ITOO(matched ? 1 : 0));
  return MB_DONE(m, fn);
}

int MBregexSearch(Mmachine* m) {
  const char* fn = "MBregexSearch";
  std::vector<std::string> a;
  if (!readArgs(m, 2, &a)) return failArgs(m, 2, MB_ERR_NIL, fn);
  std::vector<std::string> found;
  if (!guarded(fn, a[0], a[1], [&](const std::regex& re) {
        for (std::sregex_iterator it(a[0].begin(), a[0].end(), re), end; it != end; ++it) found.push_back(it->str());
      }))
    return failArgs(m, 2, MB_ERR_INVALID, fn);
  return pushList(m, 2, found, fn);
}

int MBregexReplace(Mmachine* m) {
  const char* fn = "MBregexReplace";
  std::vector<std::string> a;
  if (!readArgs(m, 3, &a)) return failArgs(m, 3, MB_ERR_NIL, fn);
  std::string result;
  if (!guarded(fn, a[0], a[1], [&](const std::regex& re) { result = std::regex_replace(a[0], re, a[2]); }))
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
  if (!guarded(fn, a[0], a[1], [&](const std::regex& re) {
        // The token iterator yields one empty piece for an empty text, which has no pieces.
        if (a[0].empty()) return;
        for (std::sregex_token_iterator it(a[0].begin(), a[0].end(), re, -1), end; it != end; ++it)
          pieces.push_back(it->str());
      }))
    return failArgs(m, 2, MB_ERR_INVALID, fn);
  return pushList(m, 2, pieces, fn);
}
