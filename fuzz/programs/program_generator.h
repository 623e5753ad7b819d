// Random well-typed Zelm packages, for the fuzz target of whole programs and its unit test: every
// choice is read from the given bytes, and once they are spent every choice is 0, which always
// picks the smallest form, so that a mutation of the bytes is a change of the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace programs {

class Choices {
 public:
  Choices(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  // A number below n (n > 0).
  uint32_t below(uint32_t n);
  // True with the given chance in percent; false once the bytes are spent.
  bool chance(uint32_t percent) { return below(100) >= 100 - percent; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// A package whose function `main`, of no parameter, prints through `out` (fun [I] I), `outs`
// (fun [S] S) and `outf` (fun [F] F). Besides those three it names only the base package "Zelm".
std::string generateProgram(Choices& choices);

}  // namespace programs
