// Reading type text into type graphs: named, tuple, function and array types, type variables
// with their introduction rule, back-references made cyclic, weak types, fresh variables and labels.
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "compiler/compile_context.h"
#include "compiler/numbers.h"
#include "compiler/source_reader.h"
#include "compiler/typecheck_index.h"
#include "compiler/typecheck_internal.h"
#include "compiler/type_nodes.h"
#include "compiler/types.h"
#include "environments.h"
#include "labels.h"
#include "log.h"
#include "machine.h"
#include "records.h"
#include "string_values.h"
#include "variables.h"
#include "vm/vm_errors.h"

int32_t TPfresh = 0;
int32_t TPmax = -1;

static const char UNIT[] = "compiler/typmisc";

namespace {

struct TypeReader {
  Mmachine* m;
  Manlyz* a;
  int32_t labels;  // absolute stack slot of the text's variable labels
  bool mono;
  int depth = 0;
};

// A package's type can be nested without end; anything deeper than this could never be printed
// into the type text buffer, so it is refused before the reader's recursion exhausts the stack.
constexpr int TYPE_NESTING_MAX = TYPE_TEXT_SIZE;

}  // namespace

// Pushes a node {NIL, name, children} whose `children` words are on top of the stack, in place of them.
static int pushNode(Mmachine* m, const std::string& name, int32_t children) {
  if (Mpushstring(m, name.c_str())) return -1;
  int32_t b = MMmalloc(m, TYPE_CHILD + children, TYPETAB);
  if (b < 0) return -1;
  MMstore(m, b, TYPE_LINK, NIL);
  MMstore(m, b, TYPE_NAME, MMget(m, 0));
  for (int32_t i = 0; i < children; i++) MMstore(m, b, TYPE_CHILD + i, MMget(m, children - i));
  MMsetPP(m, MMgetPP(m) + children + 1);
  return MMpush(m, PTOO(b));
}

static int32_t countLabels(const Mmachine* m, int32_t slot) {
  int32_t n = 0;
  for (int32_t l = m->tapeEnd[slot]; ISREF(l); l = Mfield(m, l, LABEL_NEXT)) n++;
  return n;
}

static bool allHex(const char* s) {
  int32_t v;
  return h2i(s, &v);
}

static int TPtypg2(TypeReader& r, bool inArguments);

static int readVariable(TypeReader& r, const char* token, bool inArguments) {
  int32_t n;
  if (!h2i(token + 1, &n)) return merrlog(208, UNIT, -2);
  n &= 0xFFFF;
  if (n > TPmax) TPmax = n;
  char name[16];
  TPhexName(name, 'u', static_cast<uint32_t>((n + TPfresh) & 0xFFFF));
  int32_t node = TPsearchtype(r.m, r.m->tapeEnd[r.labels], name);
  if (node == NIL) {
    if (!inArguments) return merrlog(214, UNIT, -2);
    node = TPaddlabel(r.m, r.labels, name);
    if (node == NIL) return -1;
  }
  return MMpush(r.m, node);
}

static int readFunction(TypeReader& r, bool inArguments) {
  if (Mreadtok(r.a)) return merrlog(235, UNIT, -2);
  int32_t before = countLabels(r.m, r.labels);
  int k = TPtypg2(r, true);
  if (k) return k;
  if (Mreadtok(r.a)) return merrlog(197, UNIT, -2);
  if ((k = TPtypg2(r, inArguments))) return k;
  // Outside an argument part, what this argument part introduced is not visible any more.
  if (!inArguments) Mdelnlabel(r.m, r.labels, countLabels(r.m, r.labels) - before);
  return pushNode(r.m, "#fun", 2);
}

static int readTuple(TypeReader& r, bool inArguments) {
  int32_t n = 0;
  for (;;) {
    if (Mreadtok(r.a)) return merrlog(259, UNIT, -2);
    if (std::strcmp(r.a->tokenText, "]") == 0) break;
    int k = TPtypg2(r, inArguments);
    if (k) return k;
    n++;
  }
  return pushNode(r.m, "#tup", n);
}

static int readOneType(TypeReader& r, bool inArguments);

// Reads the type that starts at the token last read and pushes its node.
static int TPtypg2(TypeReader& r, bool inArguments) {
  if (r.depth >= TYPE_NESTING_MAX) {
    MMechostr(2, "(!) Type nested deeper than %d levels\n", TYPE_NESTING_MAX);
    return merrlog(270, UNIT, -2);
  }
  r.depth++;
  int k = readOneType(r, inArguments);
  r.depth--;
  return k;
}

static int readOneType(TypeReader& r, bool inArguments) {
  const std::string token = r.a->tokenText;
  bool identifier = r.a->lexer.current.kind == TK_IDENT;
  char first = token.empty() ? 0 : token[0];
  if (identifier && first >= 'A' && first <= 'Z') return pushNode(r.m, "#" + token, 0);
  if (identifier && first == 'u' && !r.mono) return readVariable(r, token.c_str(), inArguments);
  if (identifier && first == 'r') {
    if (!allHex(token.c_str() + 1)) return merrlog(224, UNIT, -2);
    return pushNode(r.m, token, 0);
  }
  if (token == "tab") {
    if (Mreadtok(r.a)) return merrlog(197, UNIT, -2);
    int k = TPtypg2(r, inArguments);
    return k ? k : pushNode(r.m, "#tab", 1);
  }
  if (token == "fun") return readFunction(r, inArguments);
  if (token == "[") return readTuple(r, inArguments);
  return merrlog(270, UNIT, -2);
}

