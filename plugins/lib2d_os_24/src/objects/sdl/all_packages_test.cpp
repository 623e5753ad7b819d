// Every package of the 2D plugin and of its containers walked as a table: the order they are
// registered in, their row counts, each row's type text, arity and behaviour, and every
// placeholder called with its arity of arguments. Scripts then call a few of them.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bitmap_natives.h"
#include "dialog.h"
#include "lib2d.h"
#include "lib2d_fixture.h"
#include "more_packages.h"
#include "placeholders.h"
#include "type_text_testing.h"
#include "win.h"

namespace {

// The packages, in the order ZELMload2D registers them, with their row counts.
const struct {
  const char* name;
  // The count is written out by hand here, so a row added to or dropped from a package fails
  // ThePackagesAreRegisteredInTheirOrder until this number and the total of 794 there are changed
  // with it.
  int rows;
} packageOrder[] = {
    {"types.pkg", 28},     {"const.pkg", 145},  {"window.pkg", 73},  {"text.pkg", 27},
    {"button.pkg", 29},    {"menu.pkg", 19},    {"box.pkg", 19},     {"bitmap.pkg", 82},
    {"font.pkg", 14},      {"cursor.pkg", 10},  {"listbox.pkg", 25}, {"richtext.pkg", 30},
    {"wtree.pkg", 28},     {"listbitmap.pkg", 5}, {"listtab.pkg", 22}, {"help.pkg", 1},
    {"iwnhead.pkg", 2},    {"rmtctrl.pkg", 5},  {"tab2d.pkg", 30},   {"tip2d.pkg", 13},
    {"wave.pkg", 58},      {"COLORS.pkg", 6},   {"sound.pkg", 16},   {"AudioCmp.pkg", 20},
    {"PRINTER.pkg", 4},    {"VIDEO.pkg", 15},   {"VDOCODEC.pkg", 3}, {"TASKICON.pkg", 13},
    {"AlphaBitmap.pkg-1.1", 14}, {"JPEG.pkg", 3}, {"DLG.pkg", 18}, {"DIVERS.pkg", 5},
    {"ACTIVEX.pkg", 1},    {"osversion.pkg", 11},
};

// A package table with the fingerprint of its rows: name, kind, type text, constant value and
// behaviour (placeholder, the window native it shares, or its own native), one line each.
struct Table {
  const char* name;
  const NativeDefinition* rows;
  // Comes from the count exported beside the table, and it bounds every walk over the rows.
  int count;
  // Written by hand, so that a change of the exported count shows up against it.
  int expected;
  // Zero means that no fingerprint is compared. The count and the form of the rows are still
  // checked.
  uint64_t fingerprint;
};

// This list and packageOrder overlap but neither contains the other: the container packages stand
// only here, while types.pkg, const.pkg, window.pkg and some others stand only in packageOrder.
// The order here has no meaning; the sum of the expected counts does, since
// EveryTableHoldsItsRowsWithTheirTypesAndBehaviours checks it.
const Table tables[] = {
    {"button.pkg", base_button, base_button_count, 29, 0xd0047eb9e4629b64ull},
    {"menu.pkg", base_menu, base_menu_count, 19, 0xfa5f07aa9718f254ull},
    {"box.pkg", base_box, base_box_count, 19, 0x311ec0d205fc0ad3ull},
    {"font.pkg", base_font, base_font_count, 14, 0x73d8d618d1468fbdull},
    {"cursor.pkg", base_cursor, base_cursor_count, 10, 0x1ff33a8256a5a086ull},
    {"listbox.pkg", base_listbox, base_listbox_count, 25, 0x338766e52374b942ull},
    {"listtab.pkg", base_listtab, base_listtab_count, 22, 0x2e7b368529b7b940ull},
    {"iwnhead.pkg", base_iwnhead, base_iwnhead_count, 2, 0x308e7d5a21e9514bull},
    {"text.pkg", base_text, base_text_count, 27, 0x0bdce466527a99ffull},
    {"richtext.pkg", base_richtext, base_richtext_count, 30, 0x3586780d209e8db7ull},
    {"wtree.pkg", base_wtree, base_wtree_count, 28, 0x0cc514ce3e316736ull},
    {"tab2d.pkg", tab2dos, tab2dos_count, 30, 0x6be0485e4dcde5a2ull},
    {"tip2d.pkg", tip2dos, tip2dos_count, 13, 0xd652dd9db22f2f2cull},
    {"TASKICON.pkg", base_taskicon, base_taskicon_count, 13, 0x0e6355cff0362a33ull},
    {"rmtctrl.pkg", base_rmtctrl, base_rmtctrl_count, 5, 0xc9eac5cb2e403438ull},
    {"wave.pkg", base_wave, base_wave_count, 58, 0x9b93d2d9c40cd94dull},
    {"sound.pkg", base_sound, base_sound_count, 16, 0xb7a798ea31ee3c2aull},
    {"VIDEO.pkg", base_video, base_video_count, 15, 0x1acf360345d31a64ull},
    {"PRINTER.pkg", base_printer, base_printer_count, 4, 0x4b9d63435a59b5d4ull},
    {"COLORS.pkg", base_colors, base_colors_count, 6, 0x82e7e2dddb2cd73aull},
    {"help.pkg", base_help, base_help_count, 1, 0xe8ceaec00599695aull},
    {"ACTIVEX.pkg", base_ax, base_ax_count, 1, 0x027c1318ba98b21full},
    {"DIVERS.pkg", base_div, base_div_count, 5, 0xc593c9e837d3ccd6ull},
    {"lib2dContainer.pkg-1.7", lib2d_container, lib2d_container_count, 97, 0x2c146377a31dbc35ull},
    {"lib2dNode.pkg-1.7", lib2d_node, lib2d_node_count, 33, 0x3c7da6634430da90ull},
    {"lib2dCBitmap.pkg-1.7", lib2d_cbitmap, lib2d_cbitmap_count, 13, 0x4cecad7f348982fdull},
    {"lib2dCRollOver.pkg-1.7", lib2d_crollover, lib2d_crollover_count, 13, 0xfd3e0d7dc7e62ec4ull},
    {"lib2dCCheck.pkg-1.7", lib2d_ccheck, lib2d_ccheck_count, 15, 0x08b5d3f1ddd7d79dull},
    {"lib2dCText.pkg-1.7", lib2d_ctext, lib2d_ctext_count, 35, 0x5a89fc8f17dfcea0ull},
    {"lib2dCSlideBar.pkg-1.7", lib2d_cslidebar, lib2d_cslidebar_count, 18, 0xa8b44abf82637ca4ull},
    {"lib2dCList.pkg-1.7", lib2d_clist, lib2d_clist_count, 34, 0x182deba181c69310ull},
    {"lib2dCCombo.pkg-1.7", lib2d_ccombo, lib2d_ccombo_count, 22, 0xb7fb01b2269910a8ull},
    {"lib2dCTree.pkg-1.7", lib2d_ctree, lib2d_ctree_count, 33, 0x1e053d479d13ff96ull},
    {"lib2dCSizeBar.pkg-1.7", lib2d_csizebar, lib2d_csizebar_count, 11, 0x7a8b4eb8e0fb5713ull},
    {"lib2dCLink.pkg-1.7", lib2d_clink, lib2d_clink_count, 5, 0x997900bffa934079ull},
    {"AudioCmp.pkg", base_audiocmp, base_audiocmp_count, 20, 0},
};

// The window natives that other packages register again, by function.
const std::map<intptr_t, std::string> sharedWindowNatives = {
    {NATIVE_FUNCTION(GRGetSizePositionWindow), "GRGetSizePositionWindow"},
    {NATIVE_FUNCTION(GRResizeWindow), "GRResizeWindow"},
    {NATIVE_FUNCTION(GRSetWindowName), "GRSetWindowName"},
    {NATIVE_FUNCTION(GRGetPositionSizeWindow), "GRGetPositionSizeWindow"},
    {NATIVE_FUNCTION(GRReposWindow), "GRReposWindow"},
    {NATIVE_FUNCTION(GRShowWindow), "GRShowWindow"},
    {NATIVE_FUNCTION(GREnableWindow), "GREnableWindow"},
};

// A row counts as a placeholder only if it points to the one made for its own arity, because the
// kind of a function row is its argument count. The kind is tested first: placeholderFor answers
// null for -1, and a row that is no function must not be compared with that.
bool isPlaceholder(const NativeDefinition& row) {
  return row.kind >= 0 && row.value == NATIVE_FUNCTION(placeholderFor(static_cast<int>(row.kind)));
}

// Gives the last column of the fingerprint line. A function found neither among the placeholders
// nor in sharedWindowNatives is just "native", so exchanging one such function for another leaves
// the fingerprint as it was; where the exact function matters it needs its own check, as
// _color_convert has below.
std::string behaviour(const NativeDefinition& row) {
  if (row.kind < 0) return "";
  if (isPlaceholder(row)) return "placeholder";
  auto shared = sharedWindowNatives.find(row.value);
  return shared == sharedWindowNatives.end() ? "native" : shared->second;
}

// Folds one text line per row into a 64-bit FNV-1a hash, so the order of the rows counts as well
// as their contents. An intended change to any row needs the new value put into the table above.
uint64_t fingerprint(const Table& t) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (int i = 0; i < t.count; i++) {
    const NativeDefinition& row = t.rows[i];
    // The bars keep neighbouring columns from running together, and a null type text becomes an
    // empty column. A function f of two integers with a placeholder gives "f|2|fun [I I]
    // I||placeholder"; the empty fourth column is filled for constants only, with the integer
    // taken out of its tagged form.
    std::string line = std::string(row.name) + "|" + std::to_string(row.kind) + "|" + (row.type ? row.type : "") + "|" +
                       (row.kind == NATIVE_CONSTANT ? std::to_string(OTOI(static_cast<int32_t>(row.value))) : "") +
                       "|" + behaviour(row) + "\n";
    // The bytes are taken as unsigned: a negative char would be sign-extended and change the upper
    // bits of the hash too.
    for (unsigned char c : line) h = (h ^ c) * 0x100000001b3ull;
  }
  return h;
}

