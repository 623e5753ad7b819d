// The sample rules of joypad_state.h; Joypad's sampling and rumble call them.
#include "joypad_state.h"

#include <cmath>

JoypadState emptyJoypadState() {
  JoypadState s{};
  for (int32_t& hat : s.hats) hat = -1;
  return s;
}

int32_t normalizeAxis(int16_t value) { return static_cast<int32_t>(value) * 1000 / 32767; }

int32_t hatFromPad(bool up, bool down, bool left, bool right) {
  // First match wins: up with left reads as up, down with right as down, which scripts rely on.
  if (up) return right ? 4500 : 0;
  if (down) return left ? 22500 : 18000;
  if (left) return 27000;
  if (right) return 9000;
  return -1;
}

uint16_t motorValue(float strength) {
  if (std::isnan(strength) || strength <= 0.0f) return 0;
  if (strength >= 1.0f) return 65535;
  return static_cast<uint16_t>(strength * 65535.0f);
}
