// Label lists, used by the compiler for its named positions.
#include "labels.h"

#include "machine.h"
#include "records.h"
#include "string_values.h"

// Keeps labels as linked three-word heap cells whose head sits in a stack slot, so adding,
// searching and removing all start at the newest cell.
int Maddlabel(Mmachine* m, int32_t slot, const char* name, int32_t value) {
  if (Mpushstring(m, name)) return -1;
  int32_t label = MMmalloc(m, LABEL_SIZE, TYPETAB);
  if (label < 0) return -1;
  // The name waited on the stack because allocating the cell may collect and move blocks; its word
  // is pulled only now.
  MMstore(m, label, LABEL_NAME, MMpull(m));
  MMstore(m, label, LABEL_VALUE, ITOO(value));
  MMstore(m, label, LABEL_NEXT, MMgetbase(m, slot, 0));
  MMsetbase(m, slot, 0, PTOO(label));
  return 0;
}

int Mdelnlabel(Mmachine* m, int32_t slot, int32_t n) {
  int32_t head = MMgetbase(m, slot, 0);
  for (; n > 0 && ISREF(head); n--) head = Mfield(m, head, LABEL_NEXT);
  MMsetbase(m, slot, 0, head);
  return 0;
}

int32_t Msearchlabel(const Mmachine* m, int32_t list, const char* name) {
  for (; ISREF(list); list = Mfield(m, list, LABEL_NEXT))
    if (Mnameis(m, Mfield(m, list, LABEL_NAME), name)) return OTOI(Mfield(m, list, LABEL_VALUE));
  return -1;
}
