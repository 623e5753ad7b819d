// Test fixtures shared by every subsystem's tests.
#include "testsupport/machine_fixture.h"

#include <cstring>

#include "log.h"

LogCapture::LogCapture(uint32_t mask)
    : file_(tmpfile()), savedLog_(flog), savedFlag_(flaglog), savedMask_(MaskEcho) {
  flog = file_;
  flaglog = 1;
  MaskEcho = mask;
}

LogCapture::~LogCapture() {
  flog = savedLog_;
  flaglog = savedFlag_;
  MaskEcho = savedMask_;
  if (file_) fclose(file_);
}

std::string LogCapture::text() const {
  std::string out;
  if (!file_) return out;
  fflush(file_);
  long end = ftell(file_);
  rewind(file_);
  out.resize(static_cast<size_t>(end));
  size_t got = fread(&out[0], 1, out.size(), file_);
  out.resize(got);
  fseek(file_, 0, SEEK_END);
  return out;
}

std::vector<std::string> LogCapture::messages() const {
  // A line is "[\n]<asctime without newline> : <message>"; the stamp is 24 characters.
  std::vector<std::string> out;
  std::string all = text();
  size_t pos = 0;
  while (pos < all.size()) {
    if (all[pos] == '\n') pos++;
    size_t sep = all.find(" : ", pos);
    if (sep == std::string::npos) break;
    size_t next = all.find(" : ", sep + 3);
    size_t end = all.size();
    if (next != std::string::npos) {
      // The next line starts 24 characters before its separator, after an optional newline.
      end = next - 24;
      if (end > 0 && all[end - 1] == '\n' && end - 1 > sep) end--;
    }
    out.push_back(all.substr(sep + 3, end - sep - 3));
    pos = end;
  }
  return out;
}

void MachineTest::SetUp() { ASSERT_EQ(MMinimachine(&m, TEST_TAPE_WORDS), 0); }

void MachineTest::TearDown() { MMfreemachine(&m); }

void MachineTest::setUpGlobals() {
  for (int i = 0; i < 10; i++) ASSERT_EQ(MMpush(&m, NIL), 0);
  m.globalsBase = m.pp;
}

int32_t MachineTest::pushTuple(int32_t n) {
  int32_t b = MMmalloc(&m, n, TYPETAB);
  if (b < 0) return -1;
  for (int32_t i = 0; i < n; i++) MMstore(&m, b, i, MMget(&m, n - 1 - i));
  m.pp += n;
  MMpush(&m, PTOO(b));
  return b;
}

int32_t MachineTest::pushString(const std::string& s) {
  int32_t n = static_cast<int32_t>(s.size());
  int32_t b = MMmalloc(&m, (n + 4) / 4 + 1, TYPEBUF);
  if (b < 0) return -1;
  MMsetsizestr(&m, b, n);
  memcpy(MMstartstr(&m, b), s.data(), s.size());
  MMstartstr(&m, b)[n] = 0;
  MMpush(&m, PTOO(b));
  return b;
}

std::string MachineTest::stringAt(int32_t block) const {
  return std::string(MMstartstr(&m, block), static_cast<size_t>(MMsizestr(&m, block)));
}

bool gcEveryAllocation() { return MMgcEveryAlloc != 0; }
