// Turns the 2D plugin's package tables (text, one row a line) into the C++ arrays that ZELMload2D
// and ZELMloadlib2d register. Every value is a constant (texts, numbers, addresses of functions), so
// the arrays are laid out by the compiler and nothing runs for them when the program starts: the
// type texts of callback setters and window natives are written out whole here, not joined then.
//
//   zelm_lib2d_tables OUTPUT.cpp TABLE.txt...
//
// A table file holds, under a line `[array_name]` (the C++ array, and array_name_count its rows):
//   type NAME                           a type declaration
//   constant NAME VALUE                 an integer constant
//   placeholder NAME ARITY TYPE-TEXT    a native that does nothing on this platform
//   callback NAME OBJECT [ARGUMENTS]    a callback setter's placeholder: it takes the object, a
//                                       function of the object, a user value and ARGUMENTS, and
//                                       that user value; it answers the object
//   window NAME NATIVE OBJECT           a window native registered again for OBJECT (NATIVE below)
//   function NAME ARITY FUNCTION TYPE-TEXT  a real native, `int FUNCTION(Mmachine*)`
// A NAME with spaces stands in double quotes; TYPE-TEXT and ARGUMENTS are the rest of the line, as
// written. Blank lines and lines starting with # are skipped. A row that does not fit, an arity
// out of range or a name given twice in one table is reported as file:line and nothing is written,
// so that a bad edit stops the build.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// placeholders.h's PLACEHOLDER_MAX_ARITY: its placeholder template refuses a larger one too.
constexpr int MAX_ARITY = 20;
// The widest constant that keeps its sign once tagged (ITOO shifts it left by one).
constexpr long long CONSTANT_MIN = -(1LL << 30), CONSTANT_MAX = (1LL << 30) - 1;

// A window native of window.pkg: its function, arity, the arguments after the object and what it
// answers (empty: the object).
struct WindowNative {
  const char* name;
  const char* function;
  int arity;
  const char* arguments;
  const char* result;
};
const WindowNative windowNatives[] = {
    {"GET_SIZE_POSITION", "GRGetSizePositionWindow", 1, "", "[I I I I]"},
    {"RESIZE", "GRResizeWindow", 5, " I I I I", ""},
    {"GET_POSITION_SIZE", "GRGetPositionSizeWindow", 1, "", "[I I I I]"},
    {"REPOSITION", "GRReposWindow", 5, " I I I I", ""},
    {"SHOW", "GRShowWindow", 2, " I", ""},
    {"ENABLE", "GREnableWindow", 2, " I", ""},
    {"SET_NAME", "GRSetWindowName", 2, " S", ""},
};

struct Row {
  std::string name;
  std::string kind;   // the C++ kind word: NATIVE_TYPE, NATIVE_CONSTANT or the arity
  std::string type;   // the type text; empty for a type declaration
  std::string value;  // the C++ value word
};

struct Table {
  std::string name;
  std::string where;  // file:line of its header
  std::vector<Row> rows;
  int lines = 0;      // its rows, refused ones too
};

struct Reader {
  std::vector<Table> tables;
  std::vector<std::string> functions;  // the natives the rows name, once each, in order of use
  std::set<std::string> declared;
  int errors = 0;

  void fail(const std::string& where, const std::string& message) {
    std::cerr << where << ": " << message << "\n";
    errors++;
  }

  void useFunction(const std::string& function) {
    if (declared.insert(function).second) functions.push_back(function);
  }

  void readFile(const std::string& path);
  void readRow(const std::string& where, const std::string& line, Table& table, std::set<std::string>& names);
};