static bool isContainer(const Mmachine* m, int32_t node) {
  return TPhasName(m, node, "#tup") || TPhasName(m, node, "#fun") || TPhasName(m, node, "#tab");
}

// Replaces every «rN» node below `node` by its N-th enclosing container; nothing is allocated.
static int TPcreaterec(Mmachine* m, int32_t node, std::vector<int32_t>& path) {
  if (!isContainer(m, node)) return 0;
  path.push_back(node);
  for (int32_t i = 0; i < TPchildCount(m, node); i++) {
    int32_t child = TPchild(m, node, i);
    const char* name = TPnodeName(m, child);
    if (name[0] == 'r') {
      int32_t n;
      h2i(name + 1, &n);
      if (n < 1 || n > static_cast<int32_t>(path.size())) return merrlog(152, UNIT, -2);
      MMstore(m, OTOP(node), TYPE_CHILD + i, path[path.size() - n]);
      continue;
    }
    int k = TPcreaterec(m, child, path);
    if (k) return k;
  }
  path.pop_back();
  return 0;
}

static void collectNamedTypes(const Mmachine* m, int32_t node, std::vector<std::string>& names) {
  if (isContainer(m, node)) {
    for (int32_t i = 0; i < TPchildCount(m, node); i++) collectNamedTypes(m, TPchild(m, node, i), names);
  } else if (TPisNamed(m, node)) {
    names.push_back(std::string(TPnodeName(m, node)).substr(1));
  }
}

int TPcreateweaktype(Mmachine* m, Manlyz* a, int32_t context) {
  std::vector<std::string> names;
  collectNamedTypes(m, MMget(m, 0), names);
  for (const std::string& name : names) {
    if (TCpackageType(m, context, name.c_str()) >= 0) continue;
    if (Msearchtypinpak(m, m->tapeEnd[context + CTX_ENVIRONMENT], name.c_str()) >= 0) continue;
    if (TCmissingPlugin(a, name)) return MERR_LINK;
    MMechostr(8, "weak type : %s\n", name.c_str());
    if (Maddvar(m, context + CTX_PACKAGE_VARS, name.c_str(), -3)) return -1;
  }
  return 0;
}

// Reads one type from the analyser's stream and pushes its graph; the stack is unchanged on failure.
static int readGraph(Mmachine* m, Manlyz* a, bool mono, bool weak, int32_t context) {
  int32_t entry = MMgetPP(m);
  TPmax = -1;
  int k = MMpush(m, NIL);
  if (k) return k;
  TypeReader r{m, a, MMgetPP(m), mono};
  if (Mreadtok(a)) k = merrlog(197, UNIT, -2);
  if (!k) k = TPtypg2(r, false);
  if (!k && weak) k = TPcreateweaktype(m, a, context);
  std::vector<int32_t> path;
  if (!k) k = TPcreaterec(m, MMget(m, 0), path);
  if (k) {
    MMsetPP(m, entry);
    return k;
  }
  MMset(m, 1, MMget(m, 0));
  MMpull(m);
  TPfresh = (TPfresh + TPmax + 1) & 0xFFFF;
  return 0;
}

int TPtypgraph(Mmachine* m) {
  // One analyser serves every type text: reading never re-enters itself.
  static std::unique_ptr<Manlyz> texts(new Manlyz);
  int32_t text = MMget(m, 0);
  if (!ISREF(text)) return merrlog(197, UNIT, -2);
  int k = Mopenstring(texts.get(), reinterpret_cast<const char*>(MMstart(m, OTOP(text))));
  if (k) return k;
  Mreinitpack(texts.get());
  int32_t entry = MMgetPP(m);
  if ((k = readGraph(m, texts.get(), false, false, 0))) return k;
  MMset(m, 1, MMget(m, 0));
  MMsetPP(m, entry);
  return 0;
}

int TPtypgraphanlz(Mmachine* m, Manlyz* a, int32_t context) { return readGraph(m, a, false, true, context); }

int TPtypgraphanlzmono(Mmachine* m, Manlyz* a, int32_t context) { return readGraph(m, a, true, true, context); }

int TPcheckfun(Mmachine* m) {
  int k = MMpush(m, MMget(m, 0));
  if (k) return k;
  k = TPtypgraph(m);
  MMpull(m);
  return k;
}

int TPnil(Mmachine* m) {
  char name[16];
  TPhexName(name, 'u', static_cast<uint32_t>(TPfresh));
  TPfresh = (TPfresh + 1) & 0xFFFF;
  return pushNode(m, name, 0);
}

// Type labels hold their node as a reference word in the value field, so that the collector keeps
// the node and moves the reference with it.
int32_t TPaddlabel(Mmachine* m, int32_t slot, const char* name) {
  const std::string copy = name ? name : "";
  if (Maddlabel(m, slot, copy.c_str(), 0)) return NIL;
  if (pushNode(m, copy, 0)) return NIL;
  int32_t node = MMpull(m);
  MMstore(m, OTOP(m->tapeEnd[slot]), LABEL_VALUE, node);
  return node;
}

int32_t TPsearchtype(Mmachine* m, int32_t list, const char* name) {
  for (; ISREF(list); list = Mfield(m, list, LABEL_NEXT))
    if (Mnameis(m, Mfield(m, list, LABEL_NAME), name)) return Mfield(m, list, LABEL_VALUE);
  return NIL;
}

int TPdelnlabel(Mmachine* m, int32_t slot, int32_t n) { return Mdelnlabel(m, slot, n); }
