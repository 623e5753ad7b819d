// Package loaders and testers over the source reader and the two compiler passes; the packages
// they make are built as native registration builds its own.
#include "package_loader.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "compiler/codegen.h"
#include "compiler/source_reader.h"
#include "compiler/typecheck.h"
#include "log.h"
#include "machine.h"
#include "packages.h"
#include "settings.h"
#include "string_values.h"
#include "variables.h"
#include "vm/vm_errors.h"

namespace {

// Longest path or package name a loader takes; a longer one would have to be cut, and a cut path
// names another file.
constexpr size_t NAME_LIMIT = 32768;

// Words the compiler passes address below their context: the variable list and the work slots.
int32_t contextWords() { return ZELM_DEVELOPER ? 4 : 3; }

// Pushes the nil words that make up a context, four in developer mode and three otherwise. If a
// push fails the earlier ones stay; load and test then set the stack back to its entry position.
int pushContext(Mmachine* m) {
  for (int32_t i = 0; i < contextWords(); i++) {
    if (MMpush(m, NIL)) return MERR_MEMORY;
  }
  return 0;
}

// Where a loader's text comes from, and how its messages name it.
struct Source {
  const char* text;  // the path, or the package text
  const char* shown; // the path, or the package name
  // Selects the call that opens the text as well as the wording of the messages.
  bool inMemory;
};

// Non-zero when the text cannot be opened; both callers then return before the point where they
// would close the reader.
int openSource(Manlyz* a, const Source& s) { return s.inMemory ? VRK_MopenpackS(a, s.text) : Mopenpack(a, s.text); }

void logNotOpened(const Source& s) {
  if (s.inMemory) MMechostr(0, "Error loading file %s\n", s.shown);
  else MMechostr(0, "%s : cannot be found\n", s.shown);
}

// Opens the source, lets PKloader2 run both compiler passes, and turns a failure into log
// messages. The environment on top of the stack is replaced on success and left in place on
// failure.
int load(Mmachine* m, const Source& s, const char* name) {
  if (!s.text || !name || std::strlen(s.shown) > NAME_LIMIT || std::strlen(name) > NAME_LIMIT) {
    logNotOpened(s);
    return MERR_NOTFOUND;
  }
  const std::string packageName = name;
  const int32_t entry = MMgetPP(m);
  MMechostr(8, "\nLoading %s ...\n", s.shown);
  // The reader's memory is freed on each return path, but an opened source also needs Mclosepack,
  // which both paths after the opening call.
  std::unique_ptr<Manlyz> a(new Manlyz);
  if (openSource(a.get(), s)) {
    logNotOpened(s);
    return MERR_NOTFOUND;
  }
  // Emptied beforehand, so that a pass that fails without a message prints an empty text here.
  a->message[0] = 0;
  int k = PKloader2(m, a.get(), packageName.c_str());
  if (k) {
    // A whole message is complete by itself and takes one log line with file and line number;
    // other failures are spread over the file, the source position, the message and the error
    // code. The lexer counts lines from 0, hence the + 1.
    if (a->wholeMessage) {
      MMechostr(2, s.inMemory ? "file : %s, line %d : %s" : "File : %s, line %d : %s", s.shown,
                a->lexer.current.line + 1, a->message);
    } else {
      MMechostr(2, s.inMemory ? "file : %s\n" : "File : %s\n", s.shown);
      Maffligne(a.get());
      MMechostr(2, "%s\n", a->message);
      Mprinterror(k);
    }
    // A pass that stops halfway leaves its context words and partial results on the stack; this
    // drops them all and uncovers the caller's environment.
    MMsetPP(m, entry);
    Mclosepack(a.get());
    return k;
  }
  Mclosepack(a.get());
  MMechostr(8, "Loading complete\n\n");
  return 0;
}

// Adds text after what the buffer holds, cut to the space left. With size 8 and 5 characters used,
// two more fit before the terminator; a full buffer stays as it is.
void appendText(char* buffer, size_t size, const char* text) {
  size_t used = strnlen(buffer, size);
  if (used + 1 < size) std::snprintf(buffer + used, size - used, "%s", text);
}

int test(Mmachine* m, const Source& s, const char* name, char* buffer, size_t size) {
  // Cleared at once, so a successful check or a source that does not open leaves an empty text.
  if (buffer && size) buffer[0] = 0;
  if (!s.text || !name) {
    logNotOpened(s);
    return MERR_NOTFOUND;
  }
  const std::string packageName = name;
  const int32_t entry = MMgetPP(m);
  MMechostr(8, "\nPkg Test %s ...\n", s.shown);
  std::unique_ptr<Manlyz> a(new Manlyz);
  if (openSource(a.get(), s)) {
    logNotOpened(s);
    return MERR_NOTFOUND;
  }
  a->message[0] = 0;
  int k = PKtestS2(m, a.get(), packageName.c_str());
  // Unlike in load, the stack goes back on success too, because a check adds no package.
  MMsetPP(m, entry);
  if (k == 0) {
    MMechostr(8, "Pkg Test complete\n\n");
  } else if (buffer && size && a->wholeMessage) {
    std::snprintf(buffer, size, "File : %s, line %d : %s", s.shown, a->lexer.current.line + 1, a->message);
  } else if (buffer && size) {
    // Without a whole message the diagnostic is built up in the same buffer: file, source
    // position, error text, then the compiler's message. Nothing of it goes to the log.
    std::snprintf(buffer, size, "File : %s\n", s.shown);
    Mgetligne(a.get(), buffer, size);
    Mgeterror(k, buffer, size);
    appendText(buffer, size, a->message);
    appendText(buffer, size, "\n");
  }
  Mclosepack(a.get());
  return k;
}

}  // namespace

