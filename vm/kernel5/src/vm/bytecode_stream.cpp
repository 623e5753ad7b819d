// The code generator's byte buffer: raw writes with the overflow rule, the short instruction forms,
// the tail-call rewrite and the copy of a finished function into the heap.
#include "vm/bytecode_stream.h"

#include <cstring>

#include "log.h"
#include "machine.h"
#include "vm/vm_errors.h"

// Collects one function's code as bytes, then copies it into the machine's heap. Every write
// passes through `writeBytes`, which asks `reserve` for room, stores at `length` and notes the
// start in `last`; the instruction writers build on it and report through the shared `error`. The
// order for a function is `reset`, the writes with their back patches, `optimise`, then `save`.
// Offset 0 is also the failure value of a raw write, so `error` is what tells an overflow from a
// first write.
BytecodeStream theCode(BytecodeStream::DEFAULT_CAPACITY);

namespace {

constexpr const char* kCoderSource = "compiler/coder";
constexpr int kFieldLimit = 256;
constexpr int kLocalLimit = 256;
constexpr int kGlobalLimit = 65536;

// Lowest byte first whatever the host's byte order: 300 in two bytes becomes 0x2C, 0x01.
void putLittleEndian(uint8_t* at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; i++) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Leaves the stream's `error` untouched, so a caller learns of an exceeded limit only from the
// returned value.
int limitExceeded(const char* format, int limit, int line) {
  MMechostr(2, format, limit);
  return merrlog(line, kCoderSource, MERR_SYNTAX);
}

}  // namespace

BytecodeStream::BytecodeStream(uint32_t size) : buffer(new uint8_t[size]), capacity(size) {}

BytecodeStream::~BytecodeStream() { delete[] buffer; }

bool BytecodeStream::reserve(uint64_t size) {
  // `size` is 64-bit, so the sum cannot wrap.
  if (length + size <= capacity) return true;
  // One report per function: the writes that follow an overflow are refused without repeating it.
  if (error == 0)
    MMechostr(2, "(!) The temporary bytecode pool is not sufficiently       large (%d bytes, by default)\n",
              static_cast<int>(DEFAULT_CAPACITY));
  // Stays set until `reset`, even when a later, smaller write still fits in the space left.
  error = -1;
  return false;
}

int BytecodeStream::_check() {
  if (length < capacity) return 0;
  // Called for its effects: the report and the error state.
  reserve(1);
  return -1;
}

uint32_t BytecodeStream::writeBytes(const void* bytes, uint32_t size) {
  if (!enabled || !reserve(size)) return 0;
  std::memcpy(buffer + length, bytes, size);
  // Must be taken before `length` advances, since it is both the returned offset and the start of
  // this write.
  last = length;
  length += size;
  return last;
}

uint32_t BytecodeStream::writeByte(uint8_t b) { return writeBytes(&b, 1); }

uint32_t BytecodeStream::writeInt16(uint16_t v) {
  uint8_t bytes[2];
  putLittleEndian(bytes, v, 2);
  return writeBytes(bytes, 2);
}

uint32_t BytecodeStream::writeInt32(int32_t v) {
  uint8_t bytes[4];
  putLittleEndian(bytes, static_cast<uint32_t>(v), 4);
  return writeBytes(bytes, 4);
}

uint32_t BytecodeStream::writeFloat(float f) {
  uint32_t bits;
  // Copies the bit pattern, not the value: 0.5 gives 0x3F000000, stored as 0, 0, 0, 0x3F.
  std::memcpy(&bits, &f, sizeof bits);
  uint8_t bytes[4];
  putLittleEndian(bytes, bits, 4);
  return writeBytes(bytes, 4);
}

