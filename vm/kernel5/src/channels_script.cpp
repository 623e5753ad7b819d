// Command scripts: parsing each line with the lexer in command mode, resolving and type-checking the
// call, running it through the interpreter; and the script natives. Called by the channel reader,
// the channel callbacks, the opening of channels and the boot.
#include "channels_script.h"

#include <cstring>
#include <string>

#include "channels_internal.h"
#include "compiler/lexer.h"
#include "compiler/numbers.h"
#include "environments.h"
#include "log.h"
#include "string_values.h"
#include "variables.h"
#include "vm/interpreter.h"
#include "vm/vm_errors.h"

namespace {

constexpr const char* kSource = "kernel/channels";

bool isEndOfLine(const Token& token) { return token.kind == TK_LINE_END || token.kind == TK_END; }

bool isNil(const Token& token) { return token.kind == TK_IDENT && (!strcmp(token.text, "nil") || !strcmp(token.text, "NIL")); }

// The value of a number token or of an identifier read as hexadecimal digits; a number with a base
// prefix keeps its own base.
int32_t hexValue(const Token& token) {
  int32_t value = 0;
  if (token.kind == TK_INTEGER && token.text[0] == '0' && isBaseSpecifier(token.text[1]))
    a2i(token.text, &value);
  else
    h2i(token.text, &value);
  return value;
}

// An expected argument type the command runner can check: I, S or a type variable.
bool isSupportedType(const Token& token) {
  return token.kind == TK_IDENT && (!strcmp(token.text, "I") || !strcmp(token.text, "S") || token.text[0] == 'u');
}

}  // namespace

Script::Script(Mmachine* m, const char* source) : machine(m), text(nullptr) {
  size_t n = source ? strlen(source) : 0;
  text = new char[n + 1];
  if (n) memcpy(text, source, n);
  text[n] = 0;
}

Script::~Script() { delete[] text; }

int Script::execute(bool dropResults) {
  Mmachine* m = machine;
  Lexer lexer(text);
  lexer.mode = LEX_COMMAND;
  for (;;) {
    int32_t linePP = MMgetPP(m);
    Token command;
    bool atLineEnd = false;  // the line's end was read already
    // Skipping a line: report, restore the stack, discard the rest of the line, and stand NIL for
    // the line's value when values are kept.
    auto skip = [&]() -> int {
      lexer.printPosition(lexer.current);
      MMechostr(4, "(!) Function call was skipped since it could not be resolved\n");
      MMsetPP(m, linePP);
      if (!atLineEnd) lexer.discardLine();
      if (!dropResults && MMpush(m, NIL)) return MERR_MEMORY;
      return 0;
    };
    Token& first = lexer.next();
    if (lexer.status != 0) {
      if (skip()) return MERR_MEMORY;
      continue;
    }
    if (first.kind == TK_END) return 0;
    if (first.kind == TK_LINE_END) continue;
    if (first.kind != TK_IDENT) {
      if (skip()) return MERR_MEMORY;
      continue;
    }
    command = first;
    int32_t channel = SCcurrent(m);
    if (channel == NIL) {
      MMechostr(2, "(!) Environment is null\n");
      return merrlog(__LINE__, kSource, MERR_SYNTAX);
    }
    int32_t var = Msearchinpak(m, Mfield(m, channel, CHN_ENV), first.text);
    if (var < 0) {
      MMechostr(4, "(!) Function '%s' is not defined in channel environment\n", first.text);
      if (skip()) return MERR_MEMORY;
      continue;
    }
    int32_t arity = OTOI(MMfetch(m, var, VAR_KIND));
    if (arity < 0) {
      MMechostr(4, "(!) '%s' is not a function\n", first.text);
      if (skip()) return MERR_MEMORY;
      continue;
    }
    const char* typeText = Mbarestr(m, MMfetch(m, var, VAR_TYPE));
    std::string type = typeText ? typeText : "";
    Lexer typeLexer(type.c_str());
    typeLexer.next();
    typeLexer.next();
    if (MMpush(m, PTOO(var))) return MERR_MEMORY;
    bool resolved = true;
    for (int32_t i = 1; i <= arity && resolved; i++) {
      Token& argument = lexer.next();
      const char* given = nullptr;
      int pushed = 0;
      if (lexer.status != 0) {
        MMechostr(4, "(!) Only integer and string literals are valid in commands\n");
        resolved = false;
      } else if (isEndOfLine(argument)) {
        atLineEnd = true;
        MMechostr(4, "(!) Function expects %d argument(s)\n", arity);
        resolved = false;
      } else if (isNil(argument)) {
        pushed = MMpush(m, NIL);
      } else if (argument.kind == TK_INTEGER || argument.kind == TK_IDENT) {
        pushed = MMpush(m, ITOO(hexValue(argument)));
        given = "I";
      } else if (argument.kind == TK_STRING) {
        pushed = Mpushstrtok(m, argument.text);
        given = "S";
      } else {
        MMechostr(4, "(!) Only integer and string literals are valid in commands\n");
        resolved = false;
      }
      if (pushed) return MERR_MEMORY;
      if (!resolved) break;
      Token& expected = typeLexer.next();
      if (!isSupportedType(expected)) {
        MMechostr(4, "(!) Warning: Function expects an argument of unsupported type\n");
        lexer.printPosition(command);
      }
      if (given && expected.text[0] != 'u' && strcmp(expected.text, given) != 0) {
        MMechostr(4, "(!) Argument #%d should be of type '%s', not '%s'\n", i, expected.text, given);
        resolved = false;
      }
    }
    if (resolved) {
      Token& end = lexer.next();
      if (lexer.status != 0 || !isEndOfLine(end)) {
        MMechostr(4, "(!) Function expects %d argument(s)\n", arity);
        resolved = false;
      } else {
        atLineEnd = true;
      }
    }
    if (!resolved) {
      if (skip()) return MERR_MEMORY;
      continue;
    }
    if (MMpush(m, Mfield(m, MMget(m, arity), VAR_VALUE))) return MERR_MEMORY;
    int r = Minterpreter(m);
    if (r < 0) return r;
    if (dropResults) {
      MMsetPP(m, MMgetPP(m) + 2);
    } else {
      MMset(m, 1, MMget(m, 0));
      MMpull(m);
    }
  }
}

