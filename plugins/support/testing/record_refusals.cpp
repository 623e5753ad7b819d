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

// Reads the types of a type text one after the other.
class TypeReader {
 public:
  explicit TypeReader(const std::string& text) : text_(text) {}
  std::vector<std::string> arguments() {
    if (word() != "fun") return {};
    skipSpaces();
    if (pos_ >= text_.size() || text_[pos_] != '[') return {};
    return list();
  }

 private:
  std::vector<std::string> list() {
    std::vector<std::string> found;
    for (pos_++, skipSpaces(); pos_ < text_.size() && text_[pos_] != ']'; skipSpaces()) {
      const size_t start = pos_;
      type();
      found.push_back(text_.substr(start, pos_ - start));
    }
    pos_++;
    return found;
  }
  void skipSpaces() {
    while (pos_ < text_.size() && text_[pos_] == ' ') pos_++;
  }
  std::string word() {
    skipSpaces();
    const size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != ' ' && text_[pos_] != '[' && text_[pos_] != ']') pos_++;
    return text_.substr(start, pos_ - start);
  }
  void type() {
    skipSpaces();
    if (pos_ < text_.size() && text_[pos_] == '[') {
      list();
      return;
    }
    const std::string atom = word();
    if (atom == "tab") return type();
    if (atom == "fun") {
      skipSpaces();
      list();
      type();
    }
  }
  const std::string& text_;
  size_t pos_ = 0;
};

// Pushes a plain word of the type (see RecordNative::type).
int pushPlain(Mmachine* m, const std::string& type) {
  if (type == "I" || type == "F") return MMpush(m, ITOO(0));
  if (type == "S") return Mpushstrbloc(m, "a");
  if (type.empty() || type[0] != '[') return MMpush(m, NIL);
  // A list's cells are [element next]; a list stays NIL.
  const std::vector<std::string> fields = argumentTypes("fun " + type + " I");
  if (fields.size() == 2 && fields[1].rfind('r', 0) == 0) return MMpush(m, NIL);
  for (const std::string& field : fields) {
    if (int k = pushPlain(m, field)) return k;
  }
  const int32_t n = static_cast<int32_t>(fields.size());
  const int32_t block = MMmalloc(m, n, TYPETAB);
  if (block < 0) return block;
  for (int32_t i = 0; i < n; i++) MMstore(m, block, i, MMget(m, n - 1 - i));
  for (int32_t i = 0; i < n; i++) MMpull(m);
  return MMpush(m, PTOO(block));
}

}  // namespace

std::vector<std::string> argumentTypes(const std::string& type) { return TypeReader(type).arguments(); }

void expectRecordsRefused(Mmachine* m, const LogCapture& log, const std::vector<RecordNative>& natives) {
  const int everyAlloc = MMgcEveryAlloc;
  MMgcEveryAlloc = 1;
  for (const RecordNative& row : natives) {
    for (const Word& word : words) {
      SCOPED_TRACE(std::string(row.name) + " given " + word.what);
      const int32_t depth = MMgetPP(m);
      const size_t logged = log.text().size();
      const std::vector<std::string> types = row.type ? argumentTypes(row.type) : std::vector<std::string>();
      for (int i = 0; i < row.arity; i++) {
        const std::string type = i < static_cast<int>(types.size()) ? types[i] : "";
        ASSERT_EQ(i == row.position ? word.push(m, row) : pushPlain(m, type), 0);
      }
      EXPECT_GE(row.native(m), 0);
      EXPECT_EQ(MMgetPP(m), depth - 1);
      EXPECT_EQ(MMget(m, 0), row.refusal);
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