// Names once each; types without a text, constants of type I, functions whose arity is the
// argument count of their type text.
void expectWellFormed(const char* package, const NativeDefinition* rows, int count) {
  std::set<std::string> names;
  for (int i = 0; i < count; i++) {
    const NativeDefinition& row = rows[i];
    // The set holds strings and not pointers, so two rows with equal names are found even when
    // their texts lie at different addresses.
    EXPECT_TRUE(names.insert(row.name).second) << package << " repeats " << row.name;
    if (row.kind == NATIVE_TYPE) {
      EXPECT_EQ(row.type, nullptr) << row.name;
    } else if (row.kind == NATIVE_CONSTANT) {
      EXPECT_STREQ(row.type, "I") << row.name;
    } else {
      // A failure here leaves only this helper: the remaining rows of the package go unchecked,
      // and the calling test carries on with the next package. It also keeps a row of unknown
      // negative kind from reaching the type text parser.
      ASSERT_GE(row.kind, 0) << row.name;
      EXPECT_EQ(TypeText(row.type).arguments(), row.kind) << package << " " << row.name << ": " << row.type;
      EXPECT_NE(row.value, 0) << row.name;
    }
  }
}

TEST(AllPackagesTest, EveryTableHoldsItsRowsWithTheirTypesAndBehaviours) {
  int rows = 0;
  for (const Table& t : tables) {
    EXPECT_EQ(t.count, t.expected) << t.name;
    rows += t.count;
    // Only AudioCmp.pkg has no fingerprint, so its type texts and behaviours are held just by the
    // general rules of expectWellFormed.
    if (t.fingerprint) {
      EXPECT_EQ(fingerprint(t), t.fingerprint) << t.name << " differs from its row list";
    }
    expectWellFormed(t.name, t.rows, t.count);
  }
  // 412 rows of the controls, widgets, small packages and sound; 329 of the containers.
  EXPECT_EQ(rows, 412 + 329);
}

