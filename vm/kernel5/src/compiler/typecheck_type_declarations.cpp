// The declarations that make names without values: "typedef" with its constructors, "struct" with
// its fields and constructor, and the channel commands "defcom" and "defcomvar".
#include <string>

#include "compiler/typecheck_index.h"
#include "compiler/typecheck_internal.h"
#include "compiler/types.h"
#include "environments.h"
#include "log.h"
#include "record_sizes.h"
#include "string_values.h"
#include "variables.h"
#include "vm/vm_errors.h"

// Reads the declarations that follow the keywords for types, structs and commands, and enters the
// names they make as records through TCaddRecord. Constructors, fields and commands get a type
// built as text, such as "fun [I] T". The type itself is completed last, by completeType, because
// reading the argument types may already have entered it as a weak type. Component types pass
// through readMonoType, which leaves the normalised text that is spliced into the larger one. A
// result of 0 means success; anything else is an error code for the caller to pass on.
static const char* const UNIT = TC_UNIT_DECLARATIONS;

// Asks TCpackageVar alone, without the fallback to Msearchtypinpak that findType has for types.
static bool inPackage(Mmachine* m, int32_t context, const char* name) {
  return TCpackageVar(m, context, name) >= 0;
}

// The type declaration of a name: this package first, then the earlier packages; -1 when none.
static int32_t findType(Mmachine* m, int32_t context, const char* name) {
  int32_t record = TCpackageType(m, context, name);
  if (record < 0) record = Msearchtypinpak(m, TCslot(m, context, CTX_ENVIRONMENT), name);
  return record;
}

// A record is not enough: a weak type has one too, but with a value other than NIL. Only NIL marks
// a finished declaration, so a weak name may still be declared.
static bool definedType(Mmachine* m, int32_t context, const char* name) {
  int32_t record = findType(m, context, name);
  return record >= 0 && MMfetch(m, record, VAR_VALUE) == NIL;
}

// A type named before its declaration was weak until now, in whichever package holds it.
static int completeType(Mmachine* m, int32_t context, const std::string& name) {
  // The search is made here and not taken over from the caller, since a type that names itself, as
  // in "typedef T = A | B T;;", can get its weak record while the argument of B is read.
  int32_t record = findType(m, context, name.c_str());
  if (record >= 0) {
    MMechostr(8, "no more weak : %s\n", name.c_str());
    MMstore(m, record, VAR_VALUE, NIL);
    return 0;
  }
  MMechostr(8, "new type : %s\n", name.c_str());
  return TCaddRecord(m, context, name.c_str(), KIND_TYPE, nullptr, NIL);
}

// Reads a type of the package's stream without type variables and gives its normalised text.
static int readMonoType(Mmachine* m, Manlyz* a, int32_t context, std::string* text) {
  // The graph reader pushes a graph, TPsolvenode turns it into text in the same stack slot, and
  // the pull below takes it off, so success leaves the stack level.
  int k = TPtypgraphanlzmono(m, a, context);
  if (!k) k = TPsolvenode(m);
  if (k) return k;
  *text = Mbarestr(m, MMpull(m));
  return 0;
}

