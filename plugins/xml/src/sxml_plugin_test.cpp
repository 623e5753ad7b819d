// The XML plugin in the machine: element values that outlive their element (reused memory
// included), values that survive collections, the XML name and text rules, removal of deep
// subtrees, and documents and attribute lists past their bounds.
#include "machine.h"
#include "plugin_fixture.h"
#include "record_refusals.h"
#include "sxml_natives.h"
#include "sxml_values.h"

namespace {

// Gives each test a booted machine with the channel `chn`, the document `doc` and its single
// top-level element `root`, named "r". The script helpers build large input cheaply: `chain` nests
// n elements named "d" below e and returns the innermost, `double` doubles a string n times, and
// `pairs` makes n entries that all read ["a" "v"].
class SxmlPluginTest : public PluginTest {
 protected:
  void SetUp() override {
    boot("sxml");
    // The documents' channel: an unplugged one, since the machine here runs no channel of its own.
    ASSERT_EQ(compile("typeof chn = Chn;;\nfun unplugged() = set chn = _openchannel nil nil nil; 0;;\n"
                      "typeof doc = ObjSXML;;\ntypeof root = ObjSXMLNode;;\n"
                      "fun make() = set doc = _CreateXml chn; set root = _AddXmlRootNode doc \"r\"; 0;;\n"
                      "fun chain(e, n) = if n <= 0 then e else chain _AddXmlNode e \"d\" n - 1;;\n"
                      "fun count(l) = if l == nil then 0 else 1 + count tl l;;\n"
                      "fun double(s, n) = if n == 0 then s else double strcat s s n - 1;;\n"
                      "fun pairs(n, l) = if n == 0 then l else pairs n - 1 [\"a\" \"v\"] :: l;;\n"),
              0)
        << log->text();
    // The channel comes first, because `make` creates the document on it.
    ASSERT_EQ(evaluate("unplugged"), 1);
    ASSERT_EQ(evaluate("make"), 1) << log->text();
  }
  void TearDown() override {
    // An ASSERT may leave a test before it switches this off, and the clean-up below should not
    // collect at each allocation.
    MMgcEveryAlloc = 0;
    // Killing the channel deletes its objects, which frees what they hold.
    evaluate("_killchannel chn");
    PluginTest::TearDown();
  }
  // The serial that field `field` of an element value holds.
  uint64_t serialOf(int32_t value, int field) {
    // Field 0 holds the element's serial and field 1 that of its document. A serial is stored the
    // way a pointer is, which is why pointerOf reads it.
    return reinterpret_cast<uintptr_t>(zelm::pointerOf(m, MMfetch(m, OTOP(value), field)));
  }
  // Evaluates the expression and gives its result as text; a NIL result reads "nil", which the
  // tests on refused values compare with.
  std::string text(const std::string& expression) {
    EXPECT_EQ(evaluate(expression), 1) << log->text();
    return resultString();
  }
};

// Every native of a document or an element handed words that are none: NIL, and nothing read
// through them. (_DestroyXml deletes the object its word names, if any, and answers 0.)
TEST_F(SxmlPluginTest, WordsThatAreNoDocumentOrElementAreRefused) {
  // The three rows with an empty message and `false` are natives that check their name argument
  // before the document or element, so they can answer NIL without a line in the log.
  expectRecordsRefused(m, *log,
                       {{"_SaveXml", SaveXml, 2, 0, "_SaveXml : param nil.\n"},
                        {"_GetXmlRootNodes", GetXmlRootNodes, 1, 0, "_GetXmlRootNodes : bad ObjSXML object.\n"},
                        {"_GetXmlNodeChilds", GetXmlNodeChilds, 1, 0, "_GetXmlNodeChilds : bad ObjSXMLNode object.\n"},
                        {"_GetXmlNodeValue", GetXmlNodeValue, 1, 0, "_GetXmlNodeValue : bad ObjSXMLNode object.\n"},
                        {"_SetXmlNodeValue", SetXmlNodeValue, 2, 0, "", false},
                        {"_GetXmlNodeContent", GetXmlNodeContent, 1, 0, "_GetXmlNodeContent : bad ObjSXMLNode object.\n"},
                        {"_SetXmlNodeContent", SetXmlNodeContent, 2, 0, "_SetXmlNodeContent : bad ObjSXMLNode object.\n"},
                        {"_GetXmlNodeAttributes", GetXmlNodeAttributes, 1, 0, "_GetXmlNodeAttributes : bad ObjSXMLNode object.\n"},
                        {"_SetXmlNodeAttributes", SetXmlNodeAttributes, 2, 0, "_SetXmlNodeAttributes : bad ObjSXMLNode object.\n"},
                        {"_RemoveXmlNode", RemoveXmlNode, 1, 0, "_RemoveXmlNode : bad ObjSXMLNode object.\n"},
                        {"_AddXmlRootNode", AddXmlRootNode, 2, 0, "", false},
                        {"_AddXmlNode", AddXmlNode, 2, 0, "", false},
                        {"_GetXmlContent", GetXmlContent, 1, 0, "_GetXmlContent : bad ObjSXML object.\n"}});
}

// Shows that a value goes by serial and not by address. The element "a" is removed and "b" is made
// at the same address, yet a value of "a" must not read "b".
TEST_F(SxmlPluginTest, AValueOfARemovedElementNeverNamesTheElementMadeInItsPlace) {
  ASSERT_EQ(compile("typeof old = ObjSXMLNode;;\ntypeof copy = ObjSXMLNode;;\n"
                    "fun start() = set old = _AddXmlNode root \"a\"; 0;;\n"
                    "fun cut() = set copy = hd _GetXmlNodeChilds root; _RemoveXmlNode old; _AddXmlNode root \"b\"; 0;;\n"),
            0);
  ASSERT_EQ(evaluate("start"), 1);
  ASSERT_EQ(evaluate("old"), 1);
  SXml* document = SXml::find(serialOf(result(), 1));
  ASSERT_TRUE(document);
  // This address is only compared later; once `cut` has run, the element it pointed to is freed.
  tinyxml2::XMLElement* before = document->element(serialOf(result(), 0));
  // `copy` is a second value of the same element, made before the removal. _RemoveXmlNode wipes
  // the serials only in `old`, the value it was given, so `copy` is the one that still carries the
  // old serial.
  ASSERT_EQ(evaluate("cut"), 1);
  ASSERT_EQ(evaluate("hd _GetXmlNodeChilds root"), 1);
  // TinyXML-2 hands the freed element's memory to the next one; the old values still fail.
  EXPECT_EQ(document->element(serialOf(result(), 0)), before);
  // The serial in `copy` was dropped by RemoveNode and "b" was handed out under a new one, so the
  // lookup fails although the address is in use again.
  EXPECT_EQ(text("_GetXmlNodeValue copy"), "nil");
  EXPECT_EQ(text("_GetXmlNodeValue hd _GetXmlNodeChilds root"), "b");
  EXPECT_EQ(text("_GetXmlContent doc"), "<r>\n    <b/>\n</r>\n");
}

TEST_F(SxmlPluginTest, ADocumentPastItsBoundsIsRefusedBeforeItIsParsed) {
  // 131,072 attributes on one element: TinyXML-2 would take minutes over them.
  ASSERT_EQ(evaluate("_OpenXmlS chn strcatn \"<e\" :: (double \" a='v'\" 17) :: \"/>\" :: nil"), 1);
  // A refusal is an ordinary NIL answer: evaluate still returns 1 and the script goes on.
  EXPECT_EQ(result(), NIL);
  EXPECT_TRUE(log->contains("_OpenXmlS : load of content refused: an element holds more than 10000 attributes\n"))
      << log->text();
  // Twenty doublings make 1,048,576 elements, just past the bound of 1,000,000; each has no
  // attributes, so only the node count can refuse it.
  ASSERT_EQ(evaluate("_OpenXmlS chn strcatn \"<r>\" :: (double \"<e/>\" 20) :: \"</r>\" :: nil"), 1);
  EXPECT_EQ(result(), NIL);
  EXPECT_TRUE(log->contains("_OpenXmlS : load of content refused: it holds more than 1000000 nodes\n"));
  EXPECT_EQ(text("_GetXmlContent _OpenXmlS chn \"<a x='1'/>\""), "<a x=\"1\"/>\n") << "the next document opens";
}

TEST_F(SxmlPluginTest, AnAttributeListPastTheBoundIsRefused) {
  if (MMgcEveryAlloc) GTEST_SKIP() << "ten thousand entries made while every allocation collects";
  // The bound applies to the entries of the list, not to distinct names: these 10,001 are all
  // called "a" and would leave a single attribute, yet the list is refused.
  ASSERT_EQ(evaluate("_SetXmlNodeAttributes root pairs 10001 nil"), 1);
  EXPECT_EQ(result(), NIL);
  EXPECT_TRUE(log->contains("_SetXmlNodeAttributes : refused: more than 10000 attributes\n"));
  // With 10,000 entries the list passes; each sets "a" again, and the answer is the element value
  // instead of NIL.
  ASSERT_EQ(evaluate("_SetXmlNodeAttributes root pairs 10000 nil"), 1);
  EXPECT_NE(result(), NIL) << "at the bound";
}

TEST_F(SxmlPluginTest, ElementValuesHoldTheirSerialsAtPointerWidth) {
  ASSERT_EQ(evaluate("root"), 1);
  int32_t block = OTOP(result());
  for (int field = 0; field < 2; field++) {
    int32_t serial = OTOP(MMfetch(m, block, field));
    // MMsize counts words of 4 bytes, so where a pointer takes 8 bytes the block needs at least 2
    // of them. A smaller block would cut the serial short.
    EXPECT_GE(MMsize(m, serial) * 4, static_cast<int32_t>(sizeof(void*))) << field;
  }
}

TEST_F(SxmlPluginTest, DocumentsBuiltWhileEveryAllocationCollectsStayWhole) {
  // From here on each allocation collects, so a native that kept a machine word off the stack
  // across an allocation would lose what it refers to. The expression nests 20 elements and then
  // sets text and attributes on the innermost.
  MMgcEveryAlloc = 1;
  ASSERT_EQ(evaluate("let chain root 20 -> deep in (_SetXmlNodeContent deep \"end\";"
                     " _SetXmlNodeAttributes deep [\"k\" \"v\"] :: [\"l\" \"w\"] :: nil;"
                     " _GetXmlNodeAttributes deep)"),
            1);
  MMgcEveryAlloc = 0;
  // Prints the document and parses it again, which fails if the tree was damaged. The "r" of the
  // copy must have one child, the top of the chain.
  ASSERT_EQ(evaluate("let _OpenXmlS chn _GetXmlContent doc -> copy in count _GetXmlNodeChilds hd _GetXmlRootNodes copy"),
            1);
  EXPECT_EQ(resultInt(), 1);
  // With n at 0 `chain` returns its argument, so this reads the name of `root` itself.
  EXPECT_EQ(text("let chain root 0 -> e in _GetXmlNodeValue e"), "r");
}

TEST_F(SxmlPluginTest, RemovingADeepSubtreeRefusesEveryValueBelowIt) {
  // With "r" at depth 1 and "t" at 2, the 90 nested elements put `bottom` at depth 92.
  ASSERT_EQ(compile("typeof top = ObjSXMLNode;;\ntypeof bottom = ObjSXMLNode;;\n"
                    "fun build() = set top = _AddXmlNode root \"t\"; set bottom = chain top 90; 0;;\n"),
            0);
  ASSERT_EQ(evaluate("build"), 1);
  EXPECT_EQ(text("_GetXmlNodeValue bottom"), "d");
  ASSERT_EQ(evaluate("_RemoveXmlNode top"), 1);
  EXPECT_EQ(resultInt(), 1);
  // `bottom` was not passed to _RemoveXmlNode and still holds its serials; it fails because
  // RemoveNode walked down to its element. `top` fails because its own fields were wiped.
  EXPECT_EQ(text("_GetXmlNodeValue bottom"), "nil");
  EXPECT_EQ(text("_GetXmlNodeValue top"), "nil");
  EXPECT_EQ(text("_GetXmlContent doc"), "<r/>\n");
}

TEST(SxmlRules, NamesAndTexts) {
  // Digits, "-" and "." may stand inside a name but a digit or "-" not at its start. The bytes
  // \xc3\xa9 are one accented letter in UTF-8, so letters beyond ASCII are accepted.
  const struct {
    const char* name;
    bool ok;
  } names[] = {{"a", true},      {"_x-1.y", true}, {"ns:tag", true}, {"\xc3\xa9t\xc3\xa9", true},
               {"", false},      {"1a", false},    {"-a", false},    {"a b", false},
               {"<x", false},    {"a>", false},    {"a\"b", false},  {"a&b", false}};
  for (const auto& n : names) EXPECT_EQ(isXmlName(n.name), n.ok) << n.name;
  // Markup characters and "]]>" are fine in a text, since printing escapes them or keeps them in a
  // section. Tab, line feed and carriage return are the only characters below the space that XML
  // 1.0 allows; the loop tries others around them.
  EXPECT_TRUE(isXmlText("tab\tline\ncr\r <&> ]]> \x7f \xe2\x82\xac"));
  for (char c : {'\x01', '\x08', '\x0b', '\x0c', '\x1b', '\x1f'}) {
    EXPECT_FALSE(isXmlText(std::string("a") + c)) << int(c);
  }
}

}  // namespace