// The rows are picked by position, so inserting a row above one of them fails here too, and this
// test then names the row that moved where a fingerprint only says that the table differs.
TEST(AllPackagesTest, TheMendedTypesAndTheNamesWithSpacesStandAsRegistered) {
  EXPECT_STREQ(base_font[11].name, "_AFFfontWindow");
  EXPECT_STREQ(base_font[11].type, "fun [ObjWin ObjFont] ObjWin");
  EXPECT_STREQ(lib2d_node[6].name, "_PAINTobjNode");
  EXPECT_STREQ(lib2d_node[6].type, "fun [ObjNode] ObjNode");
  EXPECT_STREQ(lib2d_container[57].name, "RFL wincontainer Click");
  EXPECT_STREQ(lib2d_container[57].type, "fun [ObjWin ObjContainer I I I] ObjWin");
  EXPECT_STREQ(lib2d_container[70].name, "RFL wincontainer Paint");
  EXPECT_STREQ(base_taskicon[1].name, "ObjIcon");
  EXPECT_EQ(base_taskicon[1].kind, NATIVE_TYPE);
  EXPECT_STREQ(base_colors[5].type, "fun [I I I tab I] I");
  EXPECT_EQ(base_colors[5].value, NATIVE_FUNCTION(_color_convert));
}

// The tests above read constant tables and need no machine; those on this fixture use its machine,
// its log and the kernel functions behind ww.
class RegisteredAllPackagesTest : public Lib2DTest {};

