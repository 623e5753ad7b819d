// The 2D plugin fixture (see lib2d_fixture.h); part of the plugin's test program.
#include "lib2d_fixture.h"

#include "entry_points.h"
#include "lib2d.h"

namespace {

// Every callback logs its slot name and arguments.
const char* callbacks = R"(
var seen = "";;
typeof win = ObjWin;;
fun note(t) = set seen = strcatn seen::t::";"::nil; 0;;
fun n(i) = itoa i;;
fun onMove(w, u, x, y) = note strcatn "move "::(n x)::" "::(n y)::nil;;
fun onSize(w, u, x, y) = note strcatn "size "::(n x)::" "::(n y)::nil;;
fun onClick(w, u, x, y, b) = note strcatn "click "::(n x)::" "::(n y)::" "::(n b)::nil;;
fun onUnclick(w, u, x, y, b) = note strcatn "unclick "::(n x)::" "::(n y)::" "::(n b)::nil;;
fun onCursor(w, u, x, y, b) = note strcatn "cursor "::(n x)::" "::(n y)::" "::(n b)::nil;;
fun onKeydown(w, u, k, c) = note strcatn "keydown "::(n k)::" "::(n c)::nil;;
fun onKeyup(w, u, k) = note strcat "keyup " n k;;
fun onWheel(w, u, x, y, d, z) = note strcatn "wheel "::(n x)::" "::(n y)::" "::(n d)::" "::(n z)::nil;;
fun onDrop(w, u, x, y, l) = note strcatn "drop "::(n x)::" "::(n y)::" "::(_PtoS hd l)::nil;;
fun onTouchAdd(w, u, i, x, y) = note strcatn "touch "::(n i)::" "::(n x)::" "::(n y)::nil;;
fun onTouchRemove(w, u, i) = note strcat "untouch " n i;;
fun onTouchMove(w, u, i, x, y, dx, dy) =
  note strcatn "touchmove "::(n i)::" "::(n x)::" "::(n y)::" "::(n dx)::" "::(n dy)::nil;;
fun onFocus(w, u) = note "focus";;
fun onKill(w, u) = note "killfocus";;
fun onDestroy(w, u) = note "destroy";;
fun onClose(w, u) = note "close";;
fun onSuspend(w, u) = note "suspend";;
fun onResume(w, u) = note "resume";;
fun onPaint(w, u) = note "paint";;
fun listen(w) =
  _CBwinMove w @onMove 0; _CBwinSize w @onSize 0; _CBwinClick w @onClick 0;
  _CBwinUnclick w @onUnclick 0; _CBcursorMove w @onCursor 0; _CBwinKeydown w @onKeydown 0;
  _CBwinKeyup w @onKeyup 0; _CBwinWheel w @onWheel 0; _CBwinDropFile w @onDrop 0;
  _CBwinTouchPointAdd w @onTouchAdd 0; _CBwinTouchPointRemove w @onTouchRemove 0;
  _CBwinTouchPointUpdate w @onTouchMove 0; _CBwinFocus w @onFocus 0; _CBwinKillFocus w @onKill 0;
  _CBwinDestroy w @onDestroy 0; _CBwinSuspend w @onSuspend 0; _CBwinResume w @onResume 0;
  _CBwinPaint w @onPaint 0; 0;;
typeof chn = Chn;;
fun open(style) =
  if chn == nil then set chn = _openchannel nil "" nil else nil;
  set win = _CRwindow chn nil nil nil nil nil style "test"; listen win;;
)";

}  // namespace

void Lib2DTest::SetUp() {
  boot("vuviz2a24");
  ASSERT_EQ(compile(callbacks), 0) << log->text();
  ASSERT_EQ(evaluate("open 0"), 1) << log->text();
  ASSERT_NE(hLastWindow, nullptr) << log->text();
  giveGeometry(640, 480);
}

void Lib2DTest::TearDown() {
  if (hLastWindow) {
    EXPECT_EQ(evaluate("_DSwindow win"), 1);
  }
  EXPECT_EQ(hLastWindow, nullptr);
  PluginTest::TearDown();
}

ZelmSDLWindow* Lib2DTest::window() const { return hLastWindow; }

void Lib2DTest::giveGeometry(int32_t width, int32_t height, bool fullScreen, int32_t modeWidth, int32_t modeHeight) {
  ZelmSDLWindow::Geometry g;
  g.sdlId = SDL_ID;
  g.width = width;
  g.height = height;
  g.fullScreen = fullScreen;
  g.modeWidth = modeWidth;
  g.modeHeight = modeHeight;
  hLastWindow->keepGeometry(g);
}

void Lib2DTest::deliver(const SDL_Event& e) {
  SDL_Event copy = e;
  ZelmLib2DOSHandleWindowEventPlugin(m, &copy, 0, 0);
  runEventsFor(5);
}

std::string Lib2DTest::seen() {
  EXPECT_EQ(evaluate("seen"), 1);
  std::string text = resultString();
  EXPECT_EQ(evaluate("set seen = \"\""), 1);
  return text;
}