int SCexeccomm(Mmachine* m, const char* text) {
  Script script(m, text);
  return script.execute(true);
}

int SCexecreceived(Mmachine* m, const char* text) {
  const char* newline = strchr(text, '\n');
  if (!newline) return SCexeccomm(m, text);
  std::string first(text, static_cast<size_t>(newline - text));
  if (newline[1]) MMechostr(4, "(!) Only the first line of a received command runs; dropped: %s\n", newline + 1);
  return SCexeccomm(m, first.c_str());
}

int SCcallback(Mmachine* m, const char* name) {
  int32_t pp = MMgetPP(m);
  int r = SCexeccomm(m, name);
  MMsetPP(m, pp);
  return r;
}

bool SCstringText(const Mmachine* m, int32_t value, std::string& out) {
  if (!ISREF(value)) return false;
  int32_t block = OTOP(value);
  if (block < 0 || block >= m->heapTop || MMtype(m, block) != TYPEBUF || MMsize(m, block) < 1) return false;
  int32_t n = MMsizestr(m, block);
  if (n < 0 || n > (MMsize(m, block) - 1) * 4) return false;
  out.assign(MMstartstr(m, block), strnlen(MMstartstr(m, block), static_cast<size_t>(n)));
  return true;
}

namespace {

// Runs `text` in the channel on the stack top, then makes the channel that was current before
// current again. The stack holds [previous channel] while the script runs; the run's code is
// returned and the top becomes the value kept (NIL when dropped or missing).
int runIn(Mmachine* m, const std::string& text, bool dropResults) {
  int32_t channel = MMget(m, 0);
  MMset(m, 0, SCcurrent(m));
  SCsetcurrent(m, channel);
  int32_t pp = MMgetPP(m);
  Script script(m, text.c_str());
  int r = script.execute(dropResults);
  int32_t value = (!dropResults && r == 0 && MMgetPP(m) < pp) ? MMget(m, 0) : NIL;
  MMsetPP(m, pp);
  SCsetcurrent(m, MMget(m, 0));
  MMset(m, 0, value);
  return r;
}

}  // namespace

int SCscript(Mmachine* m) {
  std::string text;
  if (!SCstringText(m, MMget(m, 0), text)) {
    MMset(m, 0, ITOO(0));
    return 0;
  }
  int32_t pp = MMgetPP(m);
  int r = SCexeccomm(m, text.c_str());
  MMsetPP(m, pp);
  MMset(m, 0, ITOO(0));
  return r;
}

int SCscriptc(Mmachine* m) {
  std::string text;
  bool hasText = SCstringText(m, MMpull(m), text);
  if (!hasText || MMget(m, 0) == NIL || text == "__") {
    MMset(m, 0, ITOO(0));
    return 0;
  }
  int r = runIn(m, text, true);
  MMset(m, 0, ITOO(0));
  return r;
}

int SCscriptc2(Mmachine* m) {
  MMpull(m);
  std::string text;
  bool hasText = SCstringText(m, MMpull(m), text);
  if (!hasText || MMget(m, 0) == NIL || text == "__") {
    MMset(m, 0, NIL);
    return 0;
  }
  runIn(m, text, false);
  return 0;
}