int PKloader(Mmachine* m, const char* path, const char* name) { return load(m, {path, path, false}, name); }

// A null name becomes an empty shown text, so that the length check in load has a string to read;
// load still refuses the null name itself.
int VRK_PKloaderS(Mmachine* m, const char* text, const char* name) { return load(m, {text, name ? name : "", true}, name); }

// Runs the type check and the compiler over the same text, then makes a package and puts it in
// front of the environment. An error returns at once with the stack as the failing step left it;
// load restores it.
int PKloader2(Mmachine* m, Manlyz* a, const char* name) {
  const int32_t environment = MMgetPP(m);
  int k = pushContext(m);
  if (k) return k;
  // The passes address words below this index: context - 1 is the environment and the nil words
  // follow at lower indexes.
  const int32_t context = environment + 1;
  MMechostr(8, "typechecking\n");
  if ((k = TCtypecheck(m, a, context))) return k;
  // The type check has read the text to its end, so the compiler needs the reader back at the
  // start.
  Mreinitpack(a);
  if ((k = PKcompile(m, a, context))) return k;
  // Keeps the environment and the first context word, the variable list, which PKmakepak takes
  // next; the work slots are dropped.
  MMsetPP(m, environment - 1);
  if ((k = PKmakepak(m, name))) return k;
  return PKaddpak(m);
}

int VRK_PKloaderS2(Mmachine* m, Manlyz* a, const char* name) { return PKloader2(m, a, name); }

int PKtest(Mmachine* m, const char* path, const char* name, char* buffer, size_t size) {
  return test(m, {path, path, false}, name, buffer, size);
}

int PKtestS(Mmachine* m, const char* text, const char* name, char* buffer, size_t size) {
  return test(m, {text, name ? name : "", true}, name, buffer, size);
}

// Checks the text in the lexer's test mode and gives back that mode and the stack position
// afterwards. The package name is not used.
int PKtestS2(Mmachine* m, Manlyz* a, const char*) {
  const int32_t environment = MMgetPP(m);
  int k = pushContext(m);
  if (k) return k;
  const int32_t context = environment + 1;
  const bool wasTesting = a->lexer.getTestMode();
  a->lexer.setTestMode(true);
  k = TCtypecheck(m, a, context);
  if (k == 0) {
    // TCtypeuncheck goes over the text once more, so it needs a rewound reader; the second rewind
    // leaves the reader at the start for the caller.
    Mreinitpack(a);
    TCtypeuncheck(m, a, context);
    Mreinitpack(a);
  }
  a->lexer.setTestMode(wasTesting);
  MMsetPP(m, environment);
  return k;
}

// Follows the list through its next fields and stops at the first word that is not a reference,
// such as nil, so an empty list logs nothing. The value is printed as the raw tagged word.
int PKtestproto(Mmachine* m, Manlyz*, int32_t list) {
  for (; ISREF(list); list = MMfetch(m, OTOP(list), VAR_NEXT)) {
    const char* name = Mbarestr(m, MMfetch(m, OTOP(list), VAR_NAME));
    MMechostr(16, "obj %s %d\n", name ? name : "", MMfetch(m, OTOP(list), VAR_VALUE));
  }
  return 0;
}
