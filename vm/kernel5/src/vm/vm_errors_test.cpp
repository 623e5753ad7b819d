// The error texts, their lookup helpers, merrlog and the interpreter's exception.
#include "vm/vm_errors.h"

#include <string>
#include <vector>

#include "testsupport/machine_fixture.h"

TEST(VmErrors, PrintErrorLogsTheTextOfEachCode) {
  struct Row {
    int code;
    const char* text;
  } rows[] = {{-1, "out of memory\n"},
              {-2, "syntax error\n"},
              {-3, "return error (wrong bytecode)\n"},
              {-4, "division by zero error\n"},
              {-5, "file or function not found\n"},
              {-6, "link error\n"},
              {-7, nullptr},
              {-8, nullptr},
              {-9, "index too large\n"},
              {-10, "empty prototype\n"},
              {-11, "cannot write file\n"},
              {-12, "closed machine\n"},
              {-13, "channel down\n"},
              {-14, nullptr},
              {0, nullptr},
              {3, nullptr}};
  for (const Row& row : rows) {
    LogCapture log(0);  // level 2 passes any echo mask
    EXPECT_EQ(Mprinterror(row.code), 0);
    std::vector<std::string> expected;
    if (row.text) expected.push_back(row.text);
    EXPECT_EQ(log.messages(), expected) << row.code;
  }
}

TEST(VmErrors, GetErrorAppendsWithinTheBuffer) {
  char text[64] = "Failure: ";
  EXPECT_EQ(Mgeterror(-13, text, sizeof text), 0);
  EXPECT_STREQ(text, "Failure: channel down\n");
  EXPECT_EQ(Mgeterror(-8, text, sizeof text), 0);
  EXPECT_STREQ(text, "Failure: channel down\n");

  char small[8] = "ab";
  Mgeterror(-4, small, sizeof small);
  EXPECT_STREQ(small, "abdivis");
}

TEST(VmErrors, MerrlogLogsTheLineAndReturnsTheCode) {
  LogCapture log;
  EXPECT_EQ(merrlog(54, "vm/debug", -2), -2);
  EXPECT_EQ(log.messages(), std::vector<std::string>{"line 54 in vm/debug\n"});
}

TEST(VmException, MessagesAreOwnedAndCutAt255) {
  Exception plain(-10);
  EXPECT_EQ(plain.code(), -10);
  EXPECT_STREQ(plain.what(), "");
  EXPECT_EQ(plain.length(), 0);

  Exception formatted(-2, "Assertion violated at line %d\n", 12);
  EXPECT_STREQ(formatted.what(), "Assertion violated at line 12\n");
  EXPECT_EQ(formatted.length(), 30);

  std::string longText(300, 'x');
  Exception cut(-2, "%s", longText.c_str());
  EXPECT_EQ(cut.length(), 255);
  EXPECT_EQ(std::string(cut.what()), longText.substr(0, 255));
}

TEST(VmException, CopiesAndAssignmentsKeepTheirOwnMessage) {
  auto* first = new Exception(-4, "%s", "first message");
  Exception copy(*first);
  delete first;
  EXPECT_STREQ(copy.what(), "first message");
  EXPECT_EQ(copy.code(), -4);

  Exception shortOne(-1, "s");
  Exception longOne(-13, "a much longer message than the other");
  shortOne = longOne;
  Exception again(shortOne);
  EXPECT_STREQ(again.what(), "a much longer message than the other");
  EXPECT_EQ(again.code(), -13);
  EXPECT_EQ(again.length(), longOne.length());

  Exception& self = shortOne;
  shortOne = self;
  EXPECT_STREQ(shortOne.what(), "a much longer message than the other");

  try {
    throw Exception(-4, "thrown");
  } catch (const Exception& e) {
    EXPECT_EQ(e.code(), -4);
    EXPECT_STREQ(e.what(), "thrown");
  }
}
