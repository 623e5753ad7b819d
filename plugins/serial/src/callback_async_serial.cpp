// The callback serial port's teardown (see callback_async_serial.h).
#include "callback_async_serial.h"

CallbackAsyncSerial::~CallbackAsyncSerial() {
  try {
    close();
  } catch (...) {
  }
  clearCallback();
}
