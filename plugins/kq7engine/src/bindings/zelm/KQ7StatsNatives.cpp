// The natives of "KQ7Zelm.pkg" that read a buffer's frame statistics and drive the engine's debug
// overlay (the root hands its settings to every scene); see KQ7Natives.h.
#include <cmath>
#include <string>

#include "KQ7Natives.h"
#include "KQ7Root.h"
#include "KQ7ViewPort.h"
#include "KQ7Window.h"
#include "KQ7ZELM.h"
#include "value_builders.h"

namespace KQ7 {

namespace {

// One window statistic as the script's float; NaN, which a window yet to draw may hold, is NIL.
// The buffer of a statistics native; null, with a log line naming the native, when it is gone.
SWindow* statisticBuffer(Mmachine* m, const char* native) {
  SWindow* window = zelm::objectArg<SWindow>(m, ww->MMget(m, 0), native);
  if (!window) ww->MMechostr(2, "%s: the buffer is NIL or destroyed\n", native);
  return window;
}

template <float (SWindow::*Statistic)() const>
int floatStatistic(Mmachine* m, const char* native) {
  SWindow* window = statisticBuffer(m, native);
  if (!window) return leaveResult(m, 1, NIL);
  const float value = (window->*Statistic)();
  return leaveResult(m, 1, std::isnan(value) ? NIL : FTOO(value));
}

template <int (SWindow::*Statistic)() const>
int intStatistic(Mmachine* m, const char* native) {
  SWindow* window = statisticBuffer(m, native);
  return leaveResult(m, 1, window ? ITOO((window->*Statistic)()) : NIL);
}

int intArg(int32_t value, int fallback) { return value == NIL ? fallback : OTOI(value); }

// An [I I] argument; NIL, a malformed tuple or a NIL field reads as its fallback.
void pairArg(Mmachine* m, int32_t value, int fallback0, int fallback1, int& first, int& second) {
  first = fallback0;
  second = fallback1;
  const int32_t block = zelm::tupleBlock(m, value, 2);
  if (block < 0) return;
  first = intArg(ww->MMfetch(m, block, 0), fallback0);
  second = intArg(ww->MMfetch(m, block, 1), fallback1);
}

bool viewportValid(Mmachine* m, int32_t value, const char* native = __builtin_FUNCTION()) {
  return zelm::objectArg<SViewPort>(m, value, native) != nullptr;
}

}  // namespace

int KQ7BufferGetAverageFPS(Mmachine* m) { return floatStatistic<&SWindow::GetAverageFPS>(m, "KQ7BufferGetAverageFPS"); }
int KQ7BufferGetBestFPS(Mmachine* m) { return floatStatistic<&SWindow::GetBestFPS>(m, "KQ7BufferGetBestFPS"); }
int KQ7BufferGetWorstFPS(Mmachine* m) { return floatStatistic<&SWindow::GetWorstFPS>(m, "KQ7BufferGetWorstFPS"); }
int KQ7BufferGetBestFrametime(Mmachine* m) { return floatStatistic<&SWindow::GetBestFrameTime>(m, "KQ7BufferGetBestFrametime"); }
int KQ7BufferGetWorstFrametime(Mmachine* m) { return floatStatistic<&SWindow::GetWorstFrameTime>(m, "KQ7BufferGetWorstFrametime"); }
int KQ7BufferGetTriangleCount(Mmachine* m) { return intStatistic<&SWindow::GetTriangleCount>(m, "KQ7BufferGetTriangleCount"); }
int KQ7BufferGetBatchCount(Mmachine* m) { return intStatistic<&SWindow::GetBatchCount>(m, "KQ7BufferGetBatchCount"); }

int KQ7DebugDisplayProperties(Mmachine* m) {
  // The scene, viewport and material arguments name no particular overlay: the root sets them all.
  const int charHeight = intArg(ww->MMget(m, 0), 0);
  int width = 0, height = 0, x = 0, y = 0;
  pairArg(m, ww->MMget(m, 1), 300, 200, width, height);
  pairArg(m, ww->MMget(m, 2), 0, 0, x, y);
  const int colour = intArg(ww->MMget(m, 3), 0);
  if (!zelmRoot) {
    ww->MMechostr(2, "KQ7DebugDisplayProperties: the engine is not started\n");
    return leaveResult(m, 7, NIL);
  }
  if (!engineCall(16, EXCEPTION_LINE, [&] { zelmRoot->SetDebugDisplay(colour, x, y, width, height, charHeight); })) {
    return leaveResult(m, 7, NIL);
  }
  return leaveResult(m, 7, ITOO(1));
}

int KQ7DebugSetText(Mmachine* m) {
  std::string text;
  const bool given = zelm::stringArg(m, ww->MMget(m, 0), text);
  if (!zelmRoot || !viewportValid(m, ww->MMget(m, 1)) || !given) {
    ww->MMechostr(2, "KQ7DebugSetText: a valid viewport and a text are needed\n");
    return leaveResult(m, 2, NIL);
  }
  if (!engineCall(16, EXCEPTION_LINE, [&] { zelmRoot->SetDebugText(text); })) return leaveResult(m, 2, NIL);
  return leaveResult(m, 2, ITOO(1));
}

int KQ7DebugSetEnable(Mmachine* m) {
  const int32_t state = ww->MMget(m, 0);
  if (!zelmRoot || !viewportValid(m, ww->MMget(m, 1))) {
    ww->MMechostr(2, "KQ7DebugSetEnable: a valid viewport is needed\n");
    return leaveResult(m, 2, NIL);
  }
  if (!engineCall(16, EXCEPTION_LINE, [&] { zelmRoot->SetDebugEnable(state == ITOO(1)); })) {
    return leaveResult(m, 2, NIL);
  }
  return leaveResult(m, 2, ITOO(1));
}

int KQ7DebugGetEnable(Mmachine* m) {
  if (!zelmRoot || !viewportValid(m, ww->MMget(m, 0))) {
    ww->MMechostr(2, "KQ7DebugGetEnable: a valid viewport is needed\n");
    return leaveResult(m, 1, NIL);
  }
  return leaveResult(m, 1, ITOO(zelmRoot->GetDebugEnable() ? 1 : 0));
}

}  // namespace KQ7
