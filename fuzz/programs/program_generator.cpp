// The program generator: a fixed set of declarations (a sum type, a record with a function field,
// globals, helpers), then functions of random signatures whose bodies are random expressions of
// their result types, each one typed by construction, and a `main` that prints values.
#include "programs/program_generator.h"

#include <string>
#include <vector>

namespace programs {

uint32_t Choices::below(uint32_t n) {
  uint32_t x = 0;
  for (uint32_t range = 1; range < n; range <<= 8) x = (x << 8) | (at_ < size_ ? data_[at_++] : 0);
  return n ? x % n : 0;
}

namespace {

// Pieces joined in the order they are written: each part may draw choices, and the operands of <<
// are evaluated from left to right where those of + are not, so that every compiler makes the
// same program of the same bytes.
struct Cat {
  std::string text;
  Cat& operator<<(const std::string& part) {
    text += part;
    return *this;
  }
  operator std::string() const { return text; }
};

// The types that expressions are made of.
enum Type { INT, FLOAT, STR, PAIR, LIST, TAB, FUN, SHAPE, BOX, TYPES };

// The declarations every program starts with; `smuggle` gives its argument back after tupleSet has
// put the integer 7 in its place, as a native might; `cast` gives its second argument typed as its
// first (an integer where a table, a record or a list is expected); `rewrite` asks tupleSet to put a
// string in a function's code, which it refuses.
const char* const kPrelude =
    "typedef Shape = Dot | Num I | Duo [I S] | Wrap Shape;;\n"
    "struct Box = [bw : I, bs : S, bf : fun [I] I] mkBox;;\n"
    "var total = 0;;\n"
    "var label = \"g\";;\n"
    "fun inc1(x) = x + 1;;\n"
    "fun addk(x, k) = x + k;;\n"
    "fun smuggle(f) = let [f] -> t in (tupleSet t 0 7; let t -> [g] in g);;\n"
    "fun cast(x, y) = let [x] -> t in (tupleSet t 0 y; let t -> [z] in z);;\n"
    "fun rewrite(f) = tupleSet f 2 \"abcd\"; f;;\n"
    "fun loop0(n, acc) = if n <= 0 then acc else loop0 n - 1 (mod acc * 31 + n 1000003);;\n"
    "fun deep0(n) = if n <= 0 then 0 else 1 + deep0 n - 1;;\n"
    // Commands to the machine itself; the handler of `apply` expects a function, which no command
    // can carry.
    "defcom Cnote = note I S;;\n"
    "defcom Capply = apply I;;\n"
    "fun __note(n, s) = out n; outs s; n;;\n"
    "fun __apply(f) = exec f with [1];;\n";

struct Function {
  std::string name;
  std::vector<Type> params;
  Type result;
};

struct Local {
  std::string name;
  Type type;
};

class Generator {
 public:
  explicit Generator(Choices& c) : c_(c) {}

  std::string program() {
    std::string out = kPrelude;
    functions_.push_back({"inc1", {INT}, INT});
    functions_.push_back({"addk", {INT, INT}, INT});
    functions_.push_back({"loop0", {INT, INT}, INT});
    int count = static_cast<int>(c_.below(6));
    for (int i = 0; i < count; i++) out += function(i);
    out += "fun main() =\n";
    int prints = 1 + static_cast<int>(c_.below(8));
    for (int i = 0; i < prints; i++) {
      static const Type printable[] = {INT, STR, FLOAT};
      static const char* const printer[] = {"out", "outs", "outf"};
      int k = static_cast<int>(c_.below(3));
      out += "  " + std::string(printer[k]) + " " + expr(printable[k], 4) + ";\n";
    }
    out += "  0;;\n";
    return out;
  }

 private:
  std::string function(int index) {
    Function f{"f" + std::to_string(index), {}, static_cast<Type>(c_.below(TYPES))};
    locals_.clear();
    std::string params;
    int n = static_cast<int>(c_.below(4));
    for (int i = 0; i < n; i++) {
      Type t = static_cast<Type>(c_.below(TYPES));
      f.params.push_back(t);
      std::string name = fresh();
      locals_.push_back({name, t});
      params += (i ? ", " : "") + name;
    }
    std::string body = expr(f.result, 4);
    locals_.clear();
    functions_.push_back(f);
    return "fun " + f.name + "(" + params + ") = " + body + ";;\n";
  }

  std::string fresh() { return "v" + std::to_string(next_++); }

  // A local of the type, or empty when there is none.
  std::string local(Type t) {
    std::vector<const Local*> found;
    for (const Local& l : locals_) {
      if (l.type == t) found.push_back(&l);
    }
    if (found.empty()) return "";
    return found[c_.below(static_cast<uint32_t>(found.size()))]->name;
  }

