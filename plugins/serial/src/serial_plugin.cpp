// The serial plugin's entry points, natives, destroy callback and read event handler (see
// serial_plugin.h). Everything here runs on the VM thread; the ports' I/O threads only post.
#include "serial_plugin.h"

#include <cstring>
#include <memory>
#include <string>

#include "buffered_async_serial.h"
#include "guards.h"
#include "line_settings.h"
#include "value_builders.h"

// Gives scripts a serial port object. openSIO takes the arguments from the VM stack, starts a port
// and ties it to a SerialIO object; when that object is destroyed, the port is deleted with it.
// Received bytes arrive as posted SERIAL_READ_CB records, which getSerialReadCb turns into calls
// of the script's callback. Both numbers stay -1 until LoadSerialIO obtains them from the kernel,
// before it registers the natives that depend on them.
int OBJSERIALZELM = -1;
int SERIAL_READ_CB = -1;

namespace {

// The codes of a script's settings tuple; a NIL tuple or field keeps the defaults.
LineSettings settingsOf(Mmachine* m, int32_t tuple) {
  LineSettings s;
  if (tuple == NIL) return s;
  // The pointers stand in the tuple's order, so field i lands in fields[i]. [115200 nil nil 2]
  // gives 115200, 0, 8 and 2.
  int* fields[] = {&s.baudRate, &s.parityCode, &s.characterSize, &s.stopCode};
  for (int i = 0; i < 4; i++) {
    int32_t word = ww->MMfetch(m, OTOP(tuple), i);
    if (word != NIL) *fields[i] = OTOI(word);
  }
  return s;
}

// The script string up to its first NUL byte; false for NIL.
bool textArg(Mmachine* m, int32_t value, std::string& out) {
  if (!zelm::stringArg(m, value, out)) return false;
  // c_str() is measured up to the first NUL: the four bytes "two\0" shrink to "two".
  out.resize(std::strlen(out.c_str()));
  return true;
}

int openSIO(Mmachine* m) {
  return zelm::runGuarded(m, "_openSIO", 5, [&]() -> int {
    // The arguments come off the stack last one first. The channel is not pulled: its slot stays
    // and takes NIL when a check refuses the call.
    int32_t user = ww->MMpull(m);
    int32_t callback = ww->MMpull(m);
    int32_t tuple = ww->MMpull(m);
    std::string name;
    if (!textArg(m, ww->MMpull(m), name)) {
      ww->MMechostr(16, "\n_openSIO error : IO device name is nil...\n");
      ww->MMset(m, 0, NIL);
      return 0;
    }
    LineSettings s = settingsOf(m, tuple);
    if (callback == NIL) {
      ww->MMechostr(0, "\n_openSIO error : reading callback is nil...\n");
      ww->MMset(m, 0, NIL);
      return 0;
    }
    ww->MMechostr(0, "_openSIO : new SerialIO\n");
    // Checked before the port is built, so a refused size starts no I/O thread.
    if (s.characterSize < 5 || s.characterSize > 8) {
      ww->MMechostr(16, "_openSIO error : character size %d not in 5..8\n", s.characterSize);
      ww->MMset(m, 0, NIL);
      return 0;
    }
    if (s.stopCode == 3) ww->MMechostr(16, "_openSIO : 1.5 stop bits are not available here, 2 are used\n");
    SerialLine line = serialLineOf(s);
    // The port starts opening in the background here. A missing device is therefore no error for
    // the script: it gets its object, and the port keeps trying.
    auto port = std::make_unique<BufferedAsyncSerial>(name, line.baudRate, line.parity, line.characterSize,
                                                      AsyncSerial::FlowControl::none, line.stopBits);
    if (zelm::pushPointer(m, port.get())) {
      ww->MMset(m, 0, NIL);
      return -1;
    }
    intptr_t handle = reinterpret_cast<intptr_t>(port.get());
    if (int k = ww->OBJcreate(m, OBJSERIALZELM, handle, -1, 0)) return k;
    // Up to here an early return deletes the port through the unique_ptr. From here on the
    // SerialIO object owns it, and destroySerialIO deletes it.
    port.release();
    if (ww->MMpush(m, callback) || ww->MMpush(m, user)) return -1;
    return ww->OBJaddreflex(m, OBJSERIALZELM, ZELM_SERIAL_READ_CB);
  });
}

int closeSIO(Mmachine* m) {
  int32_t serial = ww->MMget(m, 0);
  if (serial == NIL) {
    ww->MMechostr(16, "_closeSIO : SerialIO NIL\n");
    return 0;
  }
  // Deleting the object leads to destroySerialIO, which closes the device.
  if (int k = ww->OBJdelTM(m, OBJSERIALZELM, serial)) return k;
  ww->MMset(m, 0, ITOO(0));
  return 0;
}

int writeSIO(Mmachine* m) {
  int32_t textValue = ww->MMpull(m);
  // The object stays in slot 0, which the answer then overwrites.
  auto* port = zelm::objectArg<BufferedAsyncSerial>(m, ww->MMget(m, 0), "_writeSIO");
  std::string text;
  if (!port || !textArg(m, textValue, text)) {
    ww->MMset(m, 0, NIL);
    return 0;
  }
  // Refusal means a full queue only. While the device is not open the bytes are dropped and the
  // script still gets 0.
  if (!port->writeString(text)) {
    ww->MMechostr(16, "_writeSIO : write queue full\n");
    ww->MMset(m, 0, NIL);
    return 0;
  }
  ww->MMset(m, 0, ITOO(0));
  return 0;
}

// Deleting the port closes the device and waits for its I/O thread.
int destroySerialIO(Mmachine* m, intptr_t, int32_t value) {
  delete zelm::objectOf<BufferedAsyncSerial>(m, value);
  // Cleared so that a script still holding the object finds no port in it, as when it closes twice
  // or writes after closing.
  zelm::clearPointer(m, value);
  return 0;
}

int getSerialReadCb(Mmachine* m, intptr_t serial, intptr_t posted) {
  // Taken before the first return, so the record is also released when its port no longer exists.
  auto received = zelm::takeRecord<std::string>(posted);
  // A port closed after the chunk was posted is not found by its serial, and the chunk is dropped.
  auto* port = zelm::LiveObject::find<BufferedAsyncSerial>(static_cast<uint64_t>(serial));
  if (!port) return 0;
  if (ww->OBJbeginreflex(m, OBJSERIALZELM, reinterpret_cast<intptr_t>(port), ZELM_SERIAL_READ_CB)) return 0;
  if (int k = zelm::pushString(m, *received)) return k;
  if (int k = zelm::pushInteger(m, static_cast<int64_t>(received->size()))) return k;
  // The 2 has to match the pushes above: the bytes and their count.
  return ww->OBJcallreflex(m, 2);
}

}  // namespace

