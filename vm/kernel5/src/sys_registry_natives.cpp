// Program registry and sound mixing natives. The registry's platform operations are the hooks of
// zelm_main.h; the mixers work on string values used as sample buffers.
#include "sys_registry_natives.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "machine.h"
#include "partitions.h"
#include "string_values.h"
#include "sys_values.h"
#include "zelm_main.h"

SysExeEntry* SysExeHdList = nullptr;
SysExeEntry* SysExeTlList = nullptr;

const NativeDefinition SCregistryNatives[SC_REGISTRY_NATIVE_COUNT] = {
    {"_startExe", 3, "fun [S S S] S", NATIVE_FUNCTION(SCstartExe)},
    {"_refreshExe", 0, "fun [] I", NATIVE_FUNCTION(SCrefreshExe)},
    {"_getExe", 1, "fun [S] [S r1]", NATIVE_FUNCTION(SCgetExe)},
    {"_addExe", 2, "fun [S P] I", NATIVE_FUNCTION(SCaddExe)},
    {"_delExe", 2, "fun [S S] I", NATIVE_FUNCTION(SCdelExe)},
    {"_mix8", 2, "fun [[[I S] r1] I] [S I]", NATIVE_FUNCTION(SCmix8)},
    {"_mix16", 2, "fun [[[I S] r1] I] [S I]", NATIVE_FUNCTION(SCmix16)},
};

namespace {

bool inCacheMode() { return Firstpack && Firstpack == Cachepack; }

void emptyRegistry() {
  while (SysExeHdList) {
    SysExeEntry* next = SysExeHdList->next;
    delete SysExeHdList;
    SysExeHdList = next;
  }
  SysExeTlList = nullptr;
}

// Stack: two texts. Runs the hook on them unless in cache mode or one is NIL; 0 when it answers 0.
int registryChange(Mmachine* m, int (*hook)(const char*, const char*)) {
  std::string first, second;
  bool given = SCreadString(m, MMget(m, 1), first) & SCreadString(m, MMget(m, 0), second);
  m->pp++;
  MMset(m, 0, !inCacheMode() && given && hook(first.c_str(), second.c_str()) == 0 ? ITOO(0) : NIL);
  return 0;
}

// One mixing format: bytes per sample, reading, silence offset and range of a stored sample.
struct SampleFormat {
  int bytes;
  int32_t (*read)(const unsigned char* at);
  void (*write)(unsigned char* at, int32_t sample);
  int32_t offset;  // added after the master volume: 128 for unsigned bytes
  int32_t lowest;
  int32_t highest;
};

int32_t read8(const unsigned char* at) { return static_cast<int32_t>(at[0]) - 128; }
void write8(unsigned char* at, int32_t sample) { at[0] = static_cast<unsigned char>(sample); }
int32_t read16(const unsigned char* at) { return static_cast<int16_t>(at[0] | (at[1] << 8)); }
void write16(unsigned char* at, int32_t sample) {
  at[0] = static_cast<unsigned char>(sample & 0xFF);
  at[1] = static_cast<unsigned char>((sample >> 8) & 0xFF);
}

constexpr SampleFormat UNSIGNED_8 = {1, read8, write8, 128, 0, 255};
constexpr SampleFormat SIGNED_16 = {2, read16, write16, 0, -32768, 32767};

// Products and sums wrap as 32-bit signed integers do; shifts keep the sign.
int32_t wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }
int32_t scaled(int32_t volume, int32_t sample) { return wrap(static_cast<int64_t>(volume) * sample) >> 8; }
int32_t volumeOf(int32_t word) { return word == NIL || OTOI(word) < 0 ? 0 : OTOI(word); }

// The buffer of a [volume, buffer] element, or null.
const unsigned char* bufferOf(const Mmachine* m, int32_t element, int32_t* length) {
  if (element == NIL) return nullptr;
  return reinterpret_cast<const unsigned char*>(SCstringBytes(m, SCtupleField(m, element, 1), length));
}

