// From a script's line codes to port settings (see line_settings.h).
#include "line_settings.h"

SerialLine serialLineOf(const LineSettings& s) {
  using Parity = AsyncSerial::Parity;
  using StopBits = AsyncSerial::StopBits;
  SerialLine line{static_cast<unsigned>(s.baudRate), Parity::none, static_cast<unsigned>(s.characterSize),
                  StopBits::one};
  if (s.parityCode == 1) line.parity = Parity::odd;
  if (s.parityCode == 2) line.parity = Parity::even;
  if (s.stopCode == 2 || s.stopCode == 3) line.stopBits = StopBits::two;
  return line;
}
