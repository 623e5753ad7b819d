// The script value of the 2D window and the record behind it, as the 2D plugin lays them out and
// other plugins (the 3D engine, the dialogs) read them: word offsets and read/write helpers.
// Heap payloads are only 4-byte aligned, so pointer-wide fields are copied, never overlaid.
#pragma once

#include <cstdint>
#include <cstring>

#include "plugin_kernel.h"

namespace lib2d {

// Words of a native pointer in a heap payload (two on x86-64).
constexpr int32_t POINTER_WORDS = static_cast<int32_t>(sizeof(void*) / sizeof(int32_t));

// The window value: a scanned block of four words.
constexpr int32_t WINDOW_VALUE_WORDS = 4;
constexpr int32_t WINDOW_VALUE_MARK = 2;  // raw word 0 of every window value
enum WindowValueWord : int32_t {
  WINVALUE_MARK = 0,
  WINVALUE_PARENT = 1,  // the parent given at creation, kept and never used
  WINVALUE_RECORD = 2,  // reference to the window record
  WINVALUE_SPARE = 3,   // NIL
};

// The window record: a raw block; integers are plain 32-bit words.
enum WindowRecordWord : int32_t {
  WINREC_X = 0,  // position, from the last move event (0 until then)
  WINREC_Y = 1,
  WINREC_WIDTH = 2,  // client size, at creation and from every size event
  WINREC_HEIGHT = 3,
  WINREC_STYLE = 4,                                   // style bits given at creation (-1 for none)
  WINREC_SDL_WINDOW = 5,                              // SDL_Window*, null once destroyed
  WINREC_WINDOW = WINREC_SDL_WINDOW + POINTER_WORDS,  // the plugin's window object, null once destroyed
  WINREC_RESERVED = WINREC_WINDOW + POINTER_WORDS,    // 16, 16, 1920, 1080, then 0, 0
  WINREC_X11_WINDOW = WINREC_RESERVED + 6,            // the X11 window id (pointer width), 0 off X11
  WINDOW_RECORD_WORDS = 27 + 2 * (POINTER_WORDS - 1),
};

inline void* readRecordPointer(const int32_t* record, int32_t word) {
  void* p;
  memcpy(&p, record + word, sizeof p);
  return p;
}
inline void writeRecordPointer(int32_t* record, int32_t word, const void* p) { memcpy(record + word, &p, sizeof p); }
inline uintptr_t readRecordX11Window(const int32_t* record) {
  uintptr_t id;
  memcpy(&id, record + WINREC_X11_WINDOW, sizeof id);
  return id;
}
inline void writeRecordX11Window(int32_t* record, uintptr_t id) { memcpy(record + WINREC_X11_WINDOW, &id, sizeof id); }

// The record block of a window value, or -1 when the value is no window value (NIL, an integer, a
// block of another shape). Valid until the next allocation.
inline int32_t windowRecordBlock(Mmachine* m, int32_t value) {
  const int32_t block = zelm::tupleBlock(m, value, WINDOW_VALUE_WORDS);
  if (block < 0 || ww->MMfetch(m, block, WINVALUE_MARK) != WINDOW_VALUE_MARK) return -1;
  int32_t record = ww->MMfetch(m, block, WINVALUE_RECORD);
  if (!ISREF(record)) return -1;
  int32_t r = OTOP(record);
  if (ww->MMtype(m, r) != 0 || ww->MMsize(m, r) < WINDOW_RECORD_WORDS) return -1;
  return r;
}
// The payload of a record block, for the helpers above.
inline int32_t* windowRecord(Mmachine* m, int32_t recordBlock) {
  return reinterpret_cast<int32_t*>(ww->MMstart(m, recordBlock));
}

}  // namespace lib2d