  std::string integer() {
    static const int32_t values[] = {0, 1, 2, 3, 7, -1, 10, 100, -5, 255, 65536, 1 << 29, -(1 << 29)};
    int32_t v = values[c_.below(sizeof values / sizeof values[0])];
    return v < 0 ? "(" + std::to_string(v) + ")" : std::to_string(v);
  }

  std::string leaf(Type t) {
    bool named = c_.chance(50);
    if (named) {
      std::string l = local(t);
      if (!l.empty()) return l;
    }
    switch (t) {
      case INT:
        return c_.chance(10) ? "total" : integer();
      case FLOAT: {
        static const char* const values[] = {"0.0", "1.0", "2.5", "0.1", "1000000.0", "3.0e10"};
        return values[c_.below(6)];
      }
      case STR: {
        static const char* const values[] = {"\"\"",   "\"a\"",   "\"zelm\"", "\"12\"",
                                             "label", "\"x y\"", "\"q\\\"t\\\\\""};
        return values[c_.below(7)];
      }
      case PAIR:
        return Cat() << "[" << leaf(INT) << " " << leaf(STR) << "]";
      case LIST:
        // A bare nil leaves its type open, and a function's type may not end open.
        return c_.chance(50) ? "(" + leaf(INT) + " :: nil)" : "(tl 0 :: nil)";
      case TAB:
        return Cat() << "(mktab " << std::to_string(c_.below(5)) << " " << leaf(INT) << ")";
      case FUN:
        return c_.chance(50) ? "(mkfun2 @addk " + leaf(INT) + ")" : "@inc1";
      case SHAPE:
        return c_.chance(50) ? "(Num " + leaf(INT) + ")" : "Dot";
      case BOX:
        return Cat() << "(mkBox [" << leaf(INT) << " " << leaf(STR) << " " << leaf(FUN) << "])";
      case TYPES:
        break;
    }
    return "nil";
  }

  // Binds a value of a random type to a new local for the body, which is made with it in scope.
  template <typename Body>
  std::string bind(Type t, int depth, Body body) {
    std::string value = expr(t, depth - 1);
    std::string name = fresh();
    locals_.push_back({name, t});
    std::string inner = body(name);
    locals_.pop_back();
    return "(let " + value + " -> " + name + " in " + inner + ")";
  }

  // An array index bound to a local first: the selector after "." is read a token at a time, where a
  // float of the index expression would not read as one.
  template <typename Body>
  std::string index(int d, Body body) {
    std::string value = expr(INT, d);
    std::string name = fresh();
    locals_.push_back({name, INT});
    std::string inner = body(name);
    locals_.pop_back();
    return "(let " + value + " -> " + name + " in " + inner + ")";
  }

  // A call of an earlier function whose result has the type, or empty.
  std::string call(Type t, int depth) {
    std::vector<const Function*> found;
    for (const Function& f : functions_) {
      if (f.result == t) found.push_back(&f);
    }
    if (found.empty()) return "";
    const Function* f = found[c_.below(static_cast<uint32_t>(found.size()))];
    std::string out = "(" + f->name;
    for (Type p : f->params) out += " " + expr(p, depth - 1);
    return out + ")";
  }

  // Forms of any type: a condition, a binding, a call, a sequence with a global's update.
  std::string common(Type t, int depth) {
    switch (c_.below(4)) {
      case 0:
        return Cat() << "(if " << expr(INT, depth - 1) << " then " << expr(t, depth - 1) << " else "
                     << expr(t, depth - 1) << ")";
      case 1:
        return bind(static_cast<Type>(c_.below(TYPES)), depth, [&](const std::string&) { return expr(t, depth - 1); });
      case 2: {
        std::string c = call(t, depth);
        if (!c.empty()) return c;
        return expr(t, depth - 1);
      }
      default:
        return Cat() << "(set total = " << expr(INT, depth - 1) << "; " << expr(t, depth - 1) << ")";
    }
  }

