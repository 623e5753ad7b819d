// The natives of "mCURL.pkg-1.0" and the package table that registers them beside the constants:
// making a request, setting its options, headers and form fields, starting and killing it.
#include <cstring>
#include <curl/curl.h>
#include <string>
#include <vector>

#include "curl_constants.h"
#include "curl_file_options.h"
#include "curl_options.h"
#include "curl_plugin.h"
#include "curl_request.h"
#include "guards.h"
#include "natives.h"
#include "value_builders.h"

namespace {

// Elements read from one script list at most: a longer one is refused rather than walked forever.
constexpr size_t MAX_LIST_ELEMENTS = 100000;

void answerNil(Mmachine* m) { ww->MMset(m, 0, NIL); }

// A script text as libcurl reads it: up to its first NUL.
std::string cText(std::string text) {
  text.resize(strlen(text.c_str()));
  return text;
}

// The texts of a list [S r1] in order, NIL elements skipped.
bool listTexts(Mmachine* m, int32_t list, std::vector<std::string>& out) {
  for (size_t n = 0; list != NIL; n++) {
    const int32_t block = zelm::tupleBlock(m, list, 2);
    if (block < 0 || n == MAX_LIST_ELEMENTS) return false;
    std::string text;
    if (zelm::stringArg(m, ww->MMfetch(m, block, 0), text)) out.push_back(cText(text));
    list = ww->MMfetch(m, block, 1);
  }
  return true;
}

// A line break in a header line would end that header and start another one of the script's
// making: such a list is refused whole.
bool headerLinesClean(const char* native, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    if (line.find_first_of("\r\n") != std::string::npos) {
      ww->MMechostr(2, "%s : header refused: it holds a line break\n", native);
      return false;
    }
  }
  return true;
}

void logRunning() { ww->MMechostr(16, "ObjCurl request is already running\n"); }

// The frame of every setter: `count` arguments above the object are popped (deepest first into
// `args`); the object stays as the result. A NIL or destroyed object, or a NIL argument whose bit is
// in `required`, gives NIL; a request whose transfer was asked for is left as it is.
template <size_t N, typename Store>
int setter(Mmachine* m, const char* name, unsigned required, Store&& store) {
  return zelm::runGuarded(m, name, N + 1, [&]() -> int {
    int32_t args[N];
    for (size_t i = N; i-- > 0;) args[i] = ww->MMpull(m);
    SCurl* request = zelm::objectArg<SCurl>(m, ww->MMget(m, 0), name);
    bool missing = false;
    for (size_t i = 0; i < N; i++) missing |= (required >> i & 1) && args[i] == NIL;
    if (!request || missing) {
      answerNil(m);
      return 0;
    }
    if (request->busy()) {
      logRunning();
      return 0;
    }
    if (!store(*request, args)) answerNil(m);
    return 0;
  });
}

// A text option from a script text or a file reference's path; UPLOAD from a text is its body.
bool storeText(Mmachine* m, const char* native, SCurl& request, int option, int32_t value, bool isReference) {
  std::string text;
  if (!zelm::stringArg(m, value, text)) return false;
  if (option == CURLOPT_UPLOAD && !isReference) {
    request.SetOption(option, text.data(), text.size());
    return true;
  }
  text = cText(std::move(text));
  if (curlIsHeaderText(option) && !headerLinesClean(native, {text})) return false;
  if (curlAdmitFile(m, option, text, isReference)) request.SetOption(option, text);
  return true;
}

