// One sample of a game controller as scripts receive it, and the pure rules that make it from
// SDL's readings: axis scaling and the direction pad's hat. The poll thread fills it.
#pragma once

#include <cstdint>

struct JoypadState {
  int32_t leftX, leftY, z;
  int32_t rightX, rightY, zRotation;
  int32_t leftTrigger, rightTrigger;
  int32_t hats[4];
  int32_t buttons[40];
};
static_assert(sizeof(JoypadState) == 52 * sizeof(int32_t), "52 words, as the callback reads them");

// Buttons that reach the script's callback.
constexpr int JOYPAD_SCRIPT_BUTTONS = 16;

// A state with every field 0 and the four hats centred.
JoypadState emptyJoypadState();
// An SDL axis reading (-32768..32767) scaled to -1000..1000, truncated toward zero.
int32_t normalizeAxis(int16_t value);
// Hundredths of a degree clockwise from up for the pressed direction buttons, -1 when centred.
int32_t hatFromPad(bool up, bool down, bool left, bool right);
// The motor value of a rumble strength: NaN counts as 0 and the strength is kept to 0..1.
uint16_t motorValue(float strength);