bool isIdentifier(const std::string& s) {
  if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
  for (char c : s) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string trimmed(const std::string& s) {
  size_t begin = 0, end = s.size();
  while (begin < end && isBlank(s[begin])) begin++;
  while (end > begin && (isBlank(s[end - 1]) || s[end - 1] == '\r')) end--;
  return s.substr(begin, end - begin);
}

// The words of a row, left to right; the last field of some kinds is the rest of the line.
class Words {
 public:
  explicit Words(const std::string& line) : line_(line) {}

  // The next word, or a double-quoted name; false at the end of the line or on an unclosed quote.
  bool next(std::string& word, std::string& problem) {
    skipBlanks();
    if (at_ == line_.size()) return false;
    if (line_[at_] == '"') {
      size_t close = line_.find('"', at_ + 1);
      if (close == std::string::npos) {
        problem = "a quoted name without its closing quote";
        return false;
      }
      word = line_.substr(at_ + 1, close - at_ - 1);
      at_ = close + 1;
      if (word.empty()) problem = "an empty quoted name";
      return word.size() > 0;
    }
    size_t begin = at_;
    while (at_ < line_.size() && !isBlank(line_[at_])) at_++;
    word = line_.substr(begin, at_ - begin);
    return true;
  }

  std::string rest() {
    skipBlanks();
    return trimmed(line_.substr(at_));
  }

 private:
  void skipBlanks() {
    while (at_ < line_.size() && isBlank(line_[at_])) at_++;
  }
  const std::string& line_;
  size_t at_ = 0;
};

// A native's type text is a function's: `fun [arguments] result`. Checking that much catches a row
// whose words have slid, such as a function row without its C++ function.
bool isFunctionType(const std::string& type) {
  if (type.compare(0, 3, "fun") != 0) return false;
  size_t at = 3;
  while (at < type.size() && isBlank(type[at])) at++;
  return at < type.size() && type[at] == '[';
}

bool readNumber(const std::string& word, long long& n) {
  size_t digits = word.size() > 0 && word[0] == '-' ? 1 : 0;
  if (digits == word.size() || word.size() - digits > 10) return false;
  for (size_t i = digits; i < word.size(); i++) {
    if (!std::isdigit(static_cast<unsigned char>(word[i]))) return false;
  }
  n = std::stoll(word);
  return true;
}

void Reader::readFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    fail(path, "cannot be read");
    return;
  }
  std::map<std::string, std::string> seen;  // table name -> where it was opened
  for (const Table& t : tables) seen[t.name] = t.where;
  Table* table = nullptr;
  bool refusedHeader = false;  // its rows are passed over: the header is the error
  std::set<std::string> names;
  std::string line;
  for (int number = 1; std::getline(in, line); number++) {
    const std::string where = path + ":" + std::to_string(number);
    const std::string text = trimmed(line);
    if (text.empty() || text[0] == '#') continue;
    if (text[0] == '[') {
      const std::string name = text.back() == ']' ? text.substr(1, text.size() - 2) : "";
      if (!isIdentifier(name)) {
        fail(where, "a table's header is [name], the name of its C++ array: " + text);
        table = nullptr;
        refusedHeader = true;
        continue;
      }
      auto before = seen.find(name);
      if (before != seen.end()) {
        fail(where, "the table " + name + " is given twice (first at " + before->second + ")");
        table = nullptr;
        refusedHeader = true;
        continue;
      }
      seen[name] = where;
      tables.push_back({name, where, {}, 0});
      table = &tables.back();
      refusedHeader = false;
      names.clear();
      continue;
    }
    if (refusedHeader) continue;
    if (!table) {
      fail(where, "a row outside any table (a line [array_name] opens one)");
      continue;
    }
    table->lines++;
    readRow(where, text, *table, names);
  }
}

