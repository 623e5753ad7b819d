// Writing channel commands: the command name, then each argument as " NIL", " %x" or a quoted,
// escaped string, staged in `bufcom` and copied into a raw block whose leading bytes are exactly
// one framed channel message. Called by the interpreter (`com`, `comv`) and the base package.
#include "base/comm_values.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "log.h"
#include "machine.h"
#include "string_values.h"
#include "vm/vm_errors.h"

static const char* const COMM_SOURCE = "base/comm_values";

// Only the VM thread builds commands.
static char bufcom[COMM_BUFFER_SIZE];

// The longest command name that a script may give at run time, as the lexer bounds identifiers.
static constexpr size_t COMMAND_NAME_LIMIT = 127;

int NMBsizetext(const char* text, int length) {
  if (length <= 0) return length;
  int size = length;
  for (int i = 0; i < length; i++) {
    char c = text[i];
    if (c == 0 || c == '\n' || c == '"' || c == '\\') size++;
  }
  return size;
}

// A string value's bytes and length, or false when the block cannot hold the length it claims.
static bool stringBytes(const Mmachine* m, int32_t word, const char** bytes, int32_t* length) {
  int32_t b = OTOP(word);
  int32_t n = MMsizestr(m, b);
  if (n < 0 || static_cast<int64_t>(n) >= static_cast<int64_t>(MMsize(m, b) - 1) * 4 + 1) return false;
  *bytes = MMstartstr(m, b);
  *length = n;
  return true;
}

static bool isCommandName(const char* name, size_t length) {
  if (length == 0 || length > COMMAND_NAME_LIMIT) return false;
  if (!isalpha(static_cast<unsigned char>(name[0])) && name[0] != '_') return false;
  for (size_t i = 1; i < length; i++) {
    if (!isalnum(static_cast<unsigned char>(name[i])) && name[i] != '_') return false;
  }
  return true;
}

// Appends the quoted, escaped string at `at`; the caller has checked that it fits.
static int32_t writeQuoted(int32_t at, const char* s, int32_t length) {
  bufcom[at++] = ' ';
  bufcom[at++] = '"';
  for (int32_t i = 0; i < length; i++) {
    char c = s[i];
    switch (c) {
      case 0: bufcom[at++] = '\\'; bufcom[at++] = 'z'; break;
      case '\n': bufcom[at++] = '\\'; bufcom[at++] = 'n'; break;
      case '"': bufcom[at++] = '\\'; bufcom[at++] = '"'; break;
      case '\\': bufcom[at++] = '\\'; bufcom[at++] = '\\'; break;
      default: bufcom[at++] = c;
    }
  }
  bufcom[at++] = '"';
  return at;
}

// Replaces the top `drop` + 1 words by the too-big value: one payload word of count 0.
static int pushTooBig(Mmachine* m, int32_t drop) {
  int32_t b = MMmallocCLR(m, 1, TYPEBUF);
  if (b < 0) return -1;
  MMsetPP(m, MMgetPP(m) + drop);
  MMset(m, 0, PTOO(b));
  return 0;
}

// Copies the staged text (its NUL at `end`) into a new command value replacing the top `drop` + 1
// words.
static int pushCommand(Mmachine* m, int32_t end, int32_t drop) {
  if (end + 1 > COMM_LIMIT) return pushTooBig(m, drop);
  int32_t count = end - 1;
  bufcom[0] = static_cast<char>(count & 0xFF);
  bufcom[1] = static_cast<char>(count >> 8);
  bufcom[end] = 0;
  int32_t b = MMmalloc(m, (end + 4) / 4, TYPEBUF);
  if (b < 0) return -1;
  memcpy(MMstart(m, b), bufcom, static_cast<size_t>(end) + 1);
  MMsetPP(m, MMgetPP(m) + drop);
  MMset(m, 0, PTOO(b));
  return 0;
}

// Writes the arguments that `letters` (pairs of a separator and a type letter, up to the NUL or
// the block's end) describe, from the tuple, after the name staged up to `at`. The position after
// the last argument, 0 when the command is too big, or -2 for a type letter other than I or S.
static int32_t writeArguments(const Mmachine* m, int32_t at, const char* letters, size_t length, int32_t tuple) {
  int32_t tb = OTOP(tuple);
  int32_t fields = MMsize(m, tb);
  int32_t k = 0;
  for (size_t i = 0; i + 1 < length && letters[i] != 0; i += 2, k++) {
    char letter = letters[i + 1];
    int32_t value = k < fields ? MMfetch(m, tb, k) : NIL;
    if (value == NIL) {
      memcpy(bufcom + at, " NIL", 4);
      at += 4;
    } else if (letter == 'I') {
      at += snprintf(bufcom + at, static_cast<size_t>(COMM_BUFFER_SIZE - at), " %x", static_cast<unsigned>(OTOI(value)));
    } else if (letter == 'S') {
      const char* s = nullptr;
      int32_t n = 0;
      if (!stringBytes(m, value, &s, &n)) return merrlog(__LINE__, COMM_SOURCE, -2);
      if (static_cast<int64_t>(at) + 2 + 2 * static_cast<int64_t>(n) > COMM_LIMIT &&
          static_cast<int64_t>(at) + 2 + NMBsizetext(s, n) > COMM_LIMIT) {
        return 0;
      }
      at = writeQuoted(at, s, n);
    } else {
      return merrlog(__LINE__, COMM_SOURCE, -2);
    }
    if (at > COMM_LIMIT) return 0;
  }
  return at;
}

