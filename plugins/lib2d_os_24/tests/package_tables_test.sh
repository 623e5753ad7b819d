#!/usr/bin/env bash
# The package table program (zelm_lib2d_tables) on small tables: what it writes for each kind of
# row, and a bad row of each kind refused with its file and line, leaving no output behind, so that
# the build stops on it instead of compiling a stale or half-written table.
# Usage: package_tables_test.sh PATH-TO-zelm_lib2d_tables
set -uo pipefail
generator="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

pass() { passed=$((passed + 1)); }
fail() {
  echo "FAIL: $1" >&2
  failed=$((failed + 1))
}

# expect_written NAME LINE...: the table (standard input) is accepted and the output holds each LINE.
expect_written() {
  local name="$1" line
  shift
  cat >"$work/$name.txt"
  rm -f "$work/out.cpp"
  if ! "$generator" "$work/out.cpp" "$work/$name.txt" 2>"$work/err"; then
    fail "$name: refused: $(cat "$work/err")"
    return
  fi
  for line in "$@"; do
    if ! grep -qxF -- "$line" "$work/out.cpp"; then
      fail "$name: no line: $line"
      return
    fi
  done
  pass
}

# expect_refused NAME LINE MESSAGE: the table (standard input) is refused, the error names its file
# and LINE with MESSAGE in it, and an output of an earlier run is gone.
expect_refused() {
  local name="$1" line="$2" message="$3"
  cat >"$work/$name.txt"
  echo "stale" >"$work/out.cpp"
  if "$generator" "$work/out.cpp" "$work/$name.txt" 2>"$work/err"; then
    fail "$name: accepted"
  elif ! grep -qF -- "$work/$name.txt:$line: " "$work/err"; then
    fail "$name: the error does not name line $line: $(cat "$work/err")"
  elif ! grep -qF -- "$message" "$work/err"; then
    fail "$name: the error does not say '$message': $(cat "$work/err")"
  elif [ -e "$work/out.cpp" ]; then
    fail "$name: an output is left"
  else
    pass
  fi
}

expect_written every_kind \
  '    {"ObjThing", NATIVE_TYPE, nullptr, 0},' \
  '    {"TH_FLAG", NATIVE_CONSTANT, "I", ITOO(-4096)},' \
  '    {"_CRthing", 4, "fun [Chn ObjWin I  S] ObjThing", reinterpret_cast<intptr_t>(&placeholderNative<4>)},' \
  '    {"_CBthing", 3, "fun [ObjThing fun [ObjThing u0] u1 u0] ObjThing", reinterpret_cast<intptr_t>(&placeholderNative<3>)},' \
  '    {"_CBthingMove", 3, "fun [ObjThing fun [ObjThing u0 I [I r1]] u1 u0] ObjThing", reinterpret_cast<intptr_t>(&placeholderNative<3>)},' \
  '    {"_SIZEthing", 5, "fun [ObjThing I I I I] ObjThing", reinterpret_cast<intptr_t>(&GRResizeWindow)},' \
  '    {"_GETthingSizePosition", 1, "fun [ObjThing] [I I I I]", reinterpret_cast<intptr_t>(&GRGetSizePositionWindow)},' \
  '    {"_SETthingName", 2, "fun [ObjThing S] ObjThing", reinterpret_cast<intptr_t>(&GRSetWindowName)},' \
  '    {"RFL thing Click", 0, "fun [] \042quoted\042\134", reinterpret_cast<intptr_t>(&placeholderNative<0>)},' \
  '    {"_thing", 20, "fun[I I I I I I I I I I I I I I I I I I I I] I", reinterpret_cast<intptr_t>(&ThingNative)},' \
  'int ThingNative(Mmachine* m);' \
  'int GRResizeWindow(Mmachine* m);' \
  'const int base_thing_count = 10;' \
  'const int base_other_count = 1;' <<'EOF'
# a comment, then a blank line

[base_thing]
type ObjThing
constant TH_FLAG -4096
placeholder _CRthing 4   fun [Chn ObjWin I  S] ObjThing   
callback _CBthing ObjThing
callback _CBthingMove ObjThing I [I r1]
window _SIZEthing RESIZE ObjThing
window _GETthingSizePosition GET_SIZE_POSITION ObjThing
window _SETthingName SET_NAME ObjThing
placeholder "RFL thing Click" 0 fun [] "quoted"\
function _thing 20 ThingNative fun[I I I I I I I I I I I I I I I I I I I I] I
  [base_other]
  type ObjThing
EOF

