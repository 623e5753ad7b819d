// A script function's name with its text arguments (KQ7::SScriptFunction), handed by the widgets
// to the VM thread when content inside a widget calls a script function.
#pragma once

#include <string>
#include <vector>

namespace KQ7 {

class SScriptFunction {
 public:
  SScriptFunction() = default;
  SScriptFunction(const std::string& name, const std::vector<std::string>& args)
      : functionName(name), arguments(args) {}
  SScriptFunction(const SScriptFunction&) = default;
  SScriptFunction& operator=(const SScriptFunction&) = default;
  ~SScriptFunction() = default;

  const std::string& GetFunctionName() const { return functionName; }
  const std::vector<std::string>& GetArguments() const { return arguments; }

 private:
  std::string functionName;
  std::vector<std::string> arguments;
};

}  // namespace KQ7
