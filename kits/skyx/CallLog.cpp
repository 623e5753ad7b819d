// The call log's list (see CallLog.h); the kit runs on the VM thread only.
#include "CallLog.h"

namespace SkyX {

namespace {
std::vector<std::string>& store() {
  static std::vector<std::string> lines;
  return lines;
}
}  // namespace

void CallLog::append(const std::string& line) { store().push_back(line); }
const std::vector<std::string>& CallLog::lines() { return store(); }
void CallLog::clear() { store().clear(); }

}  // namespace SkyX
