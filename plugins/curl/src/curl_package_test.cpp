// The "mCURL.pkg-1.0" table row by row, its constants against libcurl's own option catalogue, the
// four option lists against the types libcurl gives their options, and the setters' refusals.
#define CURL_DISABLE_DEPRECATION
#include <curl/curl.h>

#include <cstring>
#include <set>
#include <string>

#include "curl_constants.h"
#include "curl_options.h"
#include "curl_plugin.h"
#include "curl_request.h"
#include "natives.h"
#include "plugin_fixture.h"
#include "record_refusals.h"

namespace {

// libcurl's description of an option by its number, or null.
const curl_easyoption* described(int option) { return curl_easy_option_by_id(static_cast<CURLoption>(option)); }

// Rows 1 to 217 hold the constants and rows 218 to 230 the thirteen natives, which with the type
// row make the 231 of CURL_PACKAGE_ROWS. Scripts get names and values by row, so a shift in one
// column would pair a name with another row's value.
TEST(CurlPackage, RowZeroIsTheTypeAndTheConstantsFollowInOrder) {
  const CurlPackage& p = curlPackage();
  EXPECT_STREQ(p.names[0], "ObjCURL");
  EXPECT_EQ(p.kinds[0], NATIVE_TYPE);
  EXPECT_EQ(p.types[0], nullptr);
  std::set<std::string> names;
  int options = 0;
  for (int row = 1; row <= CURL_CONSTANT_COUNT; row++) {
    const std::string name = p.names[row];
    EXPECT_TRUE(names.insert(name).second) << name << " twice";
    EXPECT_EQ(p.kinds[row], NATIVE_CONSTANT) << name;
    EXPECT_STREQ(p.types[row], "I") << name;
    EXPECT_EQ(static_cast<int32_t>(p.values[row]), ITOO(curlConstants[row - 1].value)) << name;
    // rfind from position 0 is a prefix test: names such as CURLAUTH_BASIC are values of options,
    // not options, and have no catalogue entry to compare with.
    if (name.rfind("CURLOPT_", 0) != 0) continue;
    options++;
    // libcurl's catalogue knows every option but the long-gone CLOSEPOLICY (72).
    const curl_easyoption* o = curl_easy_option_by_name(name.c_str() + 8);
    // The lookup above skips the eight characters of "CURLOPT_", so CURLOPT_URL is sought as "URL"
    // and found with id 10002. OTOI undoes the script integer form of the column before the
    // comparison.
    EXPECT_EQ(o ? static_cast<int>(o->id) : 72, OTOI(static_cast<int32_t>(p.values[row]))) << name;
  }
  EXPECT_EQ(options, 161);
  // The loop accepts the names in whatever order they stand; the two ends are pinned here.
  EXPECT_STREQ(p.names[1], "CURLOPT_VERBOSE");
  EXPECT_STREQ(p.names[217], "CURLOPT_TELNETOPTIONS");
}

// libcurl defines several masks as complements of unsigned longs, which come out negative in 32
// bits: CURLAUTH_ANY is every bit but 16, hence -17, and CURLAUTH_ANYSAFE also drops bit 1, hence
// -18. CURLAUTH_ONLY is bit 31 alone in libcurl, and the table holds it as 0.
TEST(CurlPackage, ValueConstantsHoldLibcurlsValuesAsScriptIntegers) {
  const struct {
    const char* name;
    int32_t value;
  } cases[] = {
      {"CURLAUTH_ANY", -17},          {"CURLAUTH_ANYSAFE", -18},         {"CURLSSH_AUTH_ANY", -1},
      {"CURLAUTH_ONLY", 0},           {"CURLAUTH_BASIC", 1},             {"CURLAUTH_NTLM_WB", 32},
      {"CURL_NETRC_REQUIRED", 2},     {"CURL_REDIR_POST_ALL", 7},        {"CURL_HTTP_VERSION_1_1", 2},
      {"CURLFTPMETHOD_SINGLECWD", 3}, {"CURL_RTSPREQ_RECEIVE", 11},      {"CURLUSESSL_ALL", 3},
      {"CURL_IPRESOLVE_V6", 2},       {"CURL_SSLVERSION_SSLv3", 3},      {"CURLSSLOPT_ALLOW_BEAST", 1},
      {"CURLOPT_URL", 10002},         {"CURLOPT_RESUME_FROM_LARGE", 30116},
  };
  for (const auto& c : cases) {
    const CurlConstant* found = nullptr;
    for (const CurlConstant& k : curlConstants) {
      if (strcmp(k.name, c.name) == 0) found = &k;
    }
    // An ASSERT, since the next line reads through the pointer.
    ASSERT_NE(found, nullptr) << c.name;
    EXPECT_EQ(found->value, c.value) << c.name;
  }
}

TEST(CurlPackage, TheNativesCloseTheTableWithTheirArityAndType) {
  const struct {
    const char* name;
    int32_t arity;
    const char* type;
  } natives[] = {
      {"_CRcurlRequest", 2, "fun [Chn S] ObjCURL"},
      {"_KILLcurlRequest", 1, "fun [ObjCURL] I"},
      {"_CALLcurlRequest", 3, "fun [ObjCURL fun [ObjCURL u0 S I] u1 u0] ObjCURL"},
      {"_CALLcurlRequestSync", 3, "fun [ObjCURL fun [ObjCURL u0 S I] u1 u0] ObjCURL"},
      {"_CALLcurlRequest2", 3, "fun [ObjCURL fun [ObjCURL u0 S S I] u1 u0] ObjCURL"},
      {"_CALLcurlRequestSync2", 3, "fun [ObjCURL fun [ObjCURL u0 S S I] u1 u0] ObjCURL"},
      {"_SETcurlRequestHeader", 2, "fun [ObjCURL [S r1]] ObjCURL"},
      {"_SETcurlOption", 3, "fun [ObjCURL I I] ObjCURL"},
      {"_SETcurlOptionList", 3, "fun [ObjCURL I [S r1]] ObjCURL"},
      {"_SETcurlOptionS", 3, "fun [ObjCURL I S] ObjCURL"},
      {"_SETcurlOptionFile", 3, "fun [ObjCURL I P] ObjCURL"},
      {"_ADDcurlFormField", 3, "fun [ObjCURL S S] ObjCURL"},
      {"_ADDcurlFileFormField", 3, "fun [ObjCURL S P] ObjCURL"},
  };
  const CurlPackage& p = curlPackage();
  int row = 1 + CURL_CONSTANT_COUNT;
  for (const auto& n : natives) {
    EXPECT_STREQ(p.names[row], n.name);
    // For a native the kinds column holds its argument count, which must agree with the type text.
    // A nested function type counts once: _CALLcurlRequest takes the object, the callback and u0,
    // so 3.
    EXPECT_EQ(p.kinds[row], n.arity) << n.name;
    EXPECT_STREQ(p.types[row], n.type) << n.name;
    EXPECT_NE(p.values[row], 0) << n.name;
    row++;
  }
  EXPECT_EQ(row, CURL_PACKAGE_ROWS);
}

TEST(CurlOptions, EachListHoldsOptionsOfTheTypeLibcurlReadsForThem) {
  // Indexed by CurlOptionKind, so the order is number, text, list, data.
  const size_t counts[] = {86, 53, 7, 1};
  std::set<int> seen;
  for (int kind = CURL_KIND_NUMBER; kind <= CURL_KIND_DATA; kind++) {
    CurlOptionList list = curlOptionsOf(static_cast<CurlOptionKind>(kind));
    ASSERT_EQ(list.count, counts[kind]);
    for (size_t i = 0; i < list.count; i++) {
      const int option = list.options[i];
      const curl_easyoption* o = described(option);
      ASSERT_NE(o, nullptr) << option;
      EXPECT_STRNE(curlOptionName(option), "unknown option") << "every listed option is a constant of the package";
      // UPLOAD is both a number and the data an upload sends.
      if (kind != CURL_KIND_DATA) {
        // The set is shared by the number, text and list rounds, so it catches an option listed
        // twice on one list as well as one on two lists.
        EXPECT_TRUE(seen.insert(option).second) << o->name << " on two lists";
      }
      switch (kind) {
        case CURL_KIND_NUMBER:
          // Compared in both directions because Perform picks the argument's type by
          // curlIsLargeNumber: curl_easy_setopt is variadic and cannot convert a long where
          // libcurl reads a curl_off_t.
          EXPECT_EQ(o->type == CURLOT_OFF_T, curlIsLargeNumber(option)) << o->name;
          EXPECT_TRUE(o->type == CURLOT_LONG || o->type == CURLOT_VALUES || o->type == CURLOT_OFF_T) << o->name;
          break;
        case CURL_KIND_TEXT:
          // SetOption parses the text of these options and stores a number, so Perform hands
          // libcurl a long. One missing from that set would pass a string pointer where a long is
          // read.
          EXPECT_EQ(o->type == CURLOT_LONG, curlIsNumberGivenAsText(option)) << o->name;
          EXPECT_TRUE(o->type == CURLOT_STRING || o->type == CURLOT_OBJECT || curlIsNumberGivenAsText(option)) << o->name;
          break;
        case CURL_KIND_LIST:
          EXPECT_EQ(o->type, CURLOT_SLIST) << o->name;
          break;
        default:
          // Perform acts on UPLOAD alone among data entries: it points READDATA at the stored
          // bytes and turns the upload on. Any other option on this list would be stored and then
          // ignored.
          EXPECT_EQ(option, CURLOPT_UPLOAD);
      }
    }
  }
}

// Perform sets NOSIGNAL, NOPROGRESS, READDATA, WRITEFUNCTION and MIMEPOST before it applies the
// stored options, so a setter that accepted one of them would let a script replace the plugin's
// own value.
TEST(CurlOptions, NoSetterTakesTheOptionsThatThePluginSetsItselfOrThatReachOutside) {
  const int refused[] = {
      CURLOPT_VERBOSE,      CURLOPT_NOPROGRESS,      CURLOPT_FAILONERROR,  72 /* CLOSEPOLICY */,
      CURLOPT_DNS_USE_GLOBAL_CACHE, CURLOPT_NOSIGNAL, CURLOPT_PROTOCOLS,    CURLOPT_REDIR_PROTOCOLS,
      CURLOPT_FTP_USE_PRET, CURLOPT_WILDCARDMATCH,   CURLOPT_ERRORBUFFER,  CURLOPT_HTTPPOST,
      CURLOPT_HTTP200ALIASES, CURLOPT_TLSAUTH_TYPE,  CURLOPT_DNS_SERVERS,  CURLOPT_PROTOCOLS_STR,
      CURLOPT_WRITEFUNCTION, CURLOPT_READDATA,       CURLOPT_MIMEPOST,
  };
  for (int option : refused) {
    for (int kind = CURL_KIND_NUMBER; kind <= CURL_KIND_DATA; kind++) {
      EXPECT_FALSE(curlAccepts(static_cast<CurlOptionKind>(kind), option)) << option << " as kind " << kind;
    }
  }
}

class CurlSetterTest : public PluginTest {
 protected:
  void SetUp() override { boot("scurl"); }
};

// Every native that takes a request, handed words that are none: NIL, and nothing read through them.
TEST_F(CurlSetterTest, WordsThatAreNoRequestAreRefused) {
  const CurlPackage& p = curlPackage();
  std::vector<RecordNative> natives;
  for (int row = 0; row < CURL_PACKAGE_ROWS; row++) {
    // The null check must come before the std::string is built, as the type row has no type text.
    // The prefix leaves out _CRcurlRequest, whose first argument is a channel, and keeps the other
    // twelve natives.
    if (p.kinds[row] < 1 || !p.types[row] || std::string(p.types[row]).rfind("fun [ObjCURL", 0) != 0) continue;
    natives.push_back({p.names[row], reinterpret_cast<NativeFunction>(p.values[row]), p.kinds[row], 0, ""});
  }
  // Keeps the test from passing on an empty list should the type texts change and the filter match
  // nothing.
  ASSERT_GE(natives.size(), 10u);
  expectRecordsRefused(m, *log, natives);
}

TEST_F(CurlSetterTest, AnOptionGivenAsTheWrongKindIsRefusedWithTheMessage) {
  // Allocated with new because Destroy ends in delete this when no transfer was asked for.
  SCurl* r = new SCurl("http://h/");
  const char* message = "CURL option not found or not implemented with this param type\n";
  EXPECT_FALSE(r->SetOption(CURLOPT_URL, 5));
  EXPECT_FALSE(r->SetOption(CURLOPT_TIMEOUT, std::string("5")));
  EXPECT_FALSE(r->SetOption(CURLOPT_URL, std::vector<std::string>{"x"}));
  EXPECT_FALSE(r->SetOption(CURLOPT_POSTFIELDS, "ab", 2));
  EXPECT_FALSE(r->SetOption(CURLOPT_VERBOSE, 1));
  // Numbers that scripts give as text must be numbers.
  EXPECT_FALSE(r->SetOption(CURLOPT_TRANSFER_ENCODING, std::string("yes")));
  // strtoll would read an empty text as 0 without an error, so parseNumber turns it away first.
  // "yes" fails later, on the characters left unread.
  EXPECT_FALSE(r->SetOption(CURLOPT_SSLENGINE_DEFAULT, std::string("")));
  EXPECT_TRUE(r->SetOption(CURLOPT_TRANSFER_ENCODING, std::string("1")));
  EXPECT_TRUE(r->SetOption(CURLOPT_TIMEOUT, 5));
  // The size is passed along, so the zero byte inside the data does not cut it short. The same
  // option with an int, next, takes the number overload, as UPLOAD is on both lists.
  EXPECT_TRUE(r->SetOption(CURLOPT_UPLOAD, "a\0b", 3));
  EXPECT_TRUE(r->SetOption(CURLOPT_UPLOAD, 1));
  int refusals = 0;
  for (const std::string& line : log->messages()) refusals += line == message;
  // Five refusals for the wrong kind and two for text that is no number. The exact count also
  // shows that each refusal is reported once and that the four accepted calls report nothing.
  EXPECT_EQ(refusals, 7);
  r->Destroy();
}

// Goes through the script evaluator, where the tests above read the table directly, so it also
// covers the registration of the package and the decoding of negative and zero values.
TEST_F(CurlSetterTest, ScriptsReadTheConstantsAsLibcurlsValues) {
  const struct {
    const char* name;
    int value;
  } cases[] = {{"CURLOPT_URL", 10002}, {"CURLAUTH_ANY", -17}, {"CURLAUTH_ONLY", 0}, {"CURLOPT_MAX_RECV_SPEED_LARGE", 30146}};
  for (const auto& c : cases) {
    ASSERT_EQ(evaluate(c.name), 1) << c.name;
    EXPECT_EQ(resultInt(), c.value) << c.name;
  }
}

TEST_F(CurlSetterTest, NilArgumentsAndBadUrlsGiveNil) {
  const struct {
    const char* expression;
    // Null where only the NIL result is checked. A nil URL is reported with the same text as a nil
    // channel.
    const char* message;
  } cases[] = {
      {"_CRcurlRequest nil \"http://h/\"", "Channel NIL\n"},
      {"_CRcurlRequest _channel nil", "Channel NIL\n"},
      {"_SETcurlOption nil CURLOPT_TIMEOUT 1", nullptr},
      {"_SETcurlOptionS nil CURLOPT_URL \"x\"", nullptr},
      {"_CALLcurlRequest nil nil 0", nullptr},
      {"_KILLcurlRequest nil", nullptr},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(evaluate(c.expression), 1) << c.expression;
    EXPECT_EQ(result(), NIL) << c.expression;
    if (c.message) {
      EXPECT_TRUE(log->contains(c.message)) << c.expression;
    }
  }
}

}  // namespace