uint32_t BytecodeStream::writeString(const char* text) {
  // Without this test an empty text on a disabled stream would reach the end and change `last`.
  if (!enabled) return 0;
  // A zero count holds the place until the text is known to fit; if it does not, these four bytes
  // remain.
  uint32_t at = writeInt32(0);
  if (error) return 0;
  size_t n = text ? std::strlen(text) : 0;
  if (n > capacity) n = capacity;  // cannot fit anyway; keeps the count within 32 bits
  // The count lies before the text, so a text offset is at least 4 and 0 can only mean failure.
  if (n > 0 && !writeBytes(text, static_cast<uint32_t>(n))) return 0;
  backPatch(at, static_cast<int32_t>(n));
  // Writing the text moved `last` to its first byte; the string as a whole begins at its count.
  last = at;
  return at;
}

void BytecodeStream::backPatch(uint32_t offset, int32_t value) {
  // Checked against the bytes written, not the capacity, so a patch cannot reach beyond the code.
  if (!enabled || static_cast<uint64_t>(offset) + 4 > length) return;
  putLittleEndian(buffer + offset, static_cast<uint32_t>(value), 4);
}

void BytecodeStream::reset() {
  length = 0;
  last = 0;
  error = 0;
}

int32_t BytecodeStream::save(Mmachine* m) {
  static int32_t total = 0;
  total += static_cast<int32_t>(length);
  MMechostr(8, "%d bytes generated (for a total of %d bytes)\n", static_cast<int>(length), static_cast<int>(total));
  // Rounds up to whole words: 5 bytes give 4 / 4 + 1 = 2. Zero is handled apart because `length -
  // 1` would wrap.
  int32_t words = length == 0 ? 0 : static_cast<int32_t>((length - 1) / 4 + 1);
  int32_t block = MMmalloc(m, words, TYPEBUF);
  if (block < 0) return -1;
  if (words > 0) {
    // The address is taken after the allocation, which may move the heap.
    uint8_t* payload = reinterpret_cast<uint8_t*>(MMstart(m, block));
    std::memcpy(payload, buffer, length);
    std::memset(payload + length, 0, static_cast<size_t>(words) * 4 - length);
  }
  return PTOO(block);
}

// Run it once the jumps are patched: a target still 0 counts as backward and is not followed. The
// rewrite changes one byte in place, so offsets and jump targets stay valid.
void BytecodeStream::optimise() {
  uint32_t pc = 0;
  while (pc < length) {
    uint32_t size = OPinstructionLength(buffer, pc, length);
    if (size == 0) return;
    if (buffer[pc] == OP_CALL) {
      // Follow forward jumps only: a backward one leads into a loop, not out of the function.
      uint32_t q = pc + 1;
      while (q < length && buffer[q] == OP_JUMP && OPinstructionLength(buffer, q, length) != 0) {
        uint32_t target = OPread32(buffer + q + 1);
        // Targets must increase, which also ends the walk along the jumps.
        if (target < q + 1 || target >= length) break;
        q = target;
      }
      if (q < length && buffer[q] == OP_RET) buffer[pc] = OP_TAILCALL;
    }
    // Every instruction is visited, so that calls between a call and its jump's target get their turn.
    pc += size;
  }
}

int BytecodeStream::writeOp(Opcode op) {
  writeByte(op);
  return error;
}

int BytecodeStream::writeOp(Opcode op, int32_t operand) {
  writeByte(op);
  // The opcode's operand kind decides the width, and higher bits are dropped, so range checks
  // belong to the callers. An opcode of another kind gets no operand.
  switch (OPoperandKind(op)) {
    case OPK_BYTE: writeByte(static_cast<uint8_t>(operand)); break;
    case OPK_INT16: writeInt16(static_cast<uint16_t>(operand)); break;
    case OPK_INT32:
    case OPK_FLOAT:  // a float operand given as its bits
    case OPK_TARGET: writeInt32(operand); break;
    default: break;
  }
  return error;
}

int BytecodeStream::writeOp(Opcode op, float operand) {
  writeByte(op);
  if (OPoperandKind(op) == OPK_FLOAT) writeFloat(operand);
  return error;
}