int TCgettypedef(Mmachine* m, Manlyz* a, int32_t context) {
  const std::string name = TCdeclarationName(m, context);
  TCslot(m, context, CTX_LABELS) = NIL;
  if (definedType(m, context, name.c_str())) return TCfail(a, 343, UNIT, "20) type '%s' already defined", name.c_str());
  if (Mreadtok(a)) return TCfail(a, 350, UNIT, "21) = or ;; expected");
  // "typedef T;;" declares a type without constructors. It completes a weak T just as the long
  // form does.
  if (TCis(a, ";;")) return completeType(m, context, name);
  if (!TCis(a, "=")) return TCfail(a, 456, UNIT, "27) = or ;; expected");
  for (int32_t ordinal = 0;; ordinal++) {
    if (Mreadtok(a)) return TCfail(a, 361, UNIT, "22) name of constructor expected");
    const std::string constructor = a->tokenText;
    if (inPackage(m, context, constructor.c_str()))
      return TCfail(a, 366, UNIT, "23) '%s' already defined error", constructor.c_str());
    if (Mreadtok(a)) return TCfail(a, 373, UNIT, "24) missing element\n");
    // Only a look ahead: the token stays readable for the tests below, and the next Mreadtok
    // delivers it again, either to the type reader, which reads its own first token, or to the
    // separator check after the record is added.
    a->pushedBack = 1;
    int k;
    if (TCis(a, "|") || TCis(a, ";;")) {
      MMechostr(8, "%s : fun [] %s\n", constructor.c_str(), name.c_str());
      // The ordinal counts constructors of both sorts from 0. "typedef T = A | B I;;" gives A "fun
      // [] T" with 0 and B "fun [I] T" with 1.
      k = TCaddRecord(m, context, constructor.c_str(), KIND_CONSTANT_CONSTRUCTOR, ("fun [] " + name).c_str(), ITOO(ordinal));
    } else {
      std::string argument;
      if ((k = readMonoType(m, a, context, &argument))) return TCfailCode(a, k, "25) invalid type");
      MMechostr(8, "%s : fun [%s] %s\n", constructor.c_str(), argument.c_str(), name.c_str());
      k = TCaddRecord(m, context, constructor.c_str(), KIND_CONSTRUCTOR, ("fun [" + argument + "] " + name).c_str(),
                      ITOO(ordinal));
    }
    if (k) return k;
    if (Mreadtok(a)) return TCfail(a, 449, UNIT, "26) ;; or | expected");
    if (TCis(a, ";;")) return completeType(m, context, name);
    if (!TCis(a, "|")) return TCfail(a, 449, UNIT, "26) ;; or | expected");
  }
}

int TCgetstruct(Mmachine* m, Manlyz* a, int32_t context) {
  const std::string name = TCdeclarationName(m, context);
  TCslot(m, context, CTX_LABELS) = NIL;
  if (definedType(m, context, name.c_str())) return TCfail(a, 513, UNIT, "28) type '%s' already defined", name.c_str());
  if (Mreadtok(a) || !TCis(a, "=")) return TCfail(a, 520, UNIT, "29) = expected");
  if (Mreadtok(a) || !TCis(a, "[")) return TCfail(a, 525, UNIT, "30) [ expected");
  std::string constructorType = "fun[[";
  // "struct P = [x:I, y:S] mkP;;" records x as "fun [P] I" with ordinal 0 and y as "fun [P] S"
  // with ordinal 1. At least one field is needed, since a "]" right after "[" is taken for a field
  // name.
  for (int32_t ordinal = 0;; ordinal++) {
    if (Mreadtok(a)) return TCfail(a, 535, UNIT, "31) name of field expected");
    const std::string field = a->tokenText;
    if (inPackage(m, context, field.c_str())) return TCfail(a, 540, UNIT, "32) '%s' already defined error", field.c_str());
    if (Mreadtok(a) || !TCis(a, ":")) return TCfail(a, 546, UNIT, "33) : expected");
    std::string type;
    if (int k = readMonoType(m, a, context, &type)) return TCfailCode(a, k, "34) invalid type");
    MMechostr(8, "%s : fun [%s] %s\n", field.c_str(), name.c_str(), type.c_str());
    if (int k = TCaddRecord(m, context, field.c_str(), KIND_FIELD, ("fun [" + name + "] " + type).c_str(), ITOO(ordinal)))
      return k;
    // The space separates this type from the next one; the last leaves a blank before the
    // brackets, so mkP in the example becomes "fun[[I S ]] P".
    constructorType += type + " ";
    if (Mreadtok(a)) return TCfail(a, 589, UNIT, "35) ] or , expected");
    if (TCis(a, "]")) break;
    if (!TCis(a, ",")) return TCfail(a, 589, UNIT, "35) ] or , expected");
  }
  if (Mreadtok(a) || a->lexer.current.kind != TK_IDENT) return TCfail(a, 599, UNIT, "36) name of constructor expected");
  const std::string constructor = a->tokenText;
  constructorType += "]] " + name;
  MMechostr(8, "%s : %s\n", constructor.c_str(), constructorType.c_str());
  if (inPackage(m, context, constructor.c_str()))
    return TCfail(a, 605, UNIT, "37) '%s' already defined error", constructor.c_str());
  // The ordinal place holds NIL here, as a struct has a single constructor.
  int k = TCaddRecord(m, context, constructor.c_str(), KIND_RECORD_CONSTRUCTOR, constructorType.c_str(), NIL);
  if (!k) k = completeType(m, context, name);
  if (k) return k;
  if (Mreadtok(a) || !TCis(a, ";;")) return TCfail(a, 669, UNIT, "38) ;; expected");
  return 0;
}

