// The widget natives, their table and the package's loader and unloader (see KQ7WidgetNatives.h).
// A widget is the first argument of every native: NIL answers NIL silently, an object whose widget
// has gone answers NIL with a log line.
#include "KQ7WidgetNatives.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "KQ7BindingValues.h"
#include "KQ7VmObjects.h"
#include "KQ7Widgets.h"

namespace KQ7 {

namespace {

// The longest side a widget takes, as its texture does.
constexpr int MAX_SIDE = static_cast<int>(SWidget::MAX_TEXTURE_SIDE);

// Turns a script value into its live widget, or null, for the natives below to test. The default
// argument is evaluated at the call, so a native that calls this directly passes its own name; the
// templates below take the name the same way and hand it on, so that handleArg receives the
// native's name and not the template's.
SWidget* widgetArg(Mmachine* m, int32_t value, const char* native = __builtin_FUNCTION()) {
  if (value == NIL) return nullptr;
  SWidget* widget = handleArg<SWidget>(m, value, native);
  if (!widget) ww->MMechostr(16, "widget instance is NULL \n");
  return widget;
}

// The shared body of the one-argument flag getters: the getter is a template argument, so each
// native is a single line naming a SWidget method. The answer is flagAnswer's for a live widget
// and NIL for none, which lets a script tell a false flag from a missing widget.
template <bool (SWidget::*Get)() const>
int getFlag(Mmachine* m, const char* native = __builtin_FUNCTION()) {
  SWidget* widget = widgetArg(m, ww->MMget(m, 0), native);
  return leaveResult(m, 1, widget ? flagAnswer((widget->*Get)()) : NIL);
}

// A flag setter whose NIL changes nothing, or (with NilIsFalse) whose NIL means false.
template <void (SWidget::*Set)(const bool&), bool NilIsFalse>
int setFlag(Mmachine* m, const char* native = __builtin_FUNCTION()) {
  // Arguments lie on the VM stack with the last one on top, so with two of them the value is at 0
  // and the widget at 1. With three, the widget is at 2.
  SWidget* widget = widgetArg(m, ww->MMget(m, 1), native);
  const int32_t value = ww->MMget(m, 0);
  // With NilIsFalse unset, a NIL value leaves here and the widget keeps its flag. With it set, NIL
  // goes on to flagIsOne and the setter runs.
  if (!widget || (value == NIL && !NilIsFalse)) return leaveResult(m, 2, NIL);
  (widget->*Set)(flagIsOne(value));
  return leaveResult(m, 2, ITOO(1));
}

// The shared body of the natives that take only a widget and call a method without arguments or
// result. They answer 1 once the method has returned, which tells nothing about whether the
// widget's state changed.
template <void (SWidget::*Act)()>
int act(Mmachine* m, const char* native = __builtin_FUNCTION()) {
  SWidget* widget = widgetArg(m, ww->MMget(m, 0), native);
  if (!widget) return leaveResult(m, 1, NIL);
  (widget->*Act)();
  return leaveResult(m, 1, ITOO(1));
}

// Leaves the widget, the callback and the user value on the stack for OBJaddreflex, whose return
// value is the native's own. Slot has to be the one that the event's row in WIDGET_EVENTS calls,
// or the callback is stored where that event does not look.
template <int Slot>
int setCallback(Mmachine* m) {
  return ww->OBJaddreflex(m, KQ7WIDGET, Slot);
}

// Replaces `arity` arguments with a tuple of two integers. `first` is pushed before `second` and
// so becomes the tuple's first element: a 640 by 480 widget answers [640 480]. A push that fails
// stops the sequence with -1, before a tuple is built from an incomplete pair.
int leavePair(Mmachine* m, int arity, int first, int second) {
  return leavePushed(m, arity, [&] {
    if (ww->MMpush(m, ITOO(first)) || ww->MMpush(m, ITOO(second))) return -1;
    return zelm::pushTuple(m, 2);
  });
}

// Replaces the single argument with a new VM string; the arity is fixed at 1, so this serves only
// natives whose sole argument is the widget.
int leaveText(Mmachine* m, const std::string& text) {
  return leavePushed(m, 1, [&] { return zelm::pushString(m, text); });
}

// LoadFile and LoadURL: the exception's line names the string, then the exception's text.
template <void (SWidget::*Load)(const std::string&)>
int load(Mmachine* m, const char* emptyLine, const char* failedLine, const char* native = __builtin_FUNCTION()) {
  const int32_t given = ww->MMget(m, 0);
  const int32_t value = ww->MMget(m, 1);
  // A NIL widget or a NIL string answers NIL without a log line. The empty-string message below is
  // for a string that was given but is empty or cannot be read.
  if (value == NIL || given == NIL) return leaveResult(m, 2, NIL);
  SWidget* widget = widgetArg(m, value, native);
  if (!widget) return leaveResult(m, 2, NIL);
  std::string text;
  if (!textArg(m, given, text) || text.empty()) {
    ww->MMechostr(16, emptyLine);
    return leaveResult(m, 2, NIL);
  }
  std::string failure;
  // No exception of the loader may pass into the VM that called the native, so all are turned into
  // text here. Ogre::Exception derives from std::exception and has to be caught first: in the
  // other order what() would supply the text in place of the shorter description.
  try {
    (widget->*Load)(text);
  } catch (const Ogre::Exception& e) {
    failure = e.getDescription();
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "unknown exception";
  }
  if (!failure.empty()) {
    // The caller's format needs exactly two %s, the string that was given and then the reason, in
    // that order.
    ww->MMechostr(16, failedLine, text.c_str(), failure.c_str());
    return leaveResult(m, 2, NIL);
  }
  return leaveResult(m, 2, ITOO(1));
}

}  // namespace

int KQ7WidgetGetType(Mmachine* m) {
  SWidget* widget = widgetArg(m, ww->MMget(m, 0));
  if (!widget) return leaveResult(m, 1, NIL);
  return leaveText(m, widget->GetType());
}

// Answers one number for the way the widget is shown: 1 overlayed, 2 a 2D rectangle, 3 neither.
int KQ7WidgetGetMode(Mmachine* m) {
  SWidget* widget = widgetArg(m, ww->MMget(m, 0));
  if (!widget) return leaveResult(m, 1, NIL);
  // The overlay test comes first, so a widget for which both tests hold answers 1 and not 2.
  const int mode = widget->GetIsOverlayed() ? 1 : widget->GetIs2DRect() ? 2 : 3;
  return leaveResult(m, 1, ITOO(mode));
}

// Answers the widget itself instead of 1, as its type in the table says, so a script can chain the
// call.
int KQ7WidgetSetStereo(Mmachine* m) {
  SWidget* widget = widgetArg(m, ww->MMget(m, 1));
  if (!widget) return leaveResult(m, 2, NIL);
  widget->SetStereo(static_cast<SWidget::StereoMode>(intArg(ww->MMget(m, 0), 0)));
  // Dropping the mode leaves the widget argument, which lay under it, on top of the stack as the
  // result. No leaveResult is needed on this path.
  ww->MMpull(m);
  return 0;
}

int KQ7WidgetGetStereo(Mmachine* m) { return getFlag<&SWidget::GetIsStereo>(m); }

int KQ7WidgetSetStereoEye(Mmachine* m) {
  SWidget* widget = widgetArg(m, ww->MMget(m, 1));
  if (!widget) return leaveResult(m, 2, NIL);
  // The script's eye number becomes a bool: 0 and below give true, 1 and above give false.
  widget->SetStereoEye(intArg(ww->MMget(m, 0), 0) <= 0);
  ww->MMpull(m);
  return 0;
}

// Only the loader and the two log lines differ from KQ7WidgetLoadUrl; the checks, the exception
// handling and the answers are in load.
int KQ7WidgetLoadFile(Mmachine* m) {
  return load<&SWidget::LoadFile>(m, "file is NULL \n",
                                  "An error occurs while trying to load a file named \"%s\" on a widget: %s\n");
}

int KQ7WidgetLoadUrl(Mmachine* m) {
  return load<&SWidget::LoadURL>(m, "url is NULL \n",
                                 "An error occurs while trying to load an URL to \"%s\"on a widget: %s\n");
}

int KQ7WidgetDestroy(Mmachine* m) {
  const int32_t value = ww->MMget(m, 0);
  if (value == NIL) return leaveResult(m, 1, NIL);
  // The deletion goes through the VM object, and nothing here touches the SWidget. The value is
  // not resolved with widgetArg, so every value but NIL reaches this call and is answered with 1.
  ww->OBJdelTM(m, KQ7WIDGET, value);
  return leaveResult(m, 1, ITOO(1));
}

// Sides are taken as their absolute values (NIL is 1).
int KQ7WidgetSetSize(Mmachine* m) {
  SWidget* widget = widgetArg(m, ww->MMget(m, 2));
  if (!widget) return leaveResult(m, 3, NIL);
  const long width = std::labs(intArg(ww->MMget(m, 1)));
  const long height = std::labs(intArg(ww->MMget(m, 0)));
  // This has to come before the casts below, which keep 16 bits: a width of 65,636 would otherwise
  // become 100 and be accepted. A side of 0 passes.
  if (!WidgetSidesAccepted("KQ7WidgetSetSize", width, height)) return leaveResult(m, 3, NIL);
  // Resizing can throw inside the engine. engineCall keeps the exception from reaching the VM and
  // answers false, which becomes NIL for the script.
  if (!engineCall(16, EXCEPTION_LINE, [&] {
        widget->SetSize(static_cast<unsigned short>(width), static_cast<unsigned short>(height));
      })) {
    return leaveResult(m, 3, NIL);
  }
  return leaveResult(m, 3, ITOO(1));
}

int KQ7WidgetGetSize(Mmachine* m) {
  SWidget* widget = widgetArg(m, ww->MMget(m, 0));
  if (!widget) return leaveResult(m, 1, NIL);
  return leavePair(m, 1, widget->GetWidth(), widget->GetHeight());
}

int KQ7WidgetSetPosition(Mmachine* m) {
  SWidget* widget = widgetArg(m, ww->MMget(m, 2));
  if (!widget) return leaveResult(m, 3, NIL);
  // The x coordinate was pushed before y, so it is at 1 and y at 0. Unlike the sides in
  // KQ7WidgetSetSize, coordinates keep their sign: -20 stays -20.
  widget->SetPosition(SPoint<int>(intArg(ww->MMget(m, 1)), intArg(ww->MMget(m, 0))));
  return leaveResult(m, 3, ITOO(1));
}

int KQ7WidgetGetPosition(Mmachine* m) {
  SWidget* widget = widgetArg(m, ww->MMget(m, 0));
  if (!widget) return leaveResult(m, 1, NIL);
  const SPoint<int> position = widget->GetPosition();
  return leavePair(m, 1, position.x, position.y);
}

int KQ7WidgetSetTextureRatio(Mmachine* m) {
  SWidget* widget = widgetArg(m, ww->MMget(m, 1));
  const int32_t value = ww->MMget(m, 0);
  if (!widget || value == NIL) return leaveResult(m, 2, NIL);
  const float ratio = OTOF(value);
  // Accepts ratios above 0 up to and including 1. The test is written as a negated range so that
  // NaN is refused too: every comparison with NaN is false, and `ratio <= 0 || ratio > 1` would
  // let it through.
  if (!(ratio > 0.0f && ratio <= 1.0f)) {
    ww->MMechostr(16, "Invalid texture ratio provided!\n");
    return leaveResult(m, 2, NIL);
  }
  if (!engineCall(16, EXCEPTION_LINE, [&] { widget->SetTextureRatio(ratio); })) return leaveResult(m, 2, NIL);
  return leaveResult(m, 2, ITOO(1));
}

int KQ7WidgetGetTextureRatio(Mmachine* m) {
  SWidget* widget = widgetArg(m, ww->MMget(m, 0));
  return leaveResult(m, 1, widget ? floatAnswer(widget->GetTextureRatio()) : NIL);
}

int KQ7WidgetGetName(Mmachine* m) {
  SWidget* widget = widgetArg(m, ww->MMget(m, 0));
  if (!widget) return leaveResult(m, 1, NIL);
  return leaveText(m, widget->GetName());
}

int KQ7WidgetGetVisibility(Mmachine* m) { return getFlag<&SWidget::GetVisible>(m); }

// Shows or hides the widget. A missing value counts as a request to show, unlike in the flag
// setters, where NIL changes nothing or means false.
int KQ7WidgetSetVisibility(Mmachine* m) {
  SWidget* widget = widgetArg(m, ww->MMget(m, 1));
  if (!widget) return leaveResult(m, 2, NIL);
  const int32_t value = ww->MMget(m, 0);
  // Only an explicit 0 hides. NIL, 1 and even -1 show the widget. NIL is tested first so that OTOI
  // is applied only to a real integer.
  if (value != NIL && OTOI(value) == 0) {
    widget->Hide(false, 300);
  } else {
    widget->Show(false, 300);
  }
  return leaveResult(m, 2, ITOO(1));
}

int KQ7WidgetGetTransparency(Mmachine* m) { return getFlag<&SWidget::GetTransparency>(m); }
int KQ7WidgetSetTransparency(Mmachine* m) { return setFlag<&SWidget::SetTransparency, false>(m); }

int KQ7WidgetGetOpacity(Mmachine* m) {
  SWidget* widget = widgetArg(m, ww->MMget(m, 0));
  return leaveResult(m, 1, widget ? floatAnswer(widget->GetOpacity()) : NIL);
}

int KQ7WidgetSetOpacity(Mmachine* m) {
  SWidget* widget = widgetArg(m, ww->MMget(m, 1));
  const int32_t value = ww->MMget(m, 0);
  // The NIL test has to precede the read, so that a missing opacity leaves the widget as it is and
  // answers NIL.
  if (!widget || value == NIL) return leaveResult(m, 2, NIL);
  widget->SetOpacity(readFloat(value));
  return leaveResult(m, 2, ITOO(1));
}

// The threshold is an alpha from 0 to 255; the widget compares pixels' alphas from 0 to 1.
int KQ7WidgetGetIgnoreTransparentPixels(Mmachine* m) {
  SWidget* widget = widgetArg(m, ww->MMget(m, 0));
  if (!widget) return leaveResult(m, 1, NIL);
  // Undoes the division by 255 in the setter. Rounding matters: a stored 128 / 255 is not exact in
  // a float, and if multiplying it back gave slightly less than 128, truncation would answer 127.
  const int threshold = static_cast<int>(std::lround(widget->GetIgnoreTransparentPixelsTreshold() * 255.0f));
  return leavePair(m, 1, widget->GetIgnoreTransparentPixels() ? 1 : 0, threshold);
}

int KQ7WidgetSetIgnoreTransparentPixels(Mmachine* m) {
  SWidget* widget = widgetArg(m, ww->MMget(m, 2));
  const int32_t flag = ww->MMget(m, 1), threshold = ww->MMget(m, 0);
  // Both values are required: a NIL flag or a NIL threshold leaves the two settings as they were,
  // so a script cannot change just one of them by passing NIL for the other.
  if (!widget || flag == NIL || threshold == NIL) return leaveResult(m, 3, NIL);
  // Out-of-range thresholds are clamped rather than refused: 300 becomes 255, stored as 1.0, and
  // -5 becomes 0.
  const int alpha = std::min(255, std::max(0, OTOI(threshold)));
  widget->SetIgnoreTransparentPixels(flagIsOne(flag), static_cast<float>(alpha) / 255.0f);
  return leaveResult(m, 3, ITOO(1));
}

int KQ7WidgetGetZOrder(Mmachine* m) {
  SWidget* widget = widgetArg(m, ww->MMget(m, 0));
  return leaveResult(m, 1, widget ? ITOO(static_cast<unsigned short>(widget->GetZOrder())) : NIL);
}

int KQ7WidgetSetZOrder(Mmachine* m) {
  SWidget* widget = widgetArg(m, ww->MMget(m, 1));
  const int32_t value = ww->MMget(m, 0);
  if (!widget || value == NIL) return leaveResult(m, 2, NIL);
  // Only the low 16 bits are kept: 65,537 becomes 1 and -1 becomes 65,535. KQ7WidgetGetZOrder
  // casts to the same unsigned type, so the script reads back the reduced number.
  widget->SetZOrder(static_cast<unsigned short>(OTOI(value)));
  return leaveResult(m, 2, ITOO(1));
}

int KQ7WidgetGetForeground(Mmachine* m) { return getFlag<&SWidget::GetForeground>(m); }
int KQ7WidgetSetForeground(Mmachine* m) { return setFlag<&SWidget::SetForeground, false>(m); }
int KQ7WidgetHasFocus(Mmachine* m) { return getFlag<&SWidget::HasFocus>(m); }
int KQ7WidgetSetFocus(Mmachine* m) { return act<&SWidget::TakeFocus>(m); }
int KQ7WidgetUnFocus(Mmachine* m) { return act<&SWidget::ReleaseFocus>(m); }
int KQ7WidgetGetTopOnFocus(Mmachine* m) { return getFlag<&SWidget::GetTopOnFocus>(m); }
int KQ7WidgetSetTopOnFocus(Mmachine* m) { return setFlag<&SWidget::SetTopOnFocus, false>(m); }
int KQ7WidgetGetKeyboardEnable(Mmachine* m) { return getFlag<&SWidget::GetKeyboardEnable>(m); }
// Here and for the mouse, NIL switches the input off, whereas the setters instantiated with false
// ignore it. Changing the template argument changes what existing scripts get when they pass NIL.
int KQ7WidgetSetKeyboardEnable(Mmachine* m) { return setFlag<&SWidget::SetKeyboardEnable, true>(m); }
int KQ7WidgetGetMouseEnable(Mmachine* m) { return getFlag<&SWidget::GetMouseEnable>(m); }
int KQ7WidgetSetMouseEnable(Mmachine* m) { return setFlag<&SWidget::SetMouseEnable, true>(m); }
int KQ7WidgetIsMouseOver(Mmachine* m) { return getFlag<&SWidget::GetMouseOver>(m); }

// A NIL element of the list stands as the empty string, so the others keep their positions.
int KQ7WidgetCallFunction(Mmachine* m) {
  const int32_t list = ww->MMget(m, 0), given = ww->MMget(m, 1), value = ww->MMget(m, 2);
  std::string name;
  if (value == NIL || !textArg(m, given, name)) return leaveResult(m, 3, NIL);
  SWidget* widget = widgetArg(m, value);
  if (!widget) return leaveResult(m, 3, NIL);
  std::vector<std::string> arguments;
  forEachListElement(m, list, "KQ7WidgetCallFunction", [&](int32_t element) {
    // Declared inside the callback so that each element starts from an empty string. textArg's
    // answer is ignored on purpose, and a string kept between turns could repeat the previous
    // element's text: ["a" NIL "b"] has to give three arguments with "b" third.
    std::string text;
    textArg(m, element, text);
    arguments.push_back(text);
  });
  if (!engineCall(2, EXCEPTION_LINE, [&] { widget->RunScriptFunction(name, arguments); })) {
    return leaveResult(m, 3, NIL);
  }
  // The 1 says that the call was made without an exception; whatever the function itself returns
  // is not passed back.
  return leaveResult(m, 3, ITOO(1));
}

int KQ7WidgetGetUpdateOnFocusOnly(Mmachine* m) { return getFlag<&SWidget::GetUpdateOnFocusOnly>(m); }
int KQ7WidgetSetUpdateOnFocusOnly(Mmachine* m) { return setFlag<&SWidget::SetUpdateOnFocusOnly, false>(m); }

namespace {

// The types of the callback setters: widget, callback and user value in, widget out. The callback
// receives the widget, the user value and then the event's own values; u0 appears in both places
// so that the user value's type matches the callback's parameter. The suffix of the names below
// spells out the event's integers, and the event's handler has to push that many.
constexpr const char* CB_PLAIN = "fun [KQ7_WIDGET fun [KQ7_WIDGET u0] u1 u0] KQ7_WIDGET";
constexpr const char* CB_I = "fun [KQ7_WIDGET fun [KQ7_WIDGET u0 I] u1 u0] KQ7_WIDGET";
constexpr const char* CB_III = "fun [KQ7_WIDGET fun [KQ7_WIDGET u0 I I I] u1 u0] KQ7_WIDGET";
constexpr const char* CB_IIII = "fun [KQ7_WIDGET fun [KQ7_WIDGET u0 I I I I] u1 u0] KQ7_WIDGET";

}  // namespace

// Each row gives the script name, the number of arguments, the VM type and the function. The
// number has to agree with the type and with the count the native passes to leaveResult, or the
// stack is left unbalanced. The slots of the callback rows are written out and do not follow row
// order, so rows can be moved, but a slot must not be used twice: 0 and 2 to 23 are taken.
const NativeDefinition natKQ7Widget[] = {
    {"KQ7WidgetGetType", 1, "fun [KQ7_WIDGET] S", NATIVE_FUNCTION(KQ7WidgetGetType)},
    {"KQ7WidgetGetMode", 1, "fun [KQ7_WIDGET] I", NATIVE_FUNCTION(KQ7WidgetGetMode)},
    {"KQ7WidgetSetStereo", 2, "fun [KQ7_WIDGET I] KQ7_WIDGET", NATIVE_FUNCTION(KQ7WidgetSetStereo)},
    {"KQ7WidgetGetStereo", 1, "fun [KQ7_WIDGET] I", NATIVE_FUNCTION(KQ7WidgetGetStereo)},
    {"KQ7WidgetSetStereoEye", 2, "fun [KQ7_WIDGET I] KQ7_WIDGET", NATIVE_FUNCTION(KQ7WidgetSetStereoEye)},
    {"KQ7WidgetLoadFile", 2, "fun [KQ7_WIDGET P] I", NATIVE_FUNCTION(KQ7WidgetLoadFile)},
    {"KQ7WidgetLoadUrl", 2, "fun [KQ7_WIDGET S] I", NATIVE_FUNCTION(KQ7WidgetLoadUrl)},
    {"KQ7WidgetDestroy", 1, "fun [KQ7_WIDGET] I", NATIVE_FUNCTION(KQ7WidgetDestroy)},
    {"KQ7WidgetSetSize", 3, "fun [KQ7_WIDGET I I] I", NATIVE_FUNCTION(KQ7WidgetSetSize)},
    {"KQ7WidgetGetSize", 1, "fun [KQ7_WIDGET] [I I]", NATIVE_FUNCTION(KQ7WidgetGetSize)},
    {"KQ7WidgetSetPosition", 3, "fun [KQ7_WIDGET I I] I", NATIVE_FUNCTION(KQ7WidgetSetPosition)},
    {"KQ7WidgetGetPosition", 1, "fun [KQ7_WIDGET] [I I]", NATIVE_FUNCTION(KQ7WidgetGetPosition)},
    {"KQ7WidgetSetTextureRatio", 2, "fun [KQ7_WIDGET F] I", NATIVE_FUNCTION(KQ7WidgetSetTextureRatio)},
    {"KQ7WidgetGetTextureRatio", 1, "fun [KQ7_WIDGET] F", NATIVE_FUNCTION(KQ7WidgetGetTextureRatio)},
    {"KQ7WidgetGetName", 1, "fun [KQ7_WIDGET] S", NATIVE_FUNCTION(KQ7WidgetGetName)},
    {"KQ7WidgetGetVisibility", 1, "fun [KQ7_WIDGET] I", NATIVE_FUNCTION(KQ7WidgetGetVisibility)},
    {"KQ7WidgetSetVisibility", 2, "fun [KQ7_WIDGET I] I", NATIVE_FUNCTION(KQ7WidgetSetVisibility)},
    {"KQ7WidgetGetTransparency", 1, "fun [KQ7_WIDGET] I", NATIVE_FUNCTION(KQ7WidgetGetTransparency)},
    {"KQ7WidgetSetTransparency", 2, "fun [KQ7_WIDGET I] I", NATIVE_FUNCTION(KQ7WidgetSetTransparency)},
    {"KQ7WidgetGetOpacity", 1, "fun [KQ7_WIDGET] F", NATIVE_FUNCTION(KQ7WidgetGetOpacity)},
    {"KQ7WidgetSetOpacity", 2, "fun [KQ7_WIDGET F] I", NATIVE_FUNCTION(KQ7WidgetSetOpacity)},
    {"KQ7WidgetGetIgnoreTransparentPixels", 1, "fun [KQ7_WIDGET] [I I]",
     NATIVE_FUNCTION(KQ7WidgetGetIgnoreTransparentPixels)},
    {"KQ7WidgetSetIgnoreTransparentPixels", 3, "fun [KQ7_WIDGET I I] I",
     NATIVE_FUNCTION(KQ7WidgetSetIgnoreTransparentPixels)},
    {"KQ7WidgetGetZOrder", 1, "fun [KQ7_WIDGET] I", NATIVE_FUNCTION(KQ7WidgetGetZOrder)},
    {"KQ7WidgetSetZOrder", 2, "fun [KQ7_WIDGET  I] I", NATIVE_FUNCTION(KQ7WidgetSetZOrder)},
    {"KQ7WidgetGetForeground", 1, "fun [KQ7_WIDGET] I", NATIVE_FUNCTION(KQ7WidgetGetForeground)},
    {"KQ7WidgetSetForeground", 2, "fun [KQ7_WIDGET I] I", NATIVE_FUNCTION(KQ7WidgetSetForeground)},
    {"KQ7WidgetHasFocus", 1, "fun [KQ7_WIDGET] I", NATIVE_FUNCTION(KQ7WidgetHasFocus)},
    {"KQ7WidgetSetFocus", 1, "fun [KQ7_WIDGET] I", NATIVE_FUNCTION(KQ7WidgetSetFocus)},
    {"KQ7WidgetUnFocus", 1, "fun [KQ7_WIDGET] I", NATIVE_FUNCTION(KQ7WidgetUnFocus)},
    {"KQ7WidgetGetTopOnFocus", 1, "fun [KQ7_WIDGET] I", NATIVE_FUNCTION(KQ7WidgetGetTopOnFocus)},
    {"KQ7WidgetSetTopOnFocus", 2, "fun [KQ7_WIDGET I] I", NATIVE_FUNCTION(KQ7WidgetSetTopOnFocus)},
    {"KQ7WidgetGetKeyboardEnable", 1, "fun [KQ7_WIDGET] I", NATIVE_FUNCTION(KQ7WidgetGetKeyboardEnable)},
    {"KQ7WidgetSetKeyboardEnable", 2, "fun [KQ7_WIDGET I] I", NATIVE_FUNCTION(KQ7WidgetSetKeyboardEnable)},
    {"KQ7WidgetGetMouseEnable", 1, "fun [KQ7_WIDGET] I", NATIVE_FUNCTION(KQ7WidgetGetMouseEnable)},
    {"KQ7WidgetSetMouseEnable", 2, "fun [KQ7_WIDGET I] I", NATIVE_FUNCTION(KQ7WidgetSetMouseEnable)},
    {"KQ7WidgetIsMouseOver", 1, "fun [KQ7_WIDGET] I", NATIVE_FUNCTION(KQ7WidgetIsMouseOver)},
    {"KQ7WidgetCallFunction", 3, "fun [KQ7_WIDGET S [S r1]] I", NATIVE_FUNCTION(KQ7WidgetCallFunction)},
    {"KQ7WidgetGetUpdateOnFocusOnly", 1, "fun [KQ7_WIDGET] I", NATIVE_FUNCTION(KQ7WidgetGetUpdateOnFocusOnly)},
    {"KQ7WidgetSetUpdateOnFocusOnly", 2, "fun [KQ7_WIDGET I] I", NATIVE_FUNCTION(KQ7WidgetSetUpdateOnFocusOnly)},
    {"KQ7WidgetEnterEventCb", 3, CB_PLAIN, NATIVE_FUNCTION(setCallback<2>)},
    {"KQ7WidgetExitEventCb", 3, CB_PLAIN, NATIVE_FUNCTION(setCallback<3>)},
    {"KQ7WidgetEnterEventExCb", 3, CB_I, NATIVE_FUNCTION(setCallback<22>)},
    {"KQ7WidgetExitEventExCb", 3, CB_I, NATIVE_FUNCTION(setCallback<23>)},
    {"KQ7WidgetMouseMoveEventCb", 3, CB_III, NATIVE_FUNCTION(setCallback<7>)},
    {"KQ7WidgetMouseDownEventCb", 3, CB_III, NATIVE_FUNCTION(setCallback<4>)},
    {"KQ7WidgetMouseUpEventCb", 3, CB_III, NATIVE_FUNCTION(setCallback<5>)},
    {"KQ7WidgetMouseWheelEventCb", 3, CB_III, NATIVE_FUNCTION(setCallback<6>)},
    {"KQ7WidgetTouchAddEventCb", 3, CB_III, NATIVE_FUNCTION(setCallback<15>)},
    {"KQ7WidgetTouchRemoveEventCb", 3, CB_III, NATIVE_FUNCTION(setCallback<16>)},
    {"KQ7WidgetTouchUpdateEventCb", 3, "fun [KQ7_WIDGET fun [KQ7_WIDGET u0 I I I I I] u1 u0] KQ7_WIDGET",
     NATIVE_FUNCTION(setCallback<17>)},
    {"KQ7WidgetInputDownEventCb", 3, CB_IIII, NATIVE_FUNCTION(setCallback<18>)},
    {"KQ7WidgetInputUpEventCb", 3, CB_IIII, NATIVE_FUNCTION(setCallback<19>)},
    {"KQ7WidgetInputUpdateEventCb", 3, CB_IIII, NATIVE_FUNCTION(setCallback<20>)},
    {"KQ7WidgetInputWheelEventCb", 3, CB_IIII, NATIVE_FUNCTION(setCallback<21>)},
    {"KQ7WidgetKeyDownEventCb", 3, "fun [KQ7_WIDGET fun [KQ7_WIDGET u0 I I] u1 u0] KQ7_WIDGET",
     NATIVE_FUNCTION(setCallback<8>)},
    {"KQ7WidgetKeyUpEventCb", 3, CB_I, NATIVE_FUNCTION(setCallback<9>)},
    {"KQ7WidgetKeyEventCb", 3, CB_III, NATIVE_FUNCTION(setCallback<10>)},
    {"KQ7WidgetFocusEventCb", 3, CB_I, NATIVE_FUNCTION(setCallback<11>)},
    {"KQ7WidgetOnScriptEventCb", 3, "fun [KQ7_WIDGET fun [KQ7_WIDGET u0 S [S r1]] u1 u0] KQ7_WIDGET",
     NATIVE_FUNCTION(setCallback<0>)},
    {"KQ7WidgetOnLoadStartEventCb", 3, CB_PLAIN, NATIVE_FUNCTION(setCallback<12>)},
    {"KQ7WidgetOnLoadEndEventCb", 3, CB_PLAIN, NATIVE_FUNCTION(setCallback<13>)},
    {"KQ7WidgetOnLoadErrorEventCb", 3, "fun [KQ7_WIDGET fun [KQ7_WIDGET u0 S] u1 u0] KQ7_WIDGET",
     NATIVE_FUNCTION(setCallback<14>)},
};
// Computed here because only this file sees the array's length; the header declares it without a
// bound. New rows are counted without further change.
const size_t natKQ7WidgetCount = sizeof natKQ7Widget / sizeof natKQ7Widget[0];

// Takes long so that callers can pass sides before narrowing them. The bounds are inclusive: 0 and
// MAX_SIDE pass, MAX_SIDE + 1 does not. The tests against negative sides serve callers that,
// unlike KQ7WidgetSetSize, have not taken absolute values.
bool WidgetSidesAccepted(const char* native, long width, long height) {
  const bool accepted = width >= 0 && height >= 0 && width <= MAX_SIDE && height <= MAX_SIDE;
  if (!accepted) ww->MMechostr(16, "%s : %ld x %ld is outside 0 to %d pixels a side\n", native, width, height, MAX_SIDE);
  return accepted;
}

void AttachWidgetEventsListener() {
  SWidgetManager* widgets = SWidgetManager::getSingletonPtr();
  // With no widget manager or no listener this does nothing, so the package can be loaded before
  // the engine has a manager, and a later call makes the registration.
  if (widgets && WidgetEventsListener()) widgets->AddWidgetListener(WidgetEventsListener());
}

int ZELMloadWidget(Mmachine* m, CBmachine*) {
  // The listener has to be stored before AttachWidgetEventsListener runs, which fetches it through
  // WidgetEventsListener() and would find null otherwise. The natives are registered last, when
  // listener and events are ready for the scripts that use them.
  SetWidgetEventsListener(new ZelmWidgetEventsListener());
  AttachWidgetEventsListener();
  DefineWidgetEvents();
  return ww->PKhardpak2(m, "KQ7Widget.pkg", static_cast<int32_t>(natKQ7WidgetCount), natKQ7Widget);
}

int ZELMfreeWidget() {
  ZelmWidgetEventsListener* listener = WidgetEventsListener();
  SWidgetManager* widgets = SWidgetManager::getSingletonPtr();
  // The manager has to let go of the listener before it is deleted, or its next report would go
  // through a dangling pointer. The manager may already be gone, in which case only the deletion
  // remains.
  if (widgets && listener) widgets->RemoveWidgetListener(listener);
  delete listener;
  // Clearing the stored pointer keeps a later AttachWidgetEventsListener from registering the
  // deleted object, and makes a second unload harmless, since deleting null does nothing.
  SetWidgetEventsListener(nullptr);
  return 0;
}

}  // namespace KQ7
