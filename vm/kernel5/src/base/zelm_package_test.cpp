// The package table row by row: names, kinds and type texts in their fixed order.
#include "base/zelm_package.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct ExpectedRow {
  const char* name;
  intptr_t kind;
  const char* type;
};

const ExpectedRow EXPECTED[] = {
    {"ObjBuff", -3, nullptr},
    {"ObjThread", -3, nullptr},
    {"ObjZipArchive", -3, nullptr},
    {"ObjSysCommand", -3, nullptr},
    {"rand", 0, "fun [] I"},
    {"srand", 1, "fun [I] I"},
    {"max", 2, "fun [I I] I"},
    {"min", 2, "fun [I I] I"},
    {"abs", 1, "fun [I] I"},
    {"itoa", 1, "fun [I] S"},
    {"itoh", 1, "fun [I] S"},
    {"round", 2, "fun [F I] F"},
    {"ftoa", 1, "fun [F] S"},
    {"ftoa5d", 1, "fun [F] S"},
    {"ftoa4d", 1, "fun [F] S"},
    {"ftoa3d", 1, "fun [F] S"},
    {"ftoa2d", 1, "fun [F] S"},
    {"ftoa1d", 1, "fun [F] S"},
    {"absf", 1, "fun [F] F"},
    {"PIf", 0, "fun [] F"},
    {"cos", 1, "fun [F] F"},
    {"sin", 1, "fun [F] F"},
    {"tan", 1, "fun [F] F"},
    {"acos", 1, "fun [F] F"},
    {"asin", 1, "fun [F] F"},
    {"atan", 1, "fun [F] F"},
    {"atan2", 2, "fun [F F] F"},
    {"Ef", 0, "fun [] F"},
    {"log", 1, "fun [F] F"},
    {"log10", 1, "fun [F] F"},
    {"exp", 1, "fun [F] F"},
    {"pow", 2, "fun [F F] F"},
    {"sqr", 1, "fun [F] F"},
    {"sqrt", 1, "fun [F] F"},
    {"rootn", 2, "fun [F F] F"},
    {"maxf", 2, "fun [F F] F"},
    {"minf", 2, "fun [F F] F"},
    {"modf", 2, "fun [F F] F"},
    {"tabtolist", 1, "fun [tab u0] [u0 r1]"},
    {"tabtolistR", 1, "fun [tab u0] [u0 r1]"},
    {"listtotab", 1, "fun [[u0 r1]] tab u0"},
    {"listtotabR", 1, "fun [[u0 r1]] tab u0"},
    {"atoi", 1, "fun [S] I"},
    {"atof", 1, "fun [S] F"},
    {"htoi", 1, "fun [S] I"},
    {"strlen", 1, "fun [S] I"},
    {"strcat", 2, "fun [S S] S"},
    {"strcmp", 2, "fun [S S] I"},
    {"strcmpi", 2, "fun [S S] I"},
    {"listtostr", 1, "fun [[I r1]] S"},
    {"strtolist", 1, "fun [S] [I r1]"},
    {"substr", 3, "fun [S I I] S"},
    {"strdup", 1, "fun [S] S"},
    {"nth_char", 2, "fun [S I] I"},
    {"set_nth_char", 3, "fun [S I I] S"},
    {"strcatn", 1, "fun [[S r1]] S"},
    {"strfind", 3, "fun [S S I] I"},
    {"strfindi", 3, "fun [S S I] I"},
    {"strlowercase", 1, "fun [S] S"},
    {"struppercase", 1, "fun [S] S"},
    {"ctoa", 1, "fun [I] S"},
    {"mkscript", 1, "fun [Comm] S"},
    {"strextr", 1, "fun [S] [[S r1] r1]"},
    {"strbuild", 1, "fun [[[S r1] r1]] S"},
    {"strbuild2", 1, "fun [[[S r1] r1]] S"},
    {"lineextr", 1, "fun [S] [S r1]"},
    {"linebuild", 1, "fun [[S r1]] S"},
    {"linebuild2", 1, "fun [[S r1]] S"},
    {"strcatinit", 1, "fun [I] S"},
    {"strcatblit", 2, "fun [S S] S"},
    {"strcatlen", 1, "fun [S] I"},
    {"strmd5", 1, "fun [S] S"},
    {"strtrim", 1, "fun [S] S"},
    {"lgetinfo", 2, "fun [[[S r1] r1] S] S"},
    {"lgetinfoi", 2, "fun [[[S r1] r1] S] S"},
    {"lgetinfos", 2, "fun [[[S r1] r1] S] [S r1]"},
    {"lcat", 2, "fun [[u0 r1] [u0 r1]] [u0 r1]"},
    {"time", 0, "fun [] I"},
    {"ctime", 1, "fun [I] S"},
    {"gmtime", 1, "fun [I] [I I I I I I I I]"},
    {"localtime", 1, "fun [I] [I I I I I I I I]"},
    {"hd", 1, "fun [[u0 r1]] u0"},
    {"tl", 1, "fun [[u0 r1]] [u0 r1]"},
    {"sizelist", 1, "fun [[u0 r1]] I"},
    {"nth_list", 2, "fun [[u0 r1] I] u0"},
    {"endlist", 2, "fun [[u0 r1] I] [u0 r1]"},
    {"strtoweb", 1, "fun [S] S"},
    {"webtostr", 1, "fun [S] S"},
    {"utf8tostr", 1, "fun [S] S"},
    {"strtoutf8", 1, "fun [S] S"},
    {"listmap", 2, "fun [fun [u0] u1 [u0 r1]] [u1 r1]"},
    {"mzip", 1, "fun [S] S"},
    {"munzip", 1, "fun [S] S"},
    {"zip", 1, "fun [S] S"},
    {"unzip", 1, "fun [S] S"},
    {"_funlist", 1, "fun [Env] [Sold I I Sold r1]"},
    {"_CtoZelm", 1, "fun [Sold] S"},
    {"_isCommTooBig", 1, "fun [Comm] I"},
    {"strcpy", 3, "fun [S I I] S"},
    {"memcpy", 5, "fun [S I S I I] I"},
    {"listextr", 3, "fun [[u0 r1] I I] [u0 r1]"},
    {"strfind2List", 3, "fun [S S I] [I r1]"},
    {"strncat", 3, "fun [S S I] S"},
    {"strtruncate", 2, "fun [S I] S"},
    {"tupleGet", 3, "fun [u0 I u1] u1"},
    {"tupleSet", 3, "fun [u0 I u1] u0"},
    {"tupleSize", 1, "fun [u0] I"},
    {"tupleNew", 3, "fun [I u0 u1] u1"},
    {"startThread", 3, "fun [Chn fun [ObjThread u0] u1 u0] ObjThread"},
    {"stopThread", 1, "fun [ObjThread] I"},
    {"callSysCommand", 6, "fun [Chn S fun [ObjSysCommand u0 S] u1 u0 fun [ObjSysCommand u2 S] u3 u2] ObjSysCommand"},
    {"killSysCommand", 1, "fun [ObjSysCommand] I"},
    {"_CRzipArchive", 2, "fun [Chn W] ObjZipArchive"},
    {"_DSzipArchive", 1, "fun [ObjZipArchive] I"},
    {"_ADDzipArchiveFile", 3, "fun [ObjZipArchive P S] ObjZipArchive"},
    {"_WRITEzipArchive", 3, "fun [ObjZipArchive fun [ObjZipArchive u0 I] u1 u0] ObjZipArchive"},
    {"_ExtractzipArchive", 4, "fun [ObjZipArchive S fun [ObjZipArchive u0 S I] u1 u0] ObjZipArchive"},
    {"_ListzipArchiveSubDirs", 2, "fun [ObjZipArchive S] [S r1]"},
    {"_ListzipArchiveFiles", 2, "fun [ObjZipArchive S] [S r1]"},
    {"_FILEOpen", 2, "fun [Chn P] File"},
    {"_FILEClose", 1, "fun [File] I"},
    {"_FILESeek", 3, "fun [File I I] I"},
    {"_FILETell", 1, "fun [File] I"},
    {"_FILESize", 1, "fun [File] I"},
    {"_FILERead", 2, "fun [File I] S"},
    {"_CopyFile", 2, "fun [P W] I"},
    {"_GetFileNameFromP", 1, "fun [P] S"},
    {"_GetFileNameFromW", 1, "fun [W] S"},
    {"_PtoZelm", 1, "fun [P] S"},
    {"regexReplace", 3, "fun [S S S] S"},
    {"regexSearch", 2, "fun [S S] [S r1]"},
    {"regexMatch", 2, "fun [S S] I"},
    {"regexSplit", 2, "fun [S S] [S r1]"},
    {"File", -3, nullptr},
};

TEST(ZelmPackage, RowsInOrder) {
  ASSERT_EQ(sizeof EXPECTED / sizeof EXPECTED[0], static_cast<size_t>(ZELM_BASE_ROWS));
  for (int i = 0; i < ZELM_BASE_ROWS; i++) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(base[i].name, EXPECTED[i].name);
    EXPECT_EQ(base[i].kind, EXPECTED[i].kind);
    if (EXPECTED[i].type) {
      EXPECT_STREQ(base[i].type, EXPECTED[i].type);
    } else {
      EXPECT_EQ(base[i].type, nullptr);
      EXPECT_EQ(base[i].value, 0);
    }
  }
}

TEST(ZelmPackage, EveryFunctionRowHasItsNative) {
  for (const NativeDefinition& row : base) {
    if (row.kind >= 0) {
      EXPECT_NE(row.value, 0) << row.name;
    }
  }
}

}  // namespace
