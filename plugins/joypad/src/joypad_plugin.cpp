// The "joypad" plugin's entry, exit and window-event hook, the object type of Joypads, the handler
// of their samples and the natives of "JoypadEngine.pkg-1.0".
#include "joypad_plugin.h"

#include <SDL.h>

#include <initializer_list>
#include <memory>

#include "joypad.h"
#include "main_thread.h"
#include "value_builders.h"

// Connects scripts to game controllers: natives open, close and rumble Joypad objects, and posted
// samples come back through getJoypadData into the script's callback. A created object holds its
// Joypad by pointer, and destroyJoypadObj deletes the Joypad and clears that pointer. A sample is
// matched to its Joypad by serial, so one that arrives after the close finds nothing and is
// dropped. LoadJoypad has to run before the natives and events are used, as it fills in the type
// and event numbers.
int OBJJOYPADZELM = -1;
int JOYPAD_DATA_CB = -1;

namespace {

// Leaves `word` as the only result of a native of `arity` arguments.
int answer(Mmachine* m, int arity, int32_t word) {
  // One word stays to be overwritten: with arity 3 two are pulled and the third becomes the
  // result, with arity 1 none is pulled.
  for (int i = 1; i < arity; i++) ww->MMpull(m);
  ww->MMset(m, 0, word);
  return 0;
}

// Stops at the first push that fails and returns its code; words already pushed stay on the stack.
int pushInts(Mmachine* m, std::initializer_list<int32_t> values) {
  for (int32_t v : values) {
    if (int k = ww->MMpush(m, ITOO(v))) return k;
  }
  return 0;
}

// The seven values of the data callback, from the sample.
int pushSample(Mmachine* m, const JoypadState& s) {
  // Each pushTuple folds the words just pushed into one, so the numbers and the button list end as
  // seven words, the count getJoypadData passes to OBJcallreflex. Their order has to match the
  // callback type in sJoypadDef.
  if (int k = pushInts(m, {s.leftX, s.leftY})) return k;
  if (int k = zelm::pushTuple(m, 2)) return k;
  if (int k = pushInts(m, {s.z})) return k;
  if (int k = pushInts(m, {s.rightX, s.rightY})) return k;
  if (int k = zelm::pushTuple(m, 2)) return k;
  if (int k = pushInts(m, {s.zRotation})) return k;
  if (int k = pushInts(m, {s.hats[0], s.hats[1], s.hats[2], s.hats[3]})) return k;
  if (int k = zelm::pushTuple(m, 4)) return k;
  if (int k = pushInts(m, {s.leftTrigger, s.rightTrigger})) return k;
  if (int k = zelm::pushTuple(m, 2)) return k;
  // Only the first 16 of the 40 buttons go out, and a value other than 1 reads as 0.
  return zelm::pushList(m, JOYPAD_SCRIPT_BUTTONS,
                        [&](size_t i) { return ww->MMpush(m, ITOO(s.buttons[i] == 1 ? 1 : 0)); });
}

// _OpenJoypad and _OpenJoypadEx once their device index is known: the channel lies at depth
// arity - 1, the callback at 1 and its user value on top.
int openJoypad(Mmachine* m, int arity, int deviceIndex) {
  if (ww->MMget(m, arity - 1) == NIL || ww->MMget(m, 1) == NIL) {
    ww->MMechostr(16, "Channel NIL\n");
    return answer(m, arity, NIL);
  }
  auto joypad = std::make_unique<Joypad>(deviceIndex);
  if (!joypad->IsRunning()) {
    ww->MMechostr(16, "joypad failed\n");
    return answer(m, arity, NIL);
  }
  // The stack position with just the arguments on it; going back to it after a failure lets answer
  // count on exactly arity words.
  const int32_t entry = ww->MMgetPP(m);
  int k = ww->MMpush(m, ww->MMget(m, arity - 1));
  if (!k) k = zelm::pushPointer(m, joypad.get());
  if (!k) k = ww->OBJcreate(m, OBJJOYPADZELM, reinterpret_cast<intptr_t>(joypad.get()), -1, 0);
  if (k) {
    ww->MMsetPP(m, entry);
    answer(m, arity, NIL);
    return k;
  }
  // From here destroyJoypadObj deletes the Joypad; left in the unique_ptr, it would be deleted
  // twice.
  joypad.release();
  // The new object lies on top of the arguments: its callback is two words below it.
  if ((k = ww->MMpush(m, ww->MMget(m, 2)))) return k;
  // The push above moved everything one deeper, so depth 2 is now the user value, not the callback
  // again.
  if ((k = ww->MMpush(m, ww->MMget(m, 2)))) return k;
  if ((k = ww->OBJaddreflex(m, OBJJOYPADZELM, ZELM_JOYPAD_DATA_CB))) return k;
  return answer(m, arity + 1, ww->MMget(m, 0));
}

int OpenJoypad(Mmachine* m) { return openJoypad(m, 3, 0); }

int OpenJoypadEx(Mmachine* m) {
  int32_t index = ww->MMget(m, 2);
  if (index == NIL) {
    ww->MMechostr(16, "_OpenJoypadEx : device index NIL\n");
    return answer(m, 4, NIL);
  }
  return openJoypad(m, 4, OTOI(index));
}

int CloseJoypad(Mmachine* m) {
  int32_t value = ww->MMget(m, 0);
  // A NIL argument is left in place and so becomes the NIL result.
  if (value == NIL) return 0;
  ww->OBJdelTM(m, OBJJOYPADZELM, value);
  ww->MMset(m, 0, ITOO(0));
  return 0;
}

int StartJoypadRumble(Mmachine* m) {
  int32_t strength = ww->MMget(m, 0);
  Joypad* joypad = zelm::objectArg<Joypad>(m, ww->MMget(m, 1), "_StartJoypadRumble");
  if (!joypad) return answer(m, 2, NIL);
  // NIL is caught before OTOF and counts as strength 0, which stills the motors.
  joypad->StartRumble(strength == NIL ? 0.0f : OTOF(strength));
  return answer(m, 2, ITOO(0));
}

int StopJoypadRumble(Mmachine* m) {
  Joypad* joypad = zelm::objectArg<Joypad>(m, ww->MMget(m, 0), "_StopJoypadRumble");
  if (!joypad) return answer(m, 1, NIL);
  joypad->StopRumble();
  return answer(m, 1, ITOO(0));
}

}  // namespace

