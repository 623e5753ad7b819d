// The side tables of argument names and meanings that lie beside the native tables (one
// native_arguments.txt in each folder that holds tables), read for docs/natives.md by natives_doc.
#pragma once

#include <map>
#include <string>
#include <vector>

struct NativeArguments {
  std::string arguments;  // the names, first to last, separated by commas; empty for none or unnamed
  std::string meaning;
  std::string file;       // where the row stands, for the messages
  int line = 0;
};

// Package name -> native name -> its row.
using ArgumentTables = std::map<std::string, std::map<std::string, NativeArguments>>;

// Reads every native_arguments.txt under the folders vm/ and plugins/ of the source tree. A file's
// lines: "# comment", "[package name]", then "NAME | arguments | meaning" rows of that package.
// Malformed lines and rows named twice are added to `errors`.
ArgumentTables ReadArgumentTables(const std::string& sourceRoot, std::vector<std::string>& errors);

// The number of names in an arguments text: commas inside brackets do not separate.
int CountArguments(const std::string& arguments);
