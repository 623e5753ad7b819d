// VM error texts and the exception of the interpreter; the log itself is log.cpp.
#include "vm/vm_errors.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "log.h"

namespace {

struct ErrorText {
  int code;
  const char* text;
};

const ErrorText kErrorTexts[] = {
    {MERR_MEMORY, "out of memory\n"},
    {MERR_SYNTAX, "syntax error\n"},
    {MERR_RETURN, "return error (wrong bytecode)\n"},
    {MERR_DIVISION, "division by zero error\n"},
    {MERR_NOTFOUND, "file or function not found\n"},
    {MERR_LINK, "link error\n"},
    {MERR_INDEX, "index too large\n"},
    {MERR_EMPTYPROTO, "empty prototype\n"},
    {MERR_WRITE, "cannot write file\n"},
    {MERR_CLOSEDMACHINE, "closed machine\n"},
    {MERR_CHANNELDOWN, "channel down\n"},
};

}  // namespace

const char* Merrortext(int code) {
  for (const ErrorText& row : kErrorTexts)
    if (row.code == code) return row.text;
  return nullptr;
}

int Mprinterror(int code) {
  if (const char* text = Merrortext(code)) MMechostr(2, "%s", text);
  return 0;
}

int Mgeterror(int code, char* text, size_t size) {
  const char* add = Merrortext(code);
  if (!add || !text || size == 0) return 0;
  size_t used = strnlen(text, size - 1);
  size_t room = size - 1 - used;
  size_t n = strlen(add);
  if (n > room) n = room;
  memcpy(text + used, add, n);
  text[used + n] = 0;
  return 0;
}

int merrlog(int line, const char* source, int code) {
  MMechostr(2, "line %d in %s\n", line, source ? source : "");
  return code;
}

Exception::Exception(int32_t code) : code_(code), message_(nullptr), length_(0) { setMessage("", 0); }

Exception::Exception(int32_t code, const char* format, ...) : code_(code), message_(nullptr), length_(0) {
  char buf[MESSAGE_LIMIT + 1];
  va_list args;
  va_start(args, format);
  int n = vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  if (n < 0) n = 0;
  if (n > MESSAGE_LIMIT) n = MESSAGE_LIMIT;
  setMessage(buf, n);
}

Exception::Exception(const Exception& other) : code_(other.code_), message_(nullptr), length_(0) {
  setMessage(other.message_, other.length_);
}

Exception& Exception::operator=(const Exception& other) {
  if (this == &other) return *this;
  code_ = other.code_;
  delete[] message_;
  message_ = nullptr;
  setMessage(other.message_, other.length_);
  return *this;
}

Exception::~Exception() { delete[] message_; }

void Exception::setMessage(const char* text, int32_t length) {
  message_ = new char[static_cast<size_t>(length) + 1];
  memcpy(message_, text, static_cast<size_t>(length));
  message_[length] = 0;
  length_ = length;
}