// Ends a writer: a position becomes the command value, 0 the too-big value, -2 the machine's error.
static int finishCommand(Mmachine* m, int32_t at, int32_t drop) {
  if (at == 0) return pushTooBig(m, drop);
  if (at < 0) {
    m->error = at;
    return at;
  }
  return pushCommand(m, at, drop);
}

int MBcom2(Mmachine* m) {
  int32_t prototype = MMget(m, 0);
  int32_t tuple = MMget(m, 1);
  if (prototype == NIL || tuple == NIL) {
    MMpull(m);
    MMset(m, 0, NIL);
    return 0;
  }
  const char* text = Mbarestr(m, prototype);
  if (!text) return finishCommand(m, merrlog(__LINE__, COMM_SOURCE, -2), 1);
  size_t length = strlen(text);
  size_t name = 0;
  while (name < length && text[name] != ' ') name++;
  if (name + 2 > static_cast<size_t>(COMM_LIMIT)) return pushTooBig(m, 1);
  memcpy(bufcom + 2, text, name);
  int32_t at = writeArguments(m, 2 + static_cast<int32_t>(name), text + name, length - name, tuple);
  return finishCommand(m, at, 1);
}

int MBcomv2(Mmachine* m) {
  int32_t prototype = MMget(m, 0);
  int32_t tuple = MMget(m, 1);
  int32_t nameWord = MMget(m, 2);
  if (prototype == NIL || tuple == NIL || nameWord == NIL) {
    MMsetPP(m, MMgetPP(m) + 2);
    MMset(m, 0, NIL);
    return 0;
  }
  const char* name = nullptr;
  int32_t n = 0;
  if (!stringBytes(m, nameWord, &name, &n)) return pushTooBig(m, 2);
  size_t nameLength = strnlen(name, static_cast<size_t>(n));
  // A name given at run time must be one identifier, so that it cannot carry a second command.
  if (!isCommandName(name, nameLength)) return pushTooBig(m, 2);
  memcpy(bufcom + 2, name, nameLength);
  const char* letters = Mbarestr(m, prototype);
  if (!letters) return finishCommand(m, merrlog(__LINE__, COMM_SOURCE, -2), 2);
  int32_t at = writeArguments(m, 2 + static_cast<int32_t>(nameLength), letters, strlen(letters), tuple);
  return finishCommand(m, at, 2);
}

// On failure the wrappers leave one NIL in place of their inputs.
static int failWith(Mmachine* m, int code, int32_t drop) {
  MMsetPP(m, MMgetPP(m) + drop);
  MMset(m, 0, NIL);
  return code;
}

int MBcom(Mmachine* m) {
  int r = MBcom2(m);
  if (r == -2) merrlog(__LINE__, COMM_SOURCE, r);
  return r ? failWith(m, r, 1) : 0;
}

int MBcomv(Mmachine* m) {
  int r = MBcomv2(m);
  if (r == -2) merrlog(__LINE__, COMM_SOURCE, r);
  return r ? failWith(m, r, 2) : 0;
}

// The count field of a command value; 0 for the too-big value or a block too short to hold one.
static int32_t commandCount(const Mmachine* m, int32_t word) {
  int32_t b = OTOP(word);
  if (MMsize(m, b) < 1) return 0;
  const auto* bytes = reinterpret_cast<const uint8_t*>(MMstart(m, b));
  int32_t count = bytes[0] | bytes[1] << 8;
  // The text and its NUL must lie inside the block.
  if (static_cast<int64_t>(count) + 2 > static_cast<int64_t>(MMsize(m, b)) * 4) return 0;
  return count;
}

int MBmkscript(Mmachine* m) {
  int32_t command = MMget(m, 0);
  if (command == NIL) return 0;
  int32_t count = commandCount(m, command);
  int32_t b = MMmalloc(m, (count + 4) / 4 + 1, TYPEBUF);
  if (b < 0) return _scErrSet(m, 4, __LINE__, COMM_SOURCE, "MBmkscript", 2, 2, -1);
  const char* from = reinterpret_cast<const char*>(MMstart(m, OTOP(MMget(m, 0)))) + 2;
  char* to = MMstartstr(m, b);
  MMsetsizestr(m, b, count);
  if (count > 0) {
    memcpy(to, from, static_cast<size_t>(count) - 1);
    to[count - 1] = '\n';
  }
  to[count] = 0;
  MMset(m, 0, PTOO(b));
  return _scErrSet(m, 0, __LINE__, COMM_SOURCE, "MBmkscript", 16, 0, 0);
}

int isCommTooBig(Mmachine* m) {
  int32_t command = MMget(m, 0);
  if (command == NIL) return 0;
  MMset(m, 0, ITOO(commandCount(m, command) == 0 ? 1 : 0));
  return _scErrSet(m, 0, __LINE__, COMM_SOURCE, "isCommTooBig", 16, 0, 0);
}
