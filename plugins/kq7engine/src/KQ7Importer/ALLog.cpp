// The importer's two log levels over the kernel's MMechostr (see ALLog.h).
#include "ALLog.h"

#include <cstdarg>
#include <cstdio>

#include "plugin_kernel.h"

namespace KQ7 {

namespace {

void write(int level, const char* format, va_list args) {
  if (!ww) return;
  char line[2048];
  vsnprintf(line, sizeof line, format, args);
  ww->MMechostr(level, "%s", line);
}

}  // namespace

void ALLog::failure(const char* format, ...) {
  va_list args;
  va_start(args, format);
  write(2, format, args);
  va_end(args);
}

void ALLog::detail(const char* format, ...) {
  va_list args;
  va_start(args, format);
  write(16, format, args);
  va_end(args);
}

}  // namespace KQ7
