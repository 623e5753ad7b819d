// The libcurl functions the plugin calls, taken from the library at their first call: libcurl and
// the two dozen libraries it needs then cost nothing to a program that never starts the plugin.
// Called by the plugin's code and tests under libcurl's own names, with libcurl's own declarations.
#include <curl/curl.h>

#include <cstdarg>

#include "kits/lazy_library/lazy_library.h"

#define CURL_FORWARD(...) LAZY_FORWARD("libcurl.so.4", __VA_ARGS__)
#define CURL_FORWARD_VOID(...) LAZY_FORWARD_VOID("libcurl.so.4", __VA_ARGS__)

extern "C" {

CURL_FORWARD(CURLcode, curl_global_init, (long flags), (flags), CURLE_FAILED_INIT)
CURL_FORWARD_VOID(curl_global_cleanup, (), ())
CURL_FORWARD(CURL*, curl_easy_init, (), (), nullptr)
CURL_FORWARD_VOID(curl_easy_cleanup, (CURL * h), (h))
CURL_FORWARD(CURLcode, curl_easy_perform, (CURL * h), (h), CURLE_FAILED_INIT)
CURL_FORWARD(const char*, curl_easy_strerror, (CURLcode code), (code), "libcurl could not be loaded")
CURL_FORWARD(const curl_easyoption*, curl_easy_option_by_name, (const char* name), (name), nullptr)
CURL_FORWARD(const curl_easyoption*, curl_easy_option_by_id, (CURLoption id), (id), nullptr)
CURL_FORWARD(curl_slist*, curl_slist_append, (curl_slist * list, const char* text), (list, text), nullptr)
CURL_FORWARD_VOID(curl_slist_free_all, (curl_slist * list), (list))
CURL_FORWARD(curl_mime*, curl_mime_init, (CURL * h), (h), nullptr)
CURL_FORWARD_VOID(curl_mime_free, (curl_mime * mime), (mime))
CURL_FORWARD(curl_mimepart*, curl_mime_addpart, (curl_mime * mime), (mime), nullptr)
CURL_FORWARD(CURLcode, curl_mime_name, (curl_mimepart * part, const char* name), (part, name), CURLE_FAILED_INIT)
CURL_FORWARD(CURLcode, curl_mime_data, (curl_mimepart * part, const char* data, size_t size), (part, data, size),
             CURLE_FAILED_INIT)
CURL_FORWARD(CURLcode, curl_mime_filedata, (curl_mimepart * part, const char* file), (part, file), CURLE_FAILED_INIT)
CURL_FORWARD(CURLSH*, curl_share_init, (), (), nullptr)
CURL_FORWARD(CURLSHcode, curl_share_cleanup, (CURLSH * share), (share), CURLSHE_INVALID)
CURL_FORWARD(CURLM*, curl_multi_init, (), (), nullptr)
CURL_FORWARD(CURLMcode, curl_multi_cleanup, (CURLM * multi), (multi), CURLM_BAD_HANDLE)
CURL_FORWARD(CURLMcode, curl_multi_add_handle, (CURLM * multi, CURL* h), (multi, h), CURLM_BAD_HANDLE)
CURL_FORWARD(CURLMcode, curl_multi_remove_handle, (CURLM * multi, CURL* h), (multi, h), CURLM_BAD_HANDLE)
CURL_FORWARD(CURLMcode, curl_multi_perform, (CURLM * multi, int* running), (multi, running), CURLM_BAD_HANDLE)
CURL_FORWARD(CURLMcode, curl_multi_poll, (CURLM * multi, curl_waitfd* fds, unsigned count, int ms, int* ready),
             (multi, fds, count, ms, ready), CURLM_BAD_HANDLE)
CURL_FORWARD(CURLMsg*, curl_multi_info_read, (CURLM * multi, int* left), (multi, left), nullptr)

// The value is read as libcurl reads it, by the type that the option's number range gives.
CURLcode(curl_easy_setopt)(CURL* h, CURLoption option, ...) {
  using Setopt = CURLcode (*)(CURL*, CURLoption, ...);
  static const auto setopt = reinterpret_cast<Setopt>(lazyLibrarySymbol("libcurl.so.4", "curl_easy_setopt"));
  if (!setopt) return CURLE_FAILED_INIT;
  va_list args;
  va_start(args, option);
  CURLcode result;
  if (option < CURLOPTTYPE_OBJECTPOINT) {
    result = setopt(h, option, va_arg(args, long));
  } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
    result = setopt(h, option, va_arg(args, void*));
  } else if (option < CURLOPTTYPE_OFF_T) {
    result = setopt(h, option, va_arg(args, void (*)()));
  } else if (option < CURLOPTTYPE_BLOB) {
    result = setopt(h, option, va_arg(args, curl_off_t));
  } else {
    result = setopt(h, option, va_arg(args, void*));
  }
  va_end(args);
  return result;
}

// Every value libcurl answers goes through a pointer.
CURLcode(curl_easy_getinfo)(CURL* h, CURLINFO info, ...) {
  using Getinfo = CURLcode (*)(CURL*, CURLINFO, ...);
  static const auto getinfo = reinterpret_cast<Getinfo>(lazyLibrarySymbol("libcurl.so.4", "curl_easy_getinfo"));
  if (!getinfo) return CURLE_FAILED_INIT;
  va_list args;
  va_start(args, info);
  CURLcode result = getinfo(h, info, va_arg(args, void*));
  va_end(args);
  return result;
}

// The value is read as libcurl reads it: a lock data kind for SHARE and UNSHARE, a function for the
// lock callbacks, a pointer for their user data.
CURLSHcode(curl_share_setopt)(CURLSH* share, CURLSHoption option, ...) {
  using Setopt = CURLSHcode (*)(CURLSH*, CURLSHoption, ...);
  static const auto setopt = reinterpret_cast<Setopt>(lazyLibrarySymbol("libcurl.so.4", "curl_share_setopt"));
  if (!setopt) return CURLSHE_NOT_BUILT_IN;
  va_list args;
  va_start(args, option);
  CURLSHcode result;
  switch (option) {
    case CURLSHOPT_SHARE:
    case CURLSHOPT_UNSHARE:
      result = setopt(share, option, va_arg(args, int));
      break;
    case CURLSHOPT_LOCKFUNC:
    case CURLSHOPT_UNLOCKFUNC:
      result = setopt(share, option, va_arg(args, void (*)()));
      break;
    default:
      result = setopt(share, option, va_arg(args, void*));
      break;
  }
  va_end(args);
  return result;
}

// The value is read as libcurl reads it, by the type that the option's number range gives.
CURLMcode(curl_multi_setopt)(CURLM* multi, CURLMoption option, ...) {
  using Setopt = CURLMcode (*)(CURLM*, CURLMoption, ...);
  static const auto setopt = reinterpret_cast<Setopt>(lazyLibrarySymbol("libcurl.so.4", "curl_multi_setopt"));
  if (!setopt) return CURLM_BAD_HANDLE;
  va_list args;
  va_start(args, option);
  CURLMcode result;
  if (option < CURLOPTTYPE_OBJECTPOINT) {
    result = setopt(multi, option, va_arg(args, long));
  } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
    result = setopt(multi, option, va_arg(args, void*));
  } else if (option < CURLOPTTYPE_OFF_T) {
    result = setopt(multi, option, va_arg(args, void (*)()));
  } else {
    result = setopt(multi, option, va_arg(args, curl_off_t));
  }
  va_end(args);
  return result;
}

}  // extern "C"
