// What the natives on one node kind share (the light, line and particle packages): the node of
// that kind behind an object argument, and the run of a native's body on it inside the engine
// guard. Bodies leave the native's result themselves.
#pragma once

#include "KQ7BindingValues.h"
#include "KQ7Node.h"

namespace KQ7 {

// The node of kind `Kind` (node type `type`) behind the value; null for NIL, a destroyed object or
// a node of another kind.
template <typename Kind>
Kind* nodeOfType(Mmachine* m, int32_t value, SNode::NodeType type, const char* native = __builtin_FUNCTION()) {
  SNode* node = handleArg<SNode>(m, value, native);
  return node && node->GetNodeType() == type ? static_cast<Kind*>(node) : nullptr;
}

// Runs `body(node)` on the node of the native's first argument (of `arity` arguments). A refused
// object answers `refusal`, with `nilLine` logged when the object is NIL; an engine exception is
// logged with `format` (one %s) and answers NIL.
template <typename Kind, typename Body>
int onNode(Mmachine* m, int arity, SNode::NodeType type, const char* format, Body&& body, int32_t refusal = NIL,
           const char* nilLine = nullptr, const char* native = __builtin_FUNCTION()) {
  const int32_t value = ww->MMget(m, arity - 1);
  Kind* node = nodeOfType<Kind>(m, value, type, native);
  if (!node) {
    if (nilLine && value == NIL) ww->MMechostr(16, "%s", nilLine);
    return leaveResult(m, arity, refusal);
  }
  const int32_t entry = ww->MMgetPP(m);
  int status = 0;
  if (engineCall(16, format, [&] { status = body(node); })) return status;
  ww->MMsetPP(m, entry);
  return leaveResult(m, arity, NIL);
}

}  // namespace KQ7