int CRcurlRequest(Mmachine* m) {
  return zelm::runGuarded(m, "_CRcurlRequest", 2, [&]() -> int {
    int32_t urlValue = ww->MMpull(m);
    std::string url;
    if (ww->MMget(m, 0) == NIL || !zelm::stringArg(m, urlValue, url)) {
      ww->MMechostr(16, "Channel NIL\n");
      answerNil(m);
      return 0;
    }
    url = cText(std::move(url));
    if (!SCurl::CheckUrl(url)) {
      ww->MMechostr(16, "curlobj failed, bad url\n");
      answerNil(m);
      return 0;
    }
    SCurl* request = new SCurl(url);
    try {
      // The kernel's HTTP proxy comes first, so that a script's own PROXY overrides it.
      const char* proxy = static_cast<const char*>(ww->SCgetExtra("HTTPproxy"));
      if (proxy && *proxy && strcmp(proxy, "no") != 0) request->SetOption(CURLOPT_PROXY, std::string("http://") + proxy);
    } catch (...) {
      request->Destroy();
      throw;
    }
    if (int k = zelm::pushPointer(m, request)) {
      request->Destroy();
      return k;
    }
    int k = ww->OBJcreate(m, OBJCURLZELM, reinterpret_cast<intptr_t>(request), 0, 0);
    if (k != 0) request->Destroy();
    return k;
  });
}

int KILLcurlRequest(Mmachine* m) {
  int32_t value = ww->MMget(m, 0);
  if (!zelm::objectArg<SCurl>(m, value, "_KILLcurlRequest")) {
    answerNil(m);
    return 0;
  }
  ww->OBJdelTM(m, OBJCURLZELM, value);
  ww->MMset(m, 0, ITOO(0));
  return 0;
}

// The four call natives: the callback and its user value go into the form's slot, then the
// transfer starts on the pool or runs here.
int call(Mmachine* m, const char* name, bool secondForm, bool sync) {
  return zelm::runGuarded(m, name, 3, [&]() -> int {
    SCurl* request = zelm::objectArg<SCurl>(m, ww->MMget(m, 2), name);
    if (!request || request->busy()) {
      if (request) logRunning();
      ww->MMpull(m);
      ww->MMpull(m);
      answerNil(m);
      return 0;
    }
    request->eventNumber = secondForm ? CURL_DATA2_CB : CURL_DATA_CB;
    if (int k = ww->OBJaddreflex(m, OBJCURLZELM, secondForm ? ZELM_CURL_DATA2_CB : ZELM_CURL_DATA_CB)) return k;
    if (sync) {
      request->CallSync();
    } else {
      request->CallAsync();
    }
    return 0;
  });
}

int CALLcurlRequest(Mmachine* m) { return call(m, "_CALLcurlRequest", false, false); }
int CALLcurlRequestSync(Mmachine* m) { return call(m, "_CALLcurlRequestSync", false, true); }
int CALLcurlRequest2(Mmachine* m) { return call(m, "_CALLcurlRequest2", true, false); }
int CALLcurlRequestSync2(Mmachine* m) { return call(m, "_CALLcurlRequestSync2", true, true); }

int SETcurlRequestHeader(Mmachine* m) {
  return setter<1>(m, "_SETcurlRequestHeader", 0b1, [&](SCurl& request, const int32_t* a) {
    std::vector<std::string> lines;
    if (!listTexts(m, a[0], lines) || !headerLinesClean("_SETcurlRequestHeader", lines)) return false;
    request.SetHeader(lines);
    return true;
  });
}

int SETcurlOption(Mmachine* m) {
  return setter<2>(m, "_SETcurlOption", 0b01, [&](SCurl& request, const int32_t* a) {
    request.SetOption(OTOI(a[0]), a[1] == NIL ? -1 : OTOI(a[1]));
    return true;
  });
}

int SETcurlOptionList(Mmachine* m) {
  return setter<2>(m, "_SETcurlOptionList", 0b01, [&](SCurl& request, const int32_t* a) {
    std::vector<std::string> texts;
    if (!listTexts(m, a[1], texts)) return false;
    if (OTOI(a[0]) == CURLOPT_HTTPHEADER && !headerLinesClean("_SETcurlOptionList", texts)) return false;
    request.SetOption(OTOI(a[0]), texts);
    return true;
  });
}

int SETcurlOptionS(Mmachine* m) {
  return setter<2>(m, "_SETcurlOptionS", 0b11, [&](SCurl& request, const int32_t* a) {
    return storeText(m, "_SETcurlOptionS", request, OTOI(a[0]), a[1], false);
  });
}

