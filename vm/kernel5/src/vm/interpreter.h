// The bytecode interpreter: runs compiled functions and natives on the machine stack. Natives,
// reflexes and the channel command runner start (nested) runs through `Minterpreter`.
#pragma once

#include <cstdint>

struct Mmachine;

class Interpreter {
 public:
  explicit Interpreter(Mmachine* machine) : machine(machine) {}
  ~Interpreter() {}

  // Runs the function value on the stack top, starting with `first` (`call` or `calltuple`).
  // 1 when the run completed, otherwise its negative VM error code.
  int exec(int first);
  // Logs the frames of this run, innermost first, at level 8.
  void printCallStack() const;
  // The bp and fp of the frame `n` callers up from the current one (see the .cpp).
  static bool getCallStackRegisters(const Interpreter* interpreter, int n, int32_t* bp, int32_t* fp);

  // The innermost run, or null.
  static Interpreter* current;

  Mmachine* machine;
  // bp and fp lie in the order of their words in a frame record, so that a call saves them and a
  // return restores them as one pair.
  uint32_t pc = 0;  // byte offset of the next instruction in the current code block
  int32_t bp = 0;   // stack index of the current frame record; 0 while no compiled call is active
  int32_t fp = 0;   // stack index of local 0; 0 while no compiled call is active

 private:
  int _exec(int first);
  // Each returns true when the run has ended.
  bool call(int op);
  bool callNative(int32_t function, int32_t args);
  void enterCompiled(int32_t args, int32_t locals);
  void replaceFrame(int32_t args, int32_t locals);
  bool ret();
  bool spread();
  void closure();
  int32_t insertBoundArguments();
  [[noreturn]] void assertionFailed(int32_t line, const char* text);
  void room(int32_t words);
  [[noreturn]] void raise(int code);
};

// Runs a temporary interpreter with `first` = 8 (`call`) or 7 (`calltuple`).
int Minterpreter2(Mmachine* m, int first);
// Calls the function value on the stack top with the arguments below it: 1, or a VM error code
// (already logged and stored in the machine's error field).
int Minterpreter(Mmachine* m);
// The call stack of the innermost run, or "[]" when no run is active.
void printCallStack();
