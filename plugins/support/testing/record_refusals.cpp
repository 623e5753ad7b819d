// Hands record-taking natives the words that are none of their records (see record_refusals.h).
#include "record_refusals.h"

#include <gtest/gtest.h>

#include "vm/interpreter_records.h"
#include "plugin_kernel.h"
#include "string_values.h"

namespace {

struct ForeignObject {
  int64_t words[4] = {1, 2, 3, 4};
};
ForeignObject foreign;

struct Word {
  const char* what;
  int (*push)(Mmachine* m, const RecordNative& row);
};

const Word words[] = {
    {"a function record", [](Mmachine* m, const RecordNative& row) { return MMpushNativeFunction(m, row.native, row.arity); }},
    {"a string", [](Mmachine* m, const RecordNative&) { return Mpushstrbloc(m, "none of this plugin's records"); }},
    {"an integer", [](Mmachine* m, const RecordNative&) { return MMpush(m, ITOO(0x1234)); }},
    {"a short tuple", [](Mmachine* m, const RecordNative&) {
       const int32_t block = MMmalloc(m, 1, TYPETAB);
       if (block < 0) return block;
       MMstore(m, block, 0, ITOO(1));
       return MMpush(m, PTOO(block));
     }},
    {"another plugin's object",
     [](Mmachine* m, const RecordNative&) { return zelm::pushPointer(m, &foreign, zelm::kindOf<ForeignObject>()); }},
};

}  // namespace

void expectRecordsRefused(Mmachine* m, const LogCapture& log, const std::vector<RecordNative>& natives) {
  const int everyAlloc = MMgcEveryAlloc;
  MMgcEveryAlloc = 1;
  for (const RecordNative& row : natives) {
    for (const Word& word : words) {
      SCOPED_TRACE(std::string(row.name) + " given " + word.what);
      const int32_t depth = MMgetPP(m);
      const size_t logged = log.text().size();
      for (int i = 0; i < row.arity; i++) {
        ASSERT_EQ(i == row.position ? word.push(m, row) : MMpush(m, NIL), 0);
      }
      EXPECT_GE(row.native(m), 0);
      EXPECT_EQ(MMgetPP(m), depth - 1);
      EXPECT_EQ(MMget(m, 0), NIL);
      const std::string line = row.line.empty() ? std::string(row.name) + " : bad object\n" : row.line;
      if (row.logs) EXPECT_NE(log.text().find(line, logged), std::string::npos) << log.text().substr(logged);
      MMsetPP(m, depth);
    }
  }
  MMgcEveryAlloc = everyAlloc;
}

std::vector<RecordNative> firstArgumentTakers(const NativeDefinition* rows, size_t count,
                                              const std::vector<std::string>& types) {
  std::vector<RecordNative> takers;
  for (size_t i = 0; i < count; i++) {
    const NativeDefinition& row = rows[i];
    if (row.kind < 1 || !row.type || std::string(row.name).rfind("_DS", 0) == 0) continue;
    const std::string type = row.type;
    for (const std::string& taken : types) {
      const std::string head = "fun [" + taken;
      if (type.rfind(head, 0) != 0 || (type[head.size()] != ' ' && type[head.size()] != ']')) continue;
      takers.push_back({row.name, reinterpret_cast<NativeFunction>(row.value), static_cast<int>(row.kind), 0, ""});
    }
  }
  return takers;
}