int SETcurlOptionFile(Mmachine* m) {
  return setter<2>(m, "_SETcurlOptionFile", 0b11, [&](SCurl& request, const int32_t* a) {
    return storeText(m, "_SETcurlOptionFile", request, OTOI(a[0]), a[1], true);
  });
}

// A form field of a text, or of a file reference's content.
bool addField(Mmachine* m, SCurl& request, const int32_t* a, bool isFile) {
  std::string name;
  std::string value;
  if (!zelm::stringArg(m, a[0], name) || !zelm::stringArg(m, a[1], value)) return false;
  request.AddFormField(cText(std::move(name)), isFile ? cText(std::move(value)) : value, isFile);
  return true;
}

int ADDcurlFormField(Mmachine* m) {
  return setter<2>(m, "_ADDcurlFormField", 0b11,
                   [&](SCurl& request, const int32_t* a) { return addField(m, request, a, false); });
}

int ADDcurlFileFormField(Mmachine* m) {
  return setter<2>(m, "_ADDcurlFileFormField", 0b11,
                   [&](SCurl& request, const int32_t* a) { return addField(m, request, a, true); });
}

struct CurlNative {
  const char* name;
  int32_t arity;
  const char* type;
  NativeFunction function;
};

const CurlNative natives[] = {
    {"_CRcurlRequest", 2, "fun [Chn S] ObjCURL", CRcurlRequest},
    {"_KILLcurlRequest", 1, "fun [ObjCURL] I", KILLcurlRequest},
    {"_CALLcurlRequest", 3, "fun [ObjCURL fun [ObjCURL u0 S I] u1 u0] ObjCURL", CALLcurlRequest},
    {"_CALLcurlRequestSync", 3, "fun [ObjCURL fun [ObjCURL u0 S I] u1 u0] ObjCURL", CALLcurlRequestSync},
    {"_CALLcurlRequest2", 3, "fun [ObjCURL fun [ObjCURL u0 S S I] u1 u0] ObjCURL", CALLcurlRequest2},
    {"_CALLcurlRequestSync2", 3, "fun [ObjCURL fun [ObjCURL u0 S S I] u1 u0] ObjCURL", CALLcurlRequestSync2},
    {"_SETcurlRequestHeader", 2, "fun [ObjCURL [S r1]] ObjCURL", SETcurlRequestHeader},
    {"_SETcurlOption", 3, "fun [ObjCURL I I] ObjCURL", SETcurlOption},
    {"_SETcurlOptionList", 3, "fun [ObjCURL I [S r1]] ObjCURL", SETcurlOptionList},
    {"_SETcurlOptionS", 3, "fun [ObjCURL I S] ObjCURL", SETcurlOptionS},
    {"_SETcurlOptionFile", 3, "fun [ObjCURL I P] ObjCURL", SETcurlOptionFile},
    {"_ADDcurlFormField", 3, "fun [ObjCURL S S] ObjCURL", ADDcurlFormField},
    {"_ADDcurlFileFormField", 3, "fun [ObjCURL S P] ObjCURL", ADDcurlFileFormField},
};

static_assert(1 + CURL_CONSTANT_COUNT + sizeof natives / sizeof natives[0] == CURL_PACKAGE_ROWS, "the package's rows");

}  // namespace

const CurlPackage& curlPackage() {
  static const CurlPackage package = [] {
    CurlPackage p{};
    p.names[0] = "ObjCURL";
    p.kinds[0] = static_cast<int32_t>(NATIVE_TYPE);
    int row = 1;
    for (const CurlConstant& c : curlConstants) {
      p.names[row] = c.name;
      p.values[row] = static_cast<intptr_t>(static_cast<uint32_t>(ITOO(c.value)));
      p.kinds[row] = static_cast<int32_t>(NATIVE_CONSTANT);
      p.types[row] = "I";
      row++;
    }
    for (const CurlNative& n : natives) {
      p.names[row] = n.name;
      p.values[row] = NATIVE_FUNCTION(n.function);
      p.kinds[row] = n.arity;
      p.types[row] = n.type;
      row++;
    }
    return p;
  }();
  return package;
}