void Reader::readRow(const std::string& where, const std::string& line, Table& table,
                     std::set<std::string>& names) {
  Words words(line);
  std::string kind, name, problem;
  words.next(kind, problem);
  const std::map<std::string, const char*> shapes = {
      {"type", "type NAME"},
      {"constant", "constant NAME VALUE"},
      {"placeholder", "placeholder NAME ARITY TYPE-TEXT"},
      {"callback", "callback NAME OBJECT [ARGUMENTS]"},
      {"window", "window NAME NATIVE OBJECT"},
      {"function", "function NAME ARITY FUNCTION TYPE-TEXT"},
  };
  auto shape = shapes.find(kind);
  if (shape == shapes.end()) {
    fail(where, "unknown row kind '" + kind + "' (type, constant, placeholder, callback, window or function)");
    return;
  }
  // An unclosed quote says so; any other misfit shows the kind's shape.
  auto malformed = [&] {
    fail(where, problem.empty() ? "a " + kind + " row is `" + shape->second + "`: " + line : problem);
  };
  if (!words.next(name, problem)) return malformed();
  // The words a kind takes after its name; the last may be the rest of the line.
  std::vector<std::string> fields;
  auto take = [&](int count) {
    std::string word;
    for (int i = 0; i < count; i++) {
      if (!words.next(word, problem)) return false;
      fields.push_back(word);
    }
    return true;
  };
  auto arity = [&](const std::string& word, int& n) {
    long long value = 0;
    if (!readNumber(word, value)) {
      fail(where, "the arity of " + name + " is not a whole number: " + word);
      return false;
    }
    if (value < 0 || value > MAX_ARITY) {
      fail(where, "the arity " + word + " of " + name + " is out of range (0 to " + std::to_string(MAX_ARITY) + ")");
      return false;
    }
    n = static_cast<int>(value);
    return true;
  };

  // A placeholder's or function's arity, the `more` words after it, and its type text.
  auto native = [&](int more, int& n, std::string& type) {
    if (!take(1 + more) || (type = words.rest()).empty()) {
      malformed();
      return false;
    }
    if (!arity(fields[0], n)) return false;
    if (!isFunctionType(type)) {
      fail(where, "the type text of " + name + " is not `fun [arguments] result`: " + type);
      return false;
    }
    return true;
  };
  auto address = [](const std::string& function) { return "reinterpret_cast<intptr_t>(&" + function + ")"; };

  Row row;
  if (kind == "type") {
    if (!words.rest().empty()) return malformed();
    row = {name, "NATIVE_TYPE", "", "0"};
  } else if (kind == "constant") {
    long long value = 0;
    if (!take(1) || !words.rest().empty()) return malformed();
    if (!readNumber(fields[0], value)) return fail(where, "the value of " + name + " is not an integer: " + fields[0]);
    if (value < CONSTANT_MIN || value > CONSTANT_MAX) {
      return fail(where, "the value " + fields[0] + " of " + name + " is out of range (" +
                             std::to_string(CONSTANT_MIN) + " to " + std::to_string(CONSTANT_MAX) + ")");
    }
    row = {name, "NATIVE_CONSTANT", "I", "ITOO(" + std::to_string(value) + ")"};
  } else if (kind == "placeholder") {
    int n = 0;
    std::string type;
    if (!native(0, n, type)) return;
    row = {name, std::to_string(n), type, address("placeholderNative<" + std::to_string(n) + ">")};
  } else if (kind == "callback") {
    if (!take(1)) return malformed();
    const std::string& x = fields[0];
    const std::string arguments = words.rest();
    const std::string more = arguments.empty() ? "" : " " + arguments;
    row = {name, "3", "fun [" + x + " fun [" + x + " u0" + more + "] u1 u0] " + x, address("placeholderNative<3>")};
  } else if (kind == "window") {
    if (!take(2) || !words.rest().empty()) return malformed();
    const WindowNative* shared = nullptr;
    for (const WindowNative& w : windowNatives) {
      if (fields[0] == w.name) shared = &w;
    }
    if (!shared) {
      std::string known;
      for (const WindowNative& w : windowNatives) known += std::string(known.empty() ? "" : ", ") + w.name;
      return fail(where, "unknown window native '" + fields[0] + "' (" + known + ")");
    }
    const std::string& x = fields[1];
    useFunction(shared->function);
    row = {name, std::to_string(shared->arity),
           "fun [" + x + shared->arguments + "] " + (*shared->result ? shared->result : x), address(shared->function)};
  } else {  // function
    int n = 0;
    std::string type;
    if (!native(1, n, type)) return;
    if (!isIdentifier(fields[1])) return fail(where, "the function of " + name + " is not a C++ name: " + fields[1]);
    useFunction(fields[1]);
    row = {name, std::to_string(n), type, address(fields[1])};
  }
  if (!names.insert(name).second) return fail(where, name + " is given twice in " + table.name);
  table.rows.push_back(row);
}

// A C++ string literal of the text; anything but printable ASCII and UTF-8 goes as an octal escape.
std::string literal(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\' || c < 0x20 || c == 0x7f) {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\%03o", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string baseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void write(std::ostream& out, const Reader& reader, const std::vector<std::string>& inputs) {
  out << "// Made by zelm_lib2d_tables from";
  for (const std::string& input : inputs) out << " " << baseName(input);
  out << ": edit those tables, not this file.\n"
         "#include <cstdint>\n\n"
         "#include \"placeholders.h\"\n\n";
  for (const std::string& function : reader.functions) out << "int " << function << "(Mmachine* m);\n";
  for (const Table& t : reader.tables) {
    out << "\nextern const NativeDefinition " << t.name << "[];\n"
        << "const NativeDefinition " << t.name << "[] = {\n";
    for (const Row& r : t.rows) {
      out << "    {" << literal(r.name) << ", " << r.kind << ", " << (r.type.empty() ? "nullptr" : literal(r.type))
          << ", " << r.value << "},\n";
    }
    out << "};\n"
        << "extern const int " << t.name << "_count;\n"
        << "const int " << t.name << "_count = " << t.rows.size() << ";\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: zelm_lib2d_tables OUTPUT.cpp TABLE.txt...\n";
    return 2;
  }
  const std::string output = argv[1];
  const std::vector<std::string> inputs(argv + 2, argv + argc);
  Reader reader;
  for (const std::string& input : inputs) reader.readFile(input);
  for (const Table& t : reader.tables) {
    if (t.lines == 0) reader.fail(t.where, "the table " + t.name + " has no rows");
  }
  // A failed run leaves no output, so that the next build runs the tables again.
  if (reader.errors) {
    std::remove(output.c_str());
    std::cerr << "zelm_lib2d_tables: " << reader.errors << " error(s); " << output << " not written\n";
    return 1;
  }
  std::ostringstream text;
  write(text, reader, inputs);
  const std::string partial = output + ".partial";
  {
    std::ofstream out(partial, std::ios::binary);
    out << text.str();
    if (!out.flush()) {
      std::cerr << "zelm_lib2d_tables: cannot write " << partial << "\n";
      return 1;
    }
  }
  if (std::rename(partial.c_str(), output.c_str()) != 0) {
    std::cerr << "zelm_lib2d_tables: cannot write " << output << "\n";
    return 1;
  }
  return 0;
}
