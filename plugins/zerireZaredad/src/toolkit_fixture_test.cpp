// The toolkit fixture (see toolkit_fixture.h); part of the plugin's test program.
#include "toolkit_fixture.h"

#include <cstring>

#include "bitmap_natives.h"
#include "callback_table.h"
#include "entry_points.h"
#include "lib2d.h"
#include "math_natives.h"
#include "objects.h"

namespace {

// Boots the toolkit plugin for a test, gives the test ways to run natives and expressions, and
// destroys what it made. The script here is compiled once the plugin has loaded, so its types must
// be known by then. Its channel() opens a channel on first use and keeps it in chn, which TearDown
// evaluates to find the channel whose objects must go. The loaded_ flag ties bootWith and TearDown
// together.
const char* globals = R"(
typeof b24 = ObjBitmap;;
typeof c24 = ObjBitmap;;
typeof b8 = ObjBitmap8;;
typeof t = [ObjBuff I I I];;
typeof u = [ObjBuff I I I];;
typeof buf = ObjBuff;;
typeof noColour = ObjBitmap;;
typeof noLayer = ObjBitmap8;;
typeof chn = Chn;;
fun channel() = if chn == nil then set chn = _openchannel nil "" nil else nil; chn;;
)";

}  // namespace

void ToolkitTest::SetUp() {
  if (loadsItself()) bootWith(&wcb);
}

void ToolkitTest::bootWith(CBmachine* table) {
  boot("vuviz2a24");
  // Set before the assertions, which return early when they fail, so that a failed load is still
  // torn down.
  loaded_ = true;
  ASSERT_EQ(ZelmZerireZaredadLoadPlugin(m, table), 0);
  zelm::keepKernel(m, &wcb);
  ASSERT_EQ(compile(globals), 0) << log->text();
}

void ToolkitTest::TearDown() {
  // A test may tear down by itself to boot again, and GoogleTest calls this once more at the end;
  // the second call finds nothing to do.
  if (!loaded_) return;
  loaded_ = false;
  // Objects made on the test's channel go with it, as they go when a script's channel closes.
  if (evaluate("chn") == 1 && result() != NIL) OBJdelChn(m, result());
  // Handles from 1 up to the next unused one are tried: with next at 4, that is 1, 2 and 3. Those
  // already destroyed are not found and are skipped. This has to come before the base TearDown,
  // while the machine can still free them.
  int next = OBJgetNewHandler();
  for (int handle = 1; handle < next; handle++) {
    if (OBJfindTH(m, OBJTYPBITMAP, handle) >= 0) OBJdelTH(m, OBJTYPBITMAP, handle);
  }
  PluginTest::TearDown();
}

ObjBitmap ToolkitTest::bitmap(const std::string& expression) {
  EXPECT_EQ(evaluate(expression), 1) << expression << "\n" << log->text();
  int32_t block = lib2d::bitmapRecordBlock(m, result());
  if (block < 0) return ObjBitmap();
  return lib2d::readBitmapFields(lib2d::bitmapRecord(m, block));
}

int32_t ToolkitTest::call(NativeFunction f, std::initializer_list<int32_t> args, int* code) {
  for (int32_t a : args) EXPECT_EQ(MMpush(m, a), 0);
  int k = f(m);
  if (code) *code = k;
  return MMget(m, 0);
}

NativeFunction ToolkitTest::native(const char* name) {
  for (const auto& [rows, count] :
       {std::pair{mathToolkitRows, mathToolkitRowCount}, std::pair{zerireZaredadEngine, zerireZaredadEngineRowCount}}) {
    for (size_t i = 0; i < count; i++) {
      // A row with a negative kind is passed over even when its name matches, so its value is
      // never called as a function.
      if (strcmp(rows[i].name, name) == 0 && rows[i].kind >= 0) return reinterpret_cast<NativeFunction>(rows[i].value);
    }
  }
  ADD_FAILURE() << "no native " << name;
  return nullptr;
}

int ToolkitTest::messageIndex(const std::string& text, int from) const {
  // Messages are compared without the newlines around them, which the log moves.
  auto trimmed = [](std::string s) {
    // For a text made only of newlines, npos erases everything here, and npos + 1 wraps to 0 on
    // the next line, which leaves it empty.
    s.erase(0, s.find_first_not_of('\n'));
    s.erase(s.find_last_not_of('\n') + 1);
    return s;
  };
  const std::string wanted = trimmed(text);
  std::vector<std::string> all = log->messages();
  for (int i = from; i < static_cast<int>(all.size()); i++) {
    if (trimmed(all[i]).compare(0, wanted.size(), wanted) == 0) return i;
  }
  return -1;
}
