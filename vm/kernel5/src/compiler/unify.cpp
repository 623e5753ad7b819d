// Unification of type graphs in place, without an occurs check, with the mismatch message, and
// the application of function types that the type checker types every construct with.
#include <cstdio>
#include <string>

#include "compiler/source_reader.h"
#include "compiler/type_nodes.h"
#include "compiler/types.h"
#include "vm/vm_errors.h"

static const char UNIT[] = "compiler/typmisc";

// Links one representative to the other before visiting the children, so that revisiting a pair
// of a cyclic graph finds one representative and stops. A failure below undoes this level's link
// and is passed up; links of the pairs that already succeeded stay.
static int unify(Mmachine* m, int32_t found, int32_t expected) {
  int32_t ra = TPrepresentative(m, found);
  int32_t rb = TPrepresentative(m, expected);
  if (ra == NIL || rb == NIL || ra == rb) return 0;
  int32_t linked;
  if (TPisNamed(m, ra)) {
    if (TPisNamed(m, rb) && std::strcmp(TPnodeName(m, ra), TPnodeName(m, rb)) != 0) return merrlog(457, UNIT, -2);
    MMstore(m, OTOP(rb), TYPE_LINK, ra);
    linked = rb;
  } else {
    MMstore(m, OTOP(ra), TYPE_LINK, rb);
    linked = ra;
  }
  int k = 0;
  bool sameKind = std::strcmp(TPnodeName(m, ra), TPnodeName(m, rb)) == 0;
  if (sameKind && (TPhasName(m, ra, "#tup") || TPhasName(m, ra, "#fun") || TPhasName(m, ra, "#tab"))) {
    int32_t n = TPchildCount(m, ra);
    if (n != TPchildCount(m, rb)) k = merrlog(474, UNIT, -2);
    for (int32_t i = 0; i < n && !k; i++) k = unify(m, TPchild(m, ra, i), TPchild(m, rb, i));
  }
  if (k) MMstore(m, OTOP(linked), TYPE_LINK, NIL);
  return k;
}

int TPunif2(Mmachine* m, Manlyz*, int32_t found, int32_t expected) { return unify(m, found, expected); }

static void writeMismatch(Mmachine* m, Manlyz* a, int32_t found, int32_t expected) {
  if (!a) return;
  TPprintGraph(m, found);
  const std::string foundText = TPres;
  TPprintGraph(m, expected);
  std::snprintf(a->message, sizeof a->message, ">>> ERROR - Type mismatch (detail):\nFound:    %s\nExpected: %s\n<<<\n",
                foundText.c_str(), TPres);
}

int TPunif(Mmachine* m, Manlyz* a, int32_t found, int32_t expected) {
  int k = unify(m, found, expected);
  if (k) writeMismatch(m, a, found, expected);
  return k;
}

int TPunionfun(Mmachine* m, Manlyz* a) {
  int32_t arguments = MMpull(m);
  int32_t function = MMget(m, 0);
  if (function == NIL || !TPhasName(m, function, "#fun") || TPchildCount(m, function) != 2) {
    writeMismatch(m, a, arguments, function);
    return merrlog(457, UNIT, -2);
  }
  int k = TPunif(m, a, arguments, TPchild(m, function, 0));
  if (k) return k;
  MMset(m, 0, TPchild(m, function, 1));
  return 0;
}

int TPnbarg(Mmachine* m, int32_t node) {
  node = TPrepresentative(m, node);
  if (node == NIL || !TPhasName(m, node, "#fun") || TPchildCount(m, node) != 2) return -1;
  int32_t arguments = TPrepresentative(m, TPchild(m, node, 0));
  if (arguments == NIL || !TPhasName(m, arguments, "#tup")) return -1;
  return TPchildCount(m, arguments);
}
