// The VM error codes with their texts, the error exit helper `merrlog` and the exception that the
// interpreter throws and catches inside its run loop. Used by the whole kernel and the compiler.
#pragma once

#include <cstddef>
#include <cstdint>

// VM error codes: 0 is success, positive values are never errors. -7 and -8 have no text.
enum VmError : int {
  MERR_MEMORY = -1,        // out of memory
  MERR_SYNTAX = -2,        // compiler errors, bad sizes and indexes, assertions, internal errors
  MERR_RETURN = -3,        // wrong stack balance at a return
  MERR_DIVISION = -4,      // zero divisor
  MERR_NOTFOUND = -5,      // file or function not found
  MERR_LINK = -6,          // unresolved or ill-typed variable
  MERR_INDEX = -9,         // index too large
  MERR_EMPTYPROTO = -10,   // call of a NIL function value
  MERR_WRITE = -11,        // cannot write file
  MERR_CLOSEDMACHINE = -12,
  MERR_CHANNELDOWN = -13,
};

// Text of a code, or null for a code without one.
const char* Merrortext(int code);
// Logs the code's text at level 2; nothing for codes without text. Returns 0.
int Mprinterror(int code);
// Appends the code's text to the NUL-terminated text in `text` (a buffer of `size` bytes), cut to
// fit; the buffer is unchanged for codes without text. Returns 0.
int Mgeterror(int code, char* text, size_t size);
// Logs "line %d in %s\n" at level 2 and returns `code`, so that an error exit is one expression.
int merrlog(int line, const char* source, int code);

// Raised by the interpreter with a VM error code and an optional message; caught by its run loop.
class Exception {
 public:
  static constexpr int MESSAGE_LIMIT = 255;

  explicit Exception(int32_t code);
  // The message is formatted printf-style and kept to its first 255 characters.
  Exception(int32_t code, const char* format, ...) __attribute__((format(printf, 3, 4)));
  Exception(const Exception& other);
  Exception& operator=(const Exception& other);
  // Virtual slots in this order: the destructors, then what.
  virtual ~Exception();
  virtual const char* what() const { return message_; }
  int32_t code() const { return code_; }
  int32_t length() const { return length_; }

 private:
  void setMessage(const char* text, int32_t length);

  int32_t code_;
  char* message_;
  int32_t length_;
};