// Stack: list of [volume, buffer], master volume. Leaves [mixed buffer, clipped count] or NIL.
int mix(Mmachine* m, const SampleFormat& format) {
  int32_t master = volumeOf(MMpull(m));
  int32_t list = MMget(m, 0);
  int32_t firstLength = 0;
  const unsigned char* first = list == NIL ? nullptr : bufferOf(m, SCtupleField(m, list, 0), &firstLength);
  if (!first || firstLength < format.bytes) {
    MMset(m, 0, NIL);
    return 0;
  }
  size_t samples = static_cast<size_t>(firstLength / format.bytes);
  int32_t wanted = static_cast<int32_t>(samples) * format.bytes;
  std::vector<int32_t> acc;
  std::string out;
  try {
    acc.assign(samples, 0);
    out.assign(static_cast<size_t>(wanted), '\0');
  } catch (const std::bad_alloc&) {
    MMset(m, 0, NIL);
    return 0;
  }
  int32_t cell = list;
  for (int32_t steps = 0; SCtupleSize(m, cell) >= 2 && steps <= m->heapTop; steps++) {
    int32_t element = SCtupleField(m, cell, 0);
    cell = SCtupleField(m, cell, 1);
    int32_t length = 0;
    const unsigned char* s = bufferOf(m, element, &length);
    if (!s || length != wanted) continue;
    int32_t volume = volumeOf(SCtupleField(m, element, 0));
    for (size_t j = 0; j < samples; j++) {
      acc[j] = wrap(static_cast<int64_t>(acc[j]) + scaled(volume, format.read(s + j * format.bytes)));
    }
  }
  int32_t clipped = 0;
  auto* bytes = reinterpret_cast<unsigned char*>(&out[0]);
  for (size_t j = 0; j < samples; j++) {
    int32_t x = wrap(static_cast<int64_t>(scaled(master, acc[j])) + format.offset);
    if (x > format.highest) {
      x = format.highest;
      clipped++;
    } else if (x < format.lowest) {
      x = format.lowest;
      clipped++;
    }
    format.write(bytes + j * format.bytes, x);
  }
  m->pp++;
  if (Mpushstrblocn(m, out.data(), wanted) || MMpush(m, ITOO(clipped))) return -1;
  return SCpushTuple(m, 2);
}

}  // namespace

SysExeEntry* SCexeSearch(const char* group, const char* name) {
  if (!name) return nullptr;
  for (SysExeEntry* e = SysExeHdList; e; e = e->next) {
    if ((!group || strcmp(e->group, group) == 0) && strcmp(e->name, name) == 0) return e;
  }
  return nullptr;
}

int SCstartExe(Mmachine* m) {
  std::string group, name, arguments;
  bool hasGroup = SCreadString(m, MMget(m, 2), group);
  bool hasName = SCreadString(m, MMget(m, 1), name);
  bool hasArguments = SCreadString(m, MMget(m, 0), arguments);
  m->pp += 2;
  if (!hasName || inCacheMode()) return 0;
  SysExeEntry* entry = SCexeSearch(hasGroup ? group.c_str() : nullptr, name.c_str());
  if (entry) StartExe(entry->path, hasArguments ? arguments.c_str() : nullptr);
  return 0;
}

int SCrefreshExe(Mmachine* m) {
  if (!inCacheMode()) {
    emptyRegistry();
    RefreshExe();
  }
  return MMpush(m, ITOO(0));
}

int SCgetExe(Mmachine* m) {
  std::string group;
  SCreadString(m, MMget(m, 0), group);
  if (inCacheMode() || group.size() >= SYS_EXE_NAME_SIZE) {
    MMset(m, 0, NIL);
    return 0;
  }
  std::vector<std::string> names;
  for (SysExeEntry* e = SysExeHdList; e; e = e->next) {
    if (group == e->group) names.emplace_back(e->name);
  }
  MMset(m, 0, NIL);
  for (size_t k = names.size(); k-- > 0;) {
    if (Mpushstrbloc(m, names[k].c_str())) return -1;
    int32_t name = MMget(m, 0);
    MMset(m, 0, MMget(m, 1));
    MMset(m, 1, name);
    if (SCpushTuple(m, 2)) return -1;
  }
  return 0;
}

int SCaddExe(Mmachine* m) { return registryChange(m, AddExe); }

int SCdelExe(Mmachine* m) { return registryChange(m, DelExe); }

int SCmix8(Mmachine* m) { return mix(m, UNSIGNED_8); }

int SCmix16(Mmachine* m) { return mix(m, SIGNED_16); }