  std::string expr(Type t, int depth) {
    if (depth <= 0 || c_.chance(15)) return leaf(t);
    if (c_.chance(25)) return common(t, depth);
    int d = depth - 1;
    switch (t) {
      case INT:
        return integerForm(d);
      case FLOAT:
        switch (c_.below(5)) {
          case 0: {
            static const char* const ops[] = {"+.", "-.", "*.", "/."};
            return Cat() << "(" << expr(FLOAT, d) << " " << ops[c_.below(4)] << " " << expr(FLOAT, d) << ")";
          }
          case 1:
            return "(itof " + expr(INT, d) + ")";
          case 2:
            return "(sqrt " + expr(FLOAT, d) + ")";
          case 3:
            return "(absf " + expr(FLOAT, d) + ")";
          default:
            return "(atof " + expr(STR, d) + ")";
        }
      case STR:
        switch (c_.below(6)) {
          case 0:
            return Cat() << "(strcat " << expr(STR, d) << " " << expr(STR, d) << ")";
          case 1:
            return "(itoa " + expr(INT, d) + ")";
          case 2:
            return Cat() << "(substr " << expr(STR, d) << " " << expr(INT, d) << " " << expr(INT, d) << ")";
          case 3:
            return "(ftoa " + expr(FLOAT, d) + ")";
          case 4:
            return bind(PAIR, depth, [&](const std::string& p) {
              std::string s = fresh();
              return "(let " + p + " -> [_ " + s + "] in " + s + ")";
            });
          default:
            return bind(BOX, depth, [&](const std::string& b) { return b + ".bs"; });
        }
      case PAIR:
        if (c_.chance(10)) return Cat() << "(cast [0 \"\"] " << expr(INT, d) << ")";
        return Cat() << "[" << expr(INT, d) << " " << expr(STR, d) << "]";
      case LIST:
        if (c_.chance(10)) return Cat() << "(cast (0 :: nil) " << expr(INT, d) << ")";
        switch (c_.below(4)) {
          case 0:
            return Cat() << "(" << expr(INT, d) << " :: " << expr(LIST, d) << ")";
          case 1:
            return "(tl " + expr(LIST, d) + ")";
          case 2:
            return Cat() << "(listmap " << expr(FUN, d) << " " << expr(LIST, d) << ")";
          default:
            return Cat() << "(lcat " << expr(LIST, d) << " " << expr(LIST, d) << ")";
        }
      case TAB:
        switch (c_.below(4)) {
          case 0:
            return Cat() << "(mktab " << expr(INT, d) << " " << expr(INT, d) << ")";
          case 1:
            return "(listtotab " + expr(LIST, d) + ")";
          case 2:
            return Cat() << "(cast (mktab 1 0) " << expr(c_.chance(50) ? INT : FUN, d) << ")";
          default:
            return bind(TAB, depth, [&](const std::string& a) {
              return index(d, [&](const std::string& i) {
                return "(set " + a + "." + i + " = " + expr(INT, d) + "; " + a + ")";
              });
            });
        }
      case FUN:
        switch (c_.below(4)) {
          case 0:
            return "(mkfun2 @addk " + expr(INT, d) + ")";
          case 1:
            return bind(BOX, depth, [&](const std::string& b) { return b + ".bf"; });
          case 2:
            if (c_.chance(20)) return "(smuggle " + expr(FUN, d) + ")";
            return c_.chance(20) ? "(rewrite " + expr(FUN, d) + ")" : "@inc1";
          default: {
            std::string f = function1();
            return f.empty() ? "@inc1" : "@" + f;
          }
        }
      case SHAPE:
        switch (c_.below(4)) {
          case 0:
            return "(Num " + expr(INT, d) + ")";
          case 1:
            return Cat() << "(Duo [" << expr(INT, d) << " " << expr(STR, d) << "])";
          case 2:
            return "(Wrap " + expr(SHAPE, d) + ")";
          default:
            // The value that @ gives a constructor is no function: the call fails the run.
            return c_.chance(30) ? "(exec @Num with [" + expr(INT, d) + "])" : "Dot";
        }
      case BOX:
        if (c_.chance(10)) {
          return Cat() << "(cast (mkBox [0 \"\" @inc1]) " << expr(c_.chance(50) ? INT : FUN, d) << ")";
        }
        return Cat() << "(mkBox [" << expr(INT, d) << " " << expr(STR, d) << " " << expr(FUN, d) << "])";
      case TYPES:
        break;
    }
    return leaf(t);
  }

  // A generated function of one integer parameter and an integer result, or empty.
  std::string function1() {
    std::vector<const Function*> found;
    for (const Function& f : functions_) {
      if (f.result == INT && f.params.size() == 1 && f.params[0] == INT) found.push_back(&f);
    }
    if (found.empty()) return "";
    return found[c_.below(static_cast<uint32_t>(found.size()))]->name;
  }