// Positions and messages of one of the two command declarations.
struct CommandForm {
  int32_t kind;
  int defined, equals, endOfText, badToken;
  // definedMessage and equalsMessage are format strings with exactly one %s, filled with the name
  // and the token found. The other two are printed through "%s" and take no argument.
  const char* definedMessage;
  const char* equalsMessage;
  const char* endMessage;
  const char* badMessage;
  // The opening of the type, up to the argument letters. "fun[S[" puts a string before the
  // argument tuple, for the command name given at run time.
  const char* typePrefix;
};

static const CommandForm DEFCOM = {KIND_COMMAND, 687, 694, 713, 723, "39) '%s' already defined error",
                                   "40) = expected, found %s", "42) I or S or ;; expected", "43) I or S or ;; expected",
                                   "fun[["};
static const CommandForm DEFCOMVAR = {KIND_RUNTIME_COMMAND, 768, 774, 783, 793, "44) '%s' already defined error",
                                      "45) = expected, found %s", "46) I or S or ;; expected",
                                      "47) I or S or ;; expected", "fun[S["};

static int readCommand(Mmachine* m, Manlyz* a, int32_t context, const CommandForm& form) {
  const std::string name = TCdeclarationName(m, context);
  if (inPackage(m, context, name.c_str())) return TCfail(a, form.defined, UNIT, form.definedMessage, name.c_str());
  TCslot(m, context, CTX_LABELS) = NIL;
  if (Mreadtok(a) || !TCis(a, "=")) return TCfail(a, form.equals, UNIT, form.equalsMessage, a->tokenText);
  // The signature is the wire name (none for a command named at run time) and one letter an argument.
  std::string signature;
  if (form.kind == KIND_COMMAND) {
    // Only the form with a fixed name reads this token; for the other, the argument letters follow
    // the "=" directly.
    if (Mreadtok(a) || a->lexer.current.kind != TK_IDENT) return TCfail(a, 700, UNIT, "41) name of command expected");
    signature = a->tokenText;
  }
  std::string type = form.typePrefix;
  for (;;) {
    if (Mreadtok(a)) return TCfail(a, form.endOfText, UNIT, "%s", form.endMessage);
    if (TCis(a, ";;")) break;
    if (!TCis(a, "I") && !TCis(a, "S")) return TCfail(a, form.badToken, UNIT, "%s", form.badMessage);
    // Signature and type grow together, so their letters agree in number and order. "defcom Cgo =
    // go I S;;" ends with signature "go I S" and type "fun[[ I S]] Comm"; the run-time form would
    // have " I S" and "fun[S[ I S]] Comm".
    signature += std::string(" ") + a->tokenText;
    type += std::string(" ") + a->tokenText;
  }
  type += "]] Comm";
  if (form.kind == KIND_RUNTIME_COMMAND) MMechostr(8, "%s : %s (%s)\n", name.c_str(), type.c_str(), signature.c_str());
  return TCaddRecord(m, context, name.c_str(), form.kind, type.c_str(), NIL, signature.c_str());
}

int TCgetdefcom(Mmachine* m, Manlyz* a, int32_t context) { return readCommand(m, a, context, DEFCOM); }

int TCgetdefcomvar(Mmachine* m, Manlyz* a, int32_t context) { return readCommand(m, a, context, DEFCOMVAR); }
