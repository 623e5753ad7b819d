// The sky kit's call log (SkyX::CallLog): every operation the engine's sky calls appends a line of
// its name and values, which the tests read and clear.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace SkyX {

class CallLog {
 public:
  static void append(const std::string& line);
  static const std::vector<std::string>& lines();
  static void clear();

  // "name v1 v2 ..." with the values streamed as they are.
  template <typename... Values>
  static void call(const std::string& name, const Values&... values) {
    std::ostringstream line;
    line << name;
    ((line << ' ' << values), ...);
    append(line.str());
  }
};

}  // namespace SkyX
