// The bounded byte buffer into which the code generator writes one function at a time, with the
// short instruction forms, forward jumps, the tail-call rewrite and the copy into the heap.
#pragma once

#include <cstdint>

#include "vm/opcodes.h"

struct Mmachine;

// What `writeAccessor` reads or writes.
enum Accessor : int { ACC_LOCAL = 0, ACC_GLOBAL = 1, ACC_FIELD = 2, ACC_ELEMENT = 3 };

class BytecodeStream {
 public:
  static constexpr bool kWriterStateEnabled = true;
  static constexpr uint32_t DEFAULT_CAPACITY = 0x20000;

  explicit BytecodeStream(uint32_t capacity);
  ~BytecodeStream();
  BytecodeStream(const BytecodeStream&) = delete;
  BytecodeStream& operator=(const BytecodeStream&) = delete;

  // 0 while there is room for one more byte; otherwise the overflow report and -1.
  int _check();

  // Raw writes: each returns the offset written, or 0 when disabled or when the item does not fit
  // (the overflow report is made and error becomes -1).
  uint32_t writeByte(uint8_t b);
  uint32_t writeByteUnaligned(uint8_t b) { return writeByte(b); }
  uint32_t writeInt16(uint16_t v);
  uint32_t writeInt32(int32_t v);
  uint32_t writeFloat(float f);
  // A 32-bit byte count, then the text's bytes without terminator; returns the count's offset.
  uint32_t writeString(const char* text);
  // Operands are unaligned: nothing to do.
  void align() {}
  // Overwrites the 4 bytes at `offset` (a jump target written earlier), when enabled.
  void backPatch(uint32_t offset, int32_t value);
  // Starts a new function: empties the buffer and clears an overflow.
  void reset();
  // Copies the code into a new raw heap block; its reference, or -1 when memory runs out.
  int32_t save(Mmachine* m);
  // Turns every `call` whose next instruction, through forward jumps, is `ret` into `tailcall`.
  void optimise();

  // Instruction writers, sized from the opcode list's operand kinds. Each returns the error
  // state after the write: 0, or -1 after an overflow.
  int writeOp(Opcode op);
  int writeOp(Opcode op, int32_t operand);
  int writeOp(Opcode op, float operand);
  int writeOp(Opcode op, const char* text);
  // Writes a jump with a target to fill in later; the offset of that target for `backPatch`, or 0
  // when nothing could be written.
  uint32_t writeJump(Opcode op);

  // Shortest forms of the commonest pushes and accesses. 0, -1 after an overflow, or -2 when a
  // limit is exceeded (logged, nothing written).
  int writePushint(int32_t v);
  int writePushfloat(float f);
  int writeNewtuple(int32_t n);
  int writeAccessor(Accessor kind, bool read, int32_t k);

  int32_t error = 0;           // 0; -1 after an overflow until the next reset
  uint8_t* buffer = nullptr;   // owned, capacity bytes
  uint32_t capacity = 0;
  uint32_t length = 0;         // bytes written; the offset of the next byte
  uint32_t last = 0;           // offset at which the latest write began
  bool enabled = kWriterStateEnabled;  // while false every write is ignored

 private:
  // Room for `size` more bytes; makes the overflow report when there is none.
  bool reserve(uint64_t size);
  uint32_t writeBytes(const void* bytes, uint32_t size);
};

// The code generator's stream, one per process.
extern BytecodeStream theCode;
