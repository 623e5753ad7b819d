// The libcurl functions the plugin calls, taken from the library when the first of them is called:
// libcurl and the two dozen libraries it needs then cost nothing to a program that never starts the
// plugin (their symbol lookups were most of the dynamic loader's work at every start). Called by
// the plugin's code and tests under libcurl's own names, with libcurl's own declarations.
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>
#include <mutex>

namespace {

struct Library {
  CURLcode (*globalInit)(long);
  void (*globalCleanup)();
  CURL* (*easyInit)();
  void (*easyCleanup)(CURL*);
  CURLcode (*easySetopt)(CURL*, CURLoption, ...);
  CURLcode (*easyPerform)(CURL*);
  const char* (*easyStrerror)(CURLcode);
  const curl_easyoption* (*optionByName)(const char*);
  const curl_easyoption* (*optionById)(CURLoption);
  curl_slist* (*slistAppend)(curl_slist*, const char*);
  void (*slistFreeAll)(curl_slist*);
  curl_mime* (*mimeInit)(CURL*);
  void (*mimeFree)(curl_mime*);
  curl_mimepart* (*mimeAddpart)(curl_mime*);
  CURLcode (*mimeName)(curl_mimepart*, const char*);
  CURLcode (*mimeData)(curl_mimepart*, const char*, size_t);
  CURLcode (*mimeFiledata)(curl_mimepart*, const char*);
};

template <typename F>
void take(void* handle, const char* name, F* to) {
  *to = reinterpret_cast<F>(dlsym(handle, name));
}

// Every entry, or every entry null when the library or one of its functions is missing: each caller
// then answers as libcurl answers a failed call.
const Library& library() {
  static Library lib{};
  static std::once_flag once;
  std::call_once(once, [] {
    void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!handle) return;
    Library found{};
    take(handle, "curl_global_init", &found.globalInit);
    take(handle, "curl_global_cleanup", &found.globalCleanup);
    take(handle, "curl_easy_init", &found.easyInit);
    take(handle, "curl_easy_cleanup", &found.easyCleanup);
    take(handle, "curl_easy_setopt", &found.easySetopt);
    take(handle, "curl_easy_perform", &found.easyPerform);
    take(handle, "curl_easy_strerror", &found.easyStrerror);
    take(handle, "curl_easy_option_by_name", &found.optionByName);
    take(handle, "curl_easy_option_by_id", &found.optionById);
    take(handle, "curl_slist_append", &found.slistAppend);
    take(handle, "curl_slist_free_all", &found.slistFreeAll);
    take(handle, "curl_mime_init", &found.mimeInit);
    take(handle, "curl_mime_free", &found.mimeFree);
    take(handle, "curl_mime_addpart", &found.mimeAddpart);
    take(handle, "curl_mime_name", &found.mimeName);
    take(handle, "curl_mime_data", &found.mimeData);
    take(handle, "curl_mime_filedata", &found.mimeFiledata);
    bool complete = found.globalInit && found.globalCleanup && found.easyInit && found.easyCleanup &&
                    found.easySetopt && found.easyPerform && found.easyStrerror && found.optionByName &&
                    found.optionById && found.slistAppend && found.slistFreeAll && found.mimeInit &&
                    found.mimeFree && found.mimeAddpart && found.mimeName && found.mimeData && found.mimeFiledata;
    if (complete) lib = found;
  });
  return lib;
}

}  // namespace

// The names are in parentheses: curl.h makes some of them macros that check argument types.
extern "C" {

CURLcode(curl_global_init)(long flags) {
  return library().globalInit ? library().globalInit(flags) : CURLE_FAILED_INIT;
}

void(curl_global_cleanup)() {
  if (library().globalCleanup) library().globalCleanup();
}

CURL*(curl_easy_init)() { return library().easyInit ? library().easyInit() : nullptr; }

void(curl_easy_cleanup)(CURL* h) {
  if (library().easyCleanup) library().easyCleanup(h);
}

// The value is read as libcurl reads it, by the type that the option's number range gives.
CURLcode(curl_easy_setopt)(CURL* h, CURLoption option, ...) {
  if (!library().easySetopt) return CURLE_FAILED_INIT;
  va_list args;
  va_start(args, option);
  CURLcode result;
  if (option < CURLOPTTYPE_OBJECTPOINT) {
    result = library().easySetopt(h, option, va_arg(args, long));
  } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
    result = library().easySetopt(h, option, va_arg(args, void*));
  } else if (option < CURLOPTTYPE_OFF_T) {
    result = library().easySetopt(h, option, va_arg(args, void (*)()));
  } else if (option < CURLOPTTYPE_BLOB) {
    result = library().easySetopt(h, option, va_arg(args, curl_off_t));
  } else {
    result = library().easySetopt(h, option, va_arg(args, void*));
  }
  va_end(args);
  return result;
}

CURLcode(curl_easy_perform)(CURL* h) { return library().easyPerform ? library().easyPerform(h) : CURLE_FAILED_INIT; }

const char*(curl_easy_strerror)(CURLcode code) {
  return library().easyStrerror ? library().easyStrerror(code) : "libcurl could not be loaded";
}

const curl_easyoption*(curl_easy_option_by_name)(const char* name) {
  return library().optionByName ? library().optionByName(name) : nullptr;
}

const curl_easyoption*(curl_easy_option_by_id)(CURLoption id) {
  return library().optionById ? library().optionById(id) : nullptr;
}

curl_slist*(curl_slist_append)(curl_slist* list, const char* text) {
  return library().slistAppend ? library().slistAppend(list, text) : nullptr;
}

void(curl_slist_free_all)(curl_slist* list) {
  if (library().slistFreeAll) library().slistFreeAll(list);
}

curl_mime*(curl_mime_init)(CURL* h) { return library().mimeInit ? library().mimeInit(h) : nullptr; }

void(curl_mime_free)(curl_mime* mime) {
  if (library().mimeFree) library().mimeFree(mime);
}

curl_mimepart*(curl_mime_addpart)(curl_mime* mime) {
  return library().mimeAddpart ? library().mimeAddpart(mime) : nullptr;
}

CURLcode(curl_mime_name)(curl_mimepart* part, const char* name) {
  return library().mimeName ? library().mimeName(part, name) : CURLE_FAILED_INIT;
}

CURLcode(curl_mime_data)(curl_mimepart* part, const char* data, size_t size) {
  return library().mimeData ? library().mimeData(part, data, size) : CURLE_FAILED_INIT;
}

CURLcode(curl_mime_filedata)(curl_mimepart* part, const char* file) {
  return library().mimeFiledata ? library().mimeFiledata(part, file) : CURLE_FAILED_INIT;
}

}  // extern "C"
