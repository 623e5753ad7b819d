// The load scope of KQ7LoadScope.h, one per thread (the engine loads on the VM thread).
#include "KQ7LoadScope.h"

#include "image_limits.h"

namespace KQ7 {

namespace {

thread_local const char* current = nullptr;

}  // namespace

SLoadScope::SLoadScope(const char* native) : saved(current) { current = native; }

SLoadScope::~SLoadScope() { current = saved; }

const char* SLoadScope::Current() { return current ? current : "KQ7 frame"; }

void SLoadScope::LogRefusal(const std::string& file, const std::string& reason) {
  zelm::logRefusal(Current(), (file + ": " + reason).c_str());
}

}  // namespace KQ7
