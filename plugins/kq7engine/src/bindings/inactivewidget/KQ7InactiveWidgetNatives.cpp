// The natives of "KQ7FLH.pkg" and "KQ7Wwidget.pkg" (see KQ7InactiveWidgetNatives.h): each says it
// is not implemented, drops exactly its arguments and answers NIL, touching nothing else.
#include "KQ7InactiveWidgetNatives.h"

#include "KQ7Natives.h"

namespace KQ7 {

namespace {

int notImplemented(Mmachine* m, const NativeDefinition& row) {
  // The name comes from the table row, so the log shows which native the script called, although
  // all of them end up here.
  ww->MMechostr(2, "%s NOT implemented\n", row.name);
  // For a function row, `kind` holds its argument count, which is how many stack slots must be
  // dropped. KQ7FlashControlCreate has 8, so eight arguments go and one NIL takes their place. A
  // constant's row must not be passed here.
  return leaveResult(m, static_cast<int>(row.kind), NIL);
}

// Each native finds its own row, so its name and argument count are written once, in the table.
template <size_t Row>
int flashControlNative(Mmachine* m) {
  // The table is defined further down and is visible here through its extern declaration in the
  // header. The row is looked up when the native is called, not when it is compiled.
  return notImplemented(m, natKQ7FLH[Row]);
}

// The same scheme over the second table. A separate template is needed because the row number
// alone does not say which table it belongs to.
template <size_t Row>
int objWindowWidgetNative(Mmachine* m) {
  return notImplemented(m, natKQ7Wwidget[Row]);
}

}  // namespace

// The number in `flashControlNative<N>` must equal the row's own position, counted from 0.
// Inserting or moving a row means renumbering those after it; otherwise a native would log another
// one's name and drop that one's argument count. The count must also match the type string: the
// first row lists a scene, a viewport, S and five I, which makes 8.
const NativeDefinition natKQ7FLH[] = {
    {"KQ7FlashControlCreate", 8, "fun [KQ7_SCENE KQ7_VIEWPORT S I I I I I] KQ7_WIDGET",
     NATIVE_FUNCTION(flashControlNative<0>)},
    {"KQ7FlashControlCreateBackground", 7, "fun [KQ7_SCENE KQ7_VIEWPORT S I I I I] KQ7_WIDGET",
     NATIVE_FUNCTION(flashControlNative<1>)},
    {"KQ7FlashControlCreateOnMaterial", 8, "fun [KQ7_SCENE KQ7_MATERIAL S I I I I I] KQ7_WIDGET",
     NATIVE_FUNCTION(flashControlNative<2>)},
    {"KQ7FlashControlSetQuality", 2, "fun [KQ7_WIDGET I] I", NATIVE_FUNCTION(flashControlNative<3>)},
    {"KQ7FlashControlGetScaleMode", 1, "fun [KQ7_WIDGET] I", NATIVE_FUNCTION(flashControlNative<4>)},
    {"KQ7FlashControlGetQuality", 1, "fun [KQ7_WIDGET] I", NATIVE_FUNCTION(flashControlNative<5>)},
    {"KQ7FlashControlSetScaleMode", 2, "fun [KQ7_WIDGET I] I", NATIVE_FUNCTION(flashControlNative<6>)},
    {"KQ7FlashControlGoToFrame", 2, "fun [KQ7_WIDGET I] I", NATIVE_FUNCTION(flashControlNative<7>)},
    {"KQ7FlashControlPlay", 1, "fun [KQ7_WIDGET] I", NATIVE_FUNCTION(flashControlNative<8>)},
    {"KQ7FlashControlRewind", 1, "fun [KQ7_WIDGET] I", NATIVE_FUNCTION(flashControlNative<9>)},
    {"KQ7FlashControlStop", 1, "fun [KQ7_WIDGET] I", NATIVE_FUNCTION(flashControlNative<10>)},
};
// Computed from the array, so an added row is registered without a second number to update.
const size_t natKQ7FLHCount = sizeof natKQ7FLH / sizeof natKQ7FLH[0];

// Numbered from 0 on its own, independently of the flash table. The create rows take one argument
// more than their flash counterparts, the trailing `ObjWin`, hence 9, 8 and 9.
const NativeDefinition natKQ7Wwidget[] = {
    {"KQ7ObjWindowWidgetCreate", 9, "fun [KQ7_SCENE KQ7_VIEWPORT S I I I I I ObjWin] KQ7_WIDGET",
     NATIVE_FUNCTION(objWindowWidgetNative<0>)},
    {"KQ7ObjWindowWidgetCreateBackground", 8, "fun [KQ7_SCENE KQ7_VIEWPORT S I I I I ObjWin] KQ7_WIDGET",
     NATIVE_FUNCTION(objWindowWidgetNative<1>)},
    {"KQ7ObjWindowWidgetCreateOnMaterial", 9, "fun [KQ7_SCENE KQ7_MATERIAL S I I I I I ObjWin] KQ7_WIDGET",
     NATIVE_FUNCTION(objWindowWidgetNative<2>)},
    {"KQ7ObjWindowWidgetBlit", 2, "fun [KQ7_WIDGET ObjWin] I", NATIVE_FUNCTION(objWindowWidgetNative<3>)},
    {"KQ7ObjWindowWidgetGetBorderVisible", 1, "fun [KQ7_WIDGET] I", NATIVE_FUNCTION(objWindowWidgetNative<4>)},
    {"KQ7ObjWindowWidgetSetBorderVisible", 2, "fun [KQ7_WIDGET I] I", NATIVE_FUNCTION(objWindowWidgetNative<5>)},
};
const size_t natKQ7WwidgetCount = sizeof natKQ7Wwidget / sizeof natKQ7Wwidget[0];

int ZELMloadFlashControl(Mmachine* m, CBmachine*) {
  // Registers the whole table under the package name and returns the VM's status to the caller.
  // The second parameter is unnamed because this loader does not need it.
  return ww->PKhardpak2(m, "KQ7FLH.pkg", static_cast<int32_t>(natKQ7FLHCount), natKQ7FLH);
}

int ZELMfreeFlashControl() { return 0; }

int ZELMloadObjWindowWidget(Mmachine* m, CBmachine*) {
  return ww->PKhardpak2(m, "KQ7Wwidget.pkg", static_cast<int32_t>(natKQ7WwidgetCount), natKQ7Wwidget);
}

// Has nothing to release, as the loader only registers a constant table.
int ZELMfreeObjWindowWidget() { return 0; }

}  // namespace KQ7