int BytecodeStream::writeOp(Opcode op, const char* text) {
  writeByte(op);
  if (OPoperandKind(op) == OPK_STRING) writeString(text);
  return error;
}

uint32_t BytecodeStream::writeJump(Opcode op) {
  if (!enabled) return 0;
  writeByte(op);
  if (error) return 0;
  // The opcode comes first, so a real operand offset is at least 1 and 0 is free to mean failure.
  uint32_t at = writeInt32(0);
  return error ? 0 : at;
}

int BytecodeStream::writePushint(int32_t v) {
  // The unsigned comparison also sends negatives to the long form. The three short opcodes must be
  // consecutive, as the value is added to the first.
  if (static_cast<uint32_t>(v) <= 2) return writeOp(static_cast<Opcode>(OP_PUSHINT0 + v));
  return writeOp(OP_PUSHINT, v);
}

int BytecodeStream::writePushfloat(float f) {
  // Negative zero equals 0.0f and loses its sign here; NaN equals neither constant and takes the
  // long form.
  if (f == 0.0f) return writeOp(OP_PUSHFLOAT0);
  if (f == 1.0f) return writeOp(OP_PUSHFLOAT1);
  return writeOp(OP_PUSHFLOAT, f);
}

int BytecodeStream::writeNewtuple(int32_t n) {
  if (n == 1) return writeOp(OP_MKTUPLE1);
  if (n == 2) return writeOp(OP_MKTUPLE2);
  // The count is stored in one byte, so 255 is the largest; a negative count becomes a huge
  // unsigned one and is refused too.
  if (static_cast<uint32_t>(n) >= static_cast<uint32_t>(kFieldLimit))
    return limitExceeded("(!) Structures or tuples may not contain more than %d fields\n", kFieldLimit, 489);
  return writeOp(OP_MKTUPLE, n);
}

namespace {

// One row per accessor kind: its limit and the short and general opcodes of reads and writes.
struct AccessorForms {
  uint32_t limit;  // k must stay below it
  const char* message;
  int messageLimit;
  int line;
  // Each short opcode is the first of eight consecutive ones, for indexes 0 to 7.
  Opcode readShort, read, writeShort, write;
};

// Indexed by the `Accessor` value, so the rows must keep the order local, global, field.
const AccessorForms kAccessors[] = {
    {kLocalLimit, "(!) Function uses more than %d local variables\n", kLocalLimit, 504, OP_GETLOC0, OP_GETLOC,
     OP_SETLOC0, OP_SETLOC},
    {kGlobalLimit, "(!) Function references more than %d global variables\n", kGlobalLimit, 517, OP_GETGLOB0,
     OP_GETGLOB, OP_SETGLOB0, OP_SETGLOB},
    {kFieldLimit, "(!) Structures or tuples may not contain more than %d fields\n", kFieldLimit, 530, OP_GETFIELD0,
     OP_GETFIELD, OP_SETFIELD0, OP_SETFIELD},
};

}  // namespace

int BytecodeStream::writeAccessor(Accessor kind, bool read, int32_t k) {
  // Elements have no row in the table, and `k` is ignored.
  if (kind == ACC_ELEMENT) return writeOp(read ? OP_GETTAB : OP_SETTAB);
  if (kind < ACC_LOCAL || kind > ACC_FIELD) return 0;
  const AccessorForms& forms = kAccessors[kind];
  uint32_t index = static_cast<uint32_t>(k);
  if (index >= forms.limit) return limitExceeded(forms.message, forms.messageLimit, forms.line);
  // Reading local 7 gives the one byte 15 + 7 = 22; local 8 needs two, 14 and 8.
  if (index <= 7) return writeOp(static_cast<Opcode>((read ? forms.readShort : forms.writeShort) + index));
  return writeOp(read ? forms.read : forms.write, k);
}
