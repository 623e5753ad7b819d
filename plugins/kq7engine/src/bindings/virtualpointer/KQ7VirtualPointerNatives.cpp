// The virtual pointer natives and their package (see KQ7VirtualPointerNatives.h). Every failure is a
// silent NIL; the natives that read or send through the pointer also answer NIL while it is
// disabled.
#include "KQ7VirtualPointerNatives.h"

#include <string>

#include "KQ7Binders.h"
#include "KQ7BindingValues.h"
#include "KQ7Entity.h"
#include "KQ7Material.h"
#include "KQ7Scene.h"
#include "KQ7VirtualPointer.h"
#include "KQ7VmObjects.h"

namespace KQ7 {

namespace {

// The default argument is evaluated at the call site, so `native` holds the name of the calling
// function without the caller writing it. The node type is tested before the cast, because a
// KQ7_OBJECT value may be another kind of node.
SVirtualPointer* pointerArg(Mmachine* m, int32_t value, const char* native = __builtin_FUNCTION()) {
  SNode* node = handleArg<SNode>(m, value, native);
  if (!node || node->GetNodeType() != SNode::TYPE_VIRTUAL_POINTER) return nullptr;
  return static_cast<SVirtualPointer*>(node);
}

// Hands `native` on explicitly; left to its default, pointerArg would receive the name of this
// helper. Callers get null both for a bad handle and for a disabled pointer, and so cannot tell
// the two apart.
SVirtualPointer* enabledPointerArg(Mmachine* m, int32_t value, const char* native = __builtin_FUNCTION()) {
  SVirtualPointer* pointer = pointerArg(m, value, native);
  return pointer && pointer->GetEnable() ? pointer : nullptr;
}

// The input natives: (pointer, value), where NIL and -1 send nothing.
template <void (*Send)(SVirtualPointer*, int)>
int sendInput(Mmachine* m) {
  // The name is looked up in the package table by function address, since the builtin would yield
  // the same name for the click, unclick, move and wheel instances. Each instance must therefore
  // have its row in natKQ7Vpointer.
  const char* native = rowNameOf(natKQ7Vpointer, natKQ7VpointerCount, sendInput<Send>);
  // The last argument is on top of the stack: slot 0 is the value and slot 1 the pointer.
  SVirtualPointer* pointer = enabledPointerArg(m, ww->MMget(m, 1), native);
  const int32_t value = ww->MMget(m, 0);
  if (!pointer || value == NIL || OTOI(value) == -1) return leaveResult(m, 2, NIL);
  if (!engineCall(16, EXCEPTION_LINE, [&] { Send(pointer, OTOI(value)); })) return leaveResult(m, 2, NIL);
  return leaveResult(m, 2, ITOO(1));
}

// These four wrappers give methods with different names the one signature that sendInput takes as
// its template argument.
void click(SVirtualPointer* pointer, int button) { pointer->Click(button); }
void unClick(SVirtualPointer* pointer, int button) { pointer->UnClick(button); }
void move(SVirtualPointer* pointer, int state) { pointer->MoveCursor(state); }
void wheel(SVirtualPointer* pointer, int delta) { pointer->Wheel(delta); }

// The hit record's fields, pushed in order and gathered into one tuple.
int pushRayInfos(Mmachine* m, const SRaycastResult& hit) {
  // The caller must have checked hit.entity, while the scene and the material may be null. The
  // push order has to follow the tuple in the type string of KQ7VirtualPointerGetRayInfos: scene,
  // object, material, sub-entity index, position, coordinates, distance.
  SScene* scene = hit.scene;
  const int32_t sceneObject = scene ? objectValueOf(m, KQ7SCENETYPE, scene) : NIL;
  if (ww->MMpush(m, sceneObject)) return -1;
  if (ww->MMpush(m, objectValueOf(m, KQ7OBJTYPE, hit.entity))) return -1;
  // The material's script object needs the channel of the scene's object. If the scene has no
  // script object, the channel stays NIL and so does the material.
  const int32_t channel = sceneObject != NIL ? objectChannelOf(m, KQ7SCENETYPE, scene) : NIL;
  // Both branches have to account for the material's place in the tuple, hence the explicit NIL;
  // without it the later fields would shift and pushTuple would gather a wrong slot.
  if (hit.material && channel != NIL) {
    if (createOrRetrieveZelmMaterialAndSendToVM(m, channel, scene, hit.material) == -1) return -1;
  } else if (ww->MMpush(m, NIL)) {
    return -1;
  }
  if (ww->MMpush(m, ITOO(hit.subEntityIndex))) return -1;
  // The position and the coordinates each count as one element, being tuples themselves. That is
  // why the total below is 7 and not 10.
  if (pushVector(m, hit.position)) return -1;
  if (pushFloats(m, {hit.coordinates.x, hit.coordinates.y})) return -1;
  if (ww->MMpush(m, floatAnswer(hit.distance))) return -1;
  return zelm::pushTuple(m, 7);
}

}  // namespace

// Checks the scene before reading the name, and creates the script object only once the engine
// pointer exists. An engine exception answers NIL with both arguments still in place to be
// replaced.
int KQ7VirtualPointerCreate(Mmachine* m) {
  std::string name;
  int32_t channel = NIL;
  SScene* scene = boundSceneArg(m, ww->MMget(m, 1), channel);
  if (!scene || !textArg(m, ww->MMget(m, 0), name)) return leaveResult(m, 2, NIL);
  SVirtualPointer* pointer = nullptr;
  if (!engineCall(16, "An exception has occurred : %s\n", [&] { pointer = scene->CreateVirtualPointer(name); })) {
    return leaveResult(m, 2, NIL);
  }
  // Both arguments come off before the object is made. The name and the channel are already in
  // local variables, so nothing is read from the stack after this.
  ww->MMpull(m);
  ww->MMpull(m);
  return createObject(m, channel, pointer, scene);
}

// Works on a disabled pointer too. NIL and 0 are refused and keep the current length; a negative
// length is not filtered here.
int KQ7VirtualPointerSetMaxLength(Mmachine* m) {
  SVirtualPointer* pointer = pointerArg(m, ww->MMget(m, 1));
  const int32_t value = ww->MMget(m, 0);
  const float length = readFloat(value);
  if (!pointer || value == NIL || length == 0.0f) return leaveResult(m, 2, NIL);
  pointer->SetMaxLength(length);
  return leaveResult(m, 2, ITOO(1));
}

int KQ7VirtualPointerGetMaxLength(Mmachine* m) {
  SVirtualPointer* pointer = pointerArg(m, ww->MMget(m, 0));
  return leaveResult(m, 1, pointer ? floatAnswer(pointer->GetMaxLength()) : NIL);
}

// Uses pointerArg and not enabledPointerArg, because otherwise a disabled pointer could never be
// switched on again.
int KQ7VirtualPointerSetEnable(Mmachine* m) {
  SVirtualPointer* pointer = pointerArg(m, ww->MMget(m, 1));
  if (!pointer) return leaveResult(m, 2, NIL);
  const bool on = flagPositive(ww->MMget(m, 0));
  if (!engineCall(16, EXCEPTION_LINE, [&] { pointer->SetEnable(on); })) return leaveResult(m, 2, NIL);
  return leaveResult(m, 2, ITOO(1));
}

int KQ7VirtualPointerGetEnable(Mmachine* m) {
  SVirtualPointer* pointer = pointerArg(m, ww->MMget(m, 0));
  return leaveResult(m, 1, pointer ? flagAnswer(pointer->GetEnable()) : NIL);
}

int KQ7VirtualPointerSetRayCastMode(Mmachine* m) {
  SVirtualPointer* pointer = pointerArg(m, ww->MMget(m, 1));
  if (!pointer) return leaveResult(m, 2, NIL);
  const int given = intArg(ww->MMget(m, 0), 0);
  // Values outside 0 to 2 fall back to mode 0 instead of failing: 2 stays 2, while 3 and -5 become
  // 0. The cast to SelectorMode therefore sees only these three values.
  const int mode = given >= 0 && given <= 2 ? given : 0;
  if (!engineCall(16, EXCEPTION_LINE, [&] { pointer->SetSelectorMode(static_cast<SWindow::SelectorMode>(mode)); })) {
    return leaveResult(m, 2, NIL);
  }
  // Only the mode is pulled. The pointer's own value stays on the stack as the result, which is
  // why the type string answers a KQ7_OBJECT and not an integer.
  ww->MMpull(m);
  return 0;
}

int KQ7VirtualPointerUpdate(Mmachine* m) {
  SVirtualPointer* pointer = enabledPointerArg(m, ww->MMget(m, 0));
  // The engine is called only for an enabled pointer. A bad handle, a disabled pointer and an
  // exception in Update all give the same NIL.
  if (!pointer || !engineCall(16, EXCEPTION_LINE, [&] { pointer->Update(); })) return leaveResult(m, 1, NIL);
  return leaveResult(m, 1, ITOO(1));
}

// NIL means that there is no usable pointer, whereas a flag is an answer from a live, enabled one;
// scripts should not read NIL as "no widget".
int KQ7VirtualPointerHasWidgetUnder(Mmachine* m) {
  SVirtualPointer* pointer = enabledPointerArg(m, ww->MMget(m, 0));
  return leaveResult(m, 1, pointer ? flagAnswer(pointer->HasWidgetUnder()) : NIL);
}

int KQ7VirtualPointerGetId(Mmachine* m) {
  SVirtualPointer* pointer = enabledPointerArg(m, ww->MMget(m, 0));
  return leaveResult(m, 1, pointer ? ITOO(pointer->GetID()) : NIL);
}

int KQ7VirtualPointerGetlength(Mmachine* m) {
  SVirtualPointer* pointer = enabledPointerArg(m, ww->MMget(m, 0));
  return leaveResult(m, 1, pointer ? floatAnswer(pointer->GetLength()) : NIL);
}

int KQ7VirtualPointerGetTargetPosition(Mmachine* m) {
  SVirtualPointer* pointer = enabledPointerArg(m, ww->MMget(m, 0));
  if (!pointer) return leaveResult(m, 1, NIL);
  return leaveVector(m, 1, pointer->GetTargetPosition());
}

int KQ7VirtualPointerGetSelectedEntityName(Mmachine* m) {
  SVirtualPointer* pointer = enabledPointerArg(m, ww->MMget(m, 0));
  // A null pointer also yields a null entity, so the single test below covers a bad handle, a
  // disabled pointer and an empty selection.
  SEntity* entity = pointer ? pointer->GetSelectedObject() : nullptr;
  if (!entity) return leaveResult(m, 1, NIL);
  // The name is copied before the stack is touched, so the push inside leavePushed works on a
  // string that this function owns.
  const std::string name = entity->GetName();
  return leavePushed(m, 1, [&] { return zelm::pushString(m, name); });
}

int KQ7VirtualPointerGetSelectedMaterialName(Mmachine* m) {
  SVirtualPointer* pointer = enabledPointerArg(m, ww->MMget(m, 0));
  // Follows the same pattern as the entity name: one null test stands for every reason to have no
  // material.
  SMaterial* material = pointer ? pointer->GetSelectedMaterial() : nullptr;
  if (!material) return leaveResult(m, 1, NIL);
  const std::string name = material->GetName();
  return leavePushed(m, 1, [&] { return zelm::pushString(m, name); });
}

int KQ7VirtualPointerGetRayInfos(Mmachine* m) {
  SVirtualPointer* pointer = enabledPointerArg(m, ww->MMget(m, 0));
  if (!pointer) return leaveResult(m, 1, NIL);
  // Has to come before the result is read, so that the copy below reflects what this check leaves
  // behind.
  pointer->CheckRayCastValidity();
  const SRaycastResult hit = pointer->GetRaycastResult();
  // pushRayInfos uses the entity without testing it, so a ray that hit nothing must stop here. It
  // answers a plain NIL, not a tuple of NILs.
  if (!hit.entity) return leaveResult(m, 1, NIL);
  return leavePushed(m, 1, [&] { return pushRayInfos(m, hit); });
}

// The arity of each row must equal the slot count that its function passes to leaveResult or
// leavePushed, and the type string must agree with what the function pushes.
const NativeDefinition natKQ7Vpointer[] = {
    {"KQ7VirtualPointerCreate", 2, "fun [KQ7_SCENE S] KQ7_OBJECT", NATIVE_FUNCTION(KQ7VirtualPointerCreate)},
    {"KQ7VirtualPointerSetMaxLength", 2, "fun [KQ7_OBJECT F] I", NATIVE_FUNCTION(KQ7VirtualPointerSetMaxLength)},
    {"KQ7VirtualPointerGetMaxLength", 1, "fun [KQ7_OBJECT] F", NATIVE_FUNCTION(KQ7VirtualPointerGetMaxLength)},
    {"KQ7VirtualPointerSetEnable", 2, "fun [KQ7_OBJECT I] I", NATIVE_FUNCTION(KQ7VirtualPointerSetEnable)},
    {"KQ7VirtualPointerGetEnable", 1, "fun [KQ7_OBJECT] I", NATIVE_FUNCTION(KQ7VirtualPointerGetEnable)},
    {"KQ7VirtualPointerSetRayCastMode", 2, "fun [KQ7_OBJECT I] KQ7_OBJECT",
     NATIVE_FUNCTION(KQ7VirtualPointerSetRayCastMode)},
    {"KQ7VirtualPointerUpdate", 1, "fun [KQ7_OBJECT] I", NATIVE_FUNCTION(KQ7VirtualPointerUpdate)},
    {"KQ7VirtualPointerSendClick", 2, "fun [KQ7_OBJECT I] I", NATIVE_FUNCTION(sendInput<click>)},
    {"KQ7VirtualPointerSendUnClick", 2, "fun [KQ7_OBJECT I] I", NATIVE_FUNCTION(sendInput<unClick>)},
    {"KQ7VirtualPointerSendMove", 2, "fun [KQ7_OBJECT I] I", NATIVE_FUNCTION(sendInput<move>)},
    {"KQ7VirtualPointerSendWheel", 2, "fun [KQ7_OBJECT I] I", NATIVE_FUNCTION(sendInput<wheel>)},
    {"KQ7VirtualPointerHasWidgetUnder", 1, "fun [KQ7_OBJECT] I", NATIVE_FUNCTION(KQ7VirtualPointerHasWidgetUnder)},
    {"KQ7VirtualPointerGetId", 1, "fun [KQ7_OBJECT] I", NATIVE_FUNCTION(KQ7VirtualPointerGetId)},
    {"KQ7VirtualPointerGetlength", 1, "fun [KQ7_OBJECT] F", NATIVE_FUNCTION(KQ7VirtualPointerGetlength)},
    {"KQ7VirtualPointerGetTargetPosition", 1, "fun [KQ7_OBJECT] [F F F]",
     NATIVE_FUNCTION(KQ7VirtualPointerGetTargetPosition)},
    {"KQ7VirtualPointerGetSelectedEntityName", 1, "fun [KQ7_OBJECT] S",
     NATIVE_FUNCTION(KQ7VirtualPointerGetSelectedEntityName)},
    {"KQ7VirtualPointerGetSelectedMaterialName", 1, "fun [KQ7_OBJECT] S",
     NATIVE_FUNCTION(KQ7VirtualPointerGetSelectedMaterialName)},
    {"KQ7VirtualPointerGetRayInfos", 1, "fun [KQ7_OBJECT] [KQ7_SCENE KQ7_OBJECT KQ7_MATERIAL I [F F F] [F F] F]",
     NATIVE_FUNCTION(KQ7VirtualPointerGetRayInfos)},
};
// Computed from the array, so adding a row needs no count to be changed by hand.
const size_t natKQ7VpointerCount = sizeof natKQ7Vpointer / sizeof natKQ7Vpointer[0];

// Returns the registration's own code, so the caller sees a failure to load the package.
int ZELMloadVirtualPointer(Mmachine* m, CBmachine*) {
  return ww->PKhardpak2(m, "KQ7Vpointer.pkg", static_cast<int32_t>(natKQ7VpointerCount), natKQ7Vpointer);
}

int ZELMfreeVirtualPointer() { return 0; }

}  // namespace KQ7