  std::string integerForm(int d) {
    switch (c_.below(17)) {
      case 0: {
        static const char* const ops[] = {"+", "-", "*", "&", "|", "^", "<<", ">>", "/"};
        return Cat() << "(" << expr(INT, d) << " " << ops[c_.below(9)] << " " << expr(INT, d) << ")";
      }
      case 1: {
        static const char* const ops[] = {"==", "!=", "<", ">", "<=", ">="};
        return Cat() << "(" << expr(INT, d) << " " << ops[c_.below(6)] << " " << expr(INT, d) << ")";
      }
      case 2: {
        static const char* const ops[] = {"<.", ">.", "=.", "!=.", "<=.", ">=."};
        return Cat() << "(" << expr(FLOAT, d) << " " << ops[c_.below(6)] << " " << expr(FLOAT, d) << ")";
      }
      case 3:
        switch (c_.below(4)) {
          case 0:
            return "(strlen " + expr(STR, d) + ")";
          case 1:
            return "(atoi " + expr(STR, d) + ")";
          case 2:
            return "(sizelist " + expr(LIST, d) + ")";
          default:
            return "(ftoi " + expr(FLOAT, d) + ")";
        }
      case 4:
        return Cat() << "(mod " << expr(INT, d) << " " << expr(INT, d) << ")";
      case 5:
        return Cat() << "(exec " << expr(FUN, d) << " with [" << expr(INT, d) << "])";
      case 6:
        return bind(TAB, d + 1, [&](const std::string& a) {
          if (c_.chance(50)) return "(sizetab " + a + ")";
          return index(d, [&](const std::string& i) { return a + "." + i; });
        });
      case 7:
        return bind(PAIR, d + 1, [&](const std::string& p) {
          std::string i = fresh();
          return "(let " + p + " -> [" + i + " _] in " + i + ")";
        });
      case 8:
        return bind(LIST, d + 1, [&](const std::string& l) {
          std::string h = fresh();
          return "(let " + l + " -> [" + h + " _] in " + h + ")";
        });
      case 9:
        return loop(d);
      case 10:
        return match(d);
      case 11:
        return bind(BOX, d + 1, [&](const std::string& b) {
          switch (c_.below(4)) {
            case 0:
              return "(set " + b + ".bw = " + expr(INT, d) + "; " + b + ".bw)";
            case 1:
              return "(exec " + b + ".bf with [" + expr(INT, d) + "])";
            case 2:
              // The value that @ gives a record field is no function: the call fails the run.
              return c_.chance(30) ? "(exec @bw with [" + b + "])" : b + ".bw";
            default:
              return b + ".bw";
          }
        });
      case 12: {
        static const char* const counts[] = {"0", "1", "10", "1000", "100000"};
        return Cat() << "(loop0 " << std::string(counts[c_.below(5)]) << " " << expr(INT, d) << ")";
      }
      case 13: {
        static const char* const depths[] = {"0", "1", "10", "1000", "30000"};
        return "(deep0 " + std::string(depths[c_.below(5)]) + ")";
      }
      case 14:
        return "(abs " + expr(INT, d) + ")";
      case 15:
        if (c_.chance(20)) return "(send (Capply [" + expr(INT, d) + "]))";
        return Cat() << "(send (Cnote [" << expr(INT, d) << " " << expr(STR, d) << "]))";
      default:
        return Cat() << "(max " << expr(INT, d) << " " << expr(INT, d) << ")";
    }
  }

  // A bounded loop that folds a body over a counter.
  std::string loop(int d) {
    std::string i = fresh();
    std::string acc = fresh();
    std::string start = expr(INT, d);
    locals_.push_back({i, INT});
    locals_.push_back({acc, INT});
    std::string body = expr(INT, d);
    locals_.pop_back();
    locals_.pop_back();
    std::string bound = std::to_string(c_.below(20));
    return "(let 0 -> " + i + " in let " + start + " -> " + acc + " in (while " + i + " < " + bound +
           " do (set " + acc + " = " + body + "; set " + i + " = " + i + " + 1); " + acc + "))";
  }

  std::string match(int d) {
    std::string value = expr(SHAPE, d);
    std::string n = fresh(), x = fresh(), y = fresh(), w = fresh();
    std::string dot = expr(INT, d);
    locals_.push_back({n, INT});
    std::string num = expr(INT, d);
    locals_.pop_back();
    locals_.push_back({x, INT});
    locals_.push_back({y, STR});
    std::string duo = expr(INT, d);
    locals_.pop_back();
    locals_.pop_back();
    if (c_.chance(50)) {
      return "(match " + value + " with (Dot -> " + dot + ") | (Num " + n + " -> " + num + ") | (Duo [" + x + " " + y +
             "] -> " + duo + ") | (_ -> " + expr(INT, d) + "))";
    }
    locals_.push_back({w, SHAPE});
    std::string wrap = expr(INT, d);
    locals_.pop_back();
    return "(match " + value + " with (Dot -> " + dot + ") | (Num " + n + " -> " + num + ") | (Duo [" + x + " " + y +
           "] -> " + duo + ") | (Wrap " + w + " -> " + wrap + "))";
  }

  Choices& c_;
  std::vector<Function> functions_;
  std::vector<Local> locals_;
  int next_ = 0;
};

}  // namespace

std::string generateProgram(Choices& choices) { return Generator(choices).program(); }

}  // namespace programs