expect_refused row_before_table 2 "outside any table" <<'EOF'
# nothing opened yet
type ObjThing
EOF
expect_refused bad_header 1 "header is [name]" <<'EOF'
[base thing]
type ObjThing
EOF
expect_refused open_header 1 "header is [name]" <<'EOF'
[base_thing
type ObjThing
EOF
expect_refused unknown_kind 3 "unknown row kind 'placholder'" <<'EOF'
[base_thing]
type ObjThing
placholder _DSthing 1 fun [ObjThing] I
EOF
expect_refused type_without_name 2 "a type row is" <<'EOF'
[base_thing]
type
EOF
expect_refused type_with_more 2 "a type row is" <<'EOF'
[base_thing]
type ObjThing ObjOther
EOF
expect_refused constant_without_value 2 "a constant row is" <<'EOF'
[base_thing]
constant TH_FLAG
EOF
expect_refused constant_with_more 2 "a constant row is" <<'EOF'
[base_thing]
constant TH_FLAG 1 2
EOF
expect_refused constant_not_a_number 2 "not an integer: 0x10" <<'EOF'
[base_thing]
constant TH_FLAG 0x10
EOF
expect_refused constant_too_large 2 "out of range" <<'EOF'
[base_thing]
constant TH_FLAG 1073741824
EOF
expect_refused constant_too_small 2 "out of range" <<'EOF'
[base_thing]
constant TH_FLAG -1073741825
EOF
expect_refused placeholder_without_type 2 "a placeholder row is" <<'EOF'
[base_thing]
placeholder _DSthing 1
EOF
expect_refused placeholder_arity_too_large 2 "arity 21 of _CRthing is out of range (0 to 20)" <<'EOF'
[base_thing]
placeholder _CRthing 21 fun [I I I I I I I I I I I I I I I I I I I I I] I
EOF
expect_refused placeholder_arity_negative 2 "arity -1 of _CRthing is out of range" <<'EOF'
[base_thing]
placeholder _CRthing -1 fun [] I
EOF
expect_refused placeholder_arity_missing 2 "arity of _CRthing is not a whole number: fun" <<'EOF'
[base_thing]
placeholder _CRthing fun [I] I
EOF
expect_refused placeholder_not_a_function 2 "is not \`fun [arguments] result\`" <<'EOF'
[base_thing]
placeholder _CRthing 1 [I] I
EOF
expect_refused callback_without_object 2 "a callback row is" <<'EOF'
[base_thing]
callback _CBthing
EOF
expect_refused window_without_object 2 "a window row is" <<'EOF'
[base_thing]
window _SIZEthing RESIZE
EOF
expect_refused window_unknown_native 2 "unknown window native 'SIZE'" <<'EOF'
[base_thing]
window _SIZEthing SIZE ObjThing
EOF
expect_refused function_without_function 2 "is not \`fun [arguments] result\`" <<'EOF'
[base_thing]
function _thing 1 fun [I] I
EOF
expect_refused function_not_a_name 2 "not a C++ name: Thing::native" <<'EOF'
[base_thing]
function _thing 1 Thing::native fun [I] I
EOF
expect_refused function_arity_too_large 2 "arity 99 of _thing is out of range" <<'EOF'
[base_thing]
function _thing 99 ThingNative fun [I] I
EOF
expect_refused unclosed_quote 2 "without its closing quote" <<'EOF'
[base_thing]
placeholder "RFL thing Click 1 fun [I] I
EOF
expect_refused name_twice 4 "_DSthing is given twice in base_thing" <<'EOF'
[base_thing]
placeholder _DSthing 1 fun [ObjThing] I
type ObjThing
callback _DSthing ObjThing
EOF
expect_refused table_twice 4 "the table base_thing is given twice" <<'EOF'
[base_thing]
type ObjThing
# the same array again
[base_thing]
type ObjOther
EOF
expect_refused empty_table 1 "has no rows" <<'EOF'
[base_thing]
[base_other]
type ObjThing
EOF

# One name in two tables is two packages' rows, as the window natives are.
expect_written same_name_two_tables 'const int base_a_count = 1;' 'const int base_b_count = 1;' <<'EOF'
[base_a]
placeholder _DSthing 1 fun [ObjThing] I
[base_b]
placeholder _DSthing 1 fun [ObjThing] I
EOF

# Every bad row is told, in each file; a table given again in a second file names the first, and its
# rows are passed over rather than told as rows outside any table.
printf '[base_a]\ntype ObjThing\n' >"$work/first.txt"
printf '[base_b]\nconstant B x\n[base_a]\ntype ObjOther\n[base_c]\nplaceholder _X 1\n' >"$work/second.txt"
if "$generator" "$work/out.cpp" "$work/first.txt" "$work/second.txt" 2>"$work/err"; then
  fail "two files: accepted"
elif ! grep -qF "$work/second.txt:2: the value of B is not an integer" "$work/err" ||
  ! grep -qF "$work/second.txt:3: the table base_a is given twice (first at $work/first.txt:1)" "$work/err" ||
  ! grep -qF "$work/second.txt:6: a placeholder row is" "$work/err" || ! grep -qF "3 error(s)" "$work/err"; then
  fail "two files: $(cat "$work/err")"
else
  pass
fi

if "$generator" "$work/out.cpp" "$work/missing.txt" 2>"$work/err" || ! grep -qF "$work/missing.txt: cannot be read" "$work/err"; then
  fail "a missing table: $(cat "$work/err")"
else
  pass
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