TEST_F(RegisteredAllPackagesTest, ThePackagesAreRegisteredInTheirOrder) {
  size_t next = 0;
  int total = 0;
  for (int i = 0; i < lib2dPackageCount(); i++) {
    const NativeDefinition* rows = nullptr;
    int count = 0;
    std::string name = lib2dPackage(i, rows, count);
    // Stops before packageOrder is read past its end when the plugin has more packages than the
    // list.
    ASSERT_LT(next, std::size(packageOrder)) << name << " is out of order";
    EXPECT_EQ(name, packageOrder[next].name);
    EXPECT_EQ(count, packageOrder[next].rows) << name;
    expectWellFormed(name.c_str(), rows, count);
    total += count;
    next++;
  }
  EXPECT_EQ(total, 794);
  // Catches the opposite case: with fewer packages than listed the loop just ends early, and each
  // comparison made in it could still have passed.
  EXPECT_EQ(next, std::size(packageOrder));
  EXPECT_EQ(std::string(packageOrder[std::size(packageOrder) - 1].name), "osversion.pkg");
}

// Kept outside the test because PKhardpak2 is a plain function pointer and the recorder has no
// other place to leave what it sees.
std::vector<std::string> registeredNames;
int recordPackage(Mmachine*, const char* name, int32_t count, const NativeDefinition*) {
  registeredNames.push_back(std::string(name) + " " + std::to_string(count));
  // The name is stored before the size is tested, so the call that fails is itself in the list.
  // The third package is therefore the last one expected, and a fourth name would mean that
  // loading went on after the failure.
  return registeredNames.size() == 3 ? -1 : 0;
}

TEST_F(RegisteredAllPackagesTest, TheContainersRegisterInTheirOrderAndStopAtTheFirstFailure) {
  // The kernel's registration function is replaced for this one call and put back before anything
  // is checked, so later registrations do not end up in the recorder.
  auto saved = ww->PKhardpak2;
  ww->PKhardpak2 = recordPackage;
  // The recorder fails when the list reaches a size of exactly three. Names left from an earlier
  // run, say three of them, would make the first call see four, and no call would fail.
  registeredNames.clear();
  int k = ZELMloadlib2d(m);
  ww->PKhardpak2 = saved;
  EXPECT_EQ(k, -1);
  EXPECT_EQ(registeredNames, (std::vector<std::string>{"lib2dContainer.pkg-1.7 97", "lib2dNode.pkg-1.7 33",
                                                       "lib2dCBitmap.pkg-1.7 13"}));
}

// Each placeholder takes its arguments and leaves one NIL in their place.
TEST_F(RegisteredAllPackagesTest, EveryPlaceholderLeavesOneNilForItsArguments) {
  int placeholders = 0;
  for (const Table& t : tables) {
    for (int i = 0; i < t.count; i++) {
      const NativeDefinition& row = t.rows[i];
      if (!isPlaceholder(row)) continue;
      placeholders++;
      int32_t before = MMgetPP(m);
      // The arguments are the integers 1, 2 and so on, none of them NIL, so an argument left on
      // top cannot pass for the answer.
      for (int a = 0; a < row.kind; a++) ASSERT_EQ(MMpush(m, ITOO(a + 1)), 0);
      ASSERT_EQ(reinterpret_cast<NativeFunction>(row.value)(m), 0) << row.name;
      // The stack grows downwards. With three arguments the pointer goes from before to before -
      // 3, and the placeholder must bring it back to before - 1; with none it has to push its NIL
      // itself and ends at the same place.
      EXPECT_EQ(MMgetPP(m), before - 1) << row.name;
      EXPECT_EQ(MMget(m, 0), NIL) << row.name;
      // Drops the answer, so that hundreds of calls do not pile up on the stack.
      MMsetPP(m, before);
    }
  }
  // Without this total the test would pass even if isPlaceholder matched nothing. Giving a
  // placeholder row a real native lowers the number by one.
  EXPECT_EQ(placeholders, 527);
  EXPECT_EQ(placeholderFor(PLACEHOLDER_MAX_ARITY + 1), nullptr);
  EXPECT_EQ(placeholderFor(-1), nullptr);
}

