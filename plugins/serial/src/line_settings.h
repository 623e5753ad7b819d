// The line settings of a script's [baud parity size stop] tuple and the port settings they stand
// for; used by _openSIO.
#pragma once

#include "async_serial.h"

// The script's codes; a NIL tuple or field keeps these defaults.
struct LineSettings {
  int baudRate = 9600;
  int parityCode = 0;
  int characterSize = 8;
  int stopCode = 0;
};

struct SerialLine {
  unsigned baudRate;
  AsyncSerial::Parity parity;
  unsigned characterSize;
  AsyncSerial::StopBits stopBits;
};

// Parity 1 is odd, 2 even, anything else none. Stop code 2 is two stop bits and 3 (one and a
// half, which Linux lacks) two as well; anything else one. Flow control is always none.
SerialLine serialLineOf(const LineSettings& settings);