const NativeDefinition sJoypadDef[] = {
    {"ObjJoypad", NATIVE_TYPE, nullptr, 0},
    {"_OpenJoypad", 3, "fun [Chn fun [ObjJoypad u0 [I I] I [I I] I [I I I I] [I I] [I r1]] u1 u0] ObjJoypad",
     NATIVE_FUNCTION(OpenJoypad)},
    {"_OpenJoypadEx", 4, "fun [Chn I fun [ObjJoypad u0 [I I] I [I I] I [I I I I] [I I] [I r1]] u1 u0] ObjJoypad",
     NATIVE_FUNCTION(OpenJoypadEx)},
    {"_CloseJoypad", 1, "fun [ObjJoypad] I", NATIVE_FUNCTION(CloseJoypad)},
    {"_StartJoypadRumble", 2, "fun [ObjJoypad F] I", NATIVE_FUNCTION(StartJoypadRumble)},
    {"_StopJoypadRumble", 1, "fun [ObjJoypad] I", NATIVE_FUNCTION(StopJoypadRumble)},
};
const int sJoypadDefCount = sizeof sJoypadDef / sizeof sJoypadDef[0];

// Clearing the pointer after the delete keeps a script's leftover reference from reaching the
// freed Joypad: the rumble natives then answer NIL.
int destroyJoypadObj(Mmachine* m, intptr_t, int32_t value) {
  delete zelm::objectOf<Joypad>(m, value);
  zelm::clearPointer(m, value);
  ww->MMechostr(16, "Joypad object destroyed.\n");
  return 0;
}

int getJoypadData(Mmachine* m, intptr_t serial, intptr_t record) {
  // Ownership is taken first, so the record is freed on the dropped path too.
  std::unique_ptr<JoypadState> sample = zelm::takeRecord<JoypadState>(record);
  Joypad* joypad = zelm::LiveObject::find<Joypad>(static_cast<uint64_t>(serial));
  if (!joypad || ww->OBJbeginreflex(m, OBJJOYPADZELM, reinterpret_cast<intptr_t>(joypad), ZELM_JOYPAD_DATA_CB)) {
    ww->MMechostr(16, "Joypad not found\n");
    return 0;
  }
  if (int k = pushSample(m, *sample)) return k;
  return ww->OBJcallreflex(m, 7);
}

int LoadJoypad(Mmachine* m) {
  ww->MMechostr(16, "\n");
  ww->MMechostr(16, " > Loading Joypad Support\n");
  OBJJOYPADZELM = ww->OBJregister(1, 1, destroyJoypadObj, "OBJJOYPADZELM");
  JOYPAD_DATA_CB = ww->OBJgetUserEvent();
  ww->OBJdefEvent(JOYPAD_DATA_CB, getJoypadData);
  int k = ww->PKhardpak2(m, "JoypadEngine.pkg-1.0", sJoypadDefCount, sJoypadDef);
  ww->MMechostr(16, " > Successfully Loaded\n\n");
  return k;
}

int ZelmJoypadLoadPlugin(Mmachine* m, CBmachine* table) {
  zelm::keepKernel(m, table);
  return LoadJoypad(m);
}

int ZelmJoypadUnloadPlugin() {
  // The machine is closed by now and the main thread serves no calls: SDL is left here then.
  zelm::runOnMainOrHere([] {
    // The subsystem may not be running, for instance when no Joypad was opened, and then there is
    // nothing to quit.
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK);
    return 0;
  });
  return 0;
}

int ZelmJoypadHandleWindowEventPlugin(Mmachine*, void* event, int, int) {
  if (event) Joypad::handleEvent(*static_cast<const SDL_Event*>(event));
  return 0;
}
