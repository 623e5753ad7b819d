// String pushes and literal decoding; the compiler, loaders and natives call them.
#include "string_values.h"

#include <cstring>
#include <string>

#include "machine.h"
#include "vm/vm_errors.h"

namespace {

// A text that lies in the tape moves with the next collection: keep a copy of it meanwhile.
bool inTape(const Mmachine* m, const char* text) {
  const char* begin = reinterpret_cast<const char*>(m->tape);
  const char* end = reinterpret_cast<const char*>(m->tapeEnd);
  return text >= begin && text < end;
}

constexpr int64_t kMaxWords = 0x3FFFFFF0;

// Allocates a raw block of `words` payload words, lets `fill` write it, and pushes its reference.
// A size beyond any tape is passed on as one, so that the allocator reports the shortage.
template <typename Fill>
int pushRaw(Mmachine* m, int64_t words, Fill fill) {
  int32_t block = MMmalloc(m, static_cast<int32_t>(words > kMaxWords ? kMaxWords + 1 : words), TYPEBUF);
  if (block < 0) return -1;
  fill(block);
  return MMpush(m, PTOO(block));
}

int pushBytes(Mmachine* m, const char* bytes, size_t n) {
  return pushRaw(m, (static_cast<int64_t>(n) + 4) / 4 + 1, [&](int32_t block) {
    MMsetsizestr(m, block, static_cast<int32_t>(n));
    char* out = MMstartstr(m, block);
    if (n > 0) std::memcpy(out, bytes, n);
    out[n] = 0;
  });
}

bool isControl(unsigned char c) { return c <= 0x1F || c > 0x7F; }

// Decodes the characters between the quotes into out; the number of bytes produced.
int32_t decodeLiteral(const unsigned char* in, size_t n, char* out) {
  int32_t produced = 0;
  size_t i = 0;
  while (i < n) {
    unsigned char c = in[i++];
    if (c != '\\') {
      out[produced++] = static_cast<char>(c);
      continue;
    }
    if (i >= n) break;
    c = in[i];
    if (c == 'n') {
      out[produced++] = '\n';
      i++;
    } else if (c == 'z') {
      out[produced++] = 0;
      i++;
    } else if (c >= '0' && c <= '9') {
      int value = 0;
      for (int digits = 0; digits < 3 && i < n && in[i] >= '0' && in[i] <= '9'; digits++) value = value * 10 + (in[i++] - '0');
      out[produced++] = static_cast<char>(value & 0xFF);
    } else if (!isControl(c)) {
      out[produced++] = static_cast<char>(c);
      i++;
    } else {
      // A line continuation: the line break and the indentation after it vanish, and the next
      // character is taken as it stands.
      while (i < n && isControl(in[i])) i++;
      if (i < n) out[produced++] = static_cast<char>(in[i++]);
    }
  }
  return produced;
}

}  // namespace

int Mpushstring(Mmachine* m, const char* text) {
  if (!text) return MMpush(m, NIL);
  std::string copy;
  if (inTape(m, text)) text = (copy = text).c_str();
  size_t n = std::strlen(text);
  return pushRaw(m, (static_cast<int64_t>(n) + 4) / 4,
                 [&](int32_t block) { std::memcpy(MMstart(m, block), text, n + 1); });
}

int Mpushstrbloc(Mmachine* m, const char* text) {
  if (!text) return MMpush(m, NIL);
  std::string copy;
  if (inTape(m, text)) text = (copy = text).c_str();
  return pushBytes(m, text, std::strlen(text));
}

int Mpushstrblocn(Mmachine* m, const char* buf, int32_t n) {
  if (!buf || n < 0) return MMpush(m, NIL);
  std::string copy;
  if (inTape(m, buf)) buf = (copy = std::string(buf, static_cast<size_t>(n))).data();
  return pushBytes(m, buf, static_cast<size_t>(n));
}

int Mpushstrtok(Mmachine* m, const char* token) {
  if (!token) return MMpush(m, NIL);
  size_t n = std::strlen(token);
  if (n < 2 || token[0] != '"' || token[n - 1] != '"') return merrlog(__LINE__, "kernel/strings", MERR_SYNTAX);
  std::string copy;
  if (inTape(m, token)) token = (copy = token).c_str();
  return pushRaw(m, (static_cast<int64_t>(n) + 4) / 4 + 1, [&](int32_t block) {
    char* out = MMstartstr(m, block);
    int32_t produced = decodeLiteral(reinterpret_cast<const unsigned char*>(token) + 1, n - 2, out);
    out[produced] = 0;
    MMsetsizestr(m, block, produced);
  });
}

const char* Mbarestr(const Mmachine* m, int32_t ref) {
  if (!ISREF(ref)) return nullptr;
  int32_t block = OTOP(ref);
  if (block < 0 || block >= m->heapTop || MMtype(m, block) != TYPEBUF) return nullptr;
  const char* text = reinterpret_cast<const char*>(MMstart(m, block));
  size_t room = static_cast<size_t>(MMsize(m, block)) * 4;
  return memchr(text, 0, room) ? text : nullptr;
}

bool Mnameis(const Mmachine* m, int32_t ref, const char* name) {
  const char* text = Mbarestr(m, ref);
  return text && name && text[0] == name[0] && std::strcmp(text, name) == 0;
}