TEST_F(RegisteredAllPackagesTest, ScriptsCallTheComponentAndMediaPlaceholders) {
  // The script has to name the type, the two functions and CT_BEGIN, so a row missing from the
  // registered packages already fails the compilation.
  ASSERT_EQ(compile("typeof text = CompText;;\n"
                    "fun make(c) = set text = _CRcompText c nil nil [0 0] 0 0 10 10 \"x\" nil [0 0 0 0] [0 0] nil nil;"
                    " text;;\n"
                    "fun change() = _SETcompText text \"y\" nil [0 0 0 0] CT_BEGIN;;"),
            0)
      << log->text();
  // The first expression stores the NIL it gets in text, and change then passes that NIL on as its
  // component. The others cover arities from none, as in _CDAUDIO, to the five arguments of
  // _sndPlayStart.
  for (const char* e : {"make _channel", "change", "_CDAUDIO", "_sndPlayStart _channel 1 2 3 4", "_joystick 0",
                        "_joystickExt 1", "_GETcursorSize", "_GETdefaultFont", "_RMTCTRL_KeybdKeyDown 65"}) {
    ASSERT_EQ(evaluate(e), 1) << e << log->text();
    EXPECT_EQ(result(), NIL) << e;
  }
  const struct {
    const char* name;
    int value;
  } constants[] = {{"CT_PASSWORD", 8388608}, {"MEDIA_MODE_OPEN", 530}, {"FORMAT_TRACKS", 10}, {"COLOR_BGR24", 4},
                   {"CO_3DBORDER", 4096},   {"MK_MBUTTON", 16},      {"OBJ_RW_FLEX", 64},  {"LINK_SELECT", 4},
                   {"TRE_HIDDEN_ROOT", 524288}};
  for (const auto& c : constants) {
    // Read through a script and not from the table, so the registration and the tagging of the
    // value are covered along with the number.
    ASSERT_EQ(evaluate(c.name), 1) << c.name;
    EXPECT_EQ(resultInt(), c.value) << c.name;
  }
}

// The set-ups take their numbers around the dialogs': sound and multimedia before, video and the
// printer after, all after the window's.
TEST_F(RegisteredAllPackagesTest, TheSetUpsTakeTheirNumbersInOrder) {
  // The greater-than checks leave room for other numbers in between, but the steps of exactly one
  // do not: a set-up that takes an object type between sound and video breaks this test.
  EXPECT_GT(OBJTYPSOUND, OBJTYPETIP);
  EXPECT_EQ(OBJTYPMMEDIA, OBJTYPSOUND + 1);
  EXPECT_EQ(OBJTYPDIAL, OBJTYPMMEDIA + 1);
  EXPECT_EQ(OBJTYPVIDEO, OBJTYPDIAL + 1);
  EXPECT_GT(WM_VIDEO_FRAME, WM_MBOX);
  EXPECT_EQ(WM_PRINTER, WM_VIDEO_FRAME + 1);
  EXPECT_GT(WM_OPENFILENAME, WM_ZELMDRAWMENU);
}

TEST_F(RegisteredAllPackagesTest, ColoursConvertAsScriptsCallThem) {
  // The first case swaps the outer bytes. In the second, 0x7C00 has just the five red bits set,
  // and 31 becomes 31 * 8 = 0xF8, with the low three bits left zero. In the third, index 10 reads
  // the palette at 3 * 10 = 30, 31 and 32 for red, green and blue, out of 256 * 3 = 768 entries.
  const struct {
    const char* expression;
    int32_t value;
  } cases[] = {
      {"_color_convert 0x123456 COLOR_RGB24 COLOR_BGR24 nil", 0x563412},
      {"_color_convert 0x7C00 COLOR_RGB16 COLOR_RGB24 nil", 0xF80000},
      {"_color_convert 10 COLOR_8 COLOR_RGB24 let mktab 768 0 -> t in (set t.30 = 1; set t.31 = 2; set t.32 = 3; t)",
       0x010203},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(evaluate(c.expression), 1) << c.expression << log->text();
    EXPECT_EQ(resultInt(), c.value) << c.expression;
  }
  // Unknown or nil formats and unusable palettes are answered with NIL while the evaluation itself
  // succeeds, so a script goes on running after them.
  for (const char* bad : {"_color_convert 1 5 COLOR_RGB24 nil", "_color_convert 1 COLOR_RGB16 (-1) nil",
                          "_color_convert 1 nil COLOR_RGB24 nil", "_color_convert 1 COLOR_8 COLOR_RGB24 nil",
                          "_color_convert 1 COLOR_8 COLOR_RGB24 mktab 3 0"}) {
    ASSERT_EQ(evaluate(bad), 1) << bad << log->text();
    EXPECT_EQ(result(), NIL) << bad;
  }
  EXPECT_TRUE(log->contains("\n!! _color_convert : 8 bits conversions need a 256 RGB palette !!\n"));
  // Counted over the whole log, the good conversions included. The table of 3 entries is the only
  // palette passed in this test that does not have 768, and each message adds at most one.
  int sizeMessages = 0;
  for (const std::string& message : log->messages()) sizeMessages += message.find("haven't the good size") != std::string::npos;
  EXPECT_EQ(sizeMessages, 1);
}

}  // namespace
