// The importer's messages to the VM log: failures at level 2, progress and skipped items at level
// 16. Every importer class logs through it; without a booted machine the lines go nowhere.
#pragma once

namespace KQ7 {

class ALLog {
 public:
  static void failure(const char* format, ...) __attribute__((format(printf, 1, 2)));
  static void detail(const char* format, ...) __attribute__((format(printf, 1, 2)));
};

}  // namespace KQ7