const NativeDefinition sSerialDef[SERIAL_NATIVES] = {
    {"_openSIO", 5, "fun [Chn S [I I I I] fun [SerialIO u0 S I] I u0] SerialIO", NATIVE_FUNCTION(openSIO)},
    {"_closeSIO", 1, "fun [SerialIO] I", NATIVE_FUNCTION(closeSIO)},
    {"_writeSIO", 2, "fun [SerialIO S] I", NATIVE_FUNCTION(writeSIO)},
};

namespace {
// Runs on a port's I/O thread, where the log may be written too.
void noteKeptSettings(const std::string& note) { ww->MMechostr(16, "_openSIO : %s\n", note.c_str()); }
}  // namespace

int LoadSerialIO(Mmachine* m) {
  // Set before the package is registered, when no script can have made a port whose I/O thread
  // would read the hook.
  AsyncSerial::setSettingsNote(noteKeptSettings);
  ww->MMechostr(2, "\n");
  ww->MMechostr(2, " > Loading SerialIO Support\n");
  OBJSERIALZELM = ww->OBJregister(SERIALZELM_NB_CB, 0, destroySerialIO, "SerialIO");
  SERIAL_READ_CB = ww->OBJgetUserEvent();
  ww->OBJdefEvent(SERIAL_READ_CB, getSerialReadCb);
  int k = ww->PKhardpak2(m, "serialIO.pkg-1.0", SERIAL_NATIVES, sSerialDef);
  ww->MMechostr(2, " > Successfully Loaded\n\n");
  return k;
}

int ZelmSerialIOLoadPlugin(Mmachine* m, CBmachine* table) {
  // Comes first because LoadSerialIO already calls the kernel.
  zelm::keepKernel(m, table);
  LoadSerialIO(m);
  return 0;
}

int ZelmSerialIOUnloadPlugin() {
  ww->MMechostr(2, "\n > Unloading SerialIO Support\n");
  ww->MMechostr(2, " > Successfully unloaded\n\n");
  return 0;
}
