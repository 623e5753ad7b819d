// Test fixture of the first pass: a machine with a small package of natives as the environment,
// an analyser over a package text, and readers of the records the check entered.
#pragma once

#include <memory>
#include <string>

#include "compiler/compile_context.h"
#include "compiler/source_reader.h"
#include "compiler/typecheck.h"
#include "compiler/types.h"
#include "environments.h"
#include "record_sizes.h"
#include "string_values.h"
#include "testsupport/machine_fixture.h"
#include "variables.h"

class CheckerTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    MMpush(&m, NIL);
    natives_ = MMgetPP(&m);
    MMpush(&m, NIL);
    environment_ = MMgetPP(&m);
    MMpush(&m, NIL);
    spare_ = MMgetPP(&m);
    base_ = MMgetPP(&m);
    for (const char* type : {"I", "S", "F", "P", "W", "Srv", "Chn", "Comm", "Env"}) addNative(type, KIND_TYPE, nullptr);
    addNative("tl", 1, "fun [[u0 r1]] [u0 r1]");
    addNative("hd", 1, "fun [[u0 r1]] u0");
    addNative("itoa", 1, "fun [I] S");
    addNative("pi", KIND_VARIABLE, "F");
    keepPackage("natives", natives_);
  }

  // A native of the given kind and type text (null: a type declaration).
  void addNative(const char* name, int32_t kind, const char* type) {
    ASSERT_EQ(Maddvar(&m, natives_, name, kind), 0);
    int32_t record = OTOP(m.tapeEnd[natives_]);
    MMstore(&m, record, VAR_VALUE, kind == KIND_TYPE ? NIL : ITOO(0));
    if (!type) return;
    ASSERT_EQ(Mpushstring(&m, type), 0);
    ASSERT_EQ(TPtypgraph(&m), 0);
    ASSERT_EQ(TPsolvenode(&m), 0);
    MMstore(&m, OTOP(m.tapeEnd[natives_]), VAR_TYPE, MMpull(&m));
  }

  // Prepends a package of the variable list in stack slot `vars` to the environment.
  void keepPackage(const char* name, int32_t vars) {
    MMpush(&m, m.tapeEnd[vars]);
    int32_t list = MMgetPP(&m);
    Mpushstring(&m, name);
    int32_t package = MMmalloc(&m, SIZEPAK, TYPETAB);
    for (int32_t i = 0; i < SIZEPAK; i++) MMstore(&m, package, i, NIL);
    MMstore(&m, package, PAK_NAME, MMpull(&m));
    MMstore(&m, package, PAK_VARS, m.tapeEnd[list]);
    MMstore(&m, package, PAK_FLAGS, 0);
    MMpush(&m, PTOO(package));
    int32_t cell = MMmalloc(&m, ENV_CELL_SIZE, TYPETAB);
    MMstore(&m, cell, ENV_PACKAGE, MMpull(&m));
    MMstore(&m, cell, ENV_NEXT, m.tapeEnd[environment_]);
    m.tapeEnd[environment_] = PTOO(cell);
    MMpull(&m);
  }
  // Makes the package checked last an earlier package of the next check.
  void keepChecked(const char* name = "checked") {
    int32_t vars = context_ + CTX_PACKAGE_VARS;
    keepPackage(name, vars);
  }

  // Checks a package text against the environment; the context stays on the stack until the next.
  int check(const std::string& text, bool testMode = false) {
    MMsetPP(&m, base_);
    a_ = std::make_unique<Manlyz>();
    VRK_MopenpackS(a_.get(), text.c_str());
    a_->lexer.setTestMode(testMode);
    MMpush(&m, m.tapeEnd[environment_]);
    context_ = MMgetPP(&m) + 1;
    for (int32_t i = 0; i < -PKGNAM - 2; i++) MMpush(&m, NIL);
    return TCtypecheck(&m, a_.get(), context_);
  }
  int uncheck() {
    Mreinitpack(a_.get());
    return TCtypeuncheck(&m, a_.get(), context_);
  }

  // The type text a successful check stored for a name, else the check's message.
  std::string outcome(const std::string& text, const char* name, int* code = nullptr) {
    int k = check(text);
    if (code) *code = k;
    return k ? message() : typeOf(name);
  }

  // A package text, the declaration whose type is expected, its stored type or the check's
  // message, and the check's code.
  struct Row {
    const char* text;
    const char* name;
    const char* expected;
    int code;
  };
  template <size_t N>
  void expectOutcomes(const Row (&rows)[N]) {
    for (const Row& r : rows) {
      int code = 0;
      EXPECT_EQ(outcome(r.text, r.name, &code), r.expected) << r.text;
      EXPECT_EQ(code, r.code) << r.text;
    }
  }

  int32_t record(const char* name) const { return Msearchvar(&m, m.tapeEnd[context_ + CTX_PACKAGE_VARS], name); }
  std::string text(int32_t word) const {
    const char* s = Mbarestr(&m, word);
    return s ? s : "(nil)";
  }
  std::string typeOf(const char* name) const {
    int32_t r = record(name);
    return r < 0 ? "(none)" : text(MMfetch(&m, r, VAR_TYPE));
  }
  int32_t valueOf(const char* name) const { return MMfetch(&m, record(name), VAR_VALUE); }
  int32_t kindOf(const char* name) const { return OTOI(MMfetch(&m, record(name), VAR_KIND)); }
  std::string message() const { return a_->message; }
  int32_t environment() const { return m.tapeEnd[environment_]; }
  int32_t context() const { return context_; }

  std::unique_ptr<Manlyz> a_;
  int32_t natives_ = 0;
  int32_t environment_ = 0;
  int32_t spare_ = 0;  // a slot that keeps one value of a test across checks
  int32_t base_ = 0;
  int32_t context_ = 0;
};
