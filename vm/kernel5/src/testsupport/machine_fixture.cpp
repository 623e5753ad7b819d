// Test fixtures shared by every subsystem's tests.
#include "testsupport/machine_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <regex>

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
  // Worker threads may be writing at the same moment: the file's position is theirs, so the text is
  // read where it lies without moving it (a rewind let a line land over the start of the log).
  fflush(file_);
  struct stat info;
  if (fstat(fileno(file_), &info) != 0) return out;
  out.resize(static_cast<size_t>(info.st_size));
  ssize_t got = pread(fileno(file_), &out[0], out.size(), 0);
  out.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return out;
}

bool isCollectorMessage(const std::string& message) {
  const size_t start = message.find_first_not_of('\n');
  if (start == std::string::npos) return false;
  for (const char* head : {"pp : ", "debut GC : ", "GC end : "}) {
    if (message.compare(start, strlen(head), head) == 0) return true;
  }
  return false;
}

std::vector<std::string> LogCapture::messages() const {
  // A line is an optional newline, the asctime stamp, " : " and the message.
  static const std::regex stamp("\n?[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4} : ");
  std::vector<std::string> out;
  std::string all = text();
  auto begin = std::sregex_iterator(all.begin(), all.end(), stamp);
  std::vector<std::pair<size_t, size_t>> marks;
  for (auto it = begin; it != std::sregex_iterator(); ++it) {
    marks.emplace_back(static_cast<size_t>(it->position()), static_cast<size_t>(it->length()));
  }
  for (size_t i = 0; i < marks.size(); i++) {
    size_t from = marks[i].first + marks[i].second;
    size_t to = i + 1 < marks.size() ? marks[i + 1].first : all.size();
    out.push_back(all.substr(from, to - from));
  }
  return out;
}

bool LogCapture::contains(const std::string& message) const {
  // A message that ends its line and is followed by one that starts without a newline of its own
  // (a worker thread's line landing there) reads back with that newline taken as the next one's.
  for (const auto& line : messages()) {
    if (line == message || line + "\n" == message) return true;
  }
  return false;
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
