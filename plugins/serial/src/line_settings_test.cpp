// What a script's line codes ask of the port: parity by its code, stop bits by the stop code alone.
#include "line_settings.h"

#include <gtest/gtest.h>

namespace {

using Parity = AsyncSerial::Parity;
using StopBits = AsyncSerial::StopBits;

// Runs serialLineOf over a table of script codes and compares each resulting setting. The rows mix
// parity and stop codes so that one leaking into the other would show: {115200, 2, 8, 1} must give
// even parity with one stop bit. The first row checks the defaults, and the last one holds unknown
// codes, parity 5 and stop -1, which fall back to no parity and one stop bit.
TEST(LineSettings, CodesMapToParityAndStopBitsEachByItsOwnCode) {
  struct Case {
    LineSettings codes;
    unsigned baud;
    Parity parity;
    unsigned size;
    StopBits stop;
  };
  const Case cases[] = {
      {LineSettings{}, 9600, Parity::none, 8, StopBits::one},
      {{115200, 2, 8, 1}, 115200, Parity::even, 8, StopBits::one},
      {{115200, 0, 8, 2}, 115200, Parity::none, 8, StopBits::two},
      {{19200, 1, 7, 0}, 19200, Parity::odd, 7, StopBits::one},
      {{115200, 0, 8, 3}, 115200, Parity::none, 8, StopBits::two},
      {{4800, 2, 6, 2}, 4800, Parity::even, 6, StopBits::two},
      {{9600, 5, 5, -1}, 9600, Parity::none, 5, StopBits::one},
  };
  for (const Case& c : cases) {
    SerialLine line = serialLineOf(c.codes);
    // Names the row by its four codes when one of the checks below fails.
    SCOPED_TRACE(std::to_string(c.codes.baudRate) + " " + std::to_string(c.codes.parityCode) + " " +
                 std::to_string(c.codes.characterSize) + " " + std::to_string(c.codes.stopCode));
    EXPECT_EQ(line.baudRate, c.baud);
    EXPECT_EQ(line.parity, c.parity);
    EXPECT_EQ(line.characterSize, c.size);
    EXPECT_EQ(line.stopBits, c.stop);
  }
}

}  // namespace
